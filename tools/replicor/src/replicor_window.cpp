/*
 * Shows the drives and the source disc, starts the copy road and follows its signals on the
 * progress page. The constructor builds the runner, then the road on top of it, then two stacked
 * views; Started fills the target list once the drives are known. Copy hands the chosen drives to
 * the road, whose StageStarted switches to the progress view and whose Ended closes the log; the
 * view stays up until Advance. The road puts its questions through the CopyHost overrides at the
 * end. The commands test the runner and the visible view first, because they share one SDK object
 * with the running job.
 */
#include "replicor_window.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "framework/desktop.h"
#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/settings.h"
#include "options_dialog.h"
#include "recorder/disc_description.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"
#include "recorder/erase_form.h"
#include "recorder/medium_rules.h"
#include "recorder/progress_page.h"
#include "window/tool_window.h"

// The pictures are compiled into this library, which the program links statically.
static void LoadReplicorIcons() { Q_INIT_RESOURCE(replicor_icons); }

namespace replicor {
namespace {

using framework::LogKind;
using framework::sdk::TExtendedMediumType;
using framework::sdk::TMediumStatus;
using framework::sdk::TMediumTypeCode;

constexpr QSize kWindowSize{720, 560};
// Stands for a value not read: RefreshPanel puts it in all four fields before it reads the disc.
const QString kUnknownValue = QStringLiteral("...");

// The resource is registered on every call because the constructor's member initializers already
// ask for icons, before its body runs.
QIcon Icon(const char* name) {
  LoadReplicorIcons();
  return QIcon(QStringLiteral(":/replicor/icons/%1.svg").arg(QString::fromLatin1(name)));
}

// The button has no text and no parent: the layout it is added to brings the parent, and
// BuildTexts gives it a tool tip and an accessible name.
QPushButton* ToolButton(const QIcon& icon) {
  auto* button = new QPushButton(icon, QString());
  button->setIconSize(QSize(24, 24));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// Members are set up in the order of their declaration, so settings_ is loaded before the body
// uses it. The labels and buttons start without a parent and are owned by the window once their
// layouts sit in the central widget.
ReplicorWindow::ReplicorWindow(framework::ToolContext& context, QWidget* parent)
    : DiscToolWindow(context,
                     {QString(), false, false, QStringLiteral("v3.0"), QStringLiteral("Replicor2"),
                      QStringLiteral("Copy Disc")},
                     parent),
      settings_(ReplicorSettings::Load(context.SharedSettings())),
      views_(new QStackedWidget),
      copy_(new QPushButton(Icon("copy"), QString())),
      options_(ToolButton(Icon("options"))),
      info_(ToolButton(Icon("info"))),
      erase_(ToolButton(Icon("erase"))),
      targetLabel_(new QLabel),
      targets_(new QComboBox),
      nameCaption_(new QLabel),
      typeCaption_(new QLabel),
      sizeCaption_(new QLabel),
      statusCaption_(new QLabel),
      name_(new QLabel(kUnknownValue)),
      type_(new QLabel(kUnknownValue)),
      size_(new QLabel(kUnknownValue)),
      status_(new QLabel(kUnknownValue)) {
  // The runner gets the SDK's abort as its way to stop a job. It must exist before the road, which
  // takes a reference to it; runner_ is also declared before road_, so the road is destroyed
  // first.
  runner_ = std::make_unique<framework::JobRunner>(context.Session(), [this] { Sdk().Abort(); });
  runner_->Attach(Sdk());
  runner_->SetKeepAwake(settings_.keepAwake);
  SetJobRunner(runner_.get());
  SetCancelQuestion([this] { return AskStopCopy(); });
  // The road sees the window only as a CopyHost, through which it can call the overrides that are
  // private in this class.
  road_ = std::make_unique<CopyRoad>(Sdk(), *runner_, static_cast<CopyHost&>(*this), settings_,
                                     words_, context.TempFolder());

  // Only the OK button gives true; Escape or closing the box counts as Cancel.
  confirm_ = [this](const QString& text) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(framework::kSuiteName), text,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
  };
  prompt_ = [](recorder::InsertDiscPrompt& prompt) { return prompt.exec() == QDialog::Accepted; };
  // Gives back the dialog's result code rather than a bool; ShowOptions compares it with
  // QDialog::Accepted.
  runOptions_ = [](OptionsDialog& dialog) { return dialog.exec(); };

  // The drive view: the commands and the source drive, the target, the source disc.
  copy_->setIconSize(QSize(24, 24));
  copy_->setDefault(true);
  auto* toolbar = new QHBoxLayout;
  toolbar->addWidget(copy_);
  toolbar->addWidget(options_);
  toolbar->addWidget(info_);
  toolbar->addWidget(erase_);
  toolbar->addSpacing(12);
  toolbar->addWidget(&Drives(), 1);
  auto* target = new QHBoxLayout;
  target->addWidget(targetLabel_);
  target->addWidget(targets_, 1);
  // With the buddy set, the label's mnemonic moves the focus to the target list.
  targetLabel_->setBuddy(targets_);
  auto* disc = new QGroupBox;
  auto* rows = new QFormLayout(disc);
  rows->addRow(nameCaption_, name_);
  rows->addRow(typeCaption_, type_);
  rows->addRow(sizeCaption_, size_);
  rows->addRow(statusCaption_, status_);
  for (QLabel* value : {name_, type_, size_, status_}) {
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  auto* driveView = new QWidget;
  auto* driveLayout = new QVBoxLayout(driveView);
  driveLayout->addLayout(toolbar);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setForegroundRole(QPalette::Mid);
  driveLayout->addWidget(line);
  driveLayout->addLayout(target);
  driveLayout->addWidget(disc);
  driveLayout->addStretch();

  page_ = new recorder::ProgressPage(*this, *runner_, {true, true, false});
  // The order matters: the drive view becomes index 0 and the progress page index 1, the numbers
  // ShowingProgress and ShowProgressView rely on.
  views_->addWidget(driveView);
  views_->addWidget(page_);
  setCentralWidget(views_);

  connect(copy_, &QPushButton::clicked, this, &ReplicorWindow::Copy);
  connect(options_, &QPushButton::clicked, this, &ReplicorWindow::ShowOptions);
  connect(info_, &QPushButton::clicked, this, &ReplicorWindow::ShowDiscInfo);
  connect(erase_, &QPushButton::clicked, this, &ReplicorWindow::EraseSource);
  connect(&page_->CancelButton(), &QPushButton::clicked, this, &ReplicorWindow::Cancel);
  connect(&page_->AdvanceButton(), &QPushButton::clicked, this, &ReplicorWindow::Advance);
  connect(&Drives(), &recorder::DrivePanel::DriveChosen, this, [this] { RefreshPanel(); });

  // The road marks which lines carry a stamp: those go through the progress page, the others
  // straight to the window's log.
  connect(road_.get(), &CopyRoad::Log, this,
          [this](const QString& text, LogKind kind, bool stamped) {
            if (stamped) {
              page_->Log(text, kind);
            } else {
              AddToLog(text, kind);
            }
          });
  connect(road_.get(), &CopyRoad::Action, page_, &recorder::ProgressPage::SetAction);
  connect(road_.get(), &CopyRoad::StageStarted, this, &ReplicorWindow::StageStarted);
  connect(road_.get(), &CopyRoad::JobEnded, page_, &recorder::ProgressPage::JobEnded);
  connect(road_.get(), &CopyRoad::Ended, this, &ReplicorWindow::RoadEnded);
  // DiscDone is separate from Ended: it only plays a sound, while RoadEnded deals with the end of
  // the whole run.
  connect(road_.get(), &CopyRoad::DiscDone, this, [this](bool succeeded) {
    Context().Session().PlaySound(succeeded ? framework::Sound::Success
                                            : framework::Sound::Failure);
  });

  // The menus come first because their actions register texts of their own; the page then adds its
  // texts to the same table.
  BuildMenus();
  BuildTexts();
  page_->AddTexts(Texts());
  resize(kWindowSize);
}

// Defined here, where OptionsDialog is a complete type: the header only declares it, and the
// unique_ptr to it could not be destroyed there.
ReplicorWindow::~ReplicorWindow() = default;

void ReplicorWindow::BuildMenus() {
  fileMenu_ = menuBar()->addMenu(QString());
  recorderMenu_ = menuBar()->addMenu(QString());
  helpMenu_ = menuBar()->addMenu(QString());
  auto& t = Texts();
  // Makes an action without text and registers a setter that fills it in when the table hands out
  // its texts. The setter copies the action pointer, so it stays usable after this local helper is
  // gone.
  const auto item = [&t](QMenu* menu, const char* section, const char* key, const char* english,
                         const QKeySequence& keys, void (ReplicorWindow::*slot)(),
                         ReplicorWindow* receiver) {
    QAction* action = menu->addAction(QString());
    action->setShortcut(keys);
    QObject::connect(action, &QAction::triggered, receiver, slot);
    t.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
          [action](const QString& text) { action->setText(recorder::WithMnemonic(text)); });
    return action;
  };
  QAction* copyItem = item(fileMenu_, "v2.3.0", "Copy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_B),
                           &ReplicorWindow::Copy, this);
  fileMenu_->addSeparator();
  item(fileMenu_, "v2.3.3", "Options", "Options", QKeySequence(Qt::Key_F10),
       &ReplicorWindow::ShowOptions, this);
  fileMenu_->addSeparator();
  // The item takes over the button's state each time the File menu opens, so code that enables or
  // disables copying need only touch the button.
  connect(fileMenu_, &QMenu::aboutToShow, this,
          [this, copyItem] { copyItem->setEnabled(copy_->isEnabled()); });
  item(recorderMenu_, "v2.3.0", "Probera", "Disc information", QKeySequence(Qt::Key_F5),
       &ReplicorWindow::ShowDiscInfo, this);
  item(recorderMenu_, "Menus", "Eject", "E&ject disc", QKeySequence(Qt::CTRL | Qt::Key_E),
       &ReplicorWindow::EjectSource, this);
  item(recorderMenu_, "Captions3", "Refresh", "Refresh", QKeySequence(),
       &ReplicorWindow::RefreshPanel, this);
  item(recorderMenu_, "v3.0", "Erase", "Erase disc", QKeySequence(Qt::CTRL | Qt::Key_Delete),
       &ReplicorWindow::EraseSource, this);
  AddWindowCommands(fileMenu_, helpMenu_);
  const auto title = [](QMenu* menu) {
    return [menu](const QString& text) { menu->setTitle(recorder::WithMnemonic(text)); };
  };
  t.Add(QStringLiteral("v3.0"), QStringLiteral("File"), QStringLiteral("File"), title(fileMenu_));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Recorder"), QStringLiteral("Recorder"),
        title(recorderMenu_));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Help"), QStringLiteral("Help"), title(helpMenu_));
}

// Ties each text to a section, a key and its English wording. Captions get a setter that changes
// the widget; messages are tied to a QString field, read at the moment the message is needed. A
// text used in two places is registered once for each.
void ReplicorWindow::BuildTexts() {
  auto& t = Texts();
  const auto word = [this](const char* section, const char* key, QString& field) {
    Word(section, key, field);
  };
  const auto label = [](QLabel* l, const QString& suffix = {}) {
    return [l, suffix](const QString& text) { l->setText(text + suffix); };
  };
  // The shortcut goes into the tool tip only; the accessible name stays the bare command, such as
  // "Options" beside the tip "Options (F10)".
  const auto hint = [](QWidget* w, const QString& suffix) {
    return [w, suffix](const QString& text) {
      w->setToolTip(text + suffix);
      w->setAccessibleName(text);
    };
  };
  const QString colon = QStringLiteral(":");
  t.Add(QStringLiteral("v3.0"), QStringLiteral("DiscType"), QStringLiteral("Disc type"),
        label(typeCaption_, colon));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("DiscStatus"), QStringLiteral("Disc status"),
        label(statusCaption_, colon));
  // This text brings its own colon, so it gets no suffix as the other three captions of the disc
  // box do.
  t.Add(QStringLiteral("v11.1"), QStringLiteral("TotalSize"), QStringLiteral("Data size:"),
        label(sizeCaption_));
  t.Add(QStringLiteral("Captions2"), QStringLiteral("DiscName"), QStringLiteral("Disc name"),
        label(nameCaption_, colon));
  t.Add(QStringLiteral("v2.3.3"), QStringLiteral("Options"), QStringLiteral("Options"),
        hint(options_, QStringLiteral(" (F10)")));
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Probera"), QStringLiteral("Disc information"),
        hint(info_, QStringLiteral(" (F5)")));
  t.Add(QStringLiteral("Captions"), QStringLiteral("Destination"),
        QStringLiteral("Destination drive:"),
        [this](const QString& text) { targetLabel_->setText(text); });
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Erase"), QStringLiteral("Erase disc"),
        hint(erase_, QStringLiteral(" (Ctrl+Del)")));
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Copy"), QStringLiteral("Copy"),
        [this](const QString& text) { copy_->setText(recorder::WithMnemonic(text)); });
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Replicor2"), QStringLiteral("Copy disc"),
        hint(copy_, QStringLiteral(" (Ctrl+B)")));
  // The same key as the tool tip above, this time for the caption that Caption() builds on.
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Replicor2"), QStringLiteral("Copy Disc"),
        [this](const QString& text) { caption_ = text; });
  word("Captions3", "NoDisc", noDiscPanel_);
  word("Strings2", "KB", kb_);
  word("Strings2", "MB", mb_);
  word("v3.0", "IncompleteDisc", incomplete_);
  word("v3.0", "CompleteDisc", complete_);
  word("Captions3", "Unknown", unknown_);
  word("v3.0", "EmptyDisc", emptyDisc_);
  word("Messages", "NoErase", noErase_);
  word("Messages", "InDrive", inDrive_);
  word("Messages", "WillErase", willErase_);
  word("Messages", "EraseNote", eraseNote_);
  word("Messages", "OkErase", okErase_);
  word("Messages", "EraseSuccess", erased_);
  word("Replicor", "StopCopy", stopCopy_);
  word("Buttons", "Close", closeText_);
  word("Captions", "Insert", promptWords_.caption);
  word("Buttons", "OK", promptWords_.ok);
  word("Buttons", "Cancel", promptWords_.cancel);
  // From here on the words belong to the road: they are fields of words_, which the constructor
  // passed to it.
  auto& w = words_;
  word("Messages2", "NoDiscSource", w.noDiscSource);
  word("v14.1", "SameDrive", w.sameDrive);
  word("v14.1", "OkClose", w.okClose);
  word("Replicor", "LaterSessions", w.laterSessions);
  word("Replicor", "MixedTracks", w.mixedTracks);
  word("Replicor", "NoImage", w.noImage);
  word("Strings2", "Source", w.source);
  word("Strings2", "Destination", w.destination);
  word("v10.5", "NoSleep", w.noSleep);
  word("v17.7", "OPCActive", w.opcActive);
  word("Captions4", "Preparing", w.preparing);
  word("Strings2", "CopyingImage", w.copyingImage);
  word("Strings2", "Copying", w.copying);
  word("Messages", "Success", w.success);
  word("Strings", "NotFound", w.notFound);
  word("Messages", "Required", w.required);
  word("Messages", "Empty", w.empty);
  word("Messages", "NoDisc", w.noDisc);
  word("v5.2", "InsertEmpty", w.insertEmpty);
  word("Messages", "NotEmpty", w.notEmpty);
  word("v3.0", "PrepareFailed", w.prepareFailed);
  word("Captions", "Preparing", w.preparingImage);
  word("Messages", "Failed", w.failed);
  word("Messages2", "CopySuccess", w.copySuccess);
  word("Messages2", "CopyCancel", w.copyCancel);
  word("Replicor", "NoFolder", w.noFolder);
  eraseWords_.AddTo(t);
}

void ReplicorWindow::Started() {
  // Every drive can be the target: the start lists them all. Each entry of the target list is
  // the drive's letter, vendor and product, as the source list has it.
  targets_->clear();
  // The entries keep the order of the source list, because ChosenDrives turns a position in this
  // list into a drive slot.
  for (int i = 0; i < Drives().DriveList().count(); ++i) {
    targets_->addItem(Drives().DriveList().itemText(i));
  }
  // With two or more drives the second one is proposed as the target; with a single drive, that
  // one. On an empty list nothing is selected and the index stays -1.
  targets_->setCurrentIndex(targets_->count() >= 2 ? 1 : 0);
  // The texts are in place now: the target's caption takes a letter no other control of the
  // drive view uses ("Drive:" has the D).
  window::AssignMnemonics(this, {page_});
  road_->SetCaption(Caption());
  RefreshPanel();
}

QString ReplicorWindow::Caption() const {
  return caption_ + QStringLiteral(" - Quillmere Stratelle");
}

// The order is name, type, size, status, the same as the rows on the screen.
QStringList ReplicorWindow::PanelValues() const {
  return {name_->text(), type_->text(), size_->text(), status_->text()};
}

bool ReplicorWindow::ShowingProgress() const { return views_->currentIndex() == 1; }

// Reads the source disc into the four labels. Without a chosen drive or an active SDK it leaves
// them as they are, and also while a job is busy, since SetBurnDevice would change the selected
// device under that job.
void ReplicorWindow::RefreshPanel() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || runner_->Busy()) return;
  // Cleared first because the reading can stop early: with no disc only the type is filled in,
  // with an empty disc only the type and the status.
  for (QLabel* value : {name_, type_, size_, status_}) value->setText(kUnknownValue);
  Sdk().SetBurnDevice(slot);
  const recorder::DiscState disc = DiscToolWindow::ReadDisc();
  if (disc.noDisc) {
    type_->setText(noDiscPanel_);
    return;
  }
  const auto& m = disc.medium;
  double total = 0;
  // Adds up the sessions that can be read and skips the others; a LastSession of 0 means no pass
  // at all. The factor is a double, so large discs do not overflow: 2,300,000 sectors give
  // 4,710,400,000 bytes, more than 32 bits hold.
  for (int s = m.FirstSession; m.LastSession > 0 && s <= m.LastSession; ++s) {
    if (Sdk().GetSessionInformation(0, s)) total += Sdk().SessionInformation().SessionSize * 2048.0;
  }
  const QLocale locale;
  // KB is used only between 1024 and 1048576 bytes, both excluded: 250 sectors are 512,000 bytes
  // and show as 500 KB, while 734,003,200 bytes show as 700 MB. A total of 1024 or less falls to
  // the second branch and shows as 0 MB.
  const QString sizeText =
      total > 1024 && total < 1048576
          ? locale.toString(std::round(total / 1024), 'f', 0) + QLatin1Char(' ') + kb_
          : locale.toString(std::round(total / 1048576), 'f', 0) + QLatin1Char(' ') + mb_;
  type_->setText(recorder::DiscTypeText(m));
  // A used size of 0 counts as empty whatever the status says; name and size then keep the
  // placeholder.
  if (m.MediumStatus == TMediumStatus::mtEmptyDisk || m.MediumUsedSize == 0) {
    status_->setText(emptyDisc_);
    return;
  }
  // A session number of 0 means that none was opened, so there is nothing to close. An opened one
  // is closed as soon as the label is read, and a disc without a label keeps the placeholder as
  // its name.
  if (const uint64_t session = Sdk().OpenDiskSession(-1)) {
    const QString label = Sdk().VolumeLabel(session);
    Sdk().CloseDiskSession(session);
    if (!label.isEmpty()) name_->setText(label);
  }
  size_->setText(sizeText);
  status_->setText(recorder::DiscStatusText(m, {incomplete_, complete_, unknown_}));
}

// Slots count from 1 and list positions from 0, so the second target, index 1, is slot 2. With
// nothing selected, index -1 gives slot 0.
CopyRoad::Drives ReplicorWindow::ChosenDrives() {
  return {Drives().DriveSlot(), targets_->currentIndex() + 1, Drives().DriveEntry(),
          targets_->currentText()};
}

// The progress view stays up after a copy has ended, so testing it keeps a new copy from starting
// before Advance. The log is cleared before the start, so that it holds the lines of this copy
// alone.
void ReplicorWindow::Copy() {
  if (!Sdk().Active() || road_->Running() || runner_->Busy() || ShowingProgress()) return;
  ClearLog();
  road_->SetCaption(Caption());
  road_->Start(ChosenDrives());
}

// Without a busy job there is nothing to stop. The page is told first, then the road.
void ReplicorWindow::Cancel() {
  if (!runner_->Busy()) return;
  page_->Cancelling();
  road_->Cancel();
}

// The cancel question handed to the base window in the constructor. A refusal leaves the page
// untouched; after a yes the page shows the cancelling and true goes back to the caller.
bool ReplicorWindow::AskStopCopy() {
  if (!AskToStopJob(stopCopy_)) return false;
  page_->Cancelling();
  return true;
}

// The menus are switched off with the drive view, since their commands work on the drives the copy
// is using.
void ReplicorWindow::ShowProgressView(bool on) {
  views_->setCurrentIndex(on ? 1 : 0);
  for (QMenu* menu : {fileMenu_, recorderMenu_, helpMenu_}) menu->setEnabled(!on);
}

// Image and Direct open a run: they reset the page, show it and start the clock. Burn follows an
// image, so it keeps the page and the running clock and only moves on to the disc bar.
void ReplicorWindow::StageStarted(CopyRoad::Stage stage) {
  using Stage = recorder::ProgressPage::Stage;
  // Asked anew for each stage, because the speed unit depends on the medium the SDK describes at
  // that moment.
  const auto unit = [this] {
    return recorder::SpeedUnitOf(Sdk().MediumInformation().MediumTypeCode);
  };
  switch (stage) {
    case CopyRoad::Stage::Image:
    case CopyRoad::Stage::Direct:
      page_->Reset();
      page_->Enter(Caption(), stage == CopyRoad::Stage::Image);
      // A direct copy makes no image, so its image bar is greyed out.
      page_->ImageBar()->setEnabled(stage == CopyRoad::Stage::Image);
      ShowProgressView(true);
      page_->StartClock();
      if (stage == CopyRoad::Stage::Image) {
        page_->Follow(words_.copyingImage, unit(), Stage::Image,
                      recorder::ProgressPage::kSectorBytes);
      } else {
        page_->Follow(words_.copying, unit(), Stage::Disc);
      }
      page_->CancelButton().setFocus();
      return;
    case CopyRoad::Stage::Burn:
      // The disc bar starts again from 0 for this burn, while the image bar is held at 100 because
      // the image is already made.
      page_->DiscBar().setValue(0);
      page_->SetImagePercent(100);
      page_->Follow(words_.copying, unit(), Stage::Disc);
      return;
    default:
      return;
  }
}

// A run can end before its first stage, for instance when a question is declined; the page was
// never shown then, and only the signal is sent.
void ReplicorWindow::RoadEnded(bool succeeded) {
  if (!ShowingProgress()) {
    emit CopyEnded(succeeded);
    return;
  }
  AddToLog(QString(), LogKind::Information);
  // The total time has to be logged before SaveLog, or the saved log would lack it.
  page_->LogTotalTime();
  page_->RunEnded(succeeded);
  page_->SaveLog(false);
  emit CopyEnded(succeeded);
  page_->CloseAfterRun(false);
}

// Leads back from the finished run to the drive view. The title is set to the window's own caption
// again, and the panel is read afresh because the copy may have changed what the drives hold.
void ReplicorWindow::Advance() {
  page_->Leave();
  ShowProgressView(false);
  setWindowTitle(Caption());
  RefreshPanel();
}

void ReplicorWindow::ShowOptions() {
  if (runner_->Busy() || ShowingProgress()) return;
  OptionsDialog dialog(settings_, Context().SharedSettings(), framework::SettingsPaths::TempRoot(),
                       this);
  // The dialog works on its own copy, so settings_ changes only on OK; after Cancel the former
  // values stay in force.
  if (runOptions_(dialog) == QDialog::Accepted) settings_ = dialog.Result();
}

void ReplicorWindow::ShowDiscInfo() {
  if (runner_->Busy() || ShowingProgress()) return;
  // Reads the disc first, so that the medium information taken from the SDK below is that of the
  // source drive.
  RefreshPanel();
  // Put together from what the refresh has just read, without a second reading; an unknown medium
  // type counts as no disc. Only the medium and the noDisc flag are used further on.
  const recorder::DiscState disc{
      Sdk().MediumInformation().MediumTypeCode == TMediumTypeCode::mtcUnknown,
      recorder::MediumClass::CD, Sdk().MediumInformation()};
  recorder::SdkDiscSource source(Sdk());
  recorder::DiscInfoForm form(recorder::DescribeDisc(disc.medium, disc.noDisc, source), closeText_,
                              this);
  form.exec();
}

// Erases the disc in the source drive, not the target. The disc is read and checked before the
// question, so the user is asked only about one that can be erased.
void ReplicorWindow::EraseSource() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || runner_->Busy() || ShowingProgress()) return;
  Sdk().SetBurnDevice(slot);
  const recorder::DiscState disc = DiscToolWindow::ReadDisc();
  if (disc.noDisc) {
    Report(words_.noDisc, true);
    return;
  }
  if (!recorder::IsErasable(disc.medium.MediumTypeCode)) {
    Report(noErase_, true);
    return;
  }
  // The drive entry begins with its letter: an entry starting with E gives the question 'The disc
  // in the drive "E:" will be erased.'
  const QString letter = Drives().DriveEntry().left(1);
  const QString question = inDrive_ + QStringLiteral(" \"") + letter + QStringLiteral(":\" ") +
                           willErase_ + QLatin1Char('\n') + eraseNote_ + QStringLiteral("\n\n") +
                           okErase_;
  if (!confirm_(question)) return;
  QString error;
  {
    // The form lives only in this block: its error text is copied out, and the form is gone before
    // the result is reported. An empty error means success.
    recorder::EraseForm form(Sdk(), *runner_, true, eraseWords_.erasing, this);
    if (eraseForm_) {
      eraseForm_(form);
    } else {
      form.exec();
    }
    error = form.Error();
  }
  Report(error.isEmpty() ? erased_ : error, !error.isEmpty());
  RefreshPanel();
}

void ReplicorWindow::EjectSource() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || runner_->Busy() || ShowingProgress()) return;
  // Unlocked first, because a drive whose door is locked refuses to eject.
  Sdk().UnlockDevice(slot);
  Sdk().EjectDevice(slot);
  RefreshPanel();
}

// The class name in the call is essential: ReadDisc is virtual, and without it this override would
// call itself without end. Warn below names its base for the same reason.
recorder::DiscState ReplicorWindow::ReadDisc() { return DiscToolWindow::ReadDisc(); }

bool ReplicorWindow::Confirm(const QString& text) { return confirm_(text); }

void ReplicorWindow::Warn(const QString& text) { ToolWindow::Warn(text); }

void ReplicorWindow::ShowError(const QString& text) { Report(text, true); }

// The prompt lives on the stack for this one call, so whatever is set as prompt_ must finish with
// it before returning.
bool ReplicorWindow::AskForDisc(int slot, const QString& letter, const QString& message,
                                const QString& media) {
  recorder::InsertDiscPrompt prompt(Sdk(), slot, letter, message, media, promptWords_, this);
  return prompt_(prompt);
}

// Turns the offer's three outcomes into the road's answer: declined gives false; failed gives true
// with the error text; erased gives true with no error. The road therefore has to look at the
// error as well as the flag.
CopyHost::EraseAnswer ReplicorWindow::OfferErase(int) {
  recorder::EraseOffer offer(Sdk(), *runner_, eraseWords_);
  // The hooks are passed on only when set; otherwise the offer keeps its own question and form.
  if (eraseQuestion_) offer.SetQuestion(eraseQuestion_);
  if (eraseForm_) offer.SetFormRunner(eraseForm_);
  const recorder::EraseOfferResult result = offer.Run(this);
  switch (result.answer) {
    case recorder::EraseOfferAnswer::Declined:
      return {false, {}};
    case recorder::EraseOfferAnswer::Failed:
      return {true, result.error};
    case recorder::EraseOfferAnswer::Erased:
      break;
  }
  return {true, {}};
}

void ReplicorWindow::RunWaiting(const QString& text, const std::function<void()>& work) {
  recorder::RunWithWaitForm(this, text, work);
}

// The options dialog made here serves only for its texts. It is built on the first call and kept
// in a member, because the returned pointer leads into its table and would dangle if the dialog
// were a local, as it is in ShowOptions. Both pointers are valid as long as the window lives.
std::vector<const framework::TextTable*> ReplicorWindow::LanguageTables() {
  if (!textsDialog_) {
    textsDialog_ = std::make_unique<OptionsDialog>(settings_, Context().SharedSettings(),
                                                   framework::SettingsPaths::TempRoot());
  }
  return {&Texts(), &textsDialog_->Texts()};
}

}  // namespace replicor
