#pragma once
// The copy options: on the Burn page the eject, underrun protection, OPC, the direct copy with
// its read mode, the number of copies of the image road and the temporary folder; on the Read
// page the retries and the blanking of bad sectors. It edits a copy of the settings: OK checks
// every field, then hands the copy back and writes it, or keeps the dialog open and changes
// nothing; Cancel drops it; Default only fills the controls.
#include <QDialog>
#include <functional>

#include "framework/language.h"
#include "replicor_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace recorder {
class ReadOptionsPage;
}

namespace framework {
class Settings;
}

namespace replicor {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // `defaultFolder` is the folder the image goes to when the settings name none.
  OptionsDialog(const ReplicorSettings& settings, framework::Settings& store, QString defaultFolder,
                QWidget* parent = nullptr);

  const ReplicorSettings& Result() const { return settings_; }
  const framework::TextTable& Texts() const { return texts_; }
  // Where a field that holds no valid value is told; a message box by default.
  void SetMessageSink(std::function<void(const QString&)> sink) { messageSink_ = std::move(sink); }
  // What the folder button asks; a folder dialog by default.
  void SetFolderChooser(std::function<QString(const QString& start)> choose) {
    chooseFolder_ = std::move(choose);
  }

  void FillDefaults();
  void ChooseFolder();
  void accept() override;

  QTabWidget* Pages() const { return pages_; }
  QCheckBox* eject;
  QCheckBox* burnProof;
  QCheckBox* opc;
  QCheckBox* direct;
  QComboBox* readMode;
  QSpinBox* copies;
  QLineEdit* tempFolder;
  QPushButton* browse;
  recorder::ReadOptionsPage* readPage;

 private:
  void Show(const ReplicorSettings& s);
  void UpdateEnabled();

  ReplicorSettings settings_;
  framework::Settings& store_;
  QString defaultFolder_;
  framework::TextTable texts_;
  std::function<void(const QString&)> messageSink_;
  std::function<QString(const QString&)> chooseFolder_;
  QString badCopies_ = QStringLiteral("The number of copies must be from 1 to 99.");
  QString notSaved_ = QStringLiteral("The settings could not be saved.");
  QTabWidget* pages_;
  QLabel* readModeLabel_;
  QLabel* copiesLabel_;
  QLabel* tempLabel_;
  QString browseTitle_ = QStringLiteral("Specify temporary folder");
};

}  // namespace replicor
