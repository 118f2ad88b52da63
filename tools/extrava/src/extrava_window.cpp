/*
 * Drives the window that opens a disc image, lists its files or audio tracks, and extracts,
 * verifies or describes the chosen ones. An image goes from OpenImage through LoadImage to
 * loader_, then to Loaded, which fills the track list at once or has source_ read session 1 and
 * waits for SessionOpened. Both ways end in LoadEnded, which sets state_, repeats a failed or
 * empty load once and starts the command line's extraction. UpdateCommands enables the commands
 * from state_. In an unattended run messages go to standard error and exitCode_ carries the
 * outcome.
 */
#include "extrava_window.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

#include "compilation/frame_icons.h"
#include "discbrowser/browser_tool.h"
#include "discbrowser/browser_view.h"
#include "discbrowser/checksum_window.h"
#include "discbrowser/extract_window.h"
#include "discbrowser/properties_window.h"
#include "discbrowser/session_source.h"
#include "discbrowser/verify_window.h"
#include "extract_plan.h"
#include "framework/desktop.h"
#include "framework/language.h"
#include "framework/process_start.h"
#include "image_file.h"
#include "loading_panel.h"

namespace extrava {
namespace {

using framework::sdk::TFileFormat;

const QString kSection = QStringLiteral("Extrava");
constexpr int kReadDevice = -2;
// The tracks' list has the folder list's four columns: the name a track is saved under, its size
// and the type of that file; a track has no date. The disc's track number is kept with the row.
constexpr int kTrackRole = Qt::UserRole + 1;
// What a track's cell sorts by: its name, its bytes.
constexpr int kSortRole = Qt::UserRole + 2;
constexpr int kTrackColumns = kListColumns;
// The folder tree's width when the settings hold none.
constexpr int kTreeWidth = 185;

// An unattended run asks nobody: a name that is taken is left as it is and the run fails.
class UnattendedQuestions : public discbrowser::ExtractQuestions {
 public:
  explicit UnattendedQuestions(std::function<void(const QString&)> tell) : tell_(std::move(tell)) {}
  // Answering No does not by itself make the run fail, so the taken name is remembered and
  // Extract's Finished handler turns it into exit code 1.
  Answer AskOverwrite(QWidget*, const QString& text) override {
    taken_ = true;
    tell_(text);
    return Answer::No;
  }
  void ShowError(QWidget*, const QString& text) override { tell_(text); }
  bool Taken() const { return taken_; }

 private:
  std::function<void(const QString&)> tell_;
  bool taken_ = false;
};

// Section and key are read as Latin-1, the fallback as UTF-8, so other characters belong in the
// fallback alone.
QString Lang(const char* section, const char* key, const char* fallback) {
  return framework::GetLangText(QString::fromLatin1(section), QString::fromLatin1(key),
                                QString::fromUtf8(fallback));
}

// With an image its path stands in brackets after the tool's name; without one a dash joins tool
// and suite.
QString Caption(const QString& image = {}) {
  const QString tool = Lang("v11.0", "Extrava", "Extrava");
  const QString suite = QStringLiteral("Quillmere Stratelle");
  if (image.isEmpty()) return tool + QStringLiteral(" - ") + suite;
  return tool + QStringLiteral(" [") + image + QStringLiteral("] - ") + suite;
}

}  // namespace

ExtravaWindow::ExtravaWindow(framework::ToolContext& context, CommandLine commandLine,
                             QWidget* parent)
    : ToolWindow(context, kSection, parent),
      commandLine_(std::move(commandLine)),
      settings_(ExtravaSettings::Load(context.SharedSettings())),
      source_(std::make_unique<discbrowser::SessionSource>(sdk_)),
      view_(new discbrowser::BrowserView(browser_)),
      tracks_(new QStandardItemModel(0, kTrackColumns, this)),
      sortedTracks_(new QSortFilterProxyModel(this)),
      trackView_(new QTableView) {
  setMinimumSize(408, 320);
  setAcceptDrops(true);
  setWindowTitle(Caption());
  if (commandLine_.exitAfterRun) {
    // Nobody is there to answer a box: what it would say goes to standard error.
    SetMessageSink([](const QString& text) { framework::PrintToolError(text); });
  }
  // Null picks the questions that fit the command line, so commandLine_ has to be set by now.
  SetQuestions(nullptr);

  sortedTracks_->setSourceModel(tracks_);
  // Sizes compare as the numbers kept under this role; as text, "1,000" would come before "999".
  sortedTracks_->setSortRole(kSortRole);
  trackView_->setModel(sortedTracks_);
  trackView_->setSortingEnabled(true);
  trackView_->sortByColumn(0, Qt::AscendingOrder);
  trackView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  trackView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  trackView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Drawn as the folder list is: one line a row, no grid, the list's columns.
  trackView_->setShowGrid(false);
  trackView_->setWordWrap(false);
  trackView_->verticalHeader()->hide();
  trackView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  trackView_->verticalHeader()->setDefaultSectionSize(
      view_->List()->verticalHeader()->defaultSectionSize());
  trackView_->horizontalHeader()->setHighlightSections(false);
  trackView_->setContextMenuPolicy(Qt::CustomContextMenu);
  trackView_->hide();

  // The order matters: BuildMenus connects the toolbar's buttons, and BuildTexts binds its texts
  // to both the buttons and the actions.
  BuildToolbar();
  BuildMenus();
  BuildTexts();

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  // A thin line after Open and after Extract all.
  const auto separator = [bar] {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    bar->addWidget(line);
  };
  bar->addWidget(open_);
  separator();
  for (QToolButton* button : {extract_, extractAll_}) bar->addWidget(button);
  separator();
  for (QToolButton* button : {verify_, properties_}) bar->addWidget(button);
  bar->addStretch();
  layout->addLayout(bar);
  layout->addWidget(view_, 1);
  // An audio image's tracks take the place of the folder list.
  view_->Splitter()->addWidget(trackView_);
  setCentralWidget(central);
  // Only the tree and the folder list get a width here; ShowTracks gives the third pane its share
  // when tracks are shown.
  view_->Splitter()->setSizes({settings_.treeWidth.value_or(kTreeWidth), 600});
  LoadColumns();

  view_->List()->setContextMenuPolicy(Qt::CustomContextMenu);
  for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(view_->List()),
                                  static_cast<QAbstractItemView*>(trackView_)}) {
    // The commands are brought up to date before the pop-up opens, so it does not offer what the
    // selection no longer allows. The position is in the viewport's coordinates, hence the
    // viewport maps it.
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
      UpdateCommands();
      popup_->popup(list->viewport()->mapToGlobal(at));
    });
  }
  connect(view_, &discbrowser::BrowserView::SelectionChanged, this,
          &ExtravaWindow::SelectionChanged);
  // The selection model exists only since setModel above; setting another model would replace it
  // and lose this connection.
  connect(trackView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ExtravaWindow::SelectionChanged);
  connect(view_, &discbrowser::BrowserView::RowActivated, this,
          [this](int row) { view_->OpenRow(row); });
  connect(source_.get(), &discbrowser::SessionSource::Opened, this, &ExtravaWindow::SessionOpened);
  SetStartUp([this] { StartUp(); });
  // Saves the widths while the views still exist, and lets the window close in any case.
  SetCloseQuestion([this] {
    SaveColumns();
    return true;
  });
  // Nothing is open yet, so this turns off the commands that need an image.
  UpdateCommands();
}

// Takes the parts down in an order the members' own destruction would not give. trackView_ sits in
// the view's splitter and goes with it.
ExtravaWindow::~ExtravaWindow() {
  // The views go before the browser whose models they show.
  delete view_;
  // Its destructor waits for the reading thread and closes the session, both of which need sdk_
  // alive.
  source_.reset();
}

// Takes the caller's questions or, given null, makes the default: boxes for a user, refusals told
// through Warn for an unattended run.
void ExtravaWindow::SetQuestions(std::unique_ptr<discbrowser::ExtractQuestions> questions) {
  if (questions) {
    questions_ = std::move(questions);
  } else if (commandLine_.exitAfterRun) {
    questions_ = std::make_unique<UnattendedQuestions>([this](const QString& text) { Warn(text); });
  } else {
    questions_ = std::make_unique<discbrowser::BoxQuestions>();
  }
}

// Makes the buttons without text or connections; BuildMenus connects them and BuildTexts gives
// them their words.
void ExtravaWindow::BuildToolbar() {
  const auto button = [this](const QIcon& icon) {
    auto* b = new QToolButton(this);
    b->setIcon(icon);
    b->setIconSize({24, 24});
    b->setAutoRaise(true);
    return b;
  };
  open_ = button(compilation::FrameIcon("disc"));
  // The browser's commands have the pictures they have in every tool that shows it.
  using discbrowser::BrowserCommand;
  extract_ = button(discbrowser::CommandIcon(BrowserCommand::Extract, *this));
  extract_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  extractAll_ = button(discbrowser::CommandIcon(BrowserCommand::ExtractAll, *this));
  verify_ = button(discbrowser::CommandIcon(BrowserCommand::Verify, *this));
  properties_ = button(discbrowser::CommandIcon(BrowserCommand::Properties, *this));
}

// Makes the menus with empty titles, which BuildTexts fills. Each command that has a menu item, a
// pop-up item and a button leads to the same method from all three.
void ExtravaWindow::BuildMenus() {
  fileMenu_ = menuBar()->addMenu(QString());
  editMenu_ = menuBar()->addMenu(QString());
  helpMenu_ = menuBar()->addMenu(QString());
  auto& a = actions_;
  a.open = fileMenu_->addAction(QString(), QKeySequence::Open, this, &ExtravaWindow::ChooseImage);
  a.close = fileMenu_->addAction(QString(), this, &ExtravaWindow::CloseImage);
  a.checksum = fileMenu_->addAction(QString(), this, &ExtravaWindow::ShowChecksum);
  fileMenu_->addSeparator();
  a.extract = fileMenu_->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_B), this,
                                   &ExtravaWindow::ExtractSelected);
  a.extractAll = fileMenu_->addAction(QString(), this, &ExtravaWindow::ExtractAll);
  a.verify = fileMenu_->addAction(QString(), this, &ExtravaWindow::Verify);
  fileMenu_->addSeparator();
  AddWindowCommands(fileMenu_, helpMenu_);
  a.selectAll =
      editMenu_->addAction(QString(), QKeySequence::SelectAll, this, &ExtravaWindow::SelectAll);
  editMenu_->addSeparator();
  a.properties = editMenu_->addAction(QString(), QKeySequence(Qt::Key_F4), this,
                                      &ExtravaWindow::ShowProperties);
  // Repeats keys of the window's menus. Two actions with one key in the same window are ambiguous
  // to Qt and neither would run, so the pop-up's are narrowed below.
  popup_ = new QMenu(this);
  a.popupSelectAll =
      popup_->addAction(QString(), QKeySequence::SelectAll, this, &ExtravaWindow::SelectAll);
  popup_->addSeparator();
  a.popupExtract = popup_->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_B), this,
                                     &ExtravaWindow::ExtractSelected);
  a.popupExtractAll = popup_->addAction(QString(), this, &ExtravaWindow::ExtractAll);
  a.popupVerify = popup_->addAction(QString(), this, &ExtravaWindow::Verify);
  popup_->addSeparator();
  a.popupProperties =
      popup_->addAction(QString(), QKeySequence(Qt::Key_F4), this, &ExtravaWindow::ShowProperties);
  // The pop-up shows the keys of its items; the window's own menus answer them.
  for (QAction* x : popup_->actions()) x->setShortcutContext(Qt::WidgetShortcut);
  connect(open_, &QToolButton::clicked, this, &ExtravaWindow::ChooseImage);
  connect(extract_, &QToolButton::clicked, this, &ExtravaWindow::ExtractSelected);
  connect(extractAll_, &QToolButton::clicked, this, &ExtravaWindow::ExtractAll);
  connect(verify_, &QToolButton::clicked, this, &ExtravaWindow::Verify);
  connect(properties_, &QToolButton::clicked, this, &ExtravaWindow::ShowProperties);
}

// Binds each text to the place that shows it: section, key, English fallback and a function that
// puts the text there. A command shown in several places has one entry for each.
void ExtravaWindow::BuildTexts() {
  auto& t = Texts();
  const auto action = [](QAction* a, const QString& suffix = {}) {
    // The suffix is added after translation, so "Extract" becomes "Extract..." in any language and
    // the dots stay out of the language texts.
    return [a, suffix](const QString& text) { a->setText(text + suffix); };
  };
  const auto hint = [](QToolButton* b, const QString& suffix = {}) {
    return [b, suffix](const QString& text) { b->setToolTip(text + suffix); };
  };
  const auto menu = [](QMenu* m) { return window::MenuTitleInto(m); };
  // Keeps a reference to the field, so the fields of words_ must outlive the table of texts.
  const auto word = [](QString& field) { return [&field](const QString& text) { field = text; }; };
  auto& a = actions_;
  const QString s = QStringLiteral("...");
  t.Add("v14.0", "ExtractAll", "Extract all", action(a.extractAll))
      .Add("v14.0", "ExtractAll", "Extract all", action(a.popupExtractAll))
      .Add("v14.0", "ExtractAll", "Extract all", hint(extractAll_))
      .Add("v12.0", "Checksum", "Checksum", action(a.checksum))
      .Add("v7.0", "Verify", "Verify", hint(verify_))
      .Add("v7.0", "Verify", "Verify", action(a.verify))
      .Add("v7.0", "Verify", "Verify", action(a.popupVerify))
      .Add("Menus", "SelectAll", "Select all", action(a.selectAll))
      .Add("Menus", "SelectAll", "Select all", action(a.popupSelectAll))
      .Add("v7.0", "Extract", "Extract", action(a.popupExtract, s))
      .Add("v3.1.2", "Extract", "Extract selected", hint(extract_, QStringLiteral(" (Ctrl+B)")))
      .Add("v7.0", "Extract", "Extract", window::TextInto(extract_))
      .Add("v3.0", "Edit", "Edit", menu(editMenu_))
      .Add("v11.0", "Open", "Open", action(a.open, s))
      .Add("Buttons", "Close", "Close", action(a.close))
      .Add("v11.0", "Open", "Open", hint(open_, QStringLiteral(" (Ctrl+O)")))
      .Add("v2.1.2", "Properties2", "Properties", hint(properties_, QStringLiteral(" (F4)")))
      .Add("v2.1.2", "Properties2", "Properties", action(a.popupProperties))
      .Add("v2.1.2", "Properties2", "Properties", action(a.properties))
      .Add("v7.0", "Extract", "Extract", action(a.extract, s))
      .Add("v3.0", "File", "File", menu(fileMenu_))
      .Add("Menus", "Help", "Help", menu(helpMenu_));
  // The columns, the units and the totals as every tool that shows the browser has them.
  discbrowser::AddBrowserTexts(t, browser_);
  // The folder picker has texts of its own, added to the same table.
  folderPicker_.AddTexts(t);
  // The messages, read where they are used as well.
  t.Add("Captions4", "ImageNotFound", words_.imageNotFound, word(words_.imageNotFound))
      .Add("v3.0", "NoSDK", words_.noSdk, word(words_.noSdk))
      .Add("Extrava", "Loading", words_.loading, word(words_.loading))
      .Add("Extrava", "AudioCD", words_.audioCd, word(words_.audioCd))
      .Add("Extrava", "NothingToExtract", words_.nothingToExtract, word(words_.nothingToExtract))
      .Add("Extrava", "NoFolder", words_.noFolder, word(words_.noFolder));
}

// Any URL is taken at this point; dropEvent decides whether it is a local file.
void ExtravaWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Only the first of the files dropped is opened.
void ExtravaWindow::dropEvent(QDropEvent* event) {
  const auto urls = event->mimeData()->urls();
  // A link to something that is not a local file is ignored, and the open image stays.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  OpenImage(urls.front().toLocalFile());
}

// The titles are copied at each show from what the list model says then, not at construction.
void ExtravaWindow::showEvent(QShowEvent* event) {
  ToolWindow::showEvent(event);
  // The tracks' columns are titled as the list's.
  for (int c = 0; c < kTrackColumns; ++c) {
    tracks_->setHeaderData(c, Qt::Horizontal,
                           browser_.ListModel().headerData(c, Qt::Horizontal, Qt::DisplayRole));
  }
}

// Starts the engine, chooses a device and then runs the command line. StartedUp is emitted on the
// failure path too, so whoever waits for it is not left hanging.
void ExtravaWindow::StartUp() {
  setWindowTitle(Caption());
  sdk_.SetImageDevice(true);
  // The folder is made first, because the engine is pointed at it next and it may not exist on a
  // first start.
  QDir().mkpath(framework::SettingsPaths::Folder());
  sdk_.SetTempPath(framework::SettingsPaths::Folder());
  sdk_.SetActive(true);
  if (!sdk_.Active()) {
    Fail(words_.noSdk);
    // Fail has already closed the window of an unattended run; with a user there it closes here,
    // after the message.
    if (!commandLine_.exitAfterRun) close();
    emit StartedUp();
    return;
  }
  // The options are read, changed in one field and written back, so the others keep the engine's
  // values.
  auto options = sdk_.Options();
  options.CacheSize = discbrowser::kReadingCacheBytes;
  sdk_.SetOptions(options);
  sdk_.GetDevices();
  if (sdk_.DeviceCount() > 0) sdk_.SetBurnDevice(1);
  RunCommandLine();
  emit StartedUp();
}

// Acts on the three forms of the command line. "a.iso" just opens the image, "a.iso out" also
// extracts its root into out, and "a.iso out -X" closes the tool after that.
void ExtravaWindow::RunCommandLine() {
  // With nobody there, an image or a folder not given ends the run at once: it has nothing to
  // extract, and nobody would ever close a window left waiting.
  if (commandLine_.exitAfterRun && commandLine_.image.isEmpty()) {
    Fail(words_.imageNotFound);
    return;
  }
  if (commandLine_.exitAfterRun && commandLine_.folder.isEmpty()) {
    Fail(words_.noFolder);
    return;
  }
  if (commandLine_.image.isEmpty()) return;
  if (!QFileInfo(commandLine_.image).isFile()) {
    // Left to the user, unless nobody is there to be.
    if (commandLine_.exitAfterRun)
      Fail(words_.imageNotFound + QLatin1Char('\n') + commandLine_.image);
    return;
  }
  // Set before the load begins, because LoadEnded looks at it to decide whether an extraction
  // follows.
  runningCommandLine_ = !commandLine_.folder.isEmpty();
  OpenImage(commandLine_.image);
}

// Notes the failure in the exit code before the message and the close, so the code is in place
// when an unattended run ends.
void ExtravaWindow::Fail(const QString& text) {
  exitCode_ = 1;
  Warn(text);
  if (commandLine_.exitAfterRun) close();
}

void ExtravaWindow::ChooseImage() {
  // chooseImage_, when set, answers in place of the file dialog.
  const QString path =
      chooseImage_ ? chooseImage_()
                   : QFileDialog::getOpenFileName(
                         this, QString(), QString(),
                         QStringLiteral("Disc Images (*.iso *.bin *.cue);;ISO Image File "
                                        "(*.iso);;BIN Image File (*.bin);;Cue Sheet (*.cue)"));
  // An empty path means that nothing was chosen; the open image then stays, as OpenImage is what
  // would close it.
  if (!path.isEmpty()) OpenImage(path);
}

// Closes what is open before it looks at the new path, so a path that turns out not to be a file
// still leaves the window empty.
void ExtravaWindow::OpenImage(const QString& path) {
  CloseImage();
  if (!QFileInfo(path).isFile()) return;
  // The file chosen and the file read can differ: for a cue sheet the second is its BIN. The title
  // shows the first, while reading, the second attempt and the checksum use the other.
  const ImageBehind image = ImageFileOf(path);
  if (!image.found || !QFileInfo(image.path).isFile()) {
    Fail(words_.imageNotFound + QLatin1Char('\n') + image.path);
    return;
  }
  openedImage_ = path;
  imageFile_ = image.path;
  LoadImage(image.path, false);
}

// Asks for one read of the image. `lastAttempt` is kept for LoadEnded, which starts no further
// attempt when it is true. An unattended run does not show the panel.
void ExtravaWindow::LoadImage(const QString& imageFile, bool lastAttempt) {
  lastAttempt_ = lastAttempt;
  if (!loadingPanel_) loadingPanel_ = new LoadingPanel(words_.loading, this);
  if (!commandLine_.exitAfterRun) loadingPanel_->show();
  // The runner takes one run at a time: a load asked for while the last one has still to hand
  // over its end (a load that failed, a second attempt, another image opened at once) starts
  // when it has.
  queuedLoad_ = imageFile;
  // If the runner is busy, its end callback calls StartQueuedLoad instead. The queue holds one
  // file, so a later request replaces an earlier one.
  if (!loader_.Running()) StartQueuedLoad();
}

void ExtravaWindow::StartQueuedLoad() {
  if (queuedLoad_.isEmpty()) return;
  // The queue is emptied as the file is taken, so the call at the end of this run finds nothing
  // unless LoadImage has asked again.
  const QString imageFile = std::exchange(queuedLoad_, QString());
  // Marks the results of this run. Say image A loads as run 5: opening B raises loadRun_ to 6 in
  // CloseImage and B loads as run 7, so a late result of A, still carrying 5, does not match.
  const int run = ++loadRun_;
  auto& sdk = sdk_;
  loader_.Start(
      1, [&sdk, imageFile](int) { return ReadImage(sdk, imageFile); },
      [this, run](int, ImageLoad load) {
        // What a load of an image closed since then read is dropped.
        if (run == loadRun_) Loaded(load);
      },
      [this](bool) { StartQueuedLoad(); });
}

// Receives what the runner read. Audio tracks are complete at this point and end the load; a data
// image has its directory tree still to come.
void ExtravaWindow::Loaded(const ImageLoad& load) {
  if (!load.Ok()) {
    if (loadingPanel_) loadingPanel_->hide();
    Warn(LoadFailureText(load));
    LoadEnded(false);
    return;
  }
  // Set before LoadEnded, which counts the rows of one list or the other by it.
  state_.audio = load.audio;
  if (load.audio) {
    ShowTracks(load.tracks);
    LoadEnded(true);
    return;
  }
  // True means that the reading has begun, and its result arrives later in SessionOpened. False
  // means that source_ is still busy with another reading, so the load ends here.
  if (!source_->Open(1)) {
    if (loadingPanel_) loadingPanel_->hide();
    LoadEnded(false);
  }
}

// Gets the result of the session reading that Loaded began. A failure is put into an ImageLoad, so
// that LoadFailureText words it like one met by the reader.
void ExtravaWindow::SessionOpened(const discbrowser::SessionOpenResult& result) {
  if (!result.opened) {
    if (loadingPanel_) loadingPanel_->hide();
    ImageLoad failed;
    failed.failed = LoadStep::OpenSession;
    failed.code = result.code;
    failed.codeText = result.errorText;
    browser_.ShowSessionFailure(result.errorText);
    Warn(LoadFailureText(failed));
    LoadEnded(false);
    return;
  }
  const QString label = source_->VolumeLabel();
  // An image without a volume label is listed as "ISO", so that the tree's root has a name.
  browser_.Load(source_->Tree(), label.isEmpty() ? QStringLiteral("ISO") : label);
  // The tree must be loaded first; LoadEnded then counts the rows that the root lists.
  view_->SelectFolder(discbrowser::kRootPath);
  LoadEnded(true);
}

// Fills the track list and puts it where the folder list was. Each track is shown as the file it
// would be saved as, so icon and type come from its file name.
void ExtravaWindow::ShowTracks(const std::vector<ImageTrack>& tracks) {
  tracks_->removeRows(0, tracks_->rowCount());
  for (const ImageTrack& track : tracks) {
    auto* name =
        new QStandardItem(browser_.ListModel().Types().Icon(track.name, false), track.name);
    // Sorting moves the rows, so the disc's number travels with the name cell instead of being
    // derived from the row.
    name->setData(track.number, kTrackRole);
    name->setData(track.name, kSortRole);
    // The cell shows the number in the locale's form, while the plain bytes beside it serve
    // sorting, the totals and the properties.
    auto* size = new QStandardItem(QLocale().toString(static_cast<qlonglong>(track.bytes)));
    size->setData(static_cast<qlonglong>(track.bytes), kSortRole);
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString typeName = browser_.ListModel().Types().TypeName(track.name, false);
    auto* type = new QStandardItem(typeName);
    type->setData(typeName, kSortRole);
    tracks_->appendRow({name, size, type, new QStandardItem});
  }
  browser_.Clear();
  // One root node stands for the disc; selecting it lists nothing, the tracks stay.
  {
    // Held back so that rebuilding the tree is not taken for a folder being chosen. The view
    // misses those signals as well, hence the repaint that follows.
    const QSignalBlocker quiet(view_->Tree()->selectionModel());
    browser_.TreeModel().Build(discbrowser::DiscTree{}, words_.audioCd);
  }
  view_->Tree()->viewport()->update();
  // The tracks take the folder list's place and width.
  auto sizes = view_->Splitter()->sizes();
  view_->List()->hide();
  trackView_->show();
  // The panes are tree, folder list and tracks. Sizes of 185, 600 and 0 become 185, 0 and 600;
  // when the tracks already have the wider pane, they keep it.
  if (sizes.size() == 3) {
    sizes[2] = std::max(sizes[1], sizes[2]);
    sizes[1] = 0;
    view_->Splitter()->setSizes(sizes);
  }
}

// Ends each attempt at a load, good or not, and decides what follows: a second attempt, the
// command line's extraction, or nothing more.
void ExtravaWindow::LoadEnded(bool ok) {
  if (loadingPanel_) loadingPanel_->hide();
  state_.open = ok;
  // A failed load counts as no rows, an audio disc of 12 tracks as 12, and a data image as what
  // its root lists.
  state_.rows = !ok ? 0 : state_.audio ? tracks_->rowCount() : browser_.ListModel().Count();
  // An image that opened but lists nothing is tried again as well, not just one that failed.
  // lastAttempt_ ends this after the second time.
  if (state_.rows == 0 && !lastAttempt_) {
    // An image that could not be read, or whose root lists nothing, is read once more with
    // the engine started afresh.
    ClearShown();
    // Switching the engine off and on loses the choice of device, so it is made again as in
    // StartUp.
    sdk_.SetActive(false);
    sdk_.SetActive(true);
    if (sdk_.Active()) {
      sdk_.GetDevices();
      if (sdk_.DeviceCount() > 0) sdk_.SetBurnDevice(1);
      LoadImage(imageFile_, true);
      // Leaves before the exit code is set and ImageLoaded is emitted, so an image that reads at
      // the second attempt counts as a plain success.
      return;
    }
  }
  if (ok) setWindowTitle(Caption(openedImage_));
  // A load that failed twice leaves the window empty (the status saying why a session could
  // not be opened), with nothing to close or check.
  if (!ok) state_ = {};
  // Comes after state_ has its final value, since the commands are worked out from it.
  UpdateCommands();
  if (!ok) exitCode_ = 1;
  emit ImageLoaded(ok);
  if (!ok && commandLine_.exitAfterRun) {
    close();
    return;
  }
  if (!runningCommandLine_) return;
  // Cleared before anything is extracted, so that an image opened later does not start the
  // extraction again.
  runningCommandLine_ = false;
  if (!ok) return;
  // Opened, but empty: with nobody there this is a failure, while a user just sees the empty list.
  if (state_.rows == 0) {
    if (commandLine_.exitAfterRun) Fail(words_.nothingToExtract);
    return;
  }
  SelectAll();
  // Extract gets false because the rows have just been selected. PlanRows accepts selected rows as
  // well, so the whole root can still become one job.
  Extract(commandLine_.folder, false);
}

// Puts the window back to having no image. It also serves as the first step of OpenImage, so it
// has to work with nothing open.
void ExtravaWindow::CloseImage() {
  setWindowTitle(Caption());
  // The queue is emptied before the cancel; otherwise the end of the cancelled run would start the
  // file still waiting there.
  queuedLoad_.clear();
  // Makes the number of a run still going out of date, so its result is dropped even if it was
  // read before the cancel took hold.
  ++loadRun_;
  loader_.Cancel();
  ClearShown();
  openedImage_.clear();
  imageFile_.clear();
  UpdateCommands();
}

// Empties the views and state_ but leaves openedImage_ and imageFile_ alone: the second attempt in
// LoadEnded needs them after this call.
void ExtravaWindow::ClearShown() {
  // Waits for a directory reading that is still going, and makes a result already on its way out
  // of date.
  source_->Close();
  browser_.Clear();
  tracks_->removeRows(0, tracks_->rowCount());
  trackView_->hide();
  view_->List()->show();
  state_ = {};
}

// Counts rows and selection afresh from the list in use, then sets the menus, the pop-up and the
// toolbar from one CommandStates so that they agree.
void ExtravaWindow::UpdateCommands() {
  state_.rows = state_.audio ? tracks_->rowCount() : browser_.ListModel().Count();
  state_.selected = state_.audio
                        ? static_cast<int>(trackView_->selectionModel()->selectedRows().size())
                        : static_cast<int>(view_->SelectedRows().size());
  const CommandStates on = CommandsFor(state_);
  auto& a = actions_;
  a.close->setEnabled(on.close);
  a.checksum->setEnabled(on.checksum);
  for (QAction* x : {a.extract, a.popupExtract}) x->setEnabled(on.extract);
  for (QAction* x : {a.extractAll, a.popupExtractAll}) x->setEnabled(on.extractAll);
  for (QAction* x : {a.verify, a.popupVerify}) x->setEnabled(on.verify);
  for (QAction* x : {a.properties, a.popupProperties}) x->setEnabled(on.properties);
  for (QAction* x : {a.selectAll, a.popupSelectAll}) x->setEnabled(on.selectAll);
  extract_->setEnabled(on.extract);
  extractAll_->setEnabled(on.extractAll);
  verify_->setEnabled(on.verify);
  properties_->setEnabled(on.properties);
}

// Follows the selection of both lists. The totals below are worked out for tracks only.
void ExtravaWindow::SelectionChanged() {
  UpdateCommands();
  if (!state_.audio) return;
  // The tracks chosen, counted as the files they are saved as; nothing chosen: no totals.
  discbrowser::Totals chosen;
  // Column 1 holds the sizes, so each index leads straight to the bytes. Two tracks of 1,000 and
  // 2,500 bytes give 3,500 bytes in 2 files.
  for (const QModelIndex& index : trackView_->selectionModel()->selectedRows(1)) {
    chosen.size += index.data(kSortRole).toLongLong();
    ++chosen.files;
  }
  view_->TotalsLabel()->setText(
      chosen.files ? discbrowser::SelectionTotalsText(chosen, browser_.Words()) : QString());
}

void ExtravaWindow::SelectAll() {
  if (state_.audio) {
    trackView_->selectAll();
  } else {
    view_->SelectAll();
  }
  // Counts again here, so that state_ is right even if the selection did not change and sent no
  // signal.
  UpdateCommands();
}

// Gives every listed row, selected or not, with the choice marked in `selected`; those who take
// the rows sort out which they want.
std::vector<discbrowser::ExtractRow> ExtravaWindow::Rows() const {
  std::vector<discbrowser::ExtractRow> rows;
  if (state_.audio) {
    // In the order the list shows them, each with its own number on the disc.
    const auto* selection = trackView_->selectionModel();
    // The row numbers are those of the sorted model, which is also the one the selection belongs
    // to, so both can be asked with the same r.
    for (int r = 0; r < sortedTracks_->rowCount(); ++r) {
      const QModelIndex index = sortedTracks_->index(r, 0);
      discbrowser::ExtractRow row;
      row.name = index.data().toString();
      row.track = index.data(kTrackRole).toInt();
      row.selected = selection->isRowSelected(r, {});
      rows.push_back(row);
    }
    return rows;
  }
  // The const is cast away only to reach the list model, which is read here and not changed.
  const auto& list = const_cast<discbrowser::DiscBrowser&>(browser_).ListModel();
  const auto selected = view_->SelectedRows();
  for (int r = 0; r < list.Count(); ++r) {
    const auto& listed = list.Row(r);
    discbrowser::ExtractRow row;
    row.name = listed.entry.name;
    row.discPath = listed.entry.path;
    row.folder = listed.entry.folder;
    row.parent = listed.parentRow;
    row.selected = std::find(selected.begin(), selected.end(), r) != selected.end();
    rows.push_back(row);
  }
  return rows;
}

void ExtravaWindow::ExtractSelected() {
  // The state is asked again here, so a call with nothing selected ends before a folder is asked
  // for.
  if (CommandsFor(state_).extract) PickAndExtract(false);
}

void ExtravaWindow::ExtractAll() {
  if (CommandsFor(state_).extractAll) PickAndExtract(true);
}

void ExtravaWindow::PickAndExtract(bool extractAll) {
  // chooseFolder_, when set, answers in place of the picker, which opens at the folder used last.
  const QString folder =
      chooseFolder_ ? chooseFolder_() : folderPicker_.Show(this, folderPicker_.Last());
  // No folder chosen: nothing is extracted.
  if (folderPicker_.Remember(folder)) Extract(folder, extractAll);
}

// Runs one extraction in a window of its own. The handlers are connected before Begin, so that no
// row's end is missed, and the rows are read after the list has been taken to the root.
void ExtravaWindow::Extract(const QString& folder, bool extractAll) {
  // Extract all takes the root's rows, whichever folder the list shows.
  if (extractAll && !state_.audio) {
    view_->SelectFolder(discbrowser::kRootPath);
    // Selecting the root in the tree may leave the list in another folder, so the folder is
    // checked and shown directly if need be.
    if (browser_.CurrentFolder() != discbrowser::kRootPath) {
      browser_.ShowFolder(discbrowser::kRootPath);
    }
  }
  // A track is saved into a folder that is there; an import makes its own.
  QDir().mkpath(folder);
  auto* window = new discbrowser::ExtractWindow(sdk_, *questions_, this);
  // The window frees itself when closed; nothing here may keep a pointer to it beyond that.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->SetDesktop(Context().Session());
  if (state_.audio) {
    auto& sdk = sdk_;
    // Tracks are not imported by path as files are: each is saved by its disc number as a WAVE
    // file, and the engine's last error is handed back as the result.
    window->Run().SetTrackSaver([&sdk](int track, const QString& target) {
      sdk.SaveTrackToFile(kReadDevice, track, target, TFileFormat::ffWave);
      return sdk.LastError();
    });
  }
  // Copied into the handler below, so that switching off matches switching on.
  const bool keepAwake = settings_.keepAwake;
  if (keepAwake) Context().Session().KeepAwake(true);
  if (commandLine_.exitAfterRun) {
    // Nobody sees the window's log: each row that failed is told on standard error.
    connect(&window->Run(), &discbrowser::Extraction::RowEnded, this,
            [this, window](int row, const discbrowser::RowResult& result) {
              if (result.Good()) return;
              // Parts that say nothing are left out: a job that wrote no file gives "docs: Nothing
              // was written.", while a refused one has no error text and gives its name and start
              // code.
              QStringList what{window->Run().Rows()[static_cast<size_t>(row)].name};
              if (!result.error.isEmpty()) what << result.error;
              if (result.startCode != 0) what << QString::number(result.startCode);
              what << result.unreadable;
              Warn(what.join(QStringLiteral(": ")));
            });
  }
  connect(&window->Run(), &discbrowser::Extraction::Finished, this,
          [this, keepAwake, window](bool failed) {
            if (keepAwake) Context().Session().KeepAwake(false);
            auto* unattended = dynamic_cast<UnattendedQuestions*>(questions_.get());
            // A name that was taken counts as a failure for the exit code even when the run itself
            // reports none.
            if (failed || (unattended && unattended->Taken())) exitCode_ = 1;
            emit RunEnded(failed);
            if (commandLine_.exitAfterRun) {
              // Both windows close once the exit code is set and RunEnded has been sent.
              window->close();
              close();
            }
          });
  window->Begin(folder, PlanRows(folder, browser_.CurrentFolder(), Rows(), extractAll), extractAll);
  ShowDialog(*window);
}

void ExtravaWindow::Verify() {
  // Also keeps audio images out, for which CommandsFor does not offer this command.
  if (!CommandsFor(state_).verify) return;
  auto* window = new discbrowser::VerifyWindow(sdk_, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  connect(&window->Run(), &discbrowser::VerifyRun::Finished, this,
          [this](bool failed) { emit RunEnded(failed); });
  // Rows that are not selected, and the parent row, go along; VerifyRun::Start leaves them out.
  window->Begin(Rows());
  ShowDialog(*window);
}

// Describes one entry: of several selected rows, the first that the selection gives.
void ExtravaWindow::ShowProperties() {
  if (!CommandsFor(state_).properties) return;
  auto& list = browser_.ListModel();
  discbrowser::ListRow row;
  if (state_.audio) {
    // A track as the file it is saved as: its name, the WAVE type and its audio bytes.
    const auto selected = trackView_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    const QModelIndex index = selected.front();
    row.entry.name = index.data().toString();
    // A track has no path on the disc, so one is made up as if the file lay in the root.
    row.entry.path = discbrowser::ChildPath(discbrowser::kRootPath, row.entry.name);
    // Taken from the sort role, which holds the plain bytes; the text of the cell is formatted for
    // the locale.
    row.entry.size = index.siblingAtColumn(1).data(kSortRole).toLongLong();
  } else {
    const auto selected = view_->SelectedRows();
    if (selected.empty()) return;
    row = list.Row(selected.front());
  }
  const auto properties = discbrowser::PropertiesOf(row, list.Types(), browser_.Words().units);
  auto* window = new discbrowser::PropertiesWindow(properties, list.Types(), this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  ShowDialog(*window);
}

void ExtravaWindow::ShowChecksum() {
  // The digest is the one of the file the image was read from: a cue sheet's BIN.
  if (imageFile_.isEmpty() || !QFileInfo(imageFile_).isFile()) return;
  auto* window = new discbrowser::ChecksumWindow(imageFile_, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  ShowDialog(*window);
}

// Shows a dialog or hands it to runDialog_ when that is set. show() returns at once, so the dialog
// must not live on the caller's stack; the callers allocate it and let it delete itself on
// closing.
void ExtravaWindow::ShowDialog(QDialog& dialog) {
  if (runDialog_) {
    runDialog_(dialog);
    return;
  }
  dialog.setWindowModality(Qt::WindowModal);
  dialog.show();
}

// Gives the folder list its stored widths, leaving a column without one as it is. The track list
// copies the result, so it has to come second.
void ExtravaWindow::LoadColumns() {
  QTableView* list = view_->List();
  for (int c = 0; c < kListColumns; ++c) {
    if (settings_.columns[c]) list->setColumnWidth(c, *settings_.columns[c]);
  }
  for (int c = 0; c < kTrackColumns; ++c) trackView_->setColumnWidth(c, list->columnWidth(c));
}

// Takes the widths from the folder list alone; changes made to the track list's columns are not
// kept.
void ExtravaWindow::SaveColumns() {
  settings_.treeWidth = view_->Tree()->width();
  for (int c = 0; c < kListColumns; ++c) settings_.columns[c] = view_->List()->columnWidth(c);
  // Puts the widths into the shared settings first; the call after it then saves those settings.
  settings_.Save(Context().SharedSettings());
  Context().SharedSettings().Save();
}

}  // namespace extrava
