#pragma once
// The pages of the burn dialog's "Project" sheet: Medium, Burning, General, and Other
// (compression and encryption) and UDF when the engine reports those settings for the project.
//
// Medium, Burning and General edit fields of the project's options record: they read the
// engine's options when the page is first shown (or when the dialog loads it), and write their
// enabled controls into the record the dialog builds for a start or for closing. Other and UDF
// talk to the engine directly. A page that was never loaded writes nothing, into the record or
// the engine.
//
// Object names: pages "medium", "burning", "general", "other", "udf"; controls
//   medium:  "mediumName", "bootable", "copies"
//   burning: "simulate", "finalize", "burnProof", "speed", "writeMethod"
//   general: "eject", "joliet", "rockRidge", "verify", "autoErase", "padDataTracks", "cacheSize"
//   other:   "encryption", "compression", "compressionLevel", "password", "confirmPassword"
//   udf:     "udfVersion", "udfPartition", "writeStreams", "avchd"
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "vxdata.h"

class QShowEvent;

namespace dialogs {

class EngineLink;

// What every page knows of the dialog that holds it.
struct PageSetup {
  // The dialog burns an image file, not the project: the options that do not apply to an image
  // are disabled, and there is no Other or UDF page.
  bool imageMode = false;
  // The project's kind (GetProjectType; -1 none).
  int32_t projectType = -1;
};

class SettingsPage : public QWidget {
 public:
  // The page keeps `engine`, which must outlive it (the dialog's link of its call).
  SettingsPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent);

  // The page's title on its tab, the engine's text.
  virtual QString Title() const = 0;

  // Reads the page's values from the engine, once; later calls do nothing. Showing the page
  // does the same, so a page the user looks at shows the engine's values of that moment.
  void EnsureLoaded();
  bool Loaded() const { return loaded_; }

  // Medium, General and Burning: writes each enabled control's value into `options`, and
  // nothing at all when the page was never loaded. Other and UDF write nothing.
  virtual void ApplyTo(PravikProjectOptions& options) const;

  // Other: sends compression and encryption to the engine and answers VX_OK, 776 when the
  // password and its confirmation differ, 777 when encryption is on and both are empty
  // (nothing sent for either), or SetCompressEncrypt's result. VX_OK, sending nothing, for a
  // page never loaded and for every other page.
  virtual VxResult ApplyToEngine();

  // Burning: the speed list shows only "max." again (the medium or the device changed); the
  // engine's speed is not touched. Nothing for the other pages.
  virtual void ResetSpeeds();

 protected:
  virtual void Load() = 0;
  void showEvent(QShowEvent* event) override;

  const EngineLink& Engine() const { return engine_; }
  const PageSetup& Setup() const { return setup_; }

 private:
  const EngineLink& engine_;
  PageSetup setup_;
  bool loaded_ = false;
};

// The sheet's pages in their order: Medium, Burning, General, then Other when GetCompressEncrypt
// succeeds and UDF when GetUDFOptionsEx succeeds, neither in image mode. None is loaded yet.
// `parent` owns them (adding them to a tab widget hands them on to it, as Qt does).
std::vector<SettingsPage*> MakeSettingsPages(const EngineLink& engine, const PageSetup& setup,
                                             QWidget* parent);

// The options record with every field at its leave-unchanged marker: texts "BS_NDEF",
// WriteMethod, CacheSize and NCopies -1, switches 255.
PravikProjectOptions UnchangedOptions();

// The record of the pages' values for a start or for closing: the leave-unchanged markers,
// outside image mode filled from the engine (GetOptions), then the pages' values. No run's
// overrides: the dialog adds those for a start.
PravikProjectOptions PageOptions(const EngineLink& engine, bool imageMode,
                                 const std::vector<SettingsPage*>& pages);

// A run into the image recorder ejects nothing, writes one copy, simulates and verifies nothing.
void ImageRecorderOverrides(PravikProjectOptions& options);

}  // namespace dialogs
