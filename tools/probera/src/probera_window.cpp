/*
 * Builds the window that shows one drive and its disc on three tabs: disc, drive and a text
 * summary. The constructor lays out the widgets, connects them and registers the translatable
 * texts; Started then gives the mnemonics and loads the first content. Choosing a drive, the
 * refresh button and F5 lead to Refresh, which hands the slot to ShowDrive. That reads disc,
 * speeds and drive in turn, fills the four models and gathers summaryLines_, the text that both
 * the summary page and the clipboard take.
 */
#include "probera_window.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "framework/language.h"
#include "framework/settings.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"
#include "recorder/speed_list.h"
#include "usage_wheel.h"

namespace probera {
namespace {

// A flat, read-only table made of a tree view. The view has no parent yet: the layout or splitter
// it is added to takes it over, while the model stays with the window. The hidden header still
// does the column widths, each fitting its contents and the last one filling the rest.
QTreeView* RowView(QStandardItemModel* model) {
  auto* view = new QTreeView;
  view->setModel(model);
  view->setRootIsDecorated(false);
  view->setHeaderHidden(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view->header()->setStretchLastSection(true);
  return view;
}

// The caller owns the new item until appendRow hands it to a model, which deletes it when cleared.
QStandardItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  item->setTextAlignment(alignment | Qt::AlignVCenter);
  return item;
}

}  // namespace

ProberaWindow::ProberaWindow(framework::ToolContext& context, QWidget* parent)
    : DiscToolWindow(context,
                     {QString(), false, true, QStringLiteral("v3.0"), QStringLiteral("Probera2"),
                      QStringLiteral("Disc Info")},
                     parent),
      tabs_(new QTabWidget),
      infoRows_(new QStandardItemModel(this)),
      tree_(new QStandardItemModel(this)),
      driveRows_(new QStandardItemModel(this)),
      mediaRows_(new QStandardItemModel(this)),
      treeView_(new QTreeView),
      wheel_(new UsageWheel),
      summary_(new QPlainTextEdit),
      refresh_(new QPushButton),
      copy_(new QPushButton),
      close_(new QPushButton) {
  // The speeds are only shown here: choosing one does nothing.
  Drives().SpeedBox().setFocusPolicy(Qt::NoFocus);

  // Disc: the rows and the wheel above the tree.
  auto* disc = new QWidget;
  auto* infoView = RowView(infoRows_);
  infoView->setSelectionMode(QAbstractItemView::NoSelection);
  auto* top = new QWidget;
  auto* topRow = new QHBoxLayout(top);
  topRow->setContentsMargins(0, 0, 0, 0);
  topRow->addWidget(infoView, 1);
  topRow->addWidget(wheel_);
  treeView_->setModel(tree_);
  treeView_->setHeaderHidden(true);
  treeView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  treeView_->setIndentation(27);
  auto* discSplit = new QSplitter(Qt::Vertical);
  discSplit->addWidget(top);
  discSplit->addWidget(treeView_);
  discSplit->setChildrenCollapsible(false);
  // Only the tree has a stretch factor, so height gained by enlarging the window goes to it and
  // not to the rows and the wheel.
  discSplit->setStretchFactor(1, 1);
  auto* discLayout = new QVBoxLayout(disc);
  discLayout->addWidget(discSplit);

  // Drive: what it is beside what it reads and writes.
  auto* drive = new QWidget;
  auto* driveView = RowView(driveRows_);
  auto* mediaView = RowView(mediaRows_);
  auto* driveSplit = new QSplitter(Qt::Horizontal);
  driveSplit->addWidget(driveView);
  driveSplit->addWidget(mediaView);
  driveSplit->setChildrenCollapsible(false);
  auto* driveLayout = new QVBoxLayout(drive);
  driveLayout->addWidget(driveSplit);

  summary_->setReadOnly(true);
  summary_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* summaryPage = new QWidget;
  auto* summaryLayout = new QVBoxLayout(summaryPage);
  summaryLayout->addWidget(summary_);

  // BuildTexts names the tabs by index, 0 for disc, 1 for drive and 2 for summary, so a change of
  // this order has to be made there too. The titles stay empty until then.
  tabs_->addTab(disc, QString());
  tabs_->addTab(drive, QString());
  tabs_->addTab(summaryPage, QString());

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(refresh_);
  buttons->addStretch();
  buttons->addWidget(copy_);
  buttons->addWidget(close_);
  close_->setDefault(true);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(&Drives());
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);
  setCentralWidget(central);

  // The commands have no menu: their keys reach them anywhere in the window.
  auto* commands = new QMenu(this);
  AddWindowCommands(commands, commands);
  auto* refreshAction = commands->addAction(QString(), this, &ProberaWindow::Refresh);
  refreshAction->setShortcut(QKeySequence(Qt::Key_F5));
  // Adding the actions to the window itself is what makes their shortcuts work, as the menu
  // holding them is never put in a menu bar. An action added to the menu after this line would not
  // get its key.
  addActions(commands->actions());

  connect(&Drives(), &recorder::DrivePanel::DriveChosen, this, [this] { Refresh(); });
  connect(refresh_, &QPushButton::clicked, this, &ProberaWindow::Refresh);
  connect(copy_, &QPushButton::clicked, this, &ProberaWindow::CopySummary);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);

  // Both widgets must already be in the same window for a tab order between them, so this follows
  // setCentralWidget.
  setTabOrder(&Drives().DriveList(), tabs_);
  BuildTexts();
  resize(QSize(600, 560));
}

ProberaWindow::~ProberaWindow() = default;

void ProberaWindow::BuildTexts() {
  auto& t = Texts();
  // The fields passed on are members of the window, not locals, and so outlast this call.
  const auto word = [this](const char* section, const char* key, QString& field) {
    Word(section, key, field);
  };
  // The returned function holds the index by value, since the parameter is gone once this lambda
  // returns.
  const auto tab = [this](int index) {
    return [this, index](const QString& text) { tabs_->setTabText(index, text); };
  };
  t.Add(QStringLiteral("Menus"), QStringLiteral("Disc"), QStringLiteral("Disc"), tab(0));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Drive"), QStringLiteral("Drive"), tab(1));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Summary"), QStringLiteral("Summary"), tab(2));
  // The buttons' letters are given once every text is known (Started), so that none clash.
  const auto button = [](QPushButton* b) { return [b](const QString& text) { b->setText(text); }; };
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Copy"), QStringLiteral("Copy"), button(copy_));
  t.Add(QStringLiteral("Captions3"), QStringLiteral("Refresh"), QStringLiteral("Refresh"),
        button(refresh_));
  t.Add(QStringLiteral("Buttons"), QStringLiteral("Close"), QStringLiteral("Close"),
        button(close_));
  // The English text is in place before the field is handed to Word further down.
  writeSpeed_ = QStringLiteral("Current write speed:");
  auto& d = discWords_;
  word("Captions3", "NoDisc", d.noDisc);
  word("v2.3.0", "Session", d.session);
  word("v2.3.0", "Track", d.track);
  word("Strings2", "MB", d.mb);
  word("v3.0", "Bootable", d.bootable);
  word("v3.0", "DiscType", d.discType);
  word("v3.0", "DiscStatus", d.discStatus);
  word("v3.0", "EmptyDisc", d.emptyDisc);
  word("v3.0", "IncompleteDisc", d.incompleteDisc);
  word("v3.0", "CompleteDisc", d.completeDisc);
  word("Captions3", "Unknown", d.unknown);
  word("v3.0", "DiscSpace", d.discSpace);
  word("v3.0", "UsedSpace", d.usedSpace);
  word("v3.0", "FreeSpace", d.freeSpace);
  word("Strings2", "Bytes", d.bytes);
  word("v3.0", "Sessions", d.sessions);
  word("Captions3", "WriteSpeed", writeSpeed_);
  auto& w = driveWords_;
  word("v3.1.2", "Vendor", w.vendor);
  word("v3.1.2", "Product", w.product);
  word("v3.1.2", "Firmware", w.firmware);
  word("v3.1.2", "Serial", w.serial);
  word("v3.1.2", "Connection", w.connection);
  word("v3.1.2", "Interface", w.interfaceName);
  word("v3.1.2", "Buffer", w.buffer);
  word("Strings2", "KB", w.kb);
  word("v3.1.2", "Region", w.region);
  word("v3.1.2", "Changes", w.changes);
  word("v6.0", "Testwrite", w.testWrite);
  word("v6.0", "BufferProtection", w.bufferProtection);
  word("v6.0", "Supported", w.supported);
  word("v6.0", "Not supported", w.notSupported);
  word("v3.1.2", "Read", w.read);
  word("v3.1.2", "Write", w.write);
}

// Mnemonics come first, from the texts that BuildTexts registered in the constructor; reading the
// drive follows.
void ProberaWindow::Started() {
  window::AssignMnemonics(this);
  Refresh();
}

// Without a chosen drive (slot 0 or below) or an active SDK, nothing is touched: the previous
// content stays and Refreshed is not emitted. Otherwise the signal comes after ShowDrive has
// returned, when views and summary are filled.
void ProberaWindow::Refresh() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active()) return;
  ShowDrive(slot);
  emit Refreshed();
}

void ProberaWindow::ShowDrive(int slot) {
  // The drive is selected before anything is read, because ReadDisc and the disc and speed sources
  // below are given no slot.
  Sdk().SetBurnDevice(slot);
  // The disc's views and the summary are emptied before the reading starts, so nothing of the
  // previous disc mixes with the new one. The drive's two models are cleared further down, just
  // before they are refilled.
  infoRows_->clear();
  tree_->clear();
  wheel_->SetPercent(0);
  summaryLines_.clear();
  summary_->clear();

  const recorder::DiscState disc = ReadDisc();

  recorder::SdkDiscSource source(Sdk());
  const auto description = recorder::DescribeDisc(disc.medium, disc.noDisc, source, discWords_);
  recorder::FillDiscTree(*tree_, description);
  recorder::FillDiscRows(*infoRows_, description);
  // Expanding works on the items present at the time, so it has to follow the filling of the tree.
  treeView_->expandAll();
  wheel_->SetPercent(description.usedPercent);
  summaryLines_ = description.summary;

  recorder::SdkSpeedDrive speedDrive(Sdk());
  // The drive is left at the speed it shows: its maximum.
  const auto shown = recorder::BuildAndApply(speedDrive, disc.noDisc, false);
  Drives().ShowSpeeds(shown.list, shown.choice);
  if (!disc.noDisc) {
    // The first entry stands for the current speed. With an empty list value(0) gives an empty
    // text instead of failing, and the line ends after the caption and a blank.
    summaryLines_ << writeSpeed_ + QLatin1Char(' ') + shown.list.entries.value(0);
  }

  // An empty line parts the disc's facts from the drive's in the joined text.
  summaryLines_ << QString();
  Sdk().GetDeviceInfo(slot);
  const auto driveDescription = DescribeDrive(Sdk().DeviceInfo(slot), driveWords_);
  driveRows_->clear();
  // Gaps arrive as rows with empty texts and become rows of empty cells, which keeps the groups
  // apart on screen.
  for (const auto& row : driveDescription.rows) {
    driveRows_->appendRow({Cell(row.caption), Cell(row.value)});
  }
  mediaRows_->clear();
  for (const auto& row : driveDescription.media) {
    mediaRows_->appendRow(
        {Cell(row.medium), Cell(row.read, Qt::AlignHCenter), Cell(row.write, Qt::AlignHCenter)});
  }
  summaryLines_ << driveDescription.summary;
  summary_->setPlainText(summaryLines_.join(QLatin1Char('\n')));
}

// Joins the same lines as the summary page shows, so the copied text matches it: "a" and "b"
// become "a", a line feed and "b", with none at the end.
QString ProberaWindow::SummaryText() const { return summaryLines_.join(QLatin1Char('\n')); }

void ProberaWindow::CopySummary() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(SummaryText());
}

}  // namespace probera
