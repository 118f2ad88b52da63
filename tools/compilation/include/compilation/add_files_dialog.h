#pragma once
// The add-files browser: a folder of the host with its files, a view chooser and, for audio
// and video compilations, a filter of file types. Add hands the selected paths to the frame,
// which adds them through the adding window; the browser stays open for more until Close. It
// keeps its folder, filter, view and size in the settings sections its setup names.
#include <QDialog>
#include <QStringList>
#include <initializer_list>
#include <vector>

#include "compilation/compilation_frame.h"
#include "framework/language.h"

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeView;
class QAbstractItemView;

namespace framework {
class Settings;
}

namespace compilation {

// What one tool's browser is: where it keeps its layout (view and size) and its place (folder
// and filter), the filters it offers and its caption.
struct BrowserSetup {
  struct Text {
    QString section, key, english;
  };
  struct Filter {
    QString name;  // the first filter's comes from `allFormats`
    QStringList patterns;
  };
  QString layoutSection;
  QString placeSection;
  std::vector<Filter> filters;  // none: no filter list
  Text caption;
  Text allFormats;
};

// The browsers of the compilation kinds: the data browser's layout serves all of them, each kind
// keeps its own folder and filter.
BrowserSetup BrowserSetupFor(Kind kind);
// The filters of file formats, each given by its extensions (the first names it): all of them
// first, then " - WAV" and so on, one a format.
std::vector<BrowserSetup::Filter> FormatFilters(
    std::initializer_list<std::initializer_list<const char*>> formats);

class AddFilesDialog : public QDialog {
  Q_OBJECT

 public:
  enum View { kIcons, kList, kDetails };

  AddFilesDialog(framework::Settings& settings, Kind kind, QWidget* parent = nullptr);
  AddFilesDialog(framework::Settings& settings, BrowserSetup setup, QWidget* parent = nullptr);
  ~AddFilesDialog() override;

  framework::TextTable& Texts() { return texts_; }
  QString Folder() const;
  void SetFolder(const QString& folder);
  void SetView(int view);
  int CurrentView() const;
  void SetFilter(int index);
  bool FilterShown() const;
  QStringList FilterPatterns() const;
  QComboBox& FilterList() { return *filter_; }
  QPushButton& AddButton() { return *add_; }
  // Selects the entries of the folder shown with these names.
  void SelectNames(const QStringList& names);
  QStringList SelectedPaths() const;
  void AddSelected();

 signals:
  void AddRequested(const QStringList& paths);

 protected:
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open(const QModelIndex& index);
  void SelectionChanged();
  QAbstractItemView* Shown() const;
  void SaveSettings();

  framework::Settings& settings_;
  BrowserSetup setup_;
  framework::TextTable texts_;
  QFileSystemModel* files_;
  QLineEdit* path_;
  QToolButton* up_;
  QStackedWidget* views_;
  QListView* icons_;
  QTreeView* details_;
  QComboBox* view_;
  QComboBox* filter_;
  QPushButton* add_;
  QPushButton* close_;
};

}  // namespace compilation
