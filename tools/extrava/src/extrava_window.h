#pragma once
// The image extraction tool's main window: the disc content browser over the open image (a
// folder tree and the list of one folder), or the list of an audio image's tracks, with the
// toolbar and menus of its commands. It opens an image through the loader, extracts and
// verifies rows, shows their properties and the image's checksum, and runs the command line:
// an image to open, a folder to extract its root into and "-X" to close after that with the
// run's result.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "command_line.h"
#include "command_states.h"
#include "discbrowser/browser_tool.h"
#include "discbrowser/disc_browser.h"
#include "discbrowser/extraction.h"
#include "extrava_settings.h"
#include "framework/row_runner.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "image_loader.h"
#include "loading_panel.h"
#include "window/tool_window.h"

class QAction;
class QLabel;
class QMenu;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace discbrowser {
class BrowserView;
class SessionSource;
struct SessionOpenResult;
}  // namespace discbrowser

namespace extrava {

class ExtravaWindow : public window::ToolWindow {
  Q_OBJECT

 public:
  ExtravaWindow(framework::ToolContext& context, CommandLine commandLine,
                QWidget* parent = nullptr);
  ~ExtravaWindow() override;

  framework::sdk::TYarrowkinSDK& Sdk() { return sdk_; }
  discbrowser::DiscBrowser& Browser() { return browser_; }
  discbrowser::BrowserView& View() { return *view_; }
  // The tracks of an audio image as the list shows them (sorted as its header says).
  QTableView& TrackView() { return *trackView_; }
  const ImageState& State() const { return state_; }
  // The image as it was opened (a cue sheet's own path); empty with none open.
  const QString& OpenedImage() const { return openedImage_; }
  // With -X: the exit code, 0 once everything of the image's root was extracted.
  int ExitCode() const { return exitCode_; }

  // The commands.
  void OpenImage(const QString& path);
  void CloseImage();
  void ChooseImage();
  void ExtractSelected();
  void ExtractAll();
  void Verify();
  void ShowProperties();
  void ShowChecksum();
  void SelectAll();

  // What chooses the output folder (the folder picker unless a test replaces it); empty: none.
  using FolderChooser = std::function<QString()>;
  void SetFolderChooser(FolderChooser choose) { chooseFolder_ = std::move(choose); }
  // What chooses an image to open (a file dialog unless a test replaces it).
  void SetImageChooser(FolderChooser choose) { chooseImage_ = std::move(choose); }
  // Shows a window of this one (extraction, verify, checksum, properties); tests replace it.
  using DialogRunner = std::function<void(QDialog&)>;
  void SetDialogRunner(DialogRunner run) { runDialog_ = std::move(run); }
  // The questions of an extraction; an unattended run answers them without waiting.
  void SetQuestions(std::unique_ptr<discbrowser::ExtractQuestions> questions);

  // The texts of the status line and the messages that the translation fills.
  struct Words {
    QString imageNotFound = QStringLiteral("The image file is not found.");
    QString noSdk = QStringLiteral("Unable to initialize SDK.");
    QString loading = QStringLiteral("Loading image, please wait...");
    QString audioCd = QStringLiteral("Audio CD");
    QString nothingToExtract = QStringLiteral("The image holds nothing to extract.");
    QString noFolder = QStringLiteral("No folder to extract into is given.");
    QString takenName = QStringLiteral("A file or folder of that name exists already:");
  };
  const Words& TextsOfWindow() const { return words_; }

 signals:
  void StartedUp();
  // An image was loaded (ok) or could not be.
  void ImageLoaded(bool ok);
  // An extraction or a verify ended.
  void RunEnded(bool failed);

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildToolbar();
  void BuildMenus();
  void BuildTexts();
  void StartUp();
  void RunCommandLine();
  void LoadImage(const QString& imageFile, bool lastAttempt);
  // Starts the load asked for last, once the loader is free.
  void StartQueuedLoad();
  void Loaded(const ImageLoad& load);
  void SessionOpened(const discbrowser::SessionOpenResult& result);
  void LoadEnded(bool ok);
  void ShowTracks(const std::vector<ImageTrack>& tracks);
  // Empties the tree and the lists: no image is shown.
  void ClearShown();
  void UpdateCommands();
  void SelectionChanged();
  std::vector<discbrowser::ExtractRow> Rows() const;
  void PickAndExtract(bool extractAll);
  void Extract(const QString& folder, bool extractAll);
  void ShowDialog(QDialog& dialog);
  void Fail(const QString& text);
  void LoadColumns();
  void SaveColumns();

  CommandLine commandLine_;
  ExtravaSettings settings_;
  Words words_;
  framework::sdk::TYarrowkinSDK sdk_;
  discbrowser::DiscBrowser browser_;
  std::unique_ptr<discbrowser::SessionSource> source_;
  framework::RowRunner<ImageLoad> loader_{this};
  std::unique_ptr<discbrowser::ExtractQuestions> questions_;
  FolderChooser chooseFolder_, chooseImage_;
  DialogRunner runDialog_;
  discbrowser::ExtractFolderPicker folderPicker_;
  ImageState state_;
  QString openedImage_, imageFile_;
  bool lastAttempt_ = false;
  QString queuedLoad_;  // the image file of a load still to start
  int loadRun_ = 0;     // counts the loads started and the images closed
  bool runningCommandLine_ = false;
  int exitCode_ = 0;

  discbrowser::BrowserView* view_;
  QStandardItemModel* tracks_;
  QSortFilterProxyModel* sortedTracks_;
  QTableView* trackView_;
  QPointer<LoadingPanel> loadingPanel_;
  QToolButton *open_, *extract_, *extractAll_, *verify_, *properties_;
  QMenu *fileMenu_, *editMenu_, *helpMenu_, *popup_;
  struct Actions {
    QAction *open, *close, *checksum, *extract, *extractAll, *verify;
    QAction *selectAll, *properties;
    QAction *popupSelectAll, *popupExtract, *popupExtractAll, *popupVerify, *popupProperties;
  } actions_{};
};

}  // namespace extrava
