#include "parallo_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "framework/language.h"
#include "recorder/drive_panel.h"
#include "recorder/drive_scan.h"

// The pictures are compiled into this library, which the program links statically.
static void LoadParalloIcons() { Q_INIT_RESOURCE(parallo_icons); }

namespace parallo {
namespace {

const QString kSection = QStringLiteral("Parallo");
constexpr int kIconSize = 24;

QToolButton* ToolbarButton(const char* icon) {
  LoadParalloIcons();
  auto* button = new QToolButton;
  button->setIcon(
      QIcon(QStringLiteral(":/parallo/") + QLatin1String(icon) + QStringLiteral(".svg")));
  button->setIconSize(QSize(kIconSize, kIconSize));
  button->setAutoRaise(true);
  return button;
}

QFrame* Line(QFrame::Shape shape) {
  auto* line = new QFrame;
  line->setFrameShape(shape);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

}  // namespace

ParalloSettings ParalloSettings::Load(const framework::Settings& settings) {
  ParalloSettings s;
  s.eject = settings.Boolean(kSection, QStringLiteral("Eject"), true);
  s.aspi = settings.Boolean(kSection, QStringLiteral("ASPI"), false);
  return s;
}

void ParalloSettings::Save(framework::Settings& settings) const {
  settings.SetBoolean(kSection, QStringLiteral("Eject"), eject);
  settings.SetBoolean(kSection, QStringLiteral("ASPI"), aspi);
}

ParalloWindow::ParalloWindow(framework::ToolContext& context, QWidget* parent)
    : ToolWindow(context, QString(), parent),
      settings_(ParalloSettings::Load(context.SharedSettings())),
      toolbar_(new QWidget),
      burn_(ToolbarButton("burn")),
      ejectButton_(ToolbarButton("eject")),
      erase_(ToolbarButton("erase")),
      top_(new QWidget),
      pathLabel_(new QLabel),
      image_(new QLineEdit),
      browse_(new QPushButton),
      eject_(new QCheckBox),
      aspi_(new QCheckBox),
      rows_(new QStandardItemModel(0, 2, this)),
      list_(new QTreeView),
      cancelPanel_(new QWidget),
      cancel_(new QPushButton) {
  burn_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto* tools = new QHBoxLayout(toolbar_);
  tools->setContentsMargins(6, 4, 6, 4);
  tools->addWidget(burn_);
  tools->addWidget(Line(QFrame::VLine));
  tools->addWidget(ejectButton_);
  tools->addWidget(erase_);
  tools->addStretch();

  pathLabel_->setBuddy(image_);
  auto* top = new QGridLayout(top_);
  top->addWidget(pathLabel_, 0, 0, 1, 2);
  top->addWidget(image_, 1, 0);
  top->addWidget(browse_, 1, 1);
  top->addWidget(eject_, 2, 0, 1, 2);
  top->addWidget(aspi_, 3, 0, 1, 2);
  top_->setAcceptDrops(true);
  top_->installEventFilter(this);
  // The path field would take a dropped file's name as text into the path it holds.
  image_->installEventFilter(this);

  list_->setModel(rows_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setAllColumnsShowFocus(true);
  list_->viewport()->setAcceptDrops(true);
  list_->viewport()->installEventFilter(this);

  auto* cancelRow = new QHBoxLayout(cancelPanel_);
  cancelRow->addStretch();
  cancelRow->addWidget(cancel_);
  cancelPanel_->hide();

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar_);
  layout->addWidget(Line(QFrame::HLine));
  layout->addWidget(top_);
  layout->addWidget(list_, 1);
  layout->addWidget(cancelPanel_);
  setCentralWidget(central);

  auto* file = menuBar()->addMenu(QString());
  auto* burnAction =
      file->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_B), this, &ParalloWindow::Burn);
  file->addSeparator();
  auto* recorderMenu = menuBar()->addMenu(QString());
  auto* ejectAction = recorderMenu->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                                              &ParalloWindow::Eject);
  auto* eraseAction = recorderMenu->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                              this, &ParalloWindow::Erase);
  auto* help = menuBar()->addMenu(QString());
  AddWindowCommands(file, help);
  help->insertSeparator(help->actions().constLast());
  menus_ = {file, recorderMenu, help};

  eject_->setChecked(settings_.eject);
  aspi_->setChecked(settings_.aspi);
  slots_.SetEjectAfterBurn(settings_.eject);
  connect(eject_, &QCheckBox::toggled, this, [this](bool on) { slots_.SetEjectAfterBurn(on); });
  connect(burn_, &QToolButton::clicked, this, &ParalloWindow::Burn);
  connect(ejectButton_, &QToolButton::clicked, this, &ParalloWindow::Eject);
  connect(erase_, &QToolButton::clicked, this, &ParalloWindow::Erase);
  connect(browse_, &QPushButton::clicked, this, &ParalloWindow::Browse);
  connect(cancel_, &QPushButton::clicked, this, &ParalloWindow::Cancel);
  connect(&slots_, &SlotController::SlotChanged, this, &ParalloWindow::ShowSlot);
  connect(&slots_, &SlotController::Idle, this, [this] {
    EnableMenus(true, false);
    emit RunEnded();
  });

  BuildTexts();
  // The menu entries' texts; the common ones come with AddWindowCommands.
  auto& t = Texts();
  const auto action = [](QAction* a) { return [a](const QString& text) { a->setText(text); }; };
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Burn"), QStringLiteral("Burn"),
        action(burnAction));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("File"), QStringLiteral("File"),
        window::MenuTitleInto(file));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Eject"), QStringLiteral("Eject Disc"),
        action(ejectAction));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Erase"), QStringLiteral("Erase Disc"),
        action(eraseAction));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Help"), QStringLiteral("Help"),
        window::MenuTitleInto(help));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Recorder"), QStringLiteral("Recorder"),
        window::MenuTitleInto(recorderMenu));

  // One size, as large as the screen allows.
  const QScreen* screen = QGuiApplication::primaryScreen();
  setFixedSize(screen ? window::FirstSizeOn(kSize, screen->availableGeometry()) : kSize);
  list_->setColumnWidth(0, width() / 2);
  list_->setColumnWidth(1, width() / 3);
  SetStartUp([this] { StartUp(); });
}

ParalloWindow::~ParalloWindow() = default;

void ParalloWindow::BuildTexts() {
  auto& t = Texts();
  const auto word = [&t](const char* section, const char* key, QString& field) {
    t.Add(QString::fromLatin1(section), QString::fromLatin1(key), field,
          [&field](const QString& text) { field = text; });
  };
  const auto caption = [](QAbstractButton* b) {
    return [b](const QString& text) { b->setText(recorder::WithOwnMnemonic(text)); };
  };
  const auto hint = [](QWidget* w, const char* shortcut) {
    return [w, shortcut](const QString& text) { w->setToolTip(text + QLatin1String(shortcut)); };
  };
  const auto header = [this](int column) {
    return
        [this, column](const QString& text) { rows_->setHeaderData(column, Qt::Horizontal, text); };
  };
  t.Add(QStringLiteral("Captions4"), QStringLiteral("Parallo"), QStringLiteral("Parallo"),
        [this](const QString& text) {
          setWindowTitle(text + QStringLiteral(" - Quillmere Stratelle"));
        });
  t.Add(QStringLiteral("Settings"), QStringLiteral("Eject"),
        QStringLiteral("Eject disc after burn process is complete"), caption(eject_));
  word("v7.0", "EraseFailed", words_.eraseFailed);
  word("Messages", "BurnFailed", words_.burnFailed);
  word("Messages", "EraseSuccess", words_.eraseSuccess);
  word("Messages", "BurnSuccess", words_.burnSuccess);
  word("Strings", "Of", words_.of);
  word("Strings2", "MB", words_.mb);
  word("Messages", "ClosingTrack", words_.closingTrack);
  t.Add(QStringLiteral("Strings"), QStringLiteral("Writing"), QStringLiteral("Writing to disc"),
        [this](const QString& text) { words_.writing = text + QStringLiteral("..."); });
  word("Strings", "Erase", words_.erasing);
  t.Add(QStringLiteral("Menus"), QStringLiteral("Recorder"), QStringLiteral("Recorder"), header(0));
  t.Add(QStringLiteral("v7.0"), QStringLiteral("Status"), QStringLiteral("Status"), header(1));
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Burn"), QStringLiteral("Burn"), caption(burn_));
  t.Add(QStringLiteral("v18.0"), QStringLiteral("ASPI"),
        QStringLiteral("Use external ASPI initialization"), caption(aspi_));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Erase"), QStringLiteral("Erase Disc"),
        hint(erase_, " (Ctrl+Del)"));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Eject"), QStringLiteral("Eject Disc"),
        hint(ejectButton_, " (Ctrl+E)"));
  t.Add(QStringLiteral("Buttons"), QStringLiteral("Cancel"), QStringLiteral("Cancel"),
        caption(cancel_));
  t.Add(QStringLiteral("Buttons"), QStringLiteral("Browse"), QStringLiteral("Browse..."),
        caption(browse_));
  t.Add(QStringLiteral("v3.1.2"), QStringLiteral("ImagePath"), QStringLiteral("Disc image path:"),
        [this](const QString& text) { pathLabel_->setText(recorder::WithOwnMnemonic(text)); });
  t.Add(QStringLiteral("Menus"), QStringLiteral("Burn"), QStringLiteral("Burn (Ctrl+B)"),
        [this](const QString& text) { burn_->setToolTip(text); });
  t.Add(QStringLiteral("Buttons"), QStringLiteral("Cancel"), QStringLiteral("Cancel"),
        [this](const QString& text) { cancel_->setToolTip(text); });
  scanning_ = QStringLiteral("Scanning drives, please wait...");
  noDrive_ = QStringLiteral("Unable to detect recorder.");
  selectRecorder_ = QStringLiteral("Select at least one recorder.");
  selectImage_ = QStringLiteral("You must select the disc image before continue.");
  word("v3.0", "Scan", scanning_);
  word("v3.0", "NoDrive", noDrive_);
  word("Captions4", "SelectRecorder", selectRecorder_);
  word("Messages2", "SelectImage", selectImage_);
}

void ParalloWindow::StartUp() {
  slots_.SetWords(words_);
  recorder::RunWithWaitForm(this, scanning_, [this] { slots_.Scan(settings_.aspi); });
  if (slots_.Count() == 0) {
    ShowError(noDrive_);
    emit StartedUp();
    close();
    return;
  }
  for (int n = 0; n < slots_.Count(); ++n) {
    auto* name = new QStandardItem(slots_.Name(n));
    name->setCheckable(true);
    name->setCheckState(Qt::Checked);
    name->setEditable(false);
    auto* status = new QStandardItem;
    status->setEditable(false);
    rows_->appendRow({name, status});
  }
  list_->setCurrentIndex(rows_->index(0, 0));
  window::AssignMnemonics(this);
  emit StartedUp();
}

std::vector<int> ParalloWindow::Ticked() const {
  std::vector<int> ticked;
  for (int n = 0; n < rows_->rowCount(); ++n) {
    if (rows_->item(n, 0)->checkState() == Qt::Checked) ticked.push_back(n);
  }
  return ticked;
}

void ParalloWindow::Burn() {
  if (slots_.AnyBusy()) return;
  if (image_->text().isEmpty()) {
    Warn(selectImage_);
    return;
  }
  Run(Action::Burn);
}

void ParalloWindow::Erase() {
  if (!slots_.AnyBusy()) Run(Action::Erase);
}

void ParalloWindow::Eject() {
  if (!slots_.AnyBusy()) Run(Action::Eject);
}

void ParalloWindow::Run(Action action) {
  // The image is not looked at here: one that cannot be read ends each slot as a failed burn.
  if (!slots_.Start(action, Ticked(), image_->text())) {
    Warn(selectRecorder_);
    return;
  }
  if (action == Action::Erase) EnableMenus(false, false);
  if (action == Action::Burn) EnableMenus(false, true);
}

void ParalloWindow::Cancel() { slots_.Cancel(); }

void ParalloWindow::Browse() {
  const QString chosen = QFileDialog::getOpenFileName(this, QString(), image_->text(),
                                                      QStringLiteral("ISO Image File (*.iso)"));
  if (!chosen.isEmpty()) image_->setText(chosen);
}

void ParalloWindow::Drop(const QStringList& files) {
  if (const auto image = DroppedImage(files)) image_->setText(*image);
}

void ParalloWindow::EnableMenus(bool enable, bool cancelEnabled) {
  for (QMenu* menu : menus_) {
    menu->setEnabled(enable);
    menu->menuAction()->setEnabled(enable);
    for (QAction* entry : menu->actions()) entry->setEnabled(enable);
  }
  cancel_->setEnabled(cancelEnabled);
  top_->setVisible(enable);
  toolbar_->setVisible(enable);
  cancelPanel_->setVisible(!enable);
  if (!enable && cancelEnabled) cancel_->setFocus();
  if (enable) list_->setFocus();
}

void ParalloWindow::ShowSlot(int slot) {
  if (slot >= rows_->rowCount()) return;
  QStandardItem* status = rows_->item(slot, 1);
  status->setText(slots_.Status(slot));
  for (int column = 0; column < 2; ++column) {
    QStandardItem* item = rows_->item(slot, column);
    if (slots_.Failed(slot)) {
      item->setForeground(QColor(Qt::red));
    } else {
      item->setData(QVariant(), Qt::ForegroundRole);
    }
  }
}

bool ParalloWindow::eventFilter(QObject* watched, QEvent* event) {
  // The list would refuse a drag as it moves over its rows: the window takes it as a whole.
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    QStringList files;
    for (const QUrl& url : drop->mimeData()->urls()) {
      if (url.isLocalFile()) files << url.toLocalFile();
    }
    Drop(files);
    drop->acceptProposedAction();
    return true;
  }
  return ToolWindow::eventFilter(watched, event);
}

void ParalloWindow::closeEvent(QCloseEvent* event) {
  // No slot is left running: the close waits, without a word, for every burn and erase.
  if (slots_.AnyBusy()) {
    event->ignore();
    return;
  }
  settings_.eject = eject_->isChecked();
  settings_.aspi = aspi_->isChecked();
  settings_.Save(Context().SharedSettings());
  Context().SharedSettings().Save();
  // An eject in flight ends before the window goes.
  slots_.WaitForWorkers();
  ToolWindow::closeEvent(event);
}

}  // namespace parallo
