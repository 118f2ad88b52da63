#pragma once
// The audio grabbing tool's window: the tracks of the audio CD in the chosen drive, saved all
// or as selected into a folder, or the whole disc as a BIN image with its cue sheet. The drive
// chosen is made both the burn and the read device, since the engine reads tracks through the
// read device. The rip runs in the grab window, which shows its lines and ends with its result.
#include <QString>
#include <functional>
#include <memory>

#include "disc_tracks.h"
#include "discbrowser/browser_tool.h"
#include "grab_run.h"
#include "grab_settings.h"
#include "recorder/disc_tool_window.h"
#include "track_list.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QStandardItemModel;
class QTreeView;

namespace ripola {

class OptionsDialog;

class RipolaWindow : public recorder::DiscToolWindow {
  Q_OBJECT

 public:
  explicit RipolaWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~RipolaWindow() override;

  QStandardItemModel& Tracks() { return *tracks_; }
  QTreeView& TrackView() { return *view_; }
  QLabel& Status() { return *status_; }
  const DiscTracks& Disc() const { return disc_; }
  const GrabSettings& Settings() const { return settings_; }
  void SetSettings(const GrabSettings& settings);

  // Asks for the target folder (empty: cancelled) or the BIN file; tests answer in place of the
  // dialogs.
  using Picker = std::function<QString(const QString& start)>;
  void SetFolderPicker(Picker picker) { folderPicker_ = std::move(picker); }
  void SetImagePicker(Picker picker) { imagePicker_ = std::move(picker); }
  // Asks whether files that exist already may be replaced; tests answer in place of the box.
  using Question = std::function<bool(const QString& text)>;
  void SetQuestion(Question question) { question_ = std::move(question); }
  // Called with the grab window's run once it has started; a test may watch or cancel it.
  using RunHook = std::function<void(GrabRun&)>;
  void SetRunHook(RunHook hook) { runHook_ = std::move(hook); }

  void LoadDisc();
  void ExtractSelected();
  void ExtractAll();
  void SaveImage();
  void ShowOptions();
  void Eject();
  // A click on a column header.
  void SortByHeader(int column);
  // The commands' states as the File menu and the list's pop-up show them when they open.
  void UpdateCommands();
  struct Commands {
    QAction *extract, *extractAll, *image, *options, *selectAll, *info, *eject, *refresh;
  };
  const Commands& Actions() const { return actions_; }
  QMenu& FileMenu() { return *fileMenu_; }
  QMenu& Popup() { return *popup_; }
  const TrackSort& Sort() const { return sort_; }
  // Makes the options dialog, which the window shows only when asked, for its texts.
  void LanguageTables();
  // How the last rip ended; the lines it logged.
  bool LastRunSucceeded() const { return lastSucceeded_; }
  const QStringList& LastRunLines() const { return lastLines_; }

 signals:
  void DiscLoaded();
  void RunEnded(bool succeeded);

 protected:
  void Started() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void UseChosenDrive();
  void BuildToolbar(QHBoxLayout* top);
  void BuildMenus();
  void BuildTexts();
  void Recaption();
  void ShowSelection();
  void Extract(bool all);
  void Run(const std::function<bool(GrabRun&)>& start, const QString& title);

  GrabSettings settings_;
  GrabWords words_;
  QString trackType_;
  SizeWords sizeWords_;
  TrackSort sort_;
  DiscTracks disc_;
  bool audioLoaded_ = false;
  QString lastFolder_;
  Picker folderPicker_, imagePicker_;
  Question question_;
  RunHook runHook_;
  bool lastSucceeded_ = false;
  QStringList lastLines_;
  discbrowser::ExtractFolderPicker extractFolder_;
  QString cancel_, imageTitle_, tracksWord_, selectedWord_, loading_, imageFilter_, overwrite_;

  Commands actions_{};
  QMenu* fileMenu_ = nullptr;
  QMenu* recorderMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QMenu* popup_ = nullptr;
  QPushButton* extract_;
  QToolButton* extractAll_;
  QToolButton* image_;
  QToolButton* options_;
  QToolButton* info_;
  QToolButton* refresh_;
  QStandardItemModel* tracks_;
  QTreeView* view_;
  QLabel* status_;
  std::unique_ptr<OptionsDialog> textOptions_;
};

}  // namespace ripola
