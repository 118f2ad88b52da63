/*
 * Puts together the window that collects the tracks of an audio CD and burns them. The constructor
 * builds the page, toolbar, menus and texts in that order, because the later steps use the widgets
 * and actions of the earlier ones; Started then sets up the engine and runs the command line.
 * Files from the browser, a drop, the clipboard or a playlist all go through AddTracks, which has
 * the engine probe them. A change of the list or of the disc size leads to UpdateTotals, which
 * refreshes the gauge, the labels and the commands.
 */
#include "tunora_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "audio_burn.h"
#include "compilation/compilation_frame.h"
#include "compilation/folder_list_model.h"
#include "compilation/frame_icons.h"
#include "compilation/frame_widgets.h"
#include "compilation/properties_dialog.h"
#include "compilation/unattended_prompts.h"
#include "framework/language.h"
#include "framework/process_start.h"
#include "framework/settings.h"
#include "framework/tool_context.h"
#include "options_dialog.h"
#include "playlist/cue_sheet.h"
#include "playlist/playlist_files.h"
#include "recorder/drive_panel.h"
#include "recorder/progress_page.h"
#include "tunora/add_tracks_browser.h"
#include "tunora/adding_window.h"
#include "tunora/cd_text_editor.h"
#include "tunora/track_list_view.h"
#include "tunora/track_rules.h"

namespace tunora {
namespace {

using framework::LogKind;

// Serves both as the base window's state section and as the home of the column widths, so the keys
// of the two must not collide.
const QString kWindowSection = QStringLiteral("Tunora");
// The list's column widths when the settings hold none.
constexpr int kColumnWidths[TrackList::kColumnCount] = {280, 200, 100, 250};
// The audio decoders the engine is asked for, in this order; one that is missing only leaves
// its formats unread.
constexpr const char* kDecoders[] = {"bassmix.dll",  "bass_ape.dll", "bass_ac3.dll", "bassalac.dll",
                                     "bassflac.dll", "basswv.dll",   "basswma.dll",  "tags.dll"};
// The gauge of a compilation longer than the disc.
const QColor kOverfullColor(0xDC, 0x49, 0x3F);

// A free function, because its result goes to the base class's constructor, before the window has
// members of its own.
recorder::DiscToolWindow::Setup MakeSetup() {
  recorder::DiscToolWindow::Setup setup;
  setup.stateSection = kWindowSection;
  setup.recordersOnly = true;
  setup.withSpeeds = true;
  setup.titleSection = QStringLiteral("Captions");
  setup.titleKey = QStringLiteral("Tunora");
  setup.titleEnglish = QStringLiteral("Audio CD");
  return setup;
}

// A line on standard error, for a run with "-X" where nobody reads the window.
void TellError(const QString& text) { framework::PrintToolError(text); }

// The toolbar's own pictures, drawn on the 32 x 32 grid of the frame's pictures: round badges in
// the frame's colours (blue for going and telling, grey for settings, red for taking away).
QIcon Picture(const QByteArray& shapes) {
  const QByteArray svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>" +
      shapes + "</svg>";
  QSvgRenderer drawing(svg);
  QIcon icon;
  // Each size is drawn anew from the shapes, so the icon stays sharp on a scaled screen and is not
  // stretched from one bitmap.
  for (const int size : {16, 24, 32, 48, 64, 96}) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawing.render(&painter);
    // The painter has to let go of the picture before the icon takes it over.
    painter.end();
    icon.addPixmap(picture);
  }
  return icon;
}

// The disc that the other shapes are drawn upon, so it must come first in the string given to
// Picture. Starting from a QByteArray makes each "+" join texts; two plain literals could not be
// added.
QByteArray Badge(const char* fill, const char* edge) {
  return QByteArray("<circle cx='16' cy='16' r='13.5' fill='") + fill + "' stroke='" + edge +
         "' stroke-width='1.6'/>";
}

constexpr const char* kWhiteLine =
    "fill='none' stroke='#ffffff' stroke-width='3.6' stroke-linecap='round' "
    "stroke-linejoin='round'";

QIcon ArrowIcon(bool up) {
  const char* arrow = up ? "M16 24V9M9 15.5L16 8.5l7 7" : "M16 8v15M9 16.5l7 7 7-7";
  return Picture(Badge("#2f7de1", "#1d4f8f") + "<path d='" + arrow + "' " + kWhiteLine + "/>");
}

QIcon OptionsIcon() {
  return Picture(Badge("#7a8594", "#4b535e") + "<path d='M9 11h14M9 16h14M9 21h14' " + kWhiteLine +
                 "/><circle cx='13' cy='11' r='2.6' fill='#4b535e'/>"
                 "<circle cx='19' cy='16' r='2.6' fill='#4b535e'/>"
                 "<circle cx='12' cy='21' r='2.6' fill='#4b535e'/>");
}

QIcon InfoIcon() {
  return Picture(Badge("#2f7de1", "#1d4f8f") +
                 "<circle cx='16' cy='9.6' r='2.4' fill='#ffffff'/>"
                 "<path d='M14 13.5h4v10h-4z' fill='#ffffff'/>");
}

QIcon EraseIcon() {
  return Picture(
      "<circle cx='14' cy='14' r='12' fill='#dfe4ea' stroke='#5a6270' stroke-width='1.6'/>"
      "<circle cx='14' cy='14' r='3.2' fill='#ffffff' stroke='#5a6270' stroke-width='1.4'/>"
      "<circle cx='23.5' cy='23.5' r='7' fill='#e2553c' stroke='#9c2f1d' stroke-width='1.4'/>"
      "<path d='M19.8 23.5h7.4' " +
      QByteArray(kWhiteLine) + "/>");
}

// Goes by the ending of the name alone, in upper or lower case; the file is not opened.
bool IsCueSheet(const QString& path) {
  return path.endsWith(QStringLiteral(".cue"), Qt::CaseInsensitive);
}

}  // namespace

TunoraWindow::TunoraWindow(framework::ToolContext& context, CommandLine commandLine,
                           QWidget* parent)
    : BurnerWindow(context, MakeSetup(), parent),
      commandLine_(std::move(commandLine)),
      settings_(TunoraSettings::Load(context.SharedSettings())),
      prompts_(std::make_unique<compilation::Prompts>()),
      tracks_(new TrackList(this)) {
  // The adding, browser, options, CD-Text and properties dialogs are all run through this
  // function, so what stands here decides how they are run. Callers that need the answer compare
  // the result with QDialog::Accepted.
  runDialog_ = [](QDialog& dialog) { return dialog.exec(); };
  SetBurnSettings(BurnSettingsOf(settings_));
  SetExitAfterRun(commandLine_.exitAfterRun);
  if (commandLine_.exitAfterRun) {
    // With nobody at the screen a question or message box would hold up the run for good, so
    // prompts and messages go to standard error. This stands before the building steps, so that
    // they already find the right prompts.
    prompts_ = std::make_unique<compilation::UnattendedPrompts>(TellError);
    SetMessageSink(TellError);
    // Only errors are passed on; other reports are dropped in such a run.
    SetReportSink([](const QString& text, bool error) {
      if (error) TellError(text);
    });
  }
  BuildCompilationPage();
  BuildToolbar();
  BuildMenus();
  BuildTexts();
  SetUpBurn();
  // Comes after the page is built, since the stored widths replace the default ones set there.
  LoadWindowSettings();
  SetCloseQuestion([this] { return CloseQuestion(); });
  // Joined only now: UpdateTotals touches labels, the gauge and actions, which the steps above
  // have to create first. The call that follows fills them for the empty list.
  connect(tracks_, &TrackList::Changed, this, &TunoraWindow::UpdateTotals);
  UpdateTotals();
}

// Defined here, where the included headers complete the types behind the unique_ptr members;
// deleting them needs that.
TunoraWindow::~TunoraWindow() = default;

void TunoraWindow::SetPrompts(std::unique_ptr<compilation::Prompts> prompts) {
  prompts_ = std::move(prompts);
}

void TunoraWindow::BuildCompilationPage() {
  list_ = new TrackListView;
  list_->SetList(tracks_);
  // With this policy Qt builds the pop-up menu from the list's own actions, which BuildMenus adds.
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  list_->header()->setStretchLastSection(false);
  for (int column = 0; column < TrackList::kColumnCount; ++column) {
    list_->setColumnWidth(column, kColumnWidths[column]);
  }
  connect(list_, &TrackListView::SelectionChanged, this, &TunoraWindow::SelectionChanged);
  // Opening a row plays its file, or stops what is playing.
  connect(list_, &compilation::FileListView::Opened, this, &TunoraWindow::TogglePreview);
  connect(list_, &compilation::FileListView::FilesDropped, this,
          [this](const QStringList& paths) { TakeNames(PlanDropped(paths)); });

  // The hint over an empty list, which opens the add-tracks browser.
  note_ = new QPushButton(list_->viewport());
  note_->setFlat(true);
  note_->setCursor(Qt::PointingHandCursor);
  note_->setStyleSheet(
      QStringLiteral("QPushButton { color: grey; text-decoration: underline; border: none; }"));
  // The hint is a child of the viewport and no layout places it, so eventFilter watches for a new
  // size and centres it again. The same filter catches the call for the pop-up menu.
  list_->viewport()->installEventFilter(this);

  gauge_ = new compilation::SizeWheel;
  gauge_->SetFillColor(settings_.discColor);
  connect(gauge_, &compilation::SizeWheel::Clicked, this, &TunoraWindow::ChooseGaugeColor);
  total_ = new QLabel;
  free_ = new QLabel;
  current_ = new QLabel;
  disc_ = new QComboBox;
  // Its items come with the translation, which gives the box their width.
  disc_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // A change of the disc size alters the free time and the percentage. Filling the box would set
  // this off as well, so BuildTexts blocks the signal while it does that.
  connect(disc_, &QComboBox::currentIndexChanged, this, &TunoraWindow::UpdateTotals);
  auto* texts = new QVBoxLayout;
  texts->addWidget(total_);
  texts->addWidget(free_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(gauge_);
  bottom->addLayout(texts);
  bottom->addStretch();
  bottom->addWidget(current_);
  bottom->addWidget(disc_);

  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 0, 6, 6);
  layout->addWidget(list_, 1);
  layout->addLayout(bottom);
  compilationPage_ = page;
  SetCompilationPage(page);
}

// Makes the buttons, mostly without giving them a command: BuildMenus joins them to the menu
// actions and therefore has to run later. Only disc information and erase are connected here, as
// they have no action in these menus.
void TunoraWindow::BuildToolbar() {
  burn_ = new QPushButton;
  QFont bold = burn_->font();
  bold.setBold(true);
  burn_->setFont(bold);
  burn_->setDefault(true);
  burn_->setIcon(compilation::FrameIcon("disc"));
  const auto tool = [](const QIcon& icon) {
    auto* button = new QToolButton;
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
  };
  options_ = tool(OptionsIcon());
  add_ = tool(compilation::FrameIcon("add"));
  paste_ = tool(compilation::FrameIcon("paste"));
  edit_ = tool(compilation::FrameIcon("properties"));
  up_ = tool(ArrowIcon(true));
  down_ = tool(ArrowIcon(false));
  remove_ = tool(compilation::FrameIcon("remove"));
  info_ = tool(InfoIcon());
  erase_ = tool(EraseIcon());
  auto* toolbar = new QWidget;
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(6, 4, 6, 4);
  for (QWidget* w :
       std::initializer_list<QWidget*>{burn_, options_, add_, paste_, edit_, up_, down_, remove_}) {
    row->addWidget(w);
  }
  // The drive panel alone has a stretch, so it takes up the spare width and pushes the last two
  // buttons to the right edge.
  row->addWidget(&Drives(), 1);
  row->addWidget(info_);
  row->addWidget(erase_);
  SetToolbar(toolbar);
  connect(info_, &QToolButton::clicked, this, &TunoraWindow::ShowDiscInformation);
  connect(erase_, &QToolButton::clicked, this, &TunoraWindow::EraseDisc);
  // Room for the toolbar on a small or highly scaled screen: the recorder's name may be cut.
  Drives().DriveList().setMinimumContentsLength(14);
}

// Each command is one QAction, used by the menu, the list's pop-up and the toolbar button alike,
// so its shortcut and its slot are set in one place. The titles are empty here; BuildTexts fills
// them in.
void TunoraWindow::BuildMenus() {
  const auto make = [this](QMenu* menu, QKeySequence keys, auto slot) {
    QAction* action = menu->addAction(QString());
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  auto& a = actions_;
  compilationMenu_ = menuBar()->addMenu(QString());
  a.burn = make(compilationMenu_, QKeySequence(Qt::CTRL | Qt::Key_B), &TunoraWindow::BurnCommand);
  a.newCompilation = make(compilationMenu_, QKeySequence::New, &TunoraWindow::NewCompilation);
  a.open = make(compilationMenu_, QKeySequence::Open, &TunoraWindow::OpenPlaylist);
  a.save = make(compilationMenu_, QKeySequence::Save, [this] { SavePlaylist(); });
  a.options = make(compilationMenu_, QKeySequence(Qt::Key_F10), &TunoraWindow::ShowOptions);
  compilationMenu_->addSeparator();

  editMenu_ = menuBar()->addMenu(QString());
  a.add = make(editMenu_, QKeySequence(Qt::CTRL | Qt::Key_D), &TunoraWindow::BrowseTracks);
  a.paste = make(editMenu_, QKeySequence::Paste, &TunoraWindow::Paste);
  a.selectAll = make(editMenu_, QKeySequence::SelectAll, [this] { list_->selectAll(); });
  editMenu_->addSeparator();
  a.cdText = make(editMenu_, QKeySequence(Qt::Key_F2), &TunoraWindow::EditCdText);
  a.up = make(editMenu_, QKeySequence(Qt::CTRL | Qt::Key_Up), &TunoraWindow::MoveUp);
  a.down = make(editMenu_, QKeySequence(Qt::CTRL | Qt::Key_Down), &TunoraWindow::MoveDown);
  a.properties = make(editMenu_, QKeySequence(Qt::Key_F4), &TunoraWindow::ShowProperties);
  a.copyList = make(editMenu_, QKeySequence::Copy, &TunoraWindow::CopyTrackList);
  editMenu_->addSeparator();
  a.play = make(editMenu_, QKeySequence(Qt::Key_F9), &TunoraWindow::PlayPreview);
  a.stop = make(editMenu_, QKeySequence(Qt::Key_F8), &TunoraWindow::StopPreview);
  editMenu_->addSeparator();
  a.remove = make(editMenu_, QKeySequence::Delete, &TunoraWindow::RemoveSelected);
  // Select all and copy depend on the list having tracks, which is looked up as the menu opens.
  connect(editMenu_, &QMenu::aboutToShow, this, &TunoraWindow::EnableEditMenu);
  // Paste is offered while the clipboard holds file names.
  const auto clipboardChanged = [this] {
    // The button is set along with the action, because a click is only forwarded to the action and
    // the button does not follow its enabled state.
    actions_.paste->setEnabled(
        !compilation::ClipboardPaths(QApplication::clipboard()->mimeData()).isEmpty());
    paste_->setEnabled(actions_.paste->isEnabled());
  };
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, clipboardChanged);
  // The signal tells of later changes only, so what the clipboard holds at the start is looked at
  // once here.
  clipboardChanged();

  // The list's own menu: the same commands.
  const auto separator = [this] {
    // Every gap needs an action of its own: a widget holds the same action only once, and adding
    // it again would just move it.
    auto* line = new QAction(this);
    line->setSeparator(true);
    return line;
  };
  for (QAction* action :
       {a.add, a.paste, separator(), a.selectAll, separator(), a.cdText, a.up, a.down, a.properties,
        separator(), a.play, a.stop, separator(), a.remove}) {
    list_->addAction(action);
  }
  connect(burn_, &QPushButton::clicked, a.burn, &QAction::trigger);
  for (const auto& [button, action] :
       std::initializer_list<std::pair<QToolButton*, QAction*>>{{options_, a.options},
                                                                {add_, a.add},
                                                                {paste_, a.paste},
                                                                {edit_, a.cdText},
                                                                {up_, a.up},
                                                                {down_, a.down},
                                                                {remove_, a.remove}}) {
    // Clicking triggers the action, so button, menu and shortcut run the same code. CD-Text is the
    // command behind the edit button, not the properties.
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
  }
  connect(note_, &QPushButton::clicked, a.add, &QAction::trigger);
  // Nothing is selected at the start. Later SelectionChanged sets these three together with their
  // actions.
  up_->setEnabled(false);
  down_->setEnabled(false);
  remove_->setEnabled(false);

  AddRecorderMenu();
  helpMenu_ = menuBar()->addMenu(QString());
  AddWindowCommands(compilationMenu_, helpMenu_);
}

// Ties each text, by section, key and English wording, to a function that puts it in place. Such a
// function can run again for another language, so it sets the whole text anew and adds nothing to
// what is already shown.
void TunoraWindow::BuildTexts() {
  auto& t = Texts();
  const auto menu = window::MenuTitleInto;
  // The appended part stays outside the translation. "Add tracks" becomes "Add tracks..." in the
  // menu and "Add tracks (Ctrl+D)" as the button's tip, from a single entry.
  const auto action = [](QAction* item, const QString& append = {}) {
    return [item, append](const QString& text) { item->setText(text + append); };
  };
  const auto hint = [](QWidget* control, const QString& keys) {
    return [control, keys](const QString& text) { control->setToolTip(text + keys); };
  };
  // Lets one entry of the table serve two places, here mostly a menu action and the tip of its
  // button.
  const auto both = [](auto first, auto second) {
    return [first, second](const QString& text) {
      first(text);
      second(text);
    };
  };
  const auto S = [](const char* text) { return QString::fromLatin1(text); };
  const auto add = [&](const char* section, const char* key, const char* english,
                       std::function<void(const QString&)> apply) {
    t.Add(S(section), S(key), S(english), std::move(apply));
  };
  auto& a = actions_;
  // The menus.
  add("Menus", "Compilation", "Compilation", menu(compilationMenu_));
  add("Menus", "NewCompilation", "New compilation", action(a.newCompilation));
  add("v3.0", "OpenPlayList", "Open playlist...", action(a.open));
  add("v3.0", "SavePlayList", "Save playlist...", action(a.save));
  add("v2.3.0", "Burn", "Burn",
      both(action(a.burn), [this](const QString& text) { burn_->setText(text); }));
  add("v2.3.3", "Options", "Options", both(action(a.options), hint(options_, S(" (F10)"))));
  add("v3.0", "Edit", "Edit", menu(editMenu_));
  add("v3.0", "AddTracks", "Add tracks", both(action(a.add, S("...")), hint(add_, S(" (Ctrl+D)"))));
  add("Menus", "Paste", "Paste", both(action(a.paste), hint(paste_, S(" (Ctrl+V)"))));
  add("Menus", "SelectAll", "Select all", action(a.selectAll));
  add("v6.4", "CopyList", "Copy track list to clipboard", action(a.copyList));
  add("Buttons", "Remove", "Remove", both(action(a.remove), hint(remove_, S(" (Del)"))));
  add("v2.1.2", "Properties2", "Properties", action(a.properties));
  add("Buttons", "Up", "Move up", both(action(a.up), hint(up_, S(" (Ctrl+Up)"))));
  add("Buttons", "Down", "Move down", both(action(a.down), hint(down_, S(" (Ctrl+Down)"))));
  add("v3.0", "Play", "Play", action(a.play));
  add("v3.0", "Stop", "Stop", action(a.stop));
  add("Menus", "Help", "Help", menu(helpMenu_));
  // Not translated: the name of the disc's texts.
  a.cdText->setText(S("CD-Text..."));
  // The shortcuts in the tips are written out by hand, so a shortcut changed in BuildMenus has to
  // be changed here too.
  edit_->setToolTip(S("CD-Text (F2)"));
  // The toolbar.
  add("Menus", "Burn", "Burn (Ctrl+B)", [this](const QString& text) { burn_->setToolTip(text); });
  add("v2.3.0", "Probera", "Disc information", hint(info_, S(" (F5)")));
  add("v3.0", "Erase", "Erase disc", hint(erase_, S(" (Ctrl+Del)")));
  // The compilation page.
  add("v3.0", "ClickTracks", "Click here to add tracks", [this](const QString& text) {
    note_->setText(text);
    // The width follows the new text, and the place follows the width, so the hint is resized
    // first and centred afterwards.
    note_->adjustSize();
    CenterNote();
  });
  const char* columns[] = {"AudioColumn1", "AudioColumn2", "AudioColumn3", "AudioColumn4"};
  const char* columnTitles[] = {"Title", "Track", "Length", "Source"};
  for (int column = 0; column < TrackList::kColumnCount; ++column) {
    // The column is captured by value, because the function is called after the loop variable is
    // gone.
    add("Captions", columns[column], columnTitles[column],
        [this, column](const QString& text) { tracks_->SetColumnTitle(column, text); });
  }
  // The words of the status and the log.
  const auto word = [&](const char* section, const char* key, QString& field) {
    // The field's initial value doubles as the English text. The function keeps a reference to the
    // field, so only something that lives as long as the table may be passed, such as the members
    // of words_.
    t.Add(S(section), S(key), field, [&field](const QString& text) { field = text; });
  };
  Words& w = words_;
  word("Menus", "Disc", w.disc);
  word("v4.0", "FreeTime", w.minFree);
  word("Messages", "Minutes", w.min);
  word("Strings", "Selected", w.selected);
  word("Strings", "Track", w.track);
  word("Strings", "Tracks", w.tracks);
  word("v8.0", "Tracks2", w.tracks2);
  word("Strings", "KBS", w.kbs);
  word("Strings", "Processing", w.processing);
  word("Strings", "TotalTime", w.totalTime);
  word("Strings", "Cancelling", w.cancelling);
  word("Messages", "ClosingTrack", w.closing);
  word("Strings", "Written", w.written);
  word("Strings", "BurnStart", w.burnStart);
  word("Strings", "TestStart", w.testStart);
  word("Strings", "Of", w.of);
  word("Strings2", "MB", w.mb);
  word("Strings", "MinAvailable", w.minAvailable);
  word("Strings", "MinRequired", w.minRequired);
  word("v9.4", "Confirm", w.confirm);
  word("Tunora", "NoDrive", w.noDrive);
  word("Tunora", "NotSaved", w.notSaved);
  word("Tunora", "NotRead", w.notRead);
  word("Tunora", "NoBurn", w.noBurn);
  word("Strings", "Cannot", w.cannotAdd);
  // The disc sizes, after the minutes' word.
  add("Messages", "Minutes", "min", [this, S](const QString& text) {
    // Clearing the box loses the choice, so the item is remembered and set again. On the first run
    // the box is empty and the default size is taken.
    const int item = disc_->count() ? disc_->currentIndex() : kDefaultDiscItem;
    // Without this, clearing and refilling would run UpdateTotals with no item or the wrong one
    // chosen.
    const QSignalBlocker block(disc_);
    disc_->clear();
    for (const char* size : {"CD 74 ", "CD 80 ", "CD 90 "}) disc_->addItem(S(size) + text);
    disc_->setCurrentIndex(item);
    // The three items have the same length, so the first stands for all: "CD 74 min" has 9
    // characters, which makes 10 with one to spare.
    disc_->setMinimumContentsLength(int(disc_->itemText(0).size()) + 1);
  });
}

void TunoraWindow::SetUpBurn() {
  AudioCompilation compilation;
  // The burn gets functions, not copies, so it sees the tracks, album texts and switches as they
  // are when it asks. The return type is spelled out because a lambda would otherwise return a
  // copy of the whole vector.
  compilation.tracks = [this]() -> const std::vector<Track>& { return tracks_->Tracks(); };
  compilation.album = [this] { return album_; };
  compilation.cdText = [this] { return settings_.cdText; };
  compilation.unicode = [this] { return settings_.unicode; };
  compilation.stopPreview = [this] { StopPreview(); };
  // It gives the window its hooks and words.
  audioBurn_ = new AudioBurn(*this, Context().TempFolder(), std::move(compilation));
}

void TunoraWindow::showEvent(QShowEvent* event) {
  BurnerWindow::showEvent(event);
  window::AssignMnemonics(this, {compilationPage_, &Progress()});
  // Showing the window can change the size of the list, and this also centres the hint again.
  UpdateTotals();
}

bool TunoraWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) CenterNote();
  // The pop-up menu shows what the list allows now, as the Edit menu does when it opens.
  if (watched == list_->viewport() && event->type() == QEvent::ContextMenu) EnableEditMenu();
  // The events are only watched: each still goes on to the base class, so the list handles its
  // resize and its menu as usual.
  return BurnerWindow::eventFilter(watched, event);
}

// Halves what is left over: a hint 150 wide in a viewport 600 wide starts at 225. If the hint is
// the wider one, the place is negative and both ends are cut alike.
void TunoraWindow::CenterNote() {
  const QSize area = list_->viewport()->size();
  note_->move((area.width() - note_->width()) / 2, (area.height() - note_->height()) / 2);
}

int TunoraWindow::DiscItem() const { return disc_->currentIndex(); }

void TunoraWindow::SetDiscItem(int item) { disc_->setCurrentIndex(item); }

// The part of the start that needs the recorder list and the engine. The recorder, burn settings,
// project type and decoders come first and the command line last, as it may add tracks and burn at
// once.
void TunoraWindow::Started() {
  // A stored recorder that is not there (any more) is the first one.
  const int count = Drives().DriveList().count();
  const int device = settings_.device >= 0 && settings_.device < count ? settings_.device : 0;
  // Drive slots count from 1 and the stored number from 0: a stored 1 chooses slot 2.
  // SaveWindowSettings takes the 1 off again, and there slot 0 means that none is chosen.
  Drives().ChooseDrive(device + 1);
  RefreshDrive();
  ApplyBurnSettings(Sdk(), settings_);
  Sdk().SetProjectType(framework::sdk::TProjectType::ptAudio);
  UpdateTotals();
  // The decoders have to be loaded before the first file is probed, or files in their formats
  // would be refused.
  for (const char* decoder : kDecoders) Sdk().LoadBassPlugin(QString::fromLatin1(decoder));
  RunCommandLine();
}

// Goes through the command line in a fixed order: load the list, choose the recorder, then burn.
// With no source given, the recorder and the burn switch are not looked at.
void TunoraWindow::RunCommandLine() {
  const CommandLine& line = commandLine_;
  if (line.source.isEmpty()) return;
  if (QFileInfo(line.source).isFile()) {
    ClearCompilation();
    LoadPlaylistFile(line.source);
  }
  if (!line.drive.isEmpty()) {
    bool found = false;
    for (int i = 0; i < Drives().DriveList().count(); ++i) {
      // The colon closes the name, so "D" finds an entry that begins with "D:" and not just any
      // entry with that first letter.
      if (Drives().DriveList().itemText(i).startsWith(line.drive + QLatin1Char(':'))) {
        Drives().ChooseDrive(i + 1);
        found = true;
      }
    }
    if (found) RefreshDrive();
    // Burning in another recorder than the one named would spend a disc nobody asked for.
    if (!found && line.burn) {
      Fail(words_.noDrive + QLatin1Char(' ') + line.drive + QLatin1Char(':'));
      return;
    }
  }
  // AddTracks has already named each refused file on standard error, so the run is only marked as
  // failed and closed, without another message.
  if (line.burn && addingFailed_) {
    commandFailed_ = true;
    close();
  } else if (line.burn) {
    Burn();
  } else if (line.exitAfterRun) {
    // Nothing to burn: the run is over at once, and burned nothing.
    Fail(words_.noBurn);
  }
}

// Marks the run as failed before closing, so the mark is set by the time the window goes. Without
// "-X" the user gets the warning and the window stays open.
void TunoraWindow::Fail(const QString& text) {
  commandFailed_ = true;
  Warn(text);
  if (commandLine_.exitAfterRun) close();
}

// Only reads and leaves the window's list alone, so a caller can still keep the present
// compilation when nothing comes back. The warning is given here, and callers need not add one.
std::optional<TunoraWindow::PlaylistContents> TunoraWindow::ReadPlaylistFile(const QString& path) {
  PlaylistContents contents;
  playlist::ReadResult::Error error = playlist::ReadResult::Error::None;
  if (IsCueSheet(path)) {
    const playlist::CueReadResult read = playlist::ReadCueSheet(path);
    error = read.error;
    // Each file is one track, played whole, with the last title and performer of its block.
    for (const playlist::CueFile& file : read.sheet.files) {
      contents.listed.push_back({file.path, file.lastTitle, file.lastPerformer});
    }
    contents.albumTitle = read.sheet.album.title;
    contents.albumPerformer = read.sheet.album.performer;
  } else {
    const playlist::ReadResult read = playlist::ReadPlaylist(path);
    error = read.error;
    // This branch sets no album texts. They stay empty, and AddPlaylistContents then keeps those
    // the window has.
    contents.listed = TextsOf(read.entries);
  }
  if (error == playlist::ReadResult::Error::None) return contents;
  Warn(words_.notRead + QStringLiteral(": ") + QDir::toNativeSeparators(path));
  return std::nullopt;
}

// Adds to what is there; a caller that wants a fresh list clears it first. Album texts are
// replaced one by one, and an empty one leaves the present one standing.
void TunoraWindow::AddPlaylistContents(const PlaylistContents& contents) {
  if (!contents.albumTitle.isEmpty()) album_.title = contents.albumTitle;
  if (!contents.albumPerformer.isEmpty()) album_.performer = contents.albumPerformer;
  if (contents.listed.empty()) return;
  QStringList paths;
  for (const ListedTexts& entry : contents.listed) paths << entry.path;
  // Marks where the new rows begin: with 3 tracks in the list the first new one is row 3. The
  // texts must be applied after adding, since there are no rows to take them before, and a refused
  // file may leave fewer rows than entries.
  const int first = tracks_->Count();
  AddTracks(paths);
  ApplyListedTexts(*tracks_, first, contents.listed);
}

void TunoraWindow::LoadPlaylistFile(const QString& path) {
  if (const auto contents = ReadPlaylistFile(path)) AddPlaylistContents(*contents);
}

// The common road for new files. It does nothing without an active engine, because only the engine
// can tell whether a file is playable and how long it is.
void TunoraWindow::AddTracks(const QStringList& paths) {
  if (paths.isEmpty() || !Sdk().Active()) return;
  const AddingOptions options{settings_.pause, settings_.fileName};
  auto& sdk = Sdk();
  if (commandLine_.exitAfterRun) {
    // Nobody reads the adding window's log: each refused file goes to standard error, and the
    // run fails rather than burn a part of what was asked for.
    for (const QString& path : paths) {
      const TrackProbe probe = ProbeWithEngine(sdk, path);
      if (probe.outcome == TrackProbe::Outcome::kAdded) {
        tracks_->Append(TrackOf(path, probe, options));
      } else if (probe.outcome == TrackProbe::Outcome::kRefused) {
        TellError(RefusalLine(probe.error, words_.cannotAdd, path));
        // Only a refusal counts as a failure. The loop goes on, so one run names every refused
        // file, and RunCommandLine reads the mark before it burns.
        addingFailed_ = true;
      }
    }
    return;
  }
  AddingWindow adding(
      *tracks_, paths, [&sdk](const QString& path) { return ProbeWithEngine(sdk, path); }, options,
      this);
  // Returns only once the adding window is closed. AddPlaylistContents relies on that, as it gives
  // the new rows their texts right afterwards.
  runDialog_(adding);
  UpdateTotals();
}

// Behind the menu item and the button. RunCommandLine calls Burn directly, so no browser opens in
// a run from the command line.
void TunoraWindow::BurnCommand() {
  // An empty list first offers the browser; what is still empty then is refused.
  if (tracks_->Empty() && !Busy() && !ProgressShown()) BrowseTracks();
  Burn();
}

void TunoraWindow::BrowseTracks() {
  if (Busy() || ProgressShown()) return;
  compilation::AddFilesDialog browser(Context().SharedSettings(), AddTracksSetup(), this);
  // Connected before the browser runs, because this signal is how the chosen files arrive; the
  // dialog's result is not looked at.
  connect(&browser, &compilation::AddFilesDialog::AddRequested, this, &TunoraWindow::AddTracks);
  runDialog_(browser);
}

// Plays the first selected row only, however many are selected.
void TunoraWindow::PlayPreview() {
  const auto rows = list_->SelectedRows();
  if (rows.empty() || !Sdk().Active()) return;
  // A file the engine cannot play leaves nothing playing, and says nothing.
  Sdk().PlayAudioFile(tracks_->At(rows.front()).sourcePath);
  SelectionChanged();
}

void TunoraWindow::StopPreview() {
  if (!Sdk().Active() || !Sdk().AudioPlaying()) return;
  Sdk().AudioFileStop();
  // Now that nothing plays, the Stop command follows the selection again; while a preview plays,
  // SelectionChanged leaves it as it is.
  SelectionChanged();
}

// While something plays, opening a row stops it, even if another row was opened; opening it once
// more then plays that row.
void TunoraWindow::TogglePreview() {
  if (Sdk().AudioPlaying()) {
    StopPreview();
  } else {
    PlayPreview();
  }
}

// Asks nothing, so a command that could lose the user's work calls QuerySave first. The engine is
// cleared along with the list, but only when it is active.
void TunoraWindow::ClearCompilation() {
  tracks_->Clear();
  // The album's texts belong to the disc that is gone, not to the next one.
  album_.Clear();
  if (Sdk().Active()) Sdk().ClearAll();
  UpdateTotals();
}

// True means the caller may drop the compilation. An empty list is not worth a question, and an
// answer other than yes or no counts as a cancel.
bool TunoraWindow::QuerySave() {
  if (tracks_->Empty()) return true;
  switch (prompts_->Ask(this, words_.confirm, false)) {
    case compilation::Prompts::Answer::No:
      return true;
    case compilation::Prompts::Answer::Yes:
      // A save that was cancelled or failed keeps the compilation.
      return SavePlaylist();
    default:
      return false;
  }
}

void TunoraWindow::NewCompilation() {
  // A burn reads the tracks from this very list, so it must not be emptied while one is running or
  // its progress is still shown.
  if (Busy() || ProgressShown()) return;
  if (!QuerySave()) return;
  ClearCompilation();
}

void TunoraWindow::OpenPlaylist() {
  if (Busy() || ProgressShown()) return;
  // The dialog's title is the translated menu text without its dots.
  const QString path = prompts_->OpenFile(
      this, actions_.open->text().remove(QStringLiteral("...")),
      QStringLiteral("All Playlists (*.m3u *.pls *.cue *.m3u8);;M3U Playlist (*.m3u);;"
                     "PLS Playlist (*.pls);;CUE Playlist (*.cue);;M3U8 Playlist (*.m3u8)"));
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  // Any other file leaves the list empty; one that cannot be read leaves it as it was.
  std::optional<PlaylistContents> contents;
  if (IsCueSheet(path) || playlist::FormatOf(path)) {
    contents = ReadPlaylistFile(path);
    if (!contents) return;
  }
  ClearCompilation();
  if (contents) AddPlaylistContents(*contents);
}

// False stands for both a cancelled and a failed save, and QuerySave then keeps the compilation. A
// file is written in the order of the list with path, title, performer and length; the pauses and
// album texts are not part of it.
bool TunoraWindow::SavePlaylist() {
  const QString path =
      prompts_->SaveFile(this, actions_.save->text().remove(QStringLiteral("...")),
                         QStringLiteral("PLS Playlist (*.pls);;M3U Playlist (*.m3u)"));
  if (path.isEmpty()) return false;
  std::vector<playlist::Track> lines;
  for (const Track& track : tracks_->Tracks()) {
    lines.push_back({track.sourcePath, track.title, track.performer, track.seconds});
  }
  const playlist::WriteResult written = playlist::WritePlaylist(path, lines);
  if (!written.Ok()) {
    // The writer's own detail is shown if it has one, otherwise the path.
    prompts_->Warn(this, words_.notSaved + QStringLiteral(": ") +
                             (written.detail.isEmpty() ? path : written.detail));
    return false;
  }
  return true;
}

void TunoraWindow::ShowOptions() {
  if (Busy() || ProgressShown()) return;
  OptionsDialog dialog(settings_, Context().SharedSettings(), this);
  if (runDialog_(dialog) != QDialog::Accepted) return;
  // Put aside before the dialog's result replaces all settings. The recorder and colour belong to
  // the window, so its own values go back in; the old pause shows whether the default was changed.
  const int pause = settings_.pause;
  const int device = settings_.device;
  const QColor color = settings_.discColor;
  settings_ = dialog.Result();
  settings_.device = device;
  settings_.discColor = color;
  // A new default pause is every track's.
  if (settings_.pause != pause) tracks_->SetAllPauses(settings_.pause);
  // The base window and the engine each hold burn settings, so both are told; the second call also
  // sets the write method.
  SetBurnSettings(BurnSettingsOf(settings_));
  ApplyBurnSettings(Sdk(), settings_);
  UpdateTotals();
}

void TunoraWindow::MoveUp() {
  const auto rows = list_->SelectedRows();
  // The list answers with the new places of the moved tracks, and selecting those lets the command
  // be repeated on the same tracks.
  if (!rows.empty()) list_->SelectRows(tracks_->MoveUp(rows));
}

void TunoraWindow::MoveDown() {
  const auto rows = list_->SelectedRows();
  if (!rows.empty()) list_->SelectRows(tracks_->MoveDown(rows));
}

void TunoraWindow::RemoveSelected() {
  const auto rows = list_->SelectedRows();
  // Needs no update here: the list's Changed signal leads to UpdateTotals.
  if (!rows.empty()) tracks_->Remove(rows);
}

void TunoraWindow::EditCdText() {
  const auto rows = list_->SelectedRows();
  // With nothing selected the row is -1: the editor gets no track and is opened for the album
  // alone. Of several selected rows the first is edited.
  const int row = rows.empty() ? -1 : rows.front();
  // The editor gets the address of a track in the list, so the list must not change while the
  // dialog is open. The edited texts reach the track and the album only through Store, after OK.
  CdTextEditor editor(row < 0 ? nullptr : &tracks_->At(row), album_, this);
  if (runDialog_(editor) != QDialog::Accepted) return;
  editor.Store(*tracks_, row, album_);
  UpdateTotals();
}

void TunoraWindow::ShowProperties() {
  const auto rows = list_->SelectedRows();
  if (rows.empty()) return;
  const Track& track = tracks_->At(rows.front());
  const QFileInfo file(track.sourcePath);
  // A file that is gone has nothing to show.
  if (!file.isFile()) return;
  // The properties dialog works on compilation entries, so one is made from the file just for it.
  // It is declared before the dialog and so outlives it.
  const auto entry =
      compilation::MakeFile(file.fileName(), track.sourcePath, file.size(), file.lastModified());
  compilation::FileTypes types;
  compilation::PropertiesDialog dialog(*entry, types.TypeName(*entry), sizeWords_, this);
  dialog.ShowFileOnly();
  runDialog_(dialog);
}

// Copies the whole list, whatever is selected.
void TunoraWindow::CopyTrackList() { QApplication::clipboard()->setText(TrackListText(*tracks_)); }

void TunoraWindow::Paste() {
  const QStringList names = compilation::ClipboardPaths(QApplication::clipboard()->mimeData());
  // Pasted and dropped names differ only in how the plan is made; TakeNames carries out both.
  if (!names.isEmpty()) TakeNames(PlanPasted(names));
}

// A playlist that is dropped or pasted is added to the present tracks, whereas OpenPlaylist
// replaces them.
void TunoraWindow::TakeNames(const DropPlan& plan) {
  switch (plan.kind) {
    case DropPlan::Kind::kPlaylist:
    case DropPlan::Kind::kCueSheet:
      LoadPlaylistFile(plan.list);
      break;
    case DropPlan::Kind::kTracks:
      AddTracks(plan.tracks);
      break;
  }
}

// Brings the selection's summary and the commands that depend on it up to date. It is also called
// when a preview starts or stops and when the totals change, as each of these can alter what is
// allowed.
void TunoraWindow::SelectionChanged() {
  const auto rows = list_->SelectedRows();
  current_->setText(
      SelectionSummary(*tracks_, rows, {words_.selected, words_.track, words_.tracks2}));
  const TrackCommands commands = CommandsFor(tracks_->Count(), rows);
  auto& a = actions_;
  for (QAction* action : {a.remove, a.play, a.properties}) action->setEnabled(commands.anySelected);
  // A preview that plays can be stopped whatever is selected.
  if (!Sdk().Active() || !Sdk().AudioPlaying()) a.stop->setEnabled(commands.anySelected);
  a.up->setEnabled(commands.up);
  a.down->setEnabled(commands.down);
  remove_->setEnabled(commands.anySelected);
  up_->setEnabled(commands.up);
  down_->setEnabled(commands.down);
}

// Runs before the Edit menu or the list's pop-up is shown, and ends in SelectionChanged so that
// the commands of the selection are right as well.
void TunoraWindow::EnableEditMenu() {
  auto& a = actions_;
  const bool tracks = !tracks_->Empty();
  a.selectAll->setEnabled(tracks);
  a.copyList->setEnabled(tracks);
  SelectionChanged();
}

void TunoraWindow::UpdateTotals() {
  note_->setVisible(tracks_->Empty());
  CenterNote();
  const Totals totals = ComputeTotals(tracks_->Tracks(), DiscItem());
  // A compilation that is too long has negative free time. At -90 seconds the sign is turned, and
  // the label gives 90 seconds as time required, not available.
  if (totals.Fits()) {
    gauge_->SetFillColor(settings_.discColor);
    // Only "%1" is a place to fill and the last "%" stays, so 40 reads "40%".
    gauge_->setToolTip(QStringLiteral("%1%").arg(totals.percent));
    free_->setText(FormatMinutes(totals.freeSeconds) + QLatin1Char(' ') + words_.minAvailable);
  } else {
    gauge_->SetFillColor(kOverfullColor);
    gauge_->setToolTip(QStringLiteral("100%"));
    free_->setText(FormatMinutes(-totals.freeSeconds) + QLatin1Char(' ') + words_.minRequired);
  }
  gauge_->SetPosition(totals.percent);
  // The first call fills %1 to %3 with the three texts, and the second puts the count into the
  // lowest place left, %4.
  total_->setText(QStringLiteral("%1 %2 (%3 %4) ")
                      .arg(words_.totalTime, FormatTime(totals.totalSeconds), words_.tracks)
                      .arg(tracks_->Count()));
  // The number of tracks helps decide whether a move up or down is possible, so the commands are
  // set again after each change of the list.
  SelectionChanged();
}

void TunoraWindow::ChooseGaugeColor() {
  const QColor color = QColorDialog::getColor(settings_.discColor, this);
  // A cancelled colour dialog returns an invalid colour, and the present one stays.
  if (!color.isValid()) return;
  settings_.discColor = color;
  // Goes through the totals instead of painting the gauge directly, so a compilation that is too
  // long keeps its warning colour. The choice is stored when the window closes.
  UpdateTotals();
}

void TunoraWindow::LoadWindowSettings() {
  const auto& s = Context().SharedSettings();
  for (int column = 0; column < TrackList::kColumnCount; ++column) {
    // Keys count from 1: column 0 is stored as "Column1". SaveWindowSettings writes the same
    // names.
    const QString key = QStringLiteral("Column%1").arg(column + 1);
    if (s.Find(kWindowSection, key)) {
      list_->setColumnWidth(column, s.Integer(kWindowSection, key, kColumnWidths[column]));
    }
  }
}

void TunoraWindow::SaveWindowSettings() {
  auto& s = Context().SharedSettings();
  for (int column = 0; column < TrackList::kColumnCount; ++column) {
    s.SetInteger(kWindowSection, QStringLiteral("Column%1").arg(column + 1),
                 list_->columnWidth(column));
  }
  // A window whose start failed has chosen no recorder: the stored one stays.
  if (Drives().DriveSlot() > 0) settings_.device = Drives().DriveSlot() - 1;
  // Writes only the recorder and the gauge colour; the options were stored when their dialog was
  // accepted.
  settings_.SaveWindowValues(s);
}

// False keeps the window open. The preview is stopped before the question, so it is silent even if
// the user then stays, and the window's values are stored only once closing is certain.
bool TunoraWindow::CloseQuestion() {
  StopPreview();
  if (!commandLine_.exitAfterRun && settings_.confirmSave && !QuerySave()) return false;
  SaveWindowSettings();
  return true;
}

// Gives the text tables of the window and of three dialogs that are normally built only when
// opened. One of each is made on the first call, just for its table, and kept in a member because
// the returned pointers lead into it.
std::vector<const framework::TextTable*> TunoraWindow::LanguageTables() {
  if (!textOptions_) {
    textOptions_ = std::make_unique<OptionsDialog>(settings_, Context().SharedSettings());
    // With a track: both of its tabs.
    const Track track;
    textEditor_ = std::make_unique<CdTextEditor>(&track, album_);
    textBrowser_ =
        std::make_unique<compilation::AddFilesDialog>(Context().SharedSettings(), AddTracksSetup());
  }
  return {&Texts(), &textOptions_->Texts(), &textEditor_->Texts(), &textBrowser_->Texts()};
}

}  // namespace tunora
