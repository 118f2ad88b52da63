#include "salvara_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "framework/language.h"
#include "framework/settings.h"
#include "recorder/disc_description.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"
#include "recorder/medium_rules.h"
#include "salvara_settings.h"

namespace salvara {
namespace {

constexpr int kColumns = 4;
constexpr int kColumnWidths[kColumns] = {300, 100, 150, 120};
constexpr int kTreeWidth = 180;
// The session a row of the overview stands for, whatever order the rows are in.
constexpr int kSessionRole = Qt::UserRole + 1;
// The value the overview sorts a column by.
constexpr int kSortRole = Qt::UserRole + 2;
// The engine's selector of the read device.
constexpr int kReadDevice = -2;

QToolButton* ToolbarButton() {
  auto* button = new QToolButton;
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAutoRaise(true);
  button->setEnabled(false);
  return button;
}

QStandardItem* Cell(const QString& text, const QVariant& sortValue,
                    Qt::Alignment alignment = Qt::AlignLeft) {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  item->setTextAlignment(alignment | Qt::AlignVCenter);
  item->setData(sortValue, kSortRole);
  return item;
}

}  // namespace

SalvaraWindow::SalvaraWindow(framework::ToolContext& context, QWidget* parent)
    : DiscToolWindow(context,
                     {QString::fromLatin1(kSettingsSection), false, false, QStringLiteral("v3.0"),
                      QStringLiteral("Salvara2"), QStringLiteral("Data Recovery")},
                     parent),
      extract_(ToolbarButton()),
      extractAll_(ToolbarButton()),
      verify_(ToolbarButton()),
      properties_(ToolbarButton()),
      info_(ToolbarButton()),
      refresh_(ToolbarButton()),
      sessionBox_(new QComboBox),
      split_(new QSplitter(Qt::Horizontal)),
      tree_(new QTreeView),
      list_(new QTreeView),
      overview_(new QStandardItemModel(0, kColumns, this)),
      status_(new QLabel),
      selected_(new QLabel) {
  setMinimumSize(408, 320);
  info_->setEnabled(true);
  refresh_->setEnabled(true);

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

  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setIndentation(19);
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  list_->setUniformRowHeights(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(true);
  list_->header()->setSortIndicator(0, Qt::AscendingOrder);
  overview_->setSortRole(kSortRole);
  list_->setModel(overview_);
  for (int i = 0; i < kColumns; ++i) list_->setColumnWidth(i, kColumnWidths[i]);
  split_->addWidget(tree_);
  split_->addWidget(list_);
  split_->setStretchFactor(1, 1);
  split_->setChildrenCollapsible(false);
  split_->setSizes({kTreeWidth, kColumnWidths[0] + kColumnWidths[1] + kColumnWidths[2]});
  tree_->hide();

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(toolbar);
  layout->addWidget(sessionBox_);
  layout->addWidget(split_, 1);
  setCentralWidget(central);
  status_->setTextFormat(Qt::PlainText);
  selected_->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(status_, 1);
  statusBar()->addPermanentWidget(selected_);

  BuildMenus();
  BuildTexts();
  LoadLayout();

  connect(&Drives(), &recorder::DrivePanel::DriveChosen, this, [this] { LoadDisc(); });
  connect(sessionBox_, &QComboBox::activated, this, &SalvaraWindow::ShowEntry);
  connect(refresh_, &QToolButton::clicked, this, &SalvaraWindow::LoadDisc);
  connect(info_, &QToolButton::clicked, this, &SalvaraWindow::ShowDiscInformation);
  connect(list_, &QTreeView::doubleClicked, this, &SalvaraWindow::OpenSelected);
  connect(list_, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
    UpdateCommands();
    popup_->popup(list_->viewport()->mapToGlobal(at));
  });
  connect(list_->header(), &QHeaderView::sortIndicatorChanged, this,
          [this](int column, Qt::SortOrder order) {
            if (OverviewShown()) overview_->sort(column, order);
          });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SalvaraWindow::UpdateCommands);
}

SalvaraWindow::~SalvaraWindow() = default;

void SalvaraWindow::BuildMenus() {
  fileMenu_ = menuBar()->addMenu(QString());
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
  connect(selectAllAction_, &QAction::triggered, list_, &QTreeView::selectAll);

  fileMenu_->addActions({loadSession_, extractAction_, extractAllAction_, verifyAction_});
  fileMenu_->addSeparator();
  edit->addActions({selectAllAction_, propertiesAction_});
  popup_->addActions(
      {loadSession_, selectAllAction_, extractAction_, extractAllAction_, verifyAction_});
  popup_->addSeparator();
  popup_->addAction(propertiesAction_);
  AddWindowCommands(fileMenu_, help);
  connect(fileMenu_, &QMenu::aboutToShow, this, &SalvaraWindow::UpdateCommands);

  auto* infoAction = drive->addAction(QString(), this, &SalvaraWindow::ShowDiscInformation);
  infoAction->setShortcut(QKeySequence(Qt::Key_F5));
  auto* ejectAction = drive->addAction(QString(), this, &SalvaraWindow::Eject);
  ejectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  auto* refreshAction = drive->addAction(QString(), this, &SalvaraWindow::LoadDisc);

  auto& t = Texts();
  const auto text = [](QAction* action) {
    return [action](const QString& s) { action->setText(s); };
  };
  const auto suffixed = [](QAction* action, const char* suffix) {
    return [action, suffix](const QString& s) { action->setText(s + QLatin1String(suffix)); };
  };
  t.Add(QStringLiteral("v3.0"), QStringLiteral("File"), QStringLiteral("File"),
        window::MenuTitleInto(fileMenu_));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Edit"), QStringLiteral("Edit"),
        window::MenuTitleInto(edit));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Recorder"), QStringLiteral("Recorder"),
        window::MenuTitleInto(drive));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Help"), QStringLiteral("Help"),
        window::MenuTitleInto(help));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("Load"), QStringLiteral("Load session"),
        text(loadSession_));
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
  const auto column = [this](int index) {
    return [this, index](const QString& s) { overview_->setHeaderData(index, Qt::Horizontal, s); };
  };
  t.Add(QStringLiteral("Captions2"), QStringLiteral("DataColumn1"), QStringLiteral("Name"),
        column(0));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("DataColumn2"), QStringLiteral("Size"),
        column(1));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("DataColumn3"), QStringLiteral("Type"),
        column(2));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("DataColumn4"), QStringLiteral("Modified"),
        column(3));
  words_.AddTo(t);
  Word("v3.0", "LoadingContent", loading_);
}

void SalvaraWindow::Started() {
  window::AssignMnemonics(this);
  LoadDisc();
}

void SalvaraWindow::LoadDisc() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  // Sessions, folders and files are read through the read device: it must be the drive chosen,
  // not only the burn device, or a second drive's disc would be read.
  Sdk().SetBurnDevice(slot);
  Sdk().SetReadDevice(slot);
  disc_ = {};
  sessionBox_->clear();
  overview_->removeRows(0, overview_->rowCount());
  status_->clear();
  selected_->clear();
  UpdateCommands();

  const recorder::DiscState state = ReadDisc();
  discType_ = recorder::DiscTypeText(state.medium);
  recorder::RunWithWaitForm(this, loading_, [this, &state] {
    disc_ = ListSessions(state.medium, state.noDisc, [this](int session) {
      SessionSize size;
      size.read = Sdk().GetSessionInformation(kReadDevice, session);
      size.code = Sdk().LastError();
      size.sectors = Sdk().SessionInformation().SessionSize;
      return size;
    });
  });
  sessionBox_->addItems(SessionBoxEntries(disc_, discType_, words_));
  sessionBox_->setCurrentIndex(0);
  ShowEntry(0);
  // Told once: the sessions before it stay listed, and the disc is not read again for it.
  if (const QString failure = ListingFailure(disc_, words_); !failure.isEmpty()) {
    Report(failure, true);
  }
  emit DiscLoaded();
}

bool SalvaraWindow::OverviewShown() const {
  return disc_.kind == DiscKind::Data && sessionBox_->currentIndex() == 0;
}

void SalvaraWindow::ShowEntry(int entry) {
  if (sessionBox_->currentIndex() != entry) sessionBox_->setCurrentIndex(entry);
  overview_->removeRows(0, overview_->rowCount());
  status_->clear();
  selected_->clear();
  if (disc_.kind == DiscKind::Data && entry == 0) {
    ShowOverview();
  } else if (disc_.kind == DiscKind::Data && entry > 0 &&
             entry <= static_cast<int>(disc_.sessions.size())) {
    ShowSession(disc_.sessions[entry - 1].number);
  } else {
    tree_->hide();
  }
  UpdateCommands();
  emit EntryShown(entry);
}

void SalvaraWindow::ShowOverview() {
  tree_->hide();
  list_->setModel(overview_);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SalvaraWindow::UpdateCommands, Qt::UniqueConnection);
  for (const OverviewRow& row : salvara::OverviewRows(disc_, words_)) {
    auto* caption = Cell(row.caption, row.session);
    caption->setIcon(recorder::DiscIcon(recorder::DiscPicture::Session));
    caption->setData(row.session, kSessionRole);
    const qulonglong bytes = row.bytes.toULongLong();
    overview_->appendRow({caption, Cell(row.size, bytes, Qt::AlignRight), Cell(row.type, row.type),
                          Cell(row.date, row.date)});
  }
  const auto* header = list_->header();
  if (header->sortIndicatorSection() > 0 || header->sortIndicatorOrder() != Qt::AscendingOrder) {
    overview_->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
  }
}

void SalvaraWindow::ShowSession(int session) {
  tree_->show();
  (void)session;
}

int SalvaraWindow::SelectedOverviewSession() const {
  const auto rows = list_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return 0;
  // The first selected row in the list's order.
  int first = rows.front().row();
  for (const auto& index : rows) first = std::min(first, index.row());
  return overview_->item(first, 0)->data(kSessionRole).toInt();
}

void SalvaraWindow::LoadSession() {
  if (!OverviewShown() || disc_.sessions.empty()) return;
  const int session = SelectedOverviewSession();
  int entry = 1;
  for (size_t i = 0; i < disc_.sessions.size(); ++i) {
    if (disc_.sessions[i].number == session) entry = static_cast<int>(i) + 1;
  }
  ShowEntry(entry);
}

void SalvaraWindow::OpenSelected() {
  if (OverviewShown()) {
    if (SelectedOverviewSession() > 0) LoadSession();
    return;
  }
}

void SalvaraWindow::UpdateCommands() {
  const bool overview = OverviewShown();
  const bool rows = list_->model() && list_->model()->rowCount() > 0;
  const bool selected = list_->selectionModel() && list_->selectionModel()->hasSelection();
  loadSession_->setEnabled(overview && rows);
  selectAllAction_->setEnabled(rows);
  const bool session = !overview && disc_.kind == DiscKind::Data && sessionBox_->currentIndex() > 0;
  for (QToolButton* b : {extract_, verify_, properties_}) b->setEnabled(session && selected);
  extractAction_->setEnabled(extract_->isEnabled());
  verifyAction_->setEnabled(verify_->isEnabled());
  propertiesAction_->setEnabled(properties_->isEnabled());
  extractAll_->setEnabled(session && rows);
  extractAllAction_->setEnabled(extractAll_->isEnabled());
}

void SalvaraWindow::Eject() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  Sdk().UnlockDevice(slot);
  Sdk().EjectDevice(slot);
  LoadDisc();
}

void SalvaraWindow::LoadLayout() {
  const auto layout = RecoveryLayout::Load(Context().SharedSettings());
  if (layout.treeWidth) split_->setSizes({*layout.treeWidth, split_->sizes().value(1)});
  for (int i = 0; i < kColumns; ++i) {
    if (layout.columnWidths[i]) list_->setColumnWidth(i, *layout.columnWidths[i]);
  }
}

void SalvaraWindow::SaveLayout() {
  RecoveryLayout layout;
  if (tree_->isVisible()) layout.treeWidth = tree_->width();
  for (int i = 0; i < kColumns; ++i) layout.columnWidths[i] = list_->columnWidth(i);
  layout.Save(Context().SharedSettings());
}

void SalvaraWindow::closeEvent(QCloseEvent* event) {
  if (!StartFailed()) SaveLayout();
  DiscToolWindow::closeEvent(event);
}

}  // namespace salvara
