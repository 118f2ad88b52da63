// The Burning page: simulation, finalising, underrun protection, the write speed and the write
// method.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "dialogs/engine_link.h"
#include "dialogs/localizer.h"
#include "dialogs/speed_list.h"
#include "page_controls.h"
#include "page_factories.h"

namespace dialogs {
namespace {

constexpr int32_t kTitle = 754;

// Asks the engine for the speeds each time the list drops down: the medium may have changed.
class SpeedBox : public QComboBox {
 public:
  // Only a reference is kept, so the EngineLink has to live as long as the list can open or a
  // choice can be made.
  SpeedBox(const EngineLink& engine, QWidget* parent) : QComboBox(parent), engine_(engine) {
    // The user's choice only: a refill selects without telling the engine again.
    connect(this, &QComboBox::activated, this,
            [this](int index) { engine_->SetBurnSpeed(-1, itemData(index).toInt()); });
  }

  void Show(const SpeedChoice& choice) {
    clear();
    // The speed travels as the item's data, which the activated handler reads back, so the text
    // can change without affecting what the engine gets.
    for (const SpeedItem& item : choice.items) addItem(item.text, item.kbps);
    setCurrentIndex(choice.selected);
  }

  // The refill blocks the window while the engine answers, hence the wait cursor. It has to come
  // before the base call, so that the list opens with the fresh entries; the selection is then the
  // one ReadSpeeds gives. Override cursors stack, so each set needs its restore.
  void showPopup() override {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Show(ReadSpeeds(engine_));
    QApplication::restoreOverrideCursor();
    QComboBox::showPopup();
  }

 private:
  const EngineLink& engine_;
};

class BurningPage : public SettingsPage {
 public:
  BurningPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent)
      : SettingsPage(engine, setup, parent) {
    setObjectName(QStringLiteral("burning"));
    auto* grid = new QGridLayout(this);
    simulate_ = Named<QCheckBox>(this, "simulate", QStringLiteral("##Brennvorgang simulieren##"));
    finalize_ = Named<QCheckBox>(this, "finalize", QStringLiteral("##Medium abschliessen##"));
    burnProof_ = Named<QCheckBox>(this, "burnProof", QStringLiteral("##Burnproof verwenden##"));
    auto* speedLabel = Named<QLabel>(this, "speedLabel", QStringLiteral("##Geschwindigkeit##"));
    speed_ = new SpeedBox(engine, this);
    speed_->setObjectName(QStringLiteral("speed"));
    speedLabel->setBuddy(speed_);
    methodLabel_ = Named<QLabel>(this, "writeMethodLabel", QStringLiteral("##Write method##"));
    method_ = Named<QComboBox>(this, "writeMethod");
    // The order matters: the index itself is stored as the write method, so "Track at Once" is 0,
    // "Disk at Once" is 1 and "Disk at Once 96" is 2.
    method_->addItems({QStringLiteral("Track at Once"), QStringLiteral("Disk at Once"),
                       QStringLiteral("Disk at Once 96")});
    methodLabel_->setBuddy(method_);
    grid->addWidget(simulate_, 0, 0, 1, 2);
    grid->addWidget(finalize_, 1, 0, 1, 2);
    grid->addWidget(burnProof_, 2, 0, 1, 2);
    grid->addWidget(speedLabel, 3, 0);
    grid->addWidget(speed_, 3, 1);
    grid->addWidget(methodLabel_, 4, 0);
    grid->addWidget(method_, 4, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    LocalizeTree(this, engine);
    // Gives the list an entry before the page is first loaded.
    ResetSpeeds();
  }

  QString Title() const override { return Engine().Text(kTitle); }

  void ApplyTo(PravikProjectOptions& options) const override {
    // Until Load has run, the controls do not show the project's values, so the record is left as
    // it came.
    if (!Loaded()) return;
    // Starting from the values read keeps whatever the controls do not supply. The speed is not
    // among the fields taken here, as SpeedBox sends it to the engine when the user picks it.
    BurningFields fields = read_;
    fields.simulate = TakeField(simulate_, read_.simulate);
    fields.finalize = TakeField(finalize_, read_.finalize);
    fields.burnProof = TakeField(burnProof_, read_.burnProof);
    fields.writeMethod.value = method_->currentIndex();
    WriteBurning(fields, options);
  }

  // Drops the listed speeds without reading the new ones; that waits until the list is next
  // opened. The engine is not told of the changed selection.
  void ResetSpeeds() override { speed_->Show(MaximumSpeedOnly(Engine())); }

 protected:
  void Load() override {
    ResetSpeeds();
    // Kept as the baseline that ApplyTo later passes to TakeField along with each check box.
    read_ = ReadBurning(EngineOptions(Engine()), Setup().imageMode);
    ShowField(simulate_, read_.simulate);
    ShowField(finalize_, read_.finalize);
    ShowField(burnProof_, read_.burnProof);
    method_->setCurrentIndex(read_.writeMethod.value);
    method_->setEnabled(read_.writeMethod.enabled);
    methodLabel_->setEnabled(read_.writeMethod.enabled);
  }

 private:
  QCheckBox* simulate_;
  QCheckBox* finalize_;
  QCheckBox* burnProof_;
  SpeedBox* speed_;
  QLabel* methodLabel_;
  QComboBox* method_;
  BurningFields read_;
};

}  // namespace

SettingsPage* MakeBurningPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent) {
  // The parent widget owns the page and deletes it.
  return new BurningPage(engine, setup, parent);
}

}  // namespace dialogs
