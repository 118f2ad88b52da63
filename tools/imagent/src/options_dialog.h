#pragma once
// The image tool's options: the boot entry, the ISO 9660 and UDF choices, the file dates and
// the volume texts with the disc-name template. It edits a copy of the tool's settings; OK
// hands the copy back and writes it to the shared settings, Cancel drops it, and Default only
// fills the controls. A page with "Use automatic settings" on shows, greyed, the choices the
// image gets (MadeWith); those chosen by hand are kept for when it is switched off.
#include <QDialog>
#include <functional>

#include "burn_settings.h"
#include "framework/language.h"
#include "imagent_settings.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QWidget;

namespace compilation {
class LabelsPage;
}

namespace framework {
class Settings;
}

namespace imagent {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // The pages with automatic settings, and the rest.
  enum class Page { Other, Boot, Iso, Udf };

  OptionsDialog(const ImagentSettings& settings, ImageMode mode, ImageFileSystem fileSystem,
                framework::Settings& store, QWidget* parent = nullptr);

  // The settings as OK left them.
  const ImagentSettings& Result() const { return settings_; }
  // Runs before the settings are saved, when OK has applied them: the window rebuilds its
  // disc label from the template.
  void SetOnApplied(std::function<void(const ImagentSettings&)> applied) {
    applied_ = std::move(applied);
  }
  // Where a failed save is reported; a message box by default.
  void SetMessageSink(std::function<void(const QString&)> sink) { messageSink_ = std::move(sink); }

  QTabWidget* Pages() const { return pages_; }
  const framework::TextTable& Texts() const { return texts_; }
  QWidget* BootPage() const { return bootPage_; }
  QWidget* IsoPage() const { return isoPage_; }
  QWidget* UdfPage() const { return udfPage_; }

  // Inserts a macro into the disc name at the caret, over the selection.
  void InsertMacro(const QString& macro);
  void FillDefaults();
  void accept() override;

 private:
  QWidget* MakeBootPage();
  QWidget* MakeIsoPage();
  QWidget* MakeUdfPage();
  QWidget* MakeDatesPage();
  QWidget* MakeLabelsPage();
  void Show(const ImagentSettings& s);
  // The controls of the pages that `which` names, from or into `s`.
  void Put(const ImagentSettings& s, const std::function<bool(Page)>& which);
  void Take(ImagentSettings& s, const std::function<bool(Page)>& which) const;
  bool Automatic(Page page) const;
  void ShowChoices();
  void AutomaticSwitched(Page page, bool on);
  void UpdateEnabled();
  void BrowseBootImage();

  ImagentSettings settings_;
  // The pages' choices made by hand, which a page with automatic settings does not show.
  ImagentSettings manual_;
  bool showing_ = false;
  framework::Settings& store_;
  framework::TextTable texts_;
  std::function<void(const ImagentSettings&)> applied_;
  std::function<void(const QString&)> messageSink_;

  QTabWidget* pages_;
  QWidget* bootPage_ = nullptr;
  QWidget* isoPage_ = nullptr;
  QWidget* udfPage_ = nullptr;
  compilation::LabelsPage* labels_ = nullptr;

 public:
  // The controls, for the window's tests.
  QLineEdit* bootImage = nullptr;
  QCheckBox* autoBoot = nullptr;
  QComboBox* emulation = nullptr;
  QComboBox* platform = nullptr;
  QLineEdit* sectors = nullptr;
  QLineEdit* segment = nullptr;
  QLineEdit* bootMessage = nullptr;
  QCheckBox* autoISO = nullptr;
  QComboBox* isoFileSystem = nullptr;
  QComboBox* fileLength = nullptr;
  QCheckBox* depth = nullptr;
  QCheckBox* ext = nullptr;
  QCheckBox* autoUDF = nullptr;
  QComboBox* udfVersion = nullptr;
  QComboBox* udfPartition = nullptr;
  QRadioButton* original = nullptr;
  QRadioButton* compilationDate = nullptr;
  QRadioButton* custom = nullptr;
  QDateEdit* createdDate = nullptr;
  QTimeEdit* createdTime = nullptr;
  QDateEdit* modifiedDate = nullptr;
  QTimeEdit* modifiedTime = nullptr;
  QDateEdit* accessedDate = nullptr;
  QTimeEdit* accessedTime = nullptr;
  QLineEdit* discName = nullptr;
  QLineEdit* abstract = nullptr;
  QLineEdit* application = nullptr;
  QLineEdit* bibliography = nullptr;
  QLineEdit* copyright = nullptr;
  QLineEdit* dataPreparer = nullptr;
  QLineEdit* publisher = nullptr;
  QLineEdit* volumeSet = nullptr;
  QLineEdit* systemId = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* defaultButton = nullptr;

 private:
  std::vector<QWidget*> bootManual_, isoManual_, udfManual_, customDates_;
};

}  // namespace imagent
