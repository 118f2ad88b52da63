/*
 * Builds the settings pages and gathers the project options they edit. A page loads itself through
 * EnsureLoaded, at the latest when it is first shown. PageOptions lets the pages write in turn
 * into one record, which starts from the engine's values or, in image mode, from marks for
 * unchanged. The base class gives ApplyTo, ApplyToEngine and ResetSpeeds defaults that do nothing,
 * so a page overrides only what it needs.
 */
#include "dialogs/settings_pages.h"

#include <QShowEvent>
#include <algorithm>

#include "dialogs/compress_encrypt.h"
#include "dialogs/engine_link.h"
#include "dialogs/udf_rules.h"
#include "page_factories.h"

namespace dialogs {

SettingsPage::SettingsPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent)
    : QWidget(parent), engine_(engine), setup_(setup) {}

void SettingsPage::EnsureLoaded() {
  if (loaded_) return;
  // Set before Load, so that a call coming back here from within Load does not load twice.
  loaded_ = true;
  Load();
}

void SettingsPage::ApplyTo(PravikProjectOptions&) const {}

VxResult SettingsPage::ApplyToEngine() { return VX_OK; }

void SettingsPage::ResetSpeeds() {}

void SettingsPage::showEvent(QShowEvent* event) {
  EnsureLoaded();
  QWidget::showEvent(event);
}

std::vector<SettingsPage*> MakeSettingsPages(const EngineLink& engine, const PageSetup& setup,
                                             QWidget* parent) {
  std::vector<SettingsPage*> pages;
  pages.push_back(MakeMediumPage(engine, setup, parent));
  pages.push_back(MakeBurningPage(engine, setup, parent));
  pages.push_back(MakeGeneralPage(engine, setup, parent));
  // Image mode stops at these three pages, without asking the engine about the rest.
  if (setup.imageMode) return pages;
  if (ReadCompressEncrypt(engine)) pages.push_back(MakeOtherPage(engine, setup, parent));
  TUDFOptionsExData udf = UdfQuery();
  if (engine->GetUDFOptionsEx(&udf) == VX_OK) pages.push_back(MakeUdfPage(engine, setup, parent));
  return pages;
}

PravikProjectOptions UnchangedOptions() {
  PravikProjectOptions options{};
  constexpr char16_t kUnchangedText[] = u"BS_NDEF";
  // The end of the array lies past its terminating zero, so the zero is copied too.
  std::copy(std::begin(kUnchangedText), std::end(kUnchangedText), options.VolumeLabel);
  std::copy(std::begin(kUnchangedText), std::end(kUnchangedText), options.BootImage);
  options.WriteMethod = -1;
  options.CacheSize = -1;
  options.NCopies = -1;
  for (uint8_t* flag : {&options.JolietFileSystem, &options.Bootable, &options.Finalize,
                        &options.TestBurn, &options.PerformOPC, &options.VerifyAfterBurn,
                        &options.UnderrunProtection, &options.EjectAfterBurn, &options.AutoErase,
                        &options.RockRidgeFileSystem, &options.PadDataTracks}) {
    *flag = 255;
  }
  return options;
}

PravikProjectOptions EngineOptions(const EngineLink& engine) {
  PravikProjectOptions options = UnchangedOptions();
  // A failed call may have filled part of the record, so it is built anew.
  if (engine->GetOptions(&options) != VX_OK) options = UnchangedOptions();
  return options;
}

PravikProjectOptions PageOptions(const EngineLink& engine, bool imageMode,
                                 const std::vector<SettingsPage*>& pages) {
  PravikProjectOptions options = imageMode ? UnchangedOptions() : EngineOptions(engine);
  // Pages apply in list order, so where two set the same field the later one wins.
  for (const SettingsPage* page : pages) page->ApplyTo(options);
  return options;
}

void ImageRecorderOverrides(PravikProjectOptions& options) {
  options.EjectAfterBurn = 0;
  options.NCopies = 1;
  options.TestBurn = 0;
  options.VerifyAfterBurn = 0;
}

}  // namespace dialogs
