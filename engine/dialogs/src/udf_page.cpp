// The UDF page: the revision, the partition type, named streams and the AVCHD layout. Each
// change goes to the engine at once, and the page then shows what the engine keeps.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "dialogs/engine_link.h"
#include "dialogs/udf_rules.h"
#include "page_controls.h"
#include "page_factories.h"

namespace dialogs {
namespace {

// Text numbers that the engine turns into the page's title and labels.
constexpr int32_t kTitle = 768;
constexpr int32_t kVersionText = 769;
constexpr int32_t kPartitionText = 770;
constexpr int32_t kStreamsText = 778;
constexpr int32_t kAvchdText = 784;

// A control sends its change as a record naming only the fields concerned, and Refresh reads the
// whole state back, since one choice can disable another: once the engine keeps 1.02, the
// partition list goes grey.
class UdfPage : public SettingsPage {
 public:
  UdfPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent)
      : SettingsPage(engine, setup, parent) {
    setObjectName(QStringLiteral("udf"));
    auto* grid = new QGridLayout(this);
    auto* versionLabel = Named<QLabel>(this, "udfVersionLabel", engine.Text(kVersionText));
    version_ = Named<QComboBox>(this, "udfVersion");
    // The order must match kUdfVersions, as the index alone is passed on: VersionChange looks the
    // chosen position up there, and ViewOf returns a position in it.
    version_->addItems({QStringLiteral("1.02"), QStringLiteral("1.50"), QStringLiteral("2.00"),
                        QStringLiteral("2.01"), QStringLiteral("2.50"), QStringLiteral("2.60")});
    // The buddy makes the label's mnemonic move the focus to the list.
    versionLabel->setBuddy(version_);
    partitionLabel_ = Named<QLabel>(this, "udfPartitionLabel", engine.Text(kPartitionText));
    partition_ = Named<QComboBox>(this, "udfPartition");
    // Here the index is itself the engine's partition type, which PartitionChange stores as it
    // stands.
    partition_->addItems({QStringLiteral("Physical partition"), QStringLiteral("Virtual partition"),
                          QStringLiteral("Sparable partition")});
    partitionLabel_->setBuddy(partition_);
    streams_ = Named<QCheckBox>(this, "writeStreams", engine.Text(kStreamsText));
    avchd_ = Named<QCheckBox>(this, "avchd", engine.Text(kAvchdText));
    grid->addWidget(versionLabel, 0, 0);
    grid->addWidget(version_, 0, 1);
    grid->addWidget(partitionLabel_, 1, 0);
    grid->addWidget(partition_, 1, 1);
    grid->addWidget(streams_, 2, 0, 1, 2);
    grid->addWidget(avchd_, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    // The user's choices only: a refresh selects without sending.
    connect(version_, &QComboBox::activated, this,
            [this](int index) { Send(VersionChange(index), true); });
    connect(partition_, &QComboBox::activated, this,
            [this](int index) { Send(PartitionChange(index), true); });
    connect(streams_, &QCheckBox::clicked, this,
            [this](bool on) { Send(WriteStreamsChange(on), false); });
    connect(avchd_, &QCheckBox::clicked, this, [this](bool on) { Send(AvchdChange(on), true); });
  }

  QString Title() const override { return Engine().Text(kTitle); }

 protected:
  // Reached once, through EnsureLoaded; showing the page again does not ask the engine again.
  void Load() override { Refresh(); }

 private:
  // A combination the engine refuses is not reported: the refresh shows what it kept.
  void Send(TUDFOptionsExData record, bool refresh) {
    Engine()->SetUDFOptionsEx(&record);
    if (refresh) Refresh();
  }

  void Refresh() {
    TUDFOptionsExData options = UdfQuery();
    // When the engine gives no answer, the controls stay as they were.
    if (Engine()->GetUDFOptionsEx(&options) != VX_OK) return;
    const UdfView view = ViewOf(options, Setup().projectType);
    // These setters do not emit activated or clicked. Connecting to currentIndexChanged or toggled
    // instead would send the changes of a refresh back to the engine.
    version_->setCurrentIndex(view.versionIndex);
    partition_->setCurrentIndex(view.partitionIndex);
    partition_->setEnabled(view.partitionEnabled);
    partitionLabel_->setEnabled(view.partitionEnabled);
    streams_->setChecked(view.writeStreams);
    streams_->setEnabled(view.writeStreamsEnabled);
    avchd_->setChecked(view.avchd);
    avchd_->setEnabled(view.avchdEnabled);
  }

  // Placed in the page's grid, the widgets are children of the page, which deletes them.
  QComboBox* version_;
  QLabel* partitionLabel_;
  QComboBox* partition_;
  QCheckBox* streams_;
  QCheckBox* avchd_;
};

}  // namespace

// A parent that is not null owns the page; otherwise deleting it falls to the caller.
SettingsPage* MakeUdfPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent) {
  return new UdfPage(engine, setup, parent);
}

}  // namespace dialogs
