/*
 * Lists the sessions of the disc in the chosen drive and opens one at a time to browse, extract,
 * verify or inspect its files. LoadDisc drops the old state, points the engine at the drive and
 * fills the session box; ShowEntry then shows the overview or reads the session that the entry
 * stands for. source_ holds the open session and browser_ shows its tree, so the two are emptied
 * together before another disc or entry is shown. UpdateCommands works out from the box, the
 * browser and the selection which buttons and actions are enabled.
 */
#include "salvara_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "compilation/folder_list_model.h"
#include "discbrowser/browser_tool.h"
#include "discbrowser/browser_view.h"
#include "discbrowser/extract_window.h"
#include "discbrowser/properties_window.h"
#include "discbrowser/verify_window.h"
#include "framework/desktop.h"
#include "framework/disc_path.h"
#include "framework/language.h"
#include "framework/settings.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"
#include "recorder/medium_rules.h"
#include "salvara_settings.h"

namespace salvara {
namespace {

// The overview and a session's file list share these four columns, so one stored width per column
// serves both. The loops over it index RecoveryLayout's width array, which must have at least as
// many places.
constexpr int kColumns = 4;
constexpr int kColumnWidths[kColumns] = {300, 100, 150, 120};
constexpr int kTreeWidth = 180;
// The session a row of the overview stands for, whatever order the rows are in.
constexpr int kSessionRole = Qt::UserRole + 1;
// The value the overview sorts a column by.
constexpr int kSortRole = Qt::UserRole + 2;
// The engine's selector of the read device.
constexpr int kReadDevice = -2;

// A picture of 24 pixels; the button's hint names it.
QToolButton* ToolbarButton() {
  auto* button = new QToolButton;
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize({24, 24});
  button->setAutoRaise(true);
  // No session is open at first. The constructor enables the information and refresh buttons,
  // which need none, and UpdateCommands decides about the others.
  button->setEnabled(false);
  return button;
}

// Makes a read-only cell with a text to show and a separate value to sort by. Sizes thereby sort
// as numbers: 900 comes before 1200, while as text "1200" would come first.
QStandardItem* Cell(const QString& text, const QVariant& sortValue,
                    Qt::Alignment alignment = Qt::AlignLeft) {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  item->setTextAlignment(alignment | Qt::AlignVCenter);
  item->setData(sortValue, kSortRole);
  return item;
}

}  // namespace

// Makes the widgets and models, lays them out, and connects the signals last, when what the slots
// touch exists. No disc is read here; that waits for Started.
SalvaraWindow::SalvaraWindow(framework::ToolContext& context, QWidget* parent)
    : DiscToolWindow(context,
                     {QString::fromLatin1(kSettingsSection), false, false, QStringLiteral("v3.0"),
                      QStringLiteral("Salvara2"), QStringLiteral("Data Recovery")},
                     parent),
      source_(Sdk()),
      extract_(ToolbarButton()),
      extractAll_(ToolbarButton()),
      verify_(ToolbarButton()),
      properties_(ToolbarButton()),
      info_(ToolbarButton()),
      refresh_(ToolbarButton()),
      sessionBox_(new QComboBox),
      pages_(new QStackedWidget),
      overviewList_(new QTreeView),
      overviewStatus_(new QLabel),
      overviewTotals_(new QLabel),
      view_(new discbrowser::BrowserView(browser_)),
      overview_(new QStandardItemModel(0, kColumns, this)) {
  setMinimumSize(408, 320);
  // The session's root node has the picture of a disc image file.
  browser_.TreeModel().SetRootIcon(
      compilation::FileTypes().Icon(QStringLiteral("session.iso"), false));
  info_->setEnabled(true);
  refresh_->setEnabled(true);
  using discbrowser::BrowserCommand;
  extract_->setIcon(discbrowser::CommandIcon(BrowserCommand::Extract, *this));
  // Extract shows its caption beside its picture.
  extract_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  extractAll_->setIcon(discbrowser::CommandIcon(BrowserCommand::ExtractAll, *this));
  verify_->setIcon(discbrowser::CommandIcon(BrowserCommand::Verify, *this));
  properties_->setIcon(discbrowser::CommandIcon(BrowserCommand::Properties, *this));
  info_->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this));
  refresh_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload, nullptr, this));
  // Extract, Verify and ShowProperties reach their dialogs through these two functions instead of
  // directly, so another function can answer in a dialog's place. exec returns when the dialog
  // closes, which is why the callers can keep their windows on the stack.
  pickFolder_ = [this](const QString& start) { return folderPicker_.Show(this, start); };
  runDialog_ = [](QDialog& dialog) { dialog.exec(); };

  auto* toolbar = new QHBoxLayout;
  Drives().setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  toolbar->addWidget(&Drives());
  for (QToolButton* button : {extract_, extractAll_, verify_, properties_, info_, refresh_}) {
    toolbar->addWidget(button, 0, Qt::AlignBottom);
  }
  toolbar->addStretch();

  QFont boxFont = sessionBox_->font();
  boxFont.setPointSizeF(boxFont.pointSizeF() + 1);
  sessionBox_->setFont(boxFont);

  auto* list = overviewList_;
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  list->header()->setSectionsClickable(true);
  list->header()->setSortIndicatorShown(true);
  // The header's indicator is where the sort order is kept. ShowOverview reads column and
  // direction back from it, so the user's choice outlasts a refresh or a new disc.
  list->header()->setSortIndicator(0, Qt::AscendingOrder);
  overview_->setSortRole(kSortRole);
  list->setModel(overview_);
  for (int i = 0; i < kColumns; ++i) list->setColumnWidth(i, kColumnWidths[i]);
  view_->List()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The tree gets 180 and the list 300 + 100 = 400; QSplitter scales such sizes to the width it
  // really has, so their ratio is what counts.
  view_->Splitter()->setSizes({kTreeWidth, kColumnWidths[0] + kColumnWidths[1]});
  // The overview's page: its list over a status row laid out as the session page's.
  auto* overviewPage = new QWidget;
  auto* overviewLayout = new QVBoxLayout(overviewPage);
  overviewLayout->setContentsMargins(0, 0, 0, 0);
  // ShowEntry finds this page again as the list's parent widget, so the list has to sit directly
  // on it.
  overviewLayout->addWidget(overviewList_, 1);
  auto* overviewLabels = new QHBoxLayout;
  overviewLabels->setContentsMargins(4, 2, 4, 2);
  overviewLabels->addWidget(overviewStatus_, 1);
  overviewLabels->addWidget(overviewTotals_);
  overviewTotals_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  overviewLayout->addLayout(overviewLabels);
  pages_->addWidget(overviewPage);
  pages_->addWidget(view_);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(toolbar);
  layout->addWidget(sessionBox_);
  layout->addWidget(pages_, 1);
  setCentralWidget(central);

  // BuildMenus creates the actions that UpdateCommands switches, so it must run before any signal
  // can lead there. LoadLayout follows the default widths set above, so that stored widths win
  // over them.
  BuildMenus();
  BuildTexts();
  LoadLayout();

  connect(&Drives(), &recorder::DrivePanel::DriveChosen, this, [this] { LoadDisc(); });
  // activated comes from the user's choice alone. Filling the box, or setting its index in
  // ShowEntry, does not emit it; with currentIndexChanged, ShowEntry would be entered a second
  // time from its own call.
  connect(sessionBox_, &QComboBox::activated, this, &SalvaraWindow::ShowEntry);
  connect(refresh_, &QToolButton::clicked, this, &SalvaraWindow::LoadDisc);
  connect(info_, &QToolButton::clicked, this, &SalvaraWindow::ShowDiscInformation);
  // clicked carries the button's checked state as a bool. Connected directly, that value would
  // arrive as Extract's "all".
  connect(extract_, &QToolButton::clicked, this, [this] { Extract(false); });
  connect(extractAll_, &QToolButton::clicked, this, [this] { Extract(true); });
  connect(verify_, &QToolButton::clicked, this, &SalvaraWindow::Verify);
  connect(properties_, &QToolButton::clicked, this, &SalvaraWindow::ShowProperties);
  // A double click, and Enter, on a row.
  // Enter opens the row it is pressed on, also one that has the focus without being selected
  // (as the list's only row does when the keyboard reaches it).
  connect(overviewList_, &QTreeView::activated, this, [this](const QModelIndex& index) {
    // OpenSelected goes by the selection, not by this index, so the row must be selected first. A
    // row that is already selected leaves a larger selection as it is, and the topmost selected
    // session opens.
    if (index.isValid() && !overviewList_->selectionModel()->isRowSelected(index.row())) {
      overviewList_->selectionModel()->select(
          index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    OpenSelected();
  });
  // Makes the handler for either list. The point arrives in the viewport's coordinates and is
  // mapped from there; the commands are brought up to date here because the pop-up, unlike the
  // File menu, has no aboutToShow connection.
  const auto popupAt = [this](QWidget* viewport) {
    return [this, viewport](const QPoint& at) {
      UpdateCommands();
      popup_->popup(viewport->mapToGlobal(at));
    };
  };
  connect(overviewList_, &QTreeView::customContextMenuRequested, this,
          popupAt(overviewList_->viewport()));
  connect(view_->List(), &QTableView::customContextMenuRequested, this,
          popupAt(view_->List()->viewport()));
  // The view's own sorting is not switched on, so the header click has to sort the model here.
  connect(overviewList_->header(), &QHeaderView::sortIndicatorChanged, this,
          [this](int column, Qt::SortOrder order) { overview_->sort(column, order); });
  // setModel gives a view a new selection model, so these connections must follow it; a later
  // setModel would leave them on the old one.
  connect(overviewList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SalvaraWindow::UpdateCommands);
  connect(overviewList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SalvaraWindow::UpdateOverviewStatus);
  connect(view_, &discbrowser::BrowserView::SelectionChanged, this, &SalvaraWindow::UpdateCommands);
  connect(view_, &discbrowser::BrowserView::RowActivated, this,
          [this](int row) { view_->OpenRow(row); });
  connect(&browser_, &discbrowser::DiscBrowser::Changed, this, &SalvaraWindow::UpdateCommands);
}

SalvaraWindow::~SalvaraWindow() = default;

// Creates the actions first, then places them in the menus, then registers their texts, since the
// text functions hold pointers to the actions. The menu bar and the pop-up share the same QAction
// objects, so a state set once shows in both. Menus and actions have no text until the table
// supplies it.
void SalvaraWindow::BuildMenus() {
  auto* fileMenu = menuBar()->addMenu(QString());
  auto* edit = menuBar()->addMenu(QString());
  auto* drive = menuBar()->addMenu(QString());
  auto* help = menuBar()->addMenu(QString());
  popup_ = new QMenu(this);

  loadSession_ = new QAction(this);
  extractAction_ = new QAction(this);
  extractAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  extractAllAction_ = new QAction(this);
  verifyAction_ = new QAction(this);
  selectAllAction_ = new QAction(this);
  selectAllAction_->setShortcut(QKeySequence::SelectAll);
  propertiesAction_ = new QAction(this);
  propertiesAction_->setShortcut(QKeySequence(Qt::Key_F4));
  connect(loadSession_, &QAction::triggered, this, &SalvaraWindow::LoadSession);
  // The list in view decides, not the keyboard focus: Ctrl+A pressed with the focus in the session
  // box still selects the rows below it.
  connect(selectAllAction_, &QAction::triggered, this, [this] {
    if (SessionShown()) {
      view_->SelectAll();
    } else {
      overviewList_->selectAll();
    }
  });
  connect(extractAction_, &QAction::triggered, this, [this] { Extract(false); });
  connect(extractAllAction_, &QAction::triggered, this, [this] { Extract(true); });
  connect(verifyAction_, &QAction::triggered, this, &SalvaraWindow::Verify);
  connect(propertiesAction_, &QAction::triggered, this, &SalvaraWindow::ShowProperties);

  fileMenu->addActions({loadSession_, extractAction_, extractAllAction_, verifyAction_});
  fileMenu->addSeparator();
  edit->addActions({selectAllAction_, propertiesAction_});
  popup_->addActions(
      {loadSession_, selectAllAction_, extractAction_, extractAllAction_, verifyAction_});
  popup_->addSeparator();
  popup_->addAction(propertiesAction_);
  AddWindowCommands(fileMenu, help);
  connect(fileMenu, &QMenu::aboutToShow, this, &SalvaraWindow::UpdateCommands);

  auto* infoAction = drive->addAction(QString(), this, &SalvaraWindow::ShowDiscInformation);
  infoAction->setShortcut(QKeySequence(Qt::Key_F5));
  auto* ejectAction = drive->addAction(QString(), this, &SalvaraWindow::Eject);
  ejectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  auto* refreshAction = drive->addAction(QString(), this, &SalvaraWindow::LoadDisc);

  auto& t = Texts();
  const auto text = [](QAction* action) {
    return [action](const QString& s) { action->setText(s); };
  };
  // The returned function keeps the suffix as a bare pointer and reads it whenever a text is set,
  // so the suffix must be a string literal or live as long.
  const auto suffixed = [](QAction* action, const char* suffix) {
    return [action, suffix](const QString& s) { action->setText(s + QLatin1String(suffix)); };
  };
  t.Add(QStringLiteral("v3.0"), QStringLiteral("File"), QStringLiteral("File"),
        window::MenuTitleInto(fileMenu));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Edit"), QStringLiteral("Edit"),
        window::MenuTitleInto(edit));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Recorder"), QStringLiteral("Recorder"),
        window::MenuTitleInto(drive));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Help"), QStringLiteral("Help"),
        window::MenuTitleInto(help));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("Load"), QStringLiteral("Load session"),
        text(loadSession_));
  // The same text is registered again at the end of this method for the toolbar button: "Extract"
  // becomes "Extract..." in the menus and stays "Extract" on the button.
  t.Add(QStringLiteral("v7.0"), QStringLiteral("Extract"), QStringLiteral("Extract"),
        suffixed(extractAction_, "..."));
  t.Add(QStringLiteral("v14.0"), QStringLiteral("ExtractAll"), QStringLiteral("Extract all"),
        [this](const QString& s) {
          extractAllAction_->setText(s);
          extractAll_->setText(s);
          extractAll_->setToolTip(s);
        });
  t.Add(QStringLiteral("v7.0"), QStringLiteral("Verify"), QStringLiteral("Verify"),
        [this](const QString& s) {
          verifyAction_->setText(s);
          verify_->setText(s);
          verify_->setToolTip(s);
        });
  t.Add(QStringLiteral("Menus"), QStringLiteral("SelectAll"), QStringLiteral("Select all"),
        text(selectAllAction_));
  t.Add(QStringLiteral("v2.1.2"), QStringLiteral("Properties2"), QStringLiteral("Properties"),
        [this](const QString& s) {
          propertiesAction_->setText(s);
          properties_->setText(s);
          properties_->setToolTip(s + QStringLiteral(" (F4)"));
        });
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Probera"), QStringLiteral("Disc information"),
        [this, infoAction](const QString& s) {
          infoAction->setText(s);
          info_->setText(s);
          info_->setToolTip(s + QStringLiteral(" (F5)"));
        });
  t.Add(QStringLiteral("Menus"), QStringLiteral("Eject"), QStringLiteral("Eject disc"),
        text(ejectAction));
  t.Add(QStringLiteral("Captions3"), QStringLiteral("Refresh"), QStringLiteral("Refresh"),
        [this, refreshAction](const QString& s) {
          refreshAction->setText(s);
          refresh_->setText(s);
          refresh_->setToolTip(s);
        });
  t.Add(QStringLiteral("v3.1.2"), QStringLiteral("Extract"), QStringLiteral("Extract selected"),
        [this](const QString& s) { extract_->setToolTip(s + QStringLiteral(" (Ctrl+B)")); });
  t.Add(QStringLiteral("v7.0"), QStringLiteral("Extract"), QStringLiteral("Extract"),
        [this](const QString& s) { extract_->setText(s); });
}

void SalvaraWindow::BuildTexts() {
  auto& t = Texts();
  // The overview's columns are the browser's: the same titles.
  compilation::AddColumnTitles(t, [this](int column, const QString& title) {
    overview_->setHeaderData(column, Qt::Horizontal, title);
  });
  discbrowser::AddBrowserTexts(t, browser_);
  words_.AddTo(t);
  Word("v3.0", "LoadingContent", loading_);
  folderPicker_.AddTexts(t);
}

// LoadDisc comes last because the overview's rows and the box's entries are made from words_, and
// the units must be in it by then.
void SalvaraWindow::Started() {
  // The unit words, as the texts gave them to the browser.
  words_.units = browser_.Words().units;
  // The options are read, changed in one field and written back, so the engine's other options
  // keep their values.
  auto options = Sdk().Options();
  options.CacheSize = discbrowser::kReadingCacheBytes;
  Sdk().SetOptions(options);
  window::AssignMnemonics(this);
  LoadDisc();
}

// Serves a newly chosen drive, the refresh commands, the start and the end of Eject. Without a
// chosen drive or an active engine it returns before touching anything, so what is listed stays.
void SalvaraWindow::LoadDisc() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  // What was open belongs to the disc read before.
  source_.DiscChanged();
  browser_.Clear();
  // Sessions, folders and files are read through the read device: it must be the drive chosen,
  // not only the burn device, or a second drive's disc would be read.
  Sdk().SetBurnDevice(slot);
  Sdk().SetReadDevice(slot);
  disc_ = {};
  sessionBox_->clear();
  overview_->removeRows(0, overview_->rowCount());
  // The cleared box has index -1, so neither page counts as shown and the overview has no rows.
  // That switches the disc commands off while the new disc is read.
  UpdateCommands();

  const recorder::DiscState state = ReadDisc();
  discType_ = recorder::DiscTypeText(state.medium);
  // A data disc is read at the drive's highest speed.
  if (KindOf(state.medium, state.noDisc) == DiscKind::Data) {
    Sdk().SetReadSpeed(Sdk().MaxReadSpeed());
  }
  // The listing works on the local state by reference, and the lines below use disc_ at once, so
  // this call may return only when the listing is done.
  recorder::RunWithWaitForm(this, loading_, [this, &state] {
    // ListSessions asks this function for the size of one session. A failed query is handed back
    // as a result with its code, not treated here; the code is fetched straight after the query it
    // belongs to, before another engine call.
    disc_ = ListSessions(state.medium, state.noDisc, [this](int session) {
      SessionSize size;
      size.read = Sdk().GetSessionInformation(kReadDevice, session);
      size.code = Sdk().LastError();
      size.sectors = Sdk().SessionInformation().SessionSize;
      return size;
    });
  });
  // ShowEntry takes the box's index as a position: on a data disc 0 is the overview and n is
  // sessions[n - 1]. The entries must therefore keep the order of disc_.sessions.
  sessionBox_->addItems(SessionBoxEntries(disc_, discType_, words_));
  ShowEntry(0);
  // Told once: the sessions before it stay listed, and the disc is not read again for it.
  if (const QString failure = ListingFailure(disc_, words_); !failure.isEmpty()) {
    Report(failure, true);
  }
  // Comes after a listing failure too, once the box and the page are filled, but not when the
  // early return above was taken.
  emit DiscLoaded();
}

// Index 0 alone is not enough, since LoadDisc shows entry 0 for discs of other kinds as well. With
// an empty box both this and SessionShown are false.
bool SalvaraWindow::OverviewShown() const {
  return disc_.kind == DiscKind::Data && sessionBox_->currentIndex() == 0;
}

bool SalvaraWindow::SessionShown() const {
  return disc_.kind == DiscKind::Data && sessionBox_->currentIndex() > 0;
}

// Closes the open session whichever entry follows, so one session at most is open. With three
// sessions, entry 3 opens sessions[2]; entry 4, or any entry of a disc without data sessions,
// leads to the overview page, which stays blank unless OverviewShown holds.
void SalvaraWindow::ShowEntry(int entry) {
  // LoadDisc and LoadSession come here without a click in the box. OverviewShown and SessionShown
  // read its index, so it must match the entry before they are asked.
  if (sessionBox_->currentIndex() != entry) sessionBox_->setCurrentIndex(entry);
  overview_->removeRows(0, overview_->rowCount());
  source_.Close();
  browser_.Clear();
  if (disc_.kind == DiscKind::Data && entry > 0 &&
      entry <= static_cast<int>(disc_.sessions.size())) {
    pages_->setCurrentWidget(view_);
    // The entry is a position in the list, while the source wants the session's own number; the
    // two are kept apart.
    ShowSession(disc_.sessions[static_cast<size_t>(entry - 1)].number);
  } else {
    pages_->setCurrentWidget(overviewList_->parentWidget());
    overviewStatus_->clear();
    overviewTotals_->clear();
    if (OverviewShown()) ShowOverview();
  }
  UpdateCommands();
  emit EntryShown(entry);
}

void SalvaraWindow::ShowOverview() {
  for (const OverviewRow& row : salvara::OverviewRows(disc_, words_)) {
    // The caption sorts by the session's number, so session 10 follows session 9; as text, "10"
    // would come before "9".
    auto* caption = Cell(row.caption, row.session);
    caption->setIcon(recorder::DiscIcon(recorder::DiscPicture::Session));
    caption->setData(row.session, kSessionRole);
    // Size is sorted as an unsigned number, and a value that does not convert counts as 0. Type
    // and date sort by their text.
    overview_->appendRow({caption, Cell(row.size, row.bytes.toULongLong(), Qt::AlignRight),
                          Cell(row.type, row.type), Cell(row.date, row.date)});
  }
  // Rows were appended in the order of the disc. Without this they would stay so under an
  // indicator that may promise another order, because appending does not sort.
  const auto* header = overviewList_->header();
  overview_->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

// Opens a session and waits for the answer. If Open refuses, the page stays empty; if the wait
// ends without an answer, the source is closed again; if the session cannot be read, the list
// shows the failure and a message reports it; otherwise the tree is handed to the browser.
void SalvaraWindow::ShowSession(int session) {
  // The session is read whole on the source's worker; the wait form stays until it is.
  // No thread waits for the main thread's event: a quit that ends the form's loop early leaves
  // nothing waiting.
  discbrowser::SessionOpenResult result;
  bool received = false;
  recorder::WaitForm form(this, loading_);
  // Connected before Open is called, so that a quick answer is not missed.
  const auto connection =
      connect(&source_, &discbrowser::SessionSource::Opened, this,
              [&result, &received, &form](const discbrowser::SessionOpenResult& r) {
                result = r;
                received = true;
                form.Finish();
              });
  const bool started = source_.Open(session);
  if (started) form.Wait();
  // The handler refers to result, received and form, which die with this call. Left connected, the
  // next Opened signal would write into them.
  disconnect(connection);
  if (!started) return;
  // The loop ended before the answer came, so result holds nothing to judge by, and it must not be
  // taken for a failed session.
  if (!received) {
    source_.Close();
    return;
  }
  if (!result.opened) {
    browser_.ShowSessionFailure(result.errorText);
    Report(OpeningFailure(session, result.code, words_), true);
    return;
  }
  const QString label = source_.VolumeLabel();
  // A label of nothing but blanks counts as none, and the root is named after the disc's type.
  // Other labels are shown as they are: trimming is used for the test alone.
  browser_.Load(source_.Tree(), label.trimmed().isEmpty() ? discType_ : label);
}

// Returns the session's number, or 0 when no row is selected. The number is read from the
// caption's cell, since after sorting a row's position says nothing about its session.
int SalvaraWindow::SelectedOverviewSession() const {
  const auto rows = overviewList_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return 0;
  // The first selected row in the list's order.
  int first = rows.front().row();
  for (const auto& index : rows) first = std::min(first, index.row());
  return overview_->item(first, 0)->data(kSessionRole).toInt();
}

// Turns the selected session's number into its entry in the box. If sessions[2] has that number,
// entry 3 opens. With no row selected the number is 0, nothing matches, and the first session
// opens.
void SalvaraWindow::LoadSession() {
  if (!OverviewShown() || disc_.sessions.empty()) return;
  const int session = SelectedOverviewSession();
  int entry = 1;
  for (size_t i = 0; i < disc_.sessions.size(); ++i) {
    if (disc_.sessions[i].number == session) entry = static_cast<int>(i) + 1;
  }
  ShowEntry(entry);
}

// Unlike the menu command, which falls back to the first session, activating a row opens nothing
// when no row is selected.
void SalvaraWindow::OpenSelected() {
  if (OverviewShown() && SelectedOverviewSession() > 0) LoadSession();
}

// A session counts when its page is in view and the browser has loaded it. If opening failed, the
// row count comes from the overview, which ShowEntry has emptied, so the commands all go off.
void SalvaraWindow::UpdateCommands() {
  const bool overview = OverviewShown();
  const bool session = SessionShown() && browser_.HasSession();
  const int rows = session ? browser_.ListModel().Count() : overview_->rowCount();
  const bool selected =
      session ? !view_->SelectedRows().empty() : overviewList_->selectionModel()->hasSelection();
  loadSession_->setEnabled(overview && rows > 0);
  selectAllAction_->setEnabled(rows > 0);
  // The state is decided on the buttons and copied to the actions, so toolbar, menus and shortcuts
  // agree; a disabled QAction ignores its shortcut.
  for (QToolButton* b : {extract_, verify_, properties_}) b->setEnabled(session && selected);
  extractAction_->setEnabled(extract_->isEnabled());
  verifyAction_->setEnabled(verify_->isEnabled());
  propertiesAction_->setEnabled(properties_->isEnabled());
  // Extract all takes the root's rows, whichever folder the list shows.
  const discbrowser::DiscFolder* root =
      session ? source_.Tree().Folder(discbrowser::kRootPath) : nullptr;
  extractAll_->setEnabled(root && !root->entries.empty());
  extractAllAction_->setEnabled(extractAll_->isEnabled());
}

// The overview has no totals of its own: a selection of sessions empties the totals, and
// with none selected the status names the folder the browser stands in, its root.
void SalvaraWindow::UpdateOverviewStatus() {
  overviewTotals_->clear();
  if (!overviewList_->selectionModel()->hasSelection()) {
    overviewStatus_->setText(framework::ShownDiscPath(discbrowser::kRootPath));
  }
}

// Copies the list's rows one for one. Row i here must be row i of the model, because the view's
// selected row numbers index the result directly; leaving out even the ".." row would mark the
// wrong files. That row is flagged as parent instead, so a caller can drop it.
std::vector<discbrowser::ExtractRow> SalvaraWindow::ListRows() {
  std::vector<discbrowser::ExtractRow> rows;
  const auto& model = browser_.ListModel();
  for (int i = 0; i < model.Count(); ++i) {
    const discbrowser::ListRow& row = model.Row(i);
    rows.push_back({row.parentRow ? QStringLiteral("..") : row.entry.name, row.entry.path,
                    row.entry.folder, false, row.parentRow, 0});
  }
  for (int i : view_->SelectedRows()) rows[static_cast<size_t>(i)].selected = true;
  return rows;
}

// Runs the extraction for the selected rows, or for the root's when all is set. The conditions are
// tested again here because the commands' states are only as fresh as the last UpdateCommands.
void SalvaraWindow::Extract(bool all) {
  if (!SessionShown() || !browser_.HasSession()) return;
  if (!all && view_->SelectedRows().empty()) return;
  // A cancelled picker extracts nothing, not even into the folder of an earlier run.
  const QString folder = pickFolder_(folderPicker_.Last());
  if (!folderPicker_.Remember(folder)) return;
  // Extract all takes the root's rows, whichever folder the list shows.
  if (all) {
    view_->SelectFolder(discbrowser::kRootPath);
    // ListRows below reads what the browser shows, so the root must really be there. If choosing
    // it in the tree did not bring the browser to it, the browser is told directly.
    if (browser_.CurrentFolder() != discbrowser::kRootPath) {
      browser_.ShowFolder(discbrowser::kRootPath);
    }
  }
  // Counts as on when nothing is stored. It is read once, so the release after the dialog matches
  // the request before it even if the setting changes in between.
  const bool keepAwake = Context().SharedSettings().Boolean(
      QString::fromLatin1(framework::kSharedSection), QStringLiteral("Sleep"), true);
  if (keepAwake) Context().Session().KeepAwake(true);
  discbrowser::ExtractWindow window(Sdk(), *questions_, this);
  window.SetDesktop(Context().Session());
  // The rows go in marked but not filtered: the window gets the whole list together with "all".
  // Begin comes before the dialog runs, and Failed is read afterwards, while the window still
  // exists.
  window.Begin(folder, ListRows(), all);
  runDialog_(window);
  if (keepAwake) Context().Session().KeepAwake(false);
  lastExtractionFailed_ = window.Failed();
}

// Passes on the selected rows without "..", which leads to the folder above and is no content to
// check: with ".." and two files selected, two rows are verified.
void SalvaraWindow::Verify() {
  if (!SessionShown() || view_->SelectedRows().empty()) return;
  discbrowser::VerifyWindow window(Sdk(), this);
  std::vector<discbrowser::ExtractRow> rows;
  for (const auto& row : ListRows()) {
    if (row.selected && !row.parent) rows.push_back(row);
  }
  window.Begin(std::move(rows));
  runDialog_(window);
}

void SalvaraWindow::ShowProperties() {
  const auto selected = view_->SelectedRows();
  if (!SessionShown() || selected.empty()) return;
  auto& model = browser_.ListModel();
  // One row is shown however many are selected. front() relies on the test for an empty selection
  // above.
  const auto& row = model.Row(selected.front());
  discbrowser::PropertiesWindow window(discbrowser::PropertiesOf(row, model.Types(), words_.units),
                                       model.Types(), this);
  runDialog_(window);
}

// Closes the session, unlocks the drive and only then ejects, as a locked drive keeps its tray
// shut. LoadDisc then asks the drive again, so the window shows what it holds now instead of
// assuming the disc is gone.
void SalvaraWindow::Eject() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  // The session's handle never outlives the disc it was opened on.
  source_.Close();
  browser_.Clear();
  Sdk().UnlockDevice(slot);
  source_.Eject(slot);
  LoadDisc();
}

// Puts the stored widths over the constructor's. A value that is missing leaves the width as it
// is, and a stored column width goes to both lists, since one set is kept for the two.
void SalvaraWindow::LoadLayout() {
  const auto layout = RecoveryLayout::Load(Context().SharedSettings());
  auto* splitter = view_->Splitter();
  // setSizes wants a size for both panes, so the list's present one is passed along with the
  // stored tree width.
  if (layout.treeWidth) splitter->setSizes({*layout.treeWidth, splitter->sizes().value(1)});
  for (int i = 0; i < kColumns; ++i) {
    if (!layout.columnWidths[i]) continue;
    overviewList_->setColumnWidth(i, *layout.columnWidths[i]);
    view_->List()->setColumnWidth(i, *layout.columnWidths[i]);
  }
}

// Takes the column widths from the list in view, as that is the one the user sees when the window
// closes; with no session page shown, the overview's are kept.
void SalvaraWindow::SaveLayout() {
  RecoveryLayout layout;
  layout.treeWidth = view_->Splitter()->sizes().value(0);
  for (int i = 0; i < kColumns; ++i) {
    layout.columnWidths[i] =
        SessionShown() ? view_->List()->columnWidth(i) : overviewList_->columnWidth(i);
  }
  layout.Save(Context().SharedSettings());
}

// After a failed start nothing is saved, so the stored layout stays as it was. The base class gets
// the event in either case.
void SalvaraWindow::closeEvent(QCloseEvent* event) {
  if (!StartFailed()) SaveLayout();
  DiscToolWindow::closeEvent(event);
}

}  // namespace salvara
