#pragma once
// The media tool's options: how it burns, the preferences of the DVD-Video conversion (a page
// shown only while conversion is chosen) and the volume texts with the disc-name template of
// the mode. It edits a copy of the tool's settings; OK hands the copy back and writes it to the
// shared settings, Cancel drops it, and Default only fills the controls.
#include <QDialog>
#include <functional>

#include "framework/language.h"
#include "media_mode.h"
#include "vidora_settings.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace compilation {
class LabelsPage;
}

namespace framework {
class Settings;
}

namespace vidora {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  OptionsDialog(const VidoraSettings& settings, Mode mode, bool convertDvd,
                framework::Settings& store, QWidget* parent = nullptr);

  // The settings as OK left them.
  const VidoraSettings& Result() const { return settings_; }
  // Runs when OK has applied the settings, before they are saved: the window rebuilds its disc
  // name from the template.
  void SetOnApplied(std::function<void(const VidoraSettings&)> applied) {
    applied_ = std::move(applied);
  }
  // Where a failed save is told; a message box by default.
  void SetMessageSink(std::function<void(const QString&)> sink) { messageSink_ = std::move(sink); }

  QTabWidget* Pages() const { return pages_; }
  QWidget* DvdPage() const { return dvdPage_; }
  const framework::TextTable& Texts() const { return texts_; }

  // Inserts a macro into the disc name at the caret, over the selection.
  void InsertMacro(const QString& macro);
  void FillDefaults();
  void accept() override;

  // The controls, for the window's tests.
  QCheckBox* lowest = nullptr;
  QCheckBox* eject = nullptr;
  QCheckBox* verify = nullptr;
  QCheckBox* burnProof = nullptr;
  QCheckBox* opc = nullptr;
  QSpinBox* cache = nullptr;
  QSpinBox* copies = nullptr;
  QComboBox* standard = nullptr;
  QCheckBox* resizeVideo = nullptr;
  QLineEdit* discName = nullptr;
  QLineEdit* volumeTexts[compilation::kVolumeTexts.size()] = {};
  QPushButton* okButton = nullptr;
  QPushButton* defaultButton = nullptr;

 private:
  QWidget* MakeBurnPage();
  QWidget* MakeDvdPage();
  QWidget* MakeLabelsPage();
  void Show(const VidoraSettings& s);
  void Take(VidoraSettings& s) const;

  VidoraSettings settings_;
  Mode mode_;
  framework::Settings& store_;
  framework::TextTable texts_;
  std::function<void(const VidoraSettings&)> applied_;
  std::function<void(const QString&)> messageSink_;
  QTabWidget* pages_;
  QWidget* dvdPage_ = nullptr;
  compilation::LabelsPage* labels_ = nullptr;
};

}  // namespace vidora
