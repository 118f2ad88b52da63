#pragma once
// The compilation frame: the part of a compiling tool's main window that shows and edits the
// compilation. One folder at a time in a file list, with the list of visited folders above it;
// the disc label, the disc size and file system lists and the size gauge below.
//
// How a tool embeds it:
//   auto* frame = new compilation::CompilationFrame(context, compilation::Kind::Data, this);
//   setCentralWidget(frame);                    // or place it in the tool's own layout
//   The frame applies its texts (Texts()) when first shown; for the English language-file
//   template add frame->Texts() and compilation::WindowTexts(context, kind).Tables().
//   The tool keeps these settings itself: the label template (SetLabelTemplate),
//   the disc colour (SetDiscColor, DiscColorChanged) and the file system (FileSystemList()), or
//   says which disc sizes it offers and what each entry counts (OfferDiscSizes).
//   Put frame->Actions() into the tool's menus and toolbar (they carry their shortcuts), or
//   let AddToolMenus build the Compilation and Edit menus.
//   Closing and "New": if (!frame->QuerySave()) refuse;  // false: the user cancelled, or
//                                                        // saving was cancelled or failed
//   Making the disc or image: hand frame->Tree() to the PrepareDialog (prepare_dialog.h).
//   Command line: frame->AddPaths({...}) or frame->LoadFile(path).
//   Playlists (PLS, M3U, M3U8): frame->SetPlaylists(Playlists::Open or OpenAndDrop); a tool
//   whose new compilation does more than empty it hands that in (SetNewCompilation).
// Everything the frame asks the user goes through Prompts, which tests replace.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "compilation/compilation_tree.h"
#include "compilation/size_rules.h"
#include "framework/language.h"

class QAction;
class QComboBox;
class QDialog;
class QInputDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QToolButton;

namespace framework {
class Settings;
class ToolContext;
}  // namespace framework

namespace compilation {

class FolderListModel;
class FileListView;
class SizeWheel;
class AddFilesDialog;
struct DocumentError;

// What the compilation is for; the add-files browser filters by it.
enum class Kind { Data, Mp3, DvdVideo, Bdmv };

// How a tool takes playlists (PLS, M3U and M3U8, told by the extension, case ignored).
enum class Playlists {
  None,  // Open loads every file as a compilation file; a dropped playlist is added as a file
  // Open reads a playlist chosen by name into a new compilation: its files, added below the
  // root as files dropped are; any other file is loaded as a compilation file.
  Open,
  // As Open, and the open dialog lists the playlists; one playlist dropped alone is read into
  // the compilation below the folder shown (several, or one with other files, are files).
  OpenAndDrop,
};

// The questions and messages of the frame. The default shows message boxes and file dialogs.
class Prompts {
 public:
  enum class Answer { Yes, No, Cancel, YesToAll, NoToAll };
  virtual ~Prompts() = default;
  virtual void Warn(QWidget* parent, const QString& text);
  // Yes, No and Cancel; with `forAll` Yes, Yes to All, No and No to All instead.
  virtual Answer Ask(QWidget* parent, const QString& text, bool forAll);
  // A warning that asks Yes or No, such as whether to stop a running job; true for Yes.
  virtual bool Confirm(QWidget* parent, const QString& text);
  // A one-line name; nothing when left without OK.
  virtual std::optional<QString> AskName(QWidget* parent, const QString& caption,
                                         const QString& label, const QString& start);
  // A compilation file to open or to save; empty when none was chosen.
  virtual QString OpenFile(QWidget* parent, const QString& caption, const QString& filter);
  virtual QString SaveFile(QWidget* parent, const QString& caption, const QString& filter);
  // Runs a modal window of the frame; its result.
  virtual int Exec(QDialog& dialog);

 protected:
  // The one-line prompt that AskName shows, with room for a long name.
  static void SetUpNamePrompt(QInputDialog& prompt, const QString& caption, const QString& label,
                              const QString& start);
};

class CompilationFrame : public QWidget {
  Q_OBJECT

 public:
  CompilationFrame(framework::ToolContext& context, Kind kind, QWidget* parent = nullptr);
  ~CompilationFrame() override;

  CompilationTree& Tree() { return *tree_; }
  Kind CompilationKind() const { return kind_; }
  framework::TextTable& Texts() { return texts_; }
  const Words& TextWords() const { return words_; }
  void SetPrompts(std::unique_ptr<Prompts> prompts);
  Prompts& Asker() { return *prompts_; }

  // The commands, for the tool's menus and toolbar.
  struct Commands {
    QAction *add, *paste, *selectAll, *newFolder, *rename, *remove, *properties;
    QAction *newCompilation, *open, *save;
  };
  const Commands& Actions() const { return actions_; }
  // The Compilation and Edit menus of a compiling tool, added to `bar`: New, Open and Save,
  // then the tool's main command (Ctrl+B) and its options (F10); the editing commands. The
  // tool gives the titles and its two commands their texts.
  struct ToolMenus {
    QMenu *compilation, *edit;
    QAction *main, *options;
  };
  ToolMenus AddToolMenus(QMenuBar& bar, QObject* receiver, std::function<void()> main,
                         std::function<void()> options) const;
  // The widths of the file list's columns, kept as "Column1" to "Column4" in `section`; a
  // width that is missing or not positive leaves its column as it is.
  void LoadColumnWidths(const framework::Settings& settings, const QString& section);
  void SaveColumnWidths(framework::Settings& settings, const QString& section) const;

  // Showing and moving between folders.
  void ShowFolder(const QString& path);
  void ShowFolder(Entry& folder);
  Entry* CurrentFolder() const;
  QString CurrentPath() const;
  void GoToParent();
  void ChoosePath(const QString& path);
  // Double-click or Enter on a row: opens a folder or the parent, or the file's source.
  void OpenRow(int row);
  FolderListModel& ListModel() { return *model_; }
  FileListView& ListView() { return *list_; }
  QComboBox& PathList() { return *pathList_; }
  std::vector<Entry*> SelectedEntries() const;
  void SelectEntries(const std::vector<Entry*>& entries);

  // Adding: through the adding window (scan on a worker), below the folder shown.
  void ShowAddFiles();
  void AddPaths(const QStringList& hostPaths);
  // Files dropped from the file manager: added, or with OpenAndDrop one playlist alone read
  // into the compilation (AddPlaylist).
  void DropPaths(const QStringList& hostPaths);
  // The playlist's regular files, added below the folder shown as files are. One that yields
  // none adds nothing and says nothing; one that cannot be read, or whose entries were not all
  // read, is told. False when it could not be read.
  bool AddPlaylist(const QString& hostPath);
  // Pastes file names from the clipboard, or text into the disc name when it has the focus.
  void Paste();
  void SelectAll();

  // Editing. Each refuses with the window's message; true when something changed.
  bool NewFolder();
  bool MakeFolder(const QString& name);
  // Asks for the first selected entry's new name, with its name to start from.
  void StartRename();
  bool RenameEntry(Entry& entry, const QString& name);
  void RemoveSelected();
  void ShowProperties();
  // Moves entries into a folder of the folder shown, or into its parent.
  void MoveEntries(const std::vector<Entry*>& entries, Entry& target);

  // How the tool takes playlists; None unless it says.
  void SetPlaylists(Playlists use) { playlists_ = use; }
  Playlists PlaylistUse() const { return playlists_; }
  // The tool's own new compilation, run by the New command and for a playlist opened (after
  // the save question): it empties the compilation (NewCompilation) and sets its disc up.
  // Without one, those run NewCompilation alone.
  void SetNewCompilation(std::function<void()> start) { startNew_ = std::move(start); }

  // The compilation as a whole.
  void NewCompilation();
  // "Do you want to save your compilation?" when it holds anything: true when the caller may
  // go on (No; or Yes and the compilation was saved), false for Cancel and for a save that was
  // cancelled or failed, so that nothing unsaved is ever discarded.
  bool QuerySave();
  // Asks for a file and saves; false when no file was chosen or saving failed (shown).
  bool SaveCompilationAs();
  bool SaveTo(const QString& path);
  // Asks to save an unsaved compilation first (as QuerySave), then for the file to load: a
  // compilation file, or a playlist where the tool takes them (OpenPath).
  void OpenCompilation();
  // The chosen file: a playlist (by the tool's Playlists) starts the tool's new compilation
  // and adds the playlist's files; any other file is loaded (LoadFile). Asks nothing first.
  void OpenPath(const QString& path);
  // Replaces the compilation by the file's; a file that is not one is refused with a message
  // and the compilation stays. False when nothing was loaded.
  bool LoadFile(const QString& path);

  // The disc label, from its template (shared setting "ISODiscLabel" in the tools).
  void SetLabelTemplate(const QString& labelTemplate);
  QString LabelTemplate() const { return labelTemplate_; }
  void PrepareDiscLabel();
  QLineEdit& DiscName() { return *discName_; }
  QComboBox& DiscSizeList() { return *discSize_; }
  QComboBox& FileSystemList() { return *fileSystem_; }
  // A tool whose discs are not the frame's choice of file system says which disc sizes it
  // offers, as positions in kDiscSizes in the order of its list, and how many bytes each folder
  // and file counts on its discs. The disc-size list keeps every size at its own position, so
  // that a position means the same in every tool; the sizes not offered are hidden and cannot
  // be chosen. The file-system list plays no part then and is hidden. Without an offer every
  // size is offered and the chosen file system's bytes count.
  void OfferDiscSizes(std::vector<int> sizes, int64_t entryBytes);
  // The chosen disc size as an item of the offer: 0 when the list stands on none.
  int DiscItem() const;
  // Chooses item `item` of the offer (clamped).
  void SetDiscItem(int item);
  QColor DiscColor() const { return discColor_; }
  void SetDiscColor(const QColor& color);
  void UpdateSizeDisplay();
  const Fill& CurrentFill() const { return fill_; }
  QString SelectionText() const;
  bool NoteShown() const;

  // The message of a load or save failure.
  QString ErrorText(const DocumentError& error, const QString& path) const;

 signals:
  // The compilation was replaced (new or loaded): the tool clears its engine project and sets
  // its caption.
  void CompilationReset();
  // Entries were added, removed, renamed or changed.
  void CompilationChanged();
  void DiscColorChanged(const QColor& color);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLayout();
  void BuildActions();
  void BuildTexts();
  void ReplaceTree(std::unique_ptr<CompilationTree> tree);
  void RememberPath(const QString& path);
  void SelectionChanged();
  void HeaderClicked(int section);
  void Refresh();
  // Whether a typed name can be given to a folder or file; says why not, unless it is empty.
  bool NameAllowed(const QString& name, bool folder);
  QString MessageText(const char* key) const;
  void ShowFailures(const std::vector<struct ScanFailure>& failures);
  void PlaceNote();
  // Hides the disc sizes that are not offered and leaves the list on one that is.
  void ShowOfferedDiscSizes();
  void StartNewCompilation();
  // Reads the playlist; unless it cannot be read, starts a new compilation first when asked
  // and adds its files below the folder shown.
  bool ReadPlaylistInto(const QString& hostPath, bool startNew);
  QString OpenFilter() const;

  framework::ToolContext& context_;
  Kind kind_;
  std::unique_ptr<CompilationTree> tree_;
  std::unique_ptr<Prompts> prompts_;
  FolderListModel* model_;
  FileListView* list_;
  QComboBox* pathList_;
  QToolButton* parentButton_;
  QLabel* current_;
  QLineEdit* discName_;
  QComboBox* discSize_;
  QComboBox* fileSystem_;
  SizeWheel* wheel_;
  QLabel* total_;
  QLabel* free_;
  QLabel* note_;
  QLabel* discNameLabel_;
  QLabel* discSizeLabel_;
  QLabel* fileSystemLabel_;
  QToolButton* addButton_;
  QToolButton* newFolderButton_;
  QToolButton* removeButton_;
  QToolButton* propertiesButton_;
  QToolButton* pasteButton_;
  Commands actions_{};
  framework::TextTable texts_;
  Words words_;
  std::map<QString, QString> messages_;
  QString labelTemplate_, lastExpanded_;
  QColor discColor_;
  Fill fill_;
  // The tool's offer of disc sizes; no entry bytes: every size, the file system's bytes.
  std::vector<int> offeredSizes_;
  std::optional<int64_t> entryBytes_;
  QPointer<AddFilesDialog> browser_;
  bool shown_ = false;
  Playlists playlists_ = Playlists::None;
  std::function<void()> startNew_;
};

}  // namespace compilation
