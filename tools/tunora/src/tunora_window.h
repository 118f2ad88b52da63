#pragma once
// The audio CD tool's main window: the track list with the disc-time gauge on the compilation
// page, the toolbar and menus of its commands, over the compiling burners' window (Recorder
// menu, speed list, progress page, burn road). It keeps the settings and the album's CD-Text,
// opens and saves playlists, and runs the command line: a playlist to load, the recorder's
// letter, "-B" to burn at once and "-X" to close after the run.
#include <QColor>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "command_line.h"
#include "compilation/size_rules.h"
#include "recorder/burner_window.h"
#include "tunora/track_list.h"
#include "tunora/track_list_view.h"
#include "tunora/track_rules.h"
#include "tunora_settings.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace compilation {
class AddFilesDialog;
class Prompts;
class SizeWheel;
}  // namespace compilation

namespace tunora {

class TunoraWindow : public recorder::BurnerWindow {
  Q_OBJECT

 public:
  TunoraWindow(framework::ToolContext& context, CommandLine commandLine, QWidget* parent = nullptr);
  ~TunoraWindow() override;

  TrackList& Tracks() { return *tracks_; }
  Album& AlbumTexts() { return album_; }
  const TunoraSettings& CurrentSettings() const { return settings_; }
  TrackListView& ListView() { return *list_; }
  // The chosen disc size: an item of kDiscSeconds.
  int DiscItem() const;
  void SetDiscItem(int item);
  // The command line named a recorder that is not there, or with -X a file its playlist names
  // could not be added, with "-B": the run failed.
  bool CommandLineFailed() const { return commandFailed_; }

  // The commands. Burn, with an empty list, first offers the add-tracks browser.
  void BurnCommand();
  void NewCompilation();
  void OpenPlaylist();
  // True once the track list is saved; false when no file was chosen or writing failed.
  bool SavePlaylist();
  void ShowOptions();
  void MoveUp();
  void MoveDown();
  void RemoveSelected();
  void EditCdText();
  // The first selected track's file: name, folder, size, type and date.
  void ShowProperties();
  void CopyTrackList();
  void Paste();
  // The add-tracks browser, whose files are added.
  void BrowseTracks();
  // Adds the audio files among `paths` through the adding window.
  void AddTracks(const QStringList& paths);
  // The preview of the first selected track, played over and over; stopped; Enter or a
  // double-click on a row plays it, or stops what plays.
  void PlayPreview();
  void StopPreview();
  void TogglePreview();
  // Empties the list and the album's texts.
  void ClearCompilation();
  void UpdateTotals();

  // The questions and file choices (message boxes and file dialogs unless a test replaces them).
  void SetPrompts(std::unique_ptr<compilation::Prompts> prompts);
  compilation::Prompts& Asker() { return *prompts_; }
  // Runs a modal window of this one (the options); tests replace it.
  using DialogRunner = std::function<int(QDialog&)>;
  void SetDialogRunner(DialogRunner run) { runDialog_ = std::move(run); }

  // Every text the tool shows, for the English language-file template.
  std::vector<const framework::TextTable*> LanguageTables();

  // The texts of the status line and the log that the translation fills.
  struct Words {
    QString disc = QStringLiteral("Disc"), minFree = QStringLiteral("Free time on disc:"),
            min = QStringLiteral("min"), max = QStringLiteral("max."),
            selected = QStringLiteral("Selected:"), track = QStringLiteral("track"),
            tracks = QStringLiteral("Tracks:"), tracks2 = QStringLiteral("tracks"),
            kbs = QStringLiteral("KB/s"), processing = QStringLiteral("Processing"),
            totalTime = QStringLiteral("Total time:"), cancelling = QStringLiteral("Cancelling"),
            closing = QStringLiteral("Closing track"), written = QStringLiteral("MB written"),
            burnStart = QStringLiteral("Burn process started"),
            testStart = QStringLiteral("Simulate process started"), of = QStringLiteral("of"),
            mb = QStringLiteral("MB"), minAvailable = QStringLiteral("min available"),
            minRequired = QStringLiteral("min required"),
            confirm = QStringLiteral("Do you want to save your compilation?"),
            noDrive = QStringLiteral("There is no recorder with the letter"),
            notSaved = QStringLiteral("The playlist could not be saved"),
            notRead = QStringLiteral("The playlist could not be read"),
            noBurn = QStringLiteral(
                "Nothing was burned: -X closes the tool after the burn that -B "
                "starts."),
            cannotAdd = QStringLiteral("Cannot add track");
  };
  const Words& TextsOfWindow() const { return words_; }

 protected:
  void Started() override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildCompilationPage();
  void BuildToolbar();
  void BuildMenus();
  void BuildTexts();
  void SetUpBurn();
  void LoadWindowSettings();
  void SaveWindowSettings();
  // The save question: true when the command may go on (No, or Yes and the list was saved).
  bool QuerySave();
  bool CloseQuestion();
  void RunCommandLine();
  // What a playlist or cue sheet names, with its texts and a cue sheet's album texts.
  struct PlaylistContents {
    std::vector<ListedTexts> listed;
    QString albumTitle, albumPerformer;
  };
  // Nothing, after saying so, when the file cannot be read.
  std::optional<PlaylistContents> ReadPlaylistFile(const QString& path);
  void AddPlaylistContents(const PlaylistContents& contents);
  void LoadPlaylistFile(const QString& path);
  void TakeNames(const DropPlan& plan);
  void SelectionChanged();
  void EnableEditMenu();
  void ChooseGaugeColor();
  void CenterNote();
  void Fail(const QString& text);

  CommandLine commandLine_;
  TunoraSettings settings_;
  Album album_;
  Words words_;
  compilation::Words sizeWords_;
  bool commandFailed_ = false;
  // With -X, a file named by the command line's playlist was refused.
  bool addingFailed_ = false;
  std::unique_ptr<compilation::Prompts> prompts_;
  DialogRunner runDialog_;
  TrackList* tracks_;
  TrackListView* list_;
  QPushButton* note_;
  compilation::SizeWheel* gauge_;
  QLabel *total_, *free_, *current_;
  QComboBox* disc_;
  QWidget* compilationPage_;
  QPushButton* burn_;
  QToolButton *options_, *add_, *paste_, *edit_, *up_, *down_, *remove_, *info_, *erase_;
  QMenu *compilationMenu_, *editMenu_, *helpMenu_;
  struct Actions {
    QAction *burn, *newCompilation, *open, *save, *options;
    QAction *add, *paste, *selectAll, *cdText, *up, *down, *properties, *copyList, *play, *stop,
        *remove;
  } actions_{};
  // Made only for their texts.
  std::unique_ptr<class OptionsDialog> textOptions_;
  std::unique_ptr<class CdTextEditor> textEditor_;
  std::unique_ptr<compilation::AddFilesDialog> textBrowser_;
  class AudioBurn* audioBurn_ = nullptr;
};

}  // namespace tunora
