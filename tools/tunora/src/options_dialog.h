#pragma once
// The audio CD tool's options: how it burns (write method, switches, cache, copies) and how it
// writes its tracks (CD-Text, Unicode, the default pause, titles from file names). It edits a copy
// of the tool's settings; OK hands the copy back and writes it to the shared settings, Cancel
// drops it, and Default only fills the controls. Every number is a spin box: what is typed
// never goes beyond its range. The conversion, normalizing and volume settings have no controls
// here: they keep their values, unless Default gave them theirs.
#include <QDialog>
#include <functional>

#include "framework/language.h"
#include "tunora_settings.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace framework {
class Settings;
}

namespace tunora {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  OptionsDialog(const TunoraSettings& settings, framework::Settings& store,
                QWidget* parent = nullptr);

  // The settings as OK left them.
  const TunoraSettings& Result() const { return settings_; }
  // Where a failed save is told; a message box by default.
  void SetMessageSink(std::function<void(const QString&)> sink) { messageSink_ = std::move(sink); }

  const framework::TextTable& Texts() const { return texts_; }
  QTabWidget* Pages() const { return pages_; }

  void FillDefaults();
  void accept() override;

  // The controls, for the window's tests.
  QComboBox* method = nullptr;
  QCheckBox* burnProof = nullptr;
  QCheckBox* eject = nullptr;
  QCheckBox* lowest = nullptr;
  QCheckBox* opc = nullptr;
  QSpinBox* cache = nullptr;
  QSpinBox* copies = nullptr;
  QCheckBox* cdText = nullptr;
  QCheckBox* unicode = nullptr;
  QSpinBox* pause = nullptr;
  QCheckBox* fileName = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* defaultButton = nullptr;

 private:
  QWidget* MakeBurnPage();
  QWidget* MakeAudioPage();
  QSpinBox* AddNumber(QFormLayout& form, int minimum, int maximum, const char* section,
                      const char* key, const char* english);
  void Show(const TunoraSettings& s);
  void Take(TunoraSettings& s) const;

  TunoraSettings settings_;
  framework::Settings& store_;
  framework::TextTable texts_;
  std::function<void(const QString&)> messageSink_;
  QTabWidget* pages_;
  bool defaulted_ = false;
};

}  // namespace tunora
