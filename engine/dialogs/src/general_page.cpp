// The General page: ejecting, the file systems beside ISO 9660, verifying, erasing a
// rewritable disc first, padding data tracks, and the size of the write cache.
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include "dialogs/engine_link.h"
#include "dialogs/localizer.h"
#include "page_controls.h"
#include "page_factories.h"

namespace dialogs {
namespace {

constexpr int32_t kTitle = 755;
constexpr int kCacheTick = 8;

class GeneralPage : public SettingsPage {
 public:
  GeneralPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent)
      : SettingsPage(engine, setup, parent) {
    setObjectName(QStringLiteral("general"));
    auto* grid = new QGridLayout(this);
    eject_ = Named<QCheckBox>(this, "eject", QStringLiteral("##Medium auswerfen##"));
    joliet_ = Named<QCheckBox>(this, "joliet", QStringLiteral("##Joliet-Dateisystem##"));
    rockRidge_ = Named<QCheckBox>(this, "rockRidge", QStringLiteral("##RockRidge-Dateisystem##"));
    verify_ =
        Named<QCheckBox>(this, "verify", QStringLiteral("##Daten nach dem Brennen verifizieren##"));
    autoErase_ = Named<QCheckBox>(this, "autoErase", QStringLiteral("##Auto-erase##"));
    pad_ = Named<QCheckBox>(this, "padDataTracks", QStringLiteral("##Pad-Data-Tracks##"));
    cacheLabel_ = Named<QLabel>(this, "cacheSizeLabel", QStringLiteral("##Cache-Groesse##"));
    cache_ = Named<QSlider>(this, "cacheSize", Qt::Horizontal);
    cache_->setRange(kMinCachePosition, kMaxCachePosition);
    cache_->setTickInterval(kCacheTick);
    cache_->setTickPosition(QSlider::TicksBelow);
    cacheLabel_->setBuddy(cache_);
    auto* smallest = Named<QLabel>(this, "cacheSmallest", QStringLiteral("##0,5 MB##"));
    auto* largest = Named<QLabel>(this, "cacheLargest", QStringLiteral("##64 MB##"));
    grid->addWidget(eject_, 0, 0, 1, 3);
    grid->addWidget(joliet_, 1, 0, 1, 3);
    grid->addWidget(rockRidge_, 2, 0, 1, 3);
    grid->addWidget(verify_, 3, 0, 1, 3);
    grid->addWidget(autoErase_, 4, 0, 1, 3);
    grid->addWidget(pad_, 5, 0, 1, 3);
    grid->addWidget(cacheLabel_, 6, 0, 1, 3);
    grid->addWidget(smallest, 7, 0);
    grid->addWidget(cache_, 7, 1);
    grid->addWidget(largest, 7, 2);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 1);
    LocalizeTree(this, engine);
  }

  QString Title() const override { return Engine().Text(kTitle); }

  void ApplyTo(PravikProjectOptions& options) const override {
    if (!Loaded()) return;
    GeneralFields fields = read_;
    fields.eject = TakeField(eject_, read_.eject);
    fields.joliet = TakeField(joliet_, read_.joliet);
    fields.rockRidge = TakeField(rockRidge_, read_.rockRidge);
    fields.verify = TakeField(verify_, read_.verify);
    fields.autoErase = TakeField(autoErase_, read_.autoErase);
    fields.padDataTracks = TakeField(pad_, read_.padDataTracks);
    fields.cachePosition.value = cache_->value();
    WriteGeneral(fields, options);
  }

 protected:
  void Load() override {
    read_ = ReadGeneral(EngineOptions(Engine()), Setup().imageMode);
    ShowField(eject_, read_.eject);
    ShowField(joliet_, read_.joliet);
    ShowField(rockRidge_, read_.rockRidge);
    ShowField(verify_, read_.verify);
    ShowField(autoErase_, read_.autoErase);
    ShowField(pad_, read_.padDataTracks);
    cache_->setValue(read_.cachePosition.value);
    cache_->setEnabled(read_.cachePosition.enabled);
    cacheLabel_->setEnabled(read_.cachePosition.enabled);
  }

 private:
  QCheckBox* eject_;
  QCheckBox* joliet_;
  QCheckBox* rockRidge_;
  QCheckBox* verify_;
  QCheckBox* autoErase_;
  QCheckBox* pad_;
  QLabel* cacheLabel_;
  QSlider* cache_;
  GeneralFields read_;
};

}  // namespace

SettingsPage* MakeGeneralPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent) {
  return new GeneralPage(engine, setup, parent);
}

}  // namespace dialogs
