/*
 * Runs the main window of the image burning tool: choosing an image, checking the disc, burning
 * one or more copies and reading them back. A run goes from Burn through the checks of BeforeBurn
 * to one of three start methods, then through JobFinished and, if asked for, StartVerify to
 * FinishBurnJob, which either queues the next copy or calls EndRun. The flags burning_ and
 * verifying_ tell which kind of work is under way, while jobFailed_ and verifyFailed_ describe the
 * current copy and runFailed_ the whole run. With exitAfterRun set, the dialogs are replaced by
 * functions that answer no and errors go to the standard error stream and the exit code.
 */
#include "imprina_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "framework/disc_path.h"
#include "framework/language.h"
#include "framework/settings.h"
#include "framework/tool_log.h"
#include "imprina_options.h"
#include "recorder/disc_info_form.h"
#include "recorder/disc_space.h"
#include "recorder/drive_panel.h"
#include "recorder/erase_form.h"
#include "recorder/medium_rules.h"
#include "recorder/speed_list.h"
#include "recorder/target_check.h"

namespace imprina {
namespace {

using framework::LogKind;
using framework::ToolLog;
using framework::sdk::TProjectType;
using framework::sdk::TSavePath;

constexpr int kTooMuchData = 145;  // the engine's code for an image larger than the disc
// The space display's colour once the image does not fit (0x00BBGGRR as the settings hold it).
constexpr uint32_t kOverColour = 4147676;
// The log of a burn holds more than this many lines when the job came to write at all.
constexpr size_t kSummaryAfterLines = 8;

// The lowest byte is red, the reverse of the usual RGB order: 0x00ABA601 gives red 1, green 166
// and blue 171. BgrOf is the inverse, so a colour survives the way from the settings to the dialog
// and back.
QColor ColourOf(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

uint32_t BgrOf(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
         static_cast<uint32_t>(colour.blue()) << 16;
}

void Embolden(QWidget* widget) {
  QFont bold = widget->font();
  bold.setBold(true);
  widget->setFont(bold);
}

void PrintError(const QString& text) {
  std::fprintf(stderr, "imprina: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

// Rounds to the nearest whole number, halves away from zero, and groups the digits as the locale
// does: 1.5 is shown as 2.
QString Grouped(double value) {
  return QLocale().toString(static_cast<qlonglong>(std::llround(value)));
}

// Room as every tool shows it.
QString WholeMiBText(double bytes) {
  return QLocale().toString(static_cast<qlonglong>(recorder::WholeMiB(bytes)));
}

}  // namespace

// The order of construction matters. The runner comes first because the erase offer and the
// progress page are built on it, and the widgets come before the menus and texts because the text
// callbacks write into them.
ImprinaWindow::ImprinaWindow(framework::ToolContext& context, CommandLine commandLine,
                             QWidget* parent)
    : DiscToolWindow(context,
                     {QStringLiteral("Image"), true, true, QStringLiteral("v4.0"),
                      QStringLiteral("BurnISO"), QStringLiteral("Burn ISO")},
                     parent),
      commandLine_(std::move(commandLine)),
      settings_(ImprinaSettings::Load(context.SharedSettings())) {
  runner_ = std::make_unique<framework::JobRunner>(context.Session(), [this] { Sdk().Abort(); });
  runner_->Attach(Sdk());
  runner_->SetKeepAwake(settings_.keepAwake);
  SetJobRunner(runner_.get());
  offer_ = std::make_unique<recorder::EraseOffer>(Sdk(), *runner_, eraseWords_);
  // The dialogs are reached through replaceable functions, so the code of a run is the same
  // whether a user answers or the unattended replacements below do.
  runPrompt_ = [](recorder::InsertDiscPrompt& prompt) {
    return prompt.exec() == QDialog::Accepted;
  };
  runOptions_ = [](OptionsDialog& dialog) { return dialog.exec(); };
  chooseFile_ = [this] {
    return QFileDialog::getOpenFileName(
        this, QString(), QString(),
        QStringLiteral("Supported Image Files (*.iso *.cue *.bin *.nrg *.img *.dmg);;"
                       "ISO Image File (*.iso);;CUE Image File (*.cue);;BIN Image File (*.bin);;"
                       "NRG Image File (*.nrg);;IMG Image File (*.img);;DMG Image File (*.dmg);;"
                       "All Files (*)"));
  };
  ask_ = [this](const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(framework::kSuiteName), text,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
  };
  if (commandLine_.exitAfterRun) {
    // Nobody is there to answer: each question's "no" ends the run as a failure.
    SetMessageSink([this](const QString& text) { Fail(text); });
    SetReportSink([this](const QString& text, bool error) {
      if (error) Fail(text);
    });
    SetFailureSink([this](const recorder::StartupFailureView& view) {
      PrintError(recorder::StartupFailureText(view));
      exitCode_ = 1;
    });
    // Prompt has already printed its message when this runs, so only the failure is recorded here.
    // The false answer makes BeforeBurn stop instead of checking again.
    runPrompt_ = [this](recorder::InsertDiscPrompt&) {
      runFailed_ = true;
      return false;
    };
    ask_ = [](const QString&) { return false; };
    offer_->SetQuestion([this](QWidget*, const QString& text) {
      PrintError(text);
      runFailed_ = true;
      return false;
    });
  }
  // A read-back is not a job of the runner, so it is cancelled directly and the answer is false:
  // there is no engine job to stop. For a burn the user is asked, and the page shows the
  // cancelling only after a yes.
  SetCancelQuestion([this] {
    if (verifying_) {
      readBack_->Cancel();
      return false;
    }
    if (!AskToStopJob(words_.cancel1 + QStringLiteral("\n\n") + words_.cancel2)) return false;
    page_->Cancelling();
    return true;
  });

  BuildProjectPage();
  // Must exist before FillDiscSizes runs, since that takes the words for MB and GB from this page.
  page_ = new recorder::ProgressPage(*this, *runner_, {false, true, true});
  pages_ = new QStackedWidget;
  pages_->addWidget(projectPage_);
  pages_->addWidget(page_);

  toolbar_ = new QWidget;
  auto* top = new QHBoxLayout(toolbar_);
  top->setContentsMargins(0, 0, 0, 0);
  burn_ = new QPushButton;
  options_ = new QPushButton;
  info_ = new QPushButton;
  erase_ = new QPushButton;
  Embolden(burn_);
  burn_->setDefault(true);
  burn_->setAutoDefault(true);
  Drives().setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  top->addWidget(&Drives());
  for (QPushButton* button : {burn_, options_, info_, erase_}) {
    top->addWidget(button, 0, Qt::AlignBottom);
  }
  top->addStretch();

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(toolbar_);
  layout->addWidget(pages_, 1);
  setCentralWidget(central);
  setMinimumSize(420, 320);

  BuildMenus();
  BuildTexts();
  page_->AddTexts(Texts());
  eraseWords_.AddTo(Texts());
  auto& t = Texts();
  // The disc sizes take the words for MB and GB once those are known.
  t.Add(QStringLiteral("Strings2"), QStringLiteral("GB"), QStringLiteral("GB"),
        [this](const QString&) { FillDiscSizes(); });
  // Fills the list for the start. The callback registered above fills it again when the text for
  // GB is applied.
  FillDiscSizes();

  connect(burn_, &QPushButton::clicked, this, &ImprinaWindow::Burn);
  connect(options_, &QPushButton::clicked, this, &ImprinaWindow::ShowOptions);
  connect(info_, &QPushButton::clicked, this, &ImprinaWindow::ShowDiscInformation);
  connect(erase_, &QPushButton::clicked, this, &ImprinaWindow::EraseDisc);
  connect(&page_->CancelButton(), &QPushButton::clicked, this, &ImprinaWindow::CancelJob);
  connect(&page_->AdvanceButton(), &QPushButton::clicked, this, &ImprinaWindow::ShowImagePage);
  connect(&Drives(), &recorder::DrivePanel::DriveChosen, this, [this] { RefreshDrive(); });
  connect(&Drives(), &recorder::DrivePanel::SpeedChosen, this, &ImprinaWindow::ChooseSpeed);
  // The erase jobs use this runner too, so JobFinished also hears of jobs that are not burns and
  // has to sort them out by burning_.
  connect(runner_.get(), &framework::JobRunner::Finished, this, &ImprinaWindow::JobFinished);
  connect(page_, &recorder::ProgressPage::FirstProgress, this, &ImprinaWindow::FirstProgress);
  connect(runner_.get(), &framework::JobRunner::ReadyToClose, this, [this] { close(); });
}

// Defaulted here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
ImprinaWindow::~ImprinaWindow() = default;

// The window filters the events of two widgets: the page itself, for files dropped beside the text
// field, and the space bar, which acts as a button for choosing its colour. Both are handled in
// eventFilter.
void ImprinaWindow::BuildProjectPage() {
  projectPage_ = new QWidget;
  projectPage_->setAcceptDrops(true);
  projectPage_->installEventFilter(this);
  pathLabel_ = new QLabel;
  image_ = new QLineEdit;
  browse_ = new QPushButton;
  discSize_ = new QComboBox;
  space_ = new QProgressBar;
  total_ = new QLabel;
  free_ = new QLabel;
  pathLabel_->setBuddy(image_);
  window::TakeDroppedFile(image_);
  // The bar works in percent, and UpdateSpace sets its format to the same number that it sets as
  // the value.
  space_->setRange(0, 100);
  space_->setTextVisible(true);
  space_->setCursor(Qt::PointingHandCursor);
  space_->installEventFilter(this);
  space_->setMinimumHeight(22);

  auto* grid = new QGridLayout(projectPage_);
  grid->setRowStretch(0, 1);
  grid->addWidget(pathLabel_, 1, 0, 1, 2);
  grid->addWidget(image_, 2, 0);
  grid->addWidget(browse_, 2, 1);
  grid->addWidget(space_, 3, 0, 1, 2);
  auto* sizes = new QHBoxLayout;
  sizes->addWidget(discSize_);
  sizes->addWidget(total_);
  sizes->addStretch();
  sizes->addWidget(free_);
  grid->addLayout(sizes, 4, 0, 1, 2);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(0, 1);

  connect(browse_, &QPushButton::clicked, this, [this] {
    const QString chosen = chooseFile_();
    if (!chosen.isEmpty()) SetImageFile(chosen);
  });
  // Sent when Return is pressed or the field loses the focus. The flag keeps out changes that
  // SetImageFile makes to the field itself.
  connect(image_, &QLineEdit::editingFinished, this, [this] {
    if (!settingImage_) SetImageFile(image_->text().trimmed());
  });
  // A file dropped on the field names the image at once; typing takes it when the field is
  // left, and Burn reads the size of what the field then holds whatever happened before.
  connect(image_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!settingImage_ && !image_->hasFocus()) SetImageFile(text.trimmed());
  });
  // The chosen size is an input of the space display, so a new choice is worked out at once.
  // FillDiscSizes blocks this signal while it rebuilds the list.
  connect(discSize_, &QComboBox::currentIndexChanged, this, [this] { UpdateSpace(); });
}

// The actions are created without text. Each gets its wording from a callback in the text table,
// so a change of language reaches the menus without rebuilding them.
void ImprinaWindow::BuildMenus() {
  fileMenu_ = menuBar()->addMenu(QString());
  auto* burnAction = fileMenu_->addAction(QString(), this, &ImprinaWindow::Burn);
  burnAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  auto* optionsAction = fileMenu_->addAction(QString(), this, &ImprinaWindow::ShowOptions);
  optionsAction->setShortcut(QKeySequence(Qt::Key_F10));
  fileMenu_->addSeparator();
  recorderMenu_ = menuBar()->addMenu(QString());
  auto* infoAction = recorderMenu_->addAction(QString(), this, &ImprinaWindow::ShowDiscInformation);
  infoAction->setShortcut(QKeySequence(Qt::Key_F5));
  auto* ejectAction = recorderMenu_->addAction(QString(), this, &ImprinaWindow::Eject);
  ejectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  auto* refreshAction = recorderMenu_->addAction(QString(), this, &ImprinaWindow::RefreshDrive);
  auto* eraseAction = recorderMenu_->addAction(QString(), this, &ImprinaWindow::EraseDisc);
  eraseAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  helpMenu_ = menuBar()->addMenu(QString());
  AddWindowCommands(fileMenu_, helpMenu_);

  auto& t = Texts();
  // Adds a mnemonic only where the translation brings none: "File" becomes "&File", while a text
  // that already has an ampersand is used as it stands.
  const auto title = [](QMenu* menu) {
    return [menu](const QString& value) {
      menu->setTitle(value.contains(QLatin1Char('&')) ? value : QLatin1Char('&') + value);
    };
  };
  const auto text = [](QAction* action) {
    return [action](const QString& value) { action->setText(value); };
  };
  t.Add(QStringLiteral("v3.0"), QStringLiteral("File"), QStringLiteral("File"), title(fileMenu_));
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Burn"), QStringLiteral("Burn"), text(burnAction));
  t.Add(QStringLiteral("v2.3.3"), QStringLiteral("Options"), QStringLiteral("Options"),
        text(optionsAction));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Recorder"), QStringLiteral("Recorder"),
        title(recorderMenu_));
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Probera"), QStringLiteral("Disc information"),
        text(infoAction));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Eject"), QStringLiteral("E&ject disc"),
        text(ejectAction));
  t.Add(QStringLiteral("Captions3"), QStringLiteral("Refresh"), QStringLiteral("Refresh"),
        text(refreshAction));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Erase"), QStringLiteral("Erase disc"),
        text(eraseAction));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Help"), QStringLiteral("Help"), title(helpMenu_));
}

void ImprinaWindow::BuildTexts() {
  auto& t = Texts();
  // Turns the plain literals into strings and registers one callback per text. The same key may be
  // registered more than once, as for Options, which feeds both the button's caption and its
  // tooltip.
  const auto add = [&t](const char* section, const char* key, const char* english,
                        std::function<void(const QString&)> apply) {
    t.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
          std::move(apply));
  };
  // The mnemonics are given once all texts are known (Started), so that no two clash.
  const auto caption = [](QAbstractButton* b) { return [b](const QString& v) { b->setText(v); }; };
  // Builds tooltips such as "Options (F10)". The callback keeps the bare pointer keys and may run
  // long after this method has returned, so it must be given a string literal or other text that
  // lives as long.
  const auto hint = [](QWidget* w, const char* keys) {
    return [w, keys](const QString& v) {
      w->setToolTip(v + QStringLiteral(" (") + QString::fromLatin1(keys) + QLatin1Char(')'));
    };
  };
  add("v2.3.0", "Burn", "Burn", caption(burn_));
  // This hint's text names its shortcut itself.
  add("Menus", "Burn", "Burn (Ctrl+B)", [this](const QString& v) { burn_->setToolTip(v); });
  add("v2.3.3", "Options", "Options", caption(options_));
  add("v2.3.3", "Options", "Options", hint(options_, "F10"));
  add("v2.3.0", "Probera", "Disc information", caption(info_));
  add("v2.3.0", "Probera", "Disc information", hint(info_, "F5"));
  add("v3.0", "Erase", "Erase disc", caption(erase_));
  add("v3.0", "Erase", "Erase disc", hint(erase_, "Ctrl+Del"));
  add("Buttons", "Browse", "Browse", caption(browse_));
  add("v3.1.2", "ImagePath",
      "Disc image path:", [this](const QString& v) { pathLabel_->setText(v); });
  const auto word = [this](const char* section, const char* key, QString& field) {
    Word(section, key, field);
  };
  auto& w = words_;
  word("Messages2", "SelectImage", w.selectImage);
  word("Messages2", "NoImage", w.noImage);
  word("v3.0", "NoBin", w.noBin);
  word("Messages", "Required", w.required);
  word("Messages", "Empty", w.empty);
  word("Messages", "NoDisc", w.noDisc);
  word("v5.2", "InsertEmpty", w.insertEmpty);
  word("Messages", "NotEnough", w.notEnough);
  word("Messages", "MBAvail", w.available);
  word("Messages", "MBRequired", w.requiredMb);
  word("Messages", "InsertAnother", w.insertAnother);
  word("Messages", "NotEmpty", w.notEmpty);
  word("Strings", "Writing", w.writing);
  word("Messages", "Prepare", w.prepare);
  word("v3.0", "PrepareFailed", w.prepareFailed);
  word("v6.5", "UnknownFormat", w.unknownFormat);
  // The same key as for notEnough above, kept as a field of its own: that one opens the message of
  // the capacity check, this one is the reason given when the engine reports kTooMuchData.
  word("Messages", "NotEnough", w.noSpace);
  word("v10.5", "NoSleep", w.noSleep);
  word("v17.7", "OPCActive", w.opcActive);
  word("Captions4", "Preparing", w.preparing);
  word("Strings", "BurnStart", w.burnStart);
  word("Messages", "BurnFailed", w.burnFailed);
  word("Messages", "Failed", w.failed);
  word("Messages", "Success", w.success);
  word("Messages", "BurnSuccess", w.burnSuccess);
  word("v2.1.5", "Cancel1", w.cancel1);
  word("v2.1.5", "Cancel2", w.cancel2);
  word("Captions4", "Cancelled", w.cancelled);
  word("Strings2", "VerifyStart", w.verifyStart);
  word("Captions2", "VerifyProgress", w.verifyProgress);
  word("Strings2", "Checked", w.checked);
  word("Strings2", "VerifyFile", w.verifyFile);
  word("v7.7", "UnableRead", w.unableRead);
  word("Messages2", "VerifyFailed", w.verifyFailed);
  word("Messages2", "VerifySuccess", w.verifySuccess);
  word("Messages", "InDrive", w.inDrive);
  word("Messages", "WillErase", w.willErase);
  word("Messages", "EraseNote", w.eraseNote);
  word("Messages", "OkErase", w.okErase);
  word("Messages", "EraseSuccess", w.eraseSuccess);
  word("Messages", "NoErase", w.noErase);
  word("Strings", "Erase", w.erasing);
  word("Imprina", "NoDrive", w.noDrive);
  word("Captions3", "Free", w.freeSpace);
  word("v11.1", "TotalSize", w.totalSize);
  word("Strings2", "MBRequired", w.mbRequired);
  word("Captions", "Insert", w.promptCaption);
  word("Buttons", "OK", w.ok);
}

// The options dialog's texts live in the dialog, so one is created without being shown, just to
// hand out its table. It is kept in textWindows_ because the returned pointer refers into it.
// ShowOptions creates a separate dialog for the user.
std::vector<const framework::TextTable*> ImprinaWindow::LanguageTables() {
  if (textWindows_.empty()) {
    textWindows_.push_back(std::make_unique<OptionsDialog>(settings_, Context().SharedSettings()));
  }
  return {&Texts(), &textWindows_.front()->Texts()};
}

// ---- Start-up, the image and the recorder

void ImprinaWindow::Started() {
  window::AssignMnemonics(this, {projectPage_, page_});
  const int count = Drives().DriveList().count();
  // The stored device counts from 0, the panel's slots from 1. A recorder that is no longer in the
  // list falls back to the first: with two recorders, a stored 1 chooses slot 2 and a stored 4
  // chooses slot 1.
  Drives().ChooseDrive(settings_.device < count ? settings_.device + 1 : 1);
  RefreshDrive();
  discSize_->setCurrentIndex(DiscSizeOf(disc_.medium, discSize_->currentIndex()));
  if (Sdk().Active()) Sdk().SetProjectType(TProjectType::ptUDFDVD);
  UpdateSpace();
  // Comes last because it may start a burn at once, which needs the recorder, the disc and the
  // project type set up above.
  if (!commandLine_.image.isEmpty()) RunCommandLine();
}

void ImprinaWindow::RunCommandLine() {
  // A named drive is matched against the start of the list entries, so "D" finds an entry
  // beginning with "D:". If it is not found and no burn was asked for, the image is still loaded
  // and the recorder chosen at the start stays.
  if (!commandLine_.drive.isEmpty()) {
    bool found = false;
    for (int i = 0; i < Drives().DriveList().count(); ++i) {
      if (Drives().DriveList().itemText(i).startsWith(commandLine_.drive + QLatin1Char(':'))) {
        Drives().ChooseDrive(i + 1);
        RefreshDrive();
        found = true;
      }
    }
    // Burning into another recorder than the one named would spend a disc nobody asked for.
    if (!found && commandLine_.burn) {
      SetImageFile(commandLine_.image);
      Fail(words_.noDrive + QStringLiteral(" ") + commandLine_.drive + QLatin1Char(':'));
      // Fail sets this flag only in an unattended run, so it is set here for both cases before
      // EndRun turns it into the exit code.
      runFailed_ = true;
      if (commandLine_.exitAfterRun) EndRun();
      return;
    }
  }
  SetImageFile(commandLine_.image);
  if (commandLine_.burn) {
    Burn();
  } else if (commandLine_.exitAfterRun) {
    // Nothing to burn: the run is over at once.
    EndRun();
  }
}

// Makes path the current image and works out its size. Size and source are cleared first, so each
// early return leaves them as "no usable image", which BeforeBurn recognises by the empty
// sizeSource_. Calling it again with the same path is meaningful: it reads the size afresh.
void ImprinaWindow::SetImageFile(const QString& path) {
  imageBytes_ = 0;
  sizeSource_.clear();
  // Clearing the project under a running job would take the job's data away, so the engine is left
  // alone while the runner is busy.
  if (Sdk().Active() && !runner_->Busy()) {
    Sdk().ClearAll();
    Sdk().SetProjectType(TProjectType::ptUDFDVD);
  }
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    UpdateSpace();
    return;
  }
  // Setting the text fires textChanged, whose handler calls this method. The flag breaks that
  // circle. Comparing the text first leaves the cursor in place when the field already holds the
  // path.
  settingImage_ = true;
  if (image_->text() != path) image_->setText(path);
  settingImage_ = false;
  const bool cue =
      QFileInfo(path).suffix().compare(QStringLiteral("cue"), Qt::CaseInsensitive) == 0;
  sizeSource_ = SizeSourceOf(path);
  // A cue sheet only describes the data, so its size is that of another file. When none is found
  // the user is told here, and BeforeBurn can then stop without a message of its own.
  if (cue && sizeSource_.isEmpty()) {
    Warn(words_.noBin);
    UpdateSpace();
    return;
  }
  // A cue sheet fixes the size list to its first entry and locks it. RefreshDrive reads the locked
  // state as the sign that the list must not follow the inserted disc.
  if (cue) discSize_->setCurrentIndex(0);
  discSize_->setEnabled(!cue);
  imageBytes_ = ImageSizeOf(sizeSource_);
  UpdateSpace();
}

// Rebuilds the list in the current language and keeps the choice by its position. An empty list
// has the index -1, which becomes 0, so the first fill selects the first size.
void ImprinaWindow::FillDiscSizes() {
  const int chosen = std::max(discSize_->currentIndex(), 0);
  {
    // Without the block, clear and the first addItem would each change the index and run
    // UpdateSpace on a half-built list. It is called once below, after the block has ended.
    const QSignalBlocker block(discSize_);
    discSize_->clear();
    for (const DiscSize& size : kDiscSizes) {
      discSize_->addItem(QString::fromLatin1(size.text) +
                         (size.gigabytes ? page_->Words().gb : page_->Words().mb));
    }
    discSize_->setCurrentIndex(chosen);
  }
  UpdateSpace();
}

// Redraws the bar and both labels from the disc last read, the chosen size and the size of the
// image. It only reads these, so it can be called after a change to any of them, and each such
// change has to call it.
void ImprinaWindow::UpdateSpace() {
  // A list without a selection has the index -1. Clamping keeps the index inside kDiscSizes in
  // that case.
  const int index =
      std::clamp(discSize_->currentIndex(), 0, static_cast<int>(std::size(kDiscSizes)) - 1);
  const Space space = SpaceOf(RoomOf(disc_.medium, disc_.noDisc, index), imageBytes_);
  const auto& pw = page_ ? page_->Words() : recorder::ProgressWords{};
  space_->setValue(space.percent);
  space_->setFormat(QString::number(space.percent) + QLatin1Char('%'));
  QPalette palette = space_->palette();
  palette.setColor(QPalette::Highlight, ColourOf(space.Fits() ? settings_.discColor : kOverColour));
  space_->setPalette(palette);
  constexpr double kMiB = 1048576.0;
  // The free space is negative when the image does not fit. It is then shown as a positive amount
  // that is missing: -10485760 bytes appear as 10 with the words for "MB required".
  free_->setText(space.Fits()
                     ? words_.freeSpace + QLatin1Char(' ') + WholeMiBText(space.freeBytes) +
                           QLatin1Char(' ') + pw.mb
                     : words_.freeSpace + QLatin1Char(' ') + Grouped(-space.freeBytes / kMiB) +
                           QLatin1Char(' ') + words_.mbRequired);
  total_->setText(words_.totalSize + QLatin1Char(' ') + TotalText(imageBytes_, pw.mb, pw.gb));
}

void ImprinaWindow::ChooseDiscColour() {
  const QColor chosen = QColorDialog::getColor(ColourOf(settings_.discColor), this);
  // The dialog returns an invalid colour when it is cancelled, and the old colour then stays. A
  // new one is held in settings_ until closeEvent writes it.
  if (!chosen.isValid()) return;
  settings_.discColor = BgrOf(chosen);
  UpdateSpace();
}

// Brings the disc, the size list, the space display and the speeds into line with the chosen
// recorder. The steps build on each other: the disc read first decides the size, and the size then
// serves in building the speed list.
void ImprinaWindow::RefreshDrive() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || Busy()) return;
  Sdk().SetBurnDevice(slot);
  disc_ = ReadDisc();
  // The disc size follows the disc the recorder holds (unless the image asks for a CD).
  if (discSize_->isEnabled()) {
    discSize_->setCurrentIndex(DiscSizeOf(disc_.medium, discSize_->currentIndex()));
  }
  UpdateSpace();
  recorder::SdkSpeedDrive drive(Sdk());
  auto shown = recorder::BuildAndApply(drive, disc_.noDisc, settings_.lowSpeed,
                                       ClassOfDiscSize(discSize_->currentIndex()));
  // The optimal speed is the second fastest the recorder offers.
  if (settings_.optimalSpeed && !settings_.lowSpeed && shown.list.entries.size() >= 2) {
    // The entries count from 0, so 1 is the second of them. The speed is sent to the drive as
    // well, because the choice made by BuildAndApply is replaced here. With lowSpeed set, that
    // setting wins and this step is skipped.
    shown.choice = 1;
    drive.SetBurnSpeed(recorder::SpeedOfChoice(shown.list, 1, false));
  }
  Drives().ShowSpeeds(shown.list, shown.choice);
}

// The argument is not needed, since ApplySpeed asks the panel for its current choice.
void ImprinaWindow::ChooseSpeed(int) { ApplySpeed(); }

// Sends the panel's choice to the engine. It runs when the user picks a speed and again before
// each copy, so the engine has the displayed speed when the burn starts.
void ImprinaWindow::ApplySpeed() {
  if (!Sdk().Active()) return;
  Sdk().SetBurnSpeed(
      recorder::SpeedOfChoice(Drives().Speeds(), Drives().SpeedChoice(), settings_.lowSpeed));
}

QString ImprinaWindow::DriveLetter() { return Drives().DriveEntry().left(1); }

// Used together with a change of page: off while the progress page is shown, on again in
// ShowImagePage.
void ImprinaWindow::EnableCommands(bool on) {
  for (QMenu* menu : {fileMenu_, recorderMenu_, helpMenu_}) menu->menuAction()->setEnabled(on);
  toolbar_->setVisible(on);
}

// The progress page stays up after a run until the user leaves it, so this can be true while
// nothing is busy. That is why Burn and ShowOptions test both, and why BeforeBurn can use it to
// tell a further copy from a first one.
bool ImprinaWindow::ProgressShown() const { return pages_->currentWidget() == page_; }

// Returning true ends the handling of an event here. Events that are not of interest go on to the
// base class, which may have filters of its own.
bool ImprinaWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == space_ && event->type() == QEvent::MouseButtonRelease) {
    ChooseDiscColour();
    return true;
  }
  if (watched == projectPage_) {
    if (event->type() == QEvent::DragEnter) {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      const auto urls = static_cast<QDropEvent*>(event)->mimeData()->urls();
      // Only the first of several dropped files is taken, and only if it is a local one. Anything
      // else is swallowed without a message.
      if (!urls.isEmpty() && urls.front().isLocalFile()) SetImageFile(urls.front().toLocalFile());
      return true;
    }
  }
  return DiscToolWindow::eventFilter(watched, event);
}

// ---- Commands beside Burn

void ImprinaWindow::ShowOptions() {
  if (Busy() || ProgressShown()) return;
  OptionsDialog dialog(settings_, Context().SharedSettings(), this);
  if (runOptions_(dialog) != QDialog::Accepted) return;
  // Compared before settings_ is overwritten, as the old value is gone afterwards. The speed list
  // depends on lowSpeed, so it has to be rebuilt when that changes. A cancelled dialog leaves
  // settings_ untouched.
  const bool speedRuleChanged = dialog.Result().lowSpeed != settings_.lowSpeed;
  settings_ = dialog.Result();
  if (speedRuleChanged) RefreshDrive();
}

void ImprinaWindow::ShowDiscInformation() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || Busy()) return;
  Sdk().SetBurnDevice(slot);
  // Read afresh, so that the form describes the disc that is in the recorder now and not the one
  // found at the last refresh.
  disc_ = ReadDisc();
  recorder::SdkDiscSource source(Sdk());
  recorder::DiscInfoForm form(recorder::DescribeDisc(disc_.medium, disc_.noDisc, source),
                              DiscToolWindow::Words().close, this);
  form.exec();
}

void ImprinaWindow::Eject() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || Busy()) return;
  recorder::UnlockAndEject(Sdk(), slot, true);
  // The disc may have left the recorder, so the display and the speeds are read again.
  RefreshDrive();
}

// Erases on the user's request, apart from any burn. Its job runs on the shared runner, but
// burning_ stays false, so JobFinished ignores the end of it and the result is taken from the
// form.
void ImprinaWindow::EraseDisc() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || Busy()) return;
  disc_ = ReadDisc();
  if (disc_.noDisc) {
    Report(words_.noDisc, true);
    return;
  }
  if (!recorder::IsErasable(disc_.medium.MediumTypeCode)) {
    Report(words_.noErase, true);
    return;
  }
  const QString question = words_.inDrive + QStringLiteral(" \"") + DriveLetter() +
                           QStringLiteral(":\" ") + words_.willErase + QLatin1Char('\n') +
                           words_.eraseNote + QStringLiteral("\n\n") + words_.okErase;
  if (!ask_(question)) return;
  QString error;
  {
    recorder::EraseForm form(Sdk(), *runner_, true, words_.erasing, this);
    form.exec();
    // The text is copied out before the form is destroyed at the end of the block. An empty text
    // means that the erase succeeded.
    error = form.Error();
  }
  Report(error.isEmpty() ? words_.eraseSuccess : error, !error.isEmpty());
  RefreshDrive();
}

// ---- The burn road

void ImprinaWindow::Burn() {
  if (Busy() || ProgressShown()) return;
  if (Drives().DriveSlot() <= 0 || !Sdk().Active()) return;
  // The count of finished copies starts at 0, and FinishBurnJob raises it after each copy.
  // runFailed_ is cleared here and not per copy, so one bad copy marks the whole run as failed
  // even if later ones succeed.
  copies_ = {settings_.copies, 0};
  runFailed_ = false;
  page_->Enter(windowTitle());
  // The setting presets "Verify disc" for the run; what the user makes of the box then holds
  // for every later copy of it.
  page_->VerifyBox()->setChecked(settings_.verify);
  BeforeBurn();
}

QString ImprinaWindow::RequiredText() const {
  return words_.required + QLatin1Char(' ') + words_.empty + RequiredKind(imageBytes_);
}

// The insert prompt for the recorder; true when the user went on.
bool ImprinaWindow::Prompt(const QString& message, const QString& media) {
  // Unattended, nobody answers and the run fails: what the prompt would ask about is its error.
  if (commandLine_.exitAfterRun) PrintError(message);
  recorder::InsertDiscPrompt::Words words;
  words.caption = words_.promptCaption;
  words.ok = words_.ok;
  words.cancel = page_->Words().cancel;
  recorder::InsertDiscPrompt prompt(Sdk(), Drives().DriveSlot(), DriveLetter(), message, media,
                                    words, this);
  return runPrompt_(prompt);
}

// Checks the image and the disc before every copy: Burn calls it for the first, FinishBurnJob for
// each further one. Whenever the user accepts a prompt, the method starts again from the top,
// since another disc may be in the recorder and nothing learned about the old one still holds.
// Only when all checks pass does it go on to RunPrepareAndBurn.
void ImprinaWindow::BeforeBurn() {
  // A run stops at any check that cannot go on: a further copy ends the run as it stands, not
  // done, a first one leaves the window as it was. The run stopped before a burn, mostly by the
  // user (a prompt or the erase question declined): the computer is not shut down.
  const auto stop = [this] {
    if (ProgressShown()) {
      runFailed_ = true;
      EndRun(false);
    } else if (commandLine_.exitAfterRun) {
      runFailed_ = true;
      EndRun(false);
    }
  };
  // An empty field opens the file dialog first. An unattended run has nobody to use it and goes
  // straight to the error below.
  if (image_->text().trimmed().isEmpty() && !commandLine_.exitAfterRun) {
    const QString chosen = chooseFile_();
    if (!chosen.isEmpty()) SetImageFile(chosen);
  }
  const QString path = image_->text().trimmed();
  if (path.isEmpty()) {
    Fail(words_.selectImage);
    return stop();
  }
  if (!QFileInfo(path).isFile()) {
    Fail(words_.noImage);
    return stop();
  }
  // The size is that of the file the field names now, read afresh: the field may have been
  // typed into, or the file changed, since it was chosen.
  SetImageFile(path);
  if (sizeSource_.isEmpty()) return stop();

  Sdk().SetBurnDevice(Drives().DriveSlot());
  disc_ = ReadDisc();
  const QString media = QStringLiteral("\n\n") + RequiredText();
  if (disc_.noDisc) {
    if (Prompt(words_.noDisc, words_.insertEmpty + media)) return BeforeBurn();
    return stop();
  }
  // Tested before the state of the disc, so a disc that is too small is refused before the user is
  // asked to erase it. The available room comes in MiB and is turned back into bytes because
  // WholeMiBText expects bytes.
  if (const auto shortfall = CheckCapacity(disc_.medium, RouteOf(path), imageBytes_)) {
    const QString message =
        words_.notEnough + QLatin1Char('\n') + WholeMiBText(shortfall->availableMiB * 1048576.0) +
        QLatin1Char(' ') + words_.available + QStringLiteral(", ") +
        Grouped(shortfall->requiredMiB) + QLatin1Char(' ') + words_.requiredMb + QLatin1Char('.');
    if (Prompt(message, words_.insertAnother + media)) return BeforeBurn();
    return stop();
  }
  // Kept for the start method, which passes it to the progress page as the unit of the speed
  // display.
  speedUnit_ = recorder::SpeedUnitOf(disc_.medium.MediumTypeCode);
  recorder::SdkDiscSource source(Sdk());
  switch (recorder::CheckTarget(disc_, source)) {
    case recorder::TargetState::NoDisc:
      if (Prompt(words_.noDisc, words_.insertEmpty + media)) return BeforeBurn();
      return stop();
    case recorder::TargetState::Blank:
      break;
    case recorder::TargetState::Erasable: {
      // Declining and failing both stop the run, but only a failure has an error to show. After a
      // successful erase the disc is read again, because disc_ still describes its former
      // contents.
      const recorder::EraseOfferResult erased = offer_->Run(this);
      if (erased.answer == recorder::EraseOfferAnswer::Declined) return stop();
      if (erased.answer == recorder::EraseOfferAnswer::Failed) {
        ShowError(erased.error);
        runFailed_ = true;
        return stop();
      }
      disc_ = ReadDisc();
      break;
    }
    case recorder::TargetState::NotWritable:
      if (Prompt(words_.notEmpty, words_.insertEmpty + media)) return BeforeBurn();
      return stop();
  }
  RunPrepareAndBurn();
}

// The point where the window changes from checking to burning. Once the progress page is shown, a
// failure has to go through PrepareFailed so that the run is ended and logged.
void ImprinaWindow::RunPrepareAndBurn() {
  page_->Enter(page_->BaseCaption());
  pages_->setCurrentWidget(page_);
  EnableCommands(false);
  page_->SetAction(words_.prepare + QStringLiteral("..."));
  ApplySpeed();
  StartBurnJob();
}

void ImprinaWindow::StartBurnJob() {
  // These two flags belong to a single copy and start afresh with each. runFailed_ is left alone,
  // as it covers the whole run.
  jobFailed_ = false;
  verifyFailed_ = false;
  auto& desktop = Context().Session();
  desktop.SetTaskbarProgress(framework::TaskbarStyle::None, 0);
  // The lines naming the drive, the disc and the image are written only into an empty log. A
  // further copy adds just its own header to the lines already there.
  if (Log().Lines().empty()) {
    AddToLog(page_->BaseCaption(), LogKind::Information);
    AddToLog(Drives().DriveEntry(), LogKind::Information);
    AddToLog(recorder::DiscTypeText(disc_.medium) + QStringLiteral(", ") +
                 QString::number(Sdk().BurnSpeed()) + QLatin1Char(' ') + page_->Words().kbs,
             LogKind::Information);
    AddToLog(image_->text().trimmed(), LogKind::Information);
  }
  page_->StartClock();
  AddToLog(QString(), LogKind::Information);
  AddToLog(copies_.Header(page_->Words()), LogKind::Summary);
  page_->Log(words_.prepare);
  // The speed the summary names when the write is too short to be measured.
  chosenSpeed_ = Sdk().SpeedToText(Sdk().BurnSpeed());
  // Drops the type left from choosing the image. The start method picked by HandImage then sets
  // the one its kind of image needs.
  Sdk().SetProjectType(TProjectType::ptNone);
  if (!HandImage()) return;
}

// Hands the image to the engine by its kind and starts the job; false, with the run ended,
// when the engine took it not.
bool ImprinaWindow::HandImage() {
  switch (RouteOf(image_->text().trimmed())) {
    case ImageRoute::Iso:
      return StartIso();
    case ImageRoute::CueSheet:
      return StartCueSheet();
    case ImageRoute::Raw:
      return StartRaw();
  }
  return false;
}

// Starts from the engine's present options and changes four of them, so the others keep their
// values. Each start method calls it right after setting its project type.
void ImprinaWindow::ApplyBurnSettings() {
  framework::sdk::TBurningOptions options = Sdk().Options();
  using S = framework::sdk::TBurningOptionSwitch;
  options.CacheSize = settings_.CacheBytes();
  options.Switches.Set(S::osFinalize, settings_.finalize);
  options.Switches.Set(S::osUnderrunProtection, settings_.burnProof);
  options.Switches.Set(S::osPerformOPC, settings_.opc);
  Sdk().SetOptions(options);
}

// The shortest of the three ways: the engine burns the file directly, so there is no project to
// fill or prepare. The path is captured by value and stays valid however late the runner calls the
// function.
bool ImprinaWindow::StartIso() {
  Sdk().SetProjectType(TProjectType::ptUDFDVD);
  ApplyBurnSettings();
  page_->Follow(words_.writing + QStringLiteral("..."), speedUnit_);
  JobStartLines();
  const QString path = image_->text().trimmed();
  StartJob([this, path] { return Sdk().BurnISO(path) ? 0 : Sdk().LastError(); });
  return true;
}

// The sheet is added to the project as its one file, and the project must be prepared before Burn.
// A failure in either step has already ended the run through PrepareFailed when false is returned.
bool ImprinaWindow::StartCueSheet() {
  Sdk().SetProjectType(TProjectType::ptCue);
  ApplyBurnSettings();
  const QString cue = CueSheetOf(image_->text().trimmed());
  if (!Sdk().AddFile(cue, QStringLiteral("\\"), QFileInfo(cue).fileName(), false,
                     TSavePath::spDontSavePath)) {
    // The code for too much data gets plain words. Any other failure is shown as the engine's
    // number followed by its text.
    PrepareFailed(Sdk().LastError() == kTooMuchData ? words_.noSpace
                                                    : QString::number(Sdk().LastError()) +
                                                          QLatin1Char(' ') + Sdk().LastErrorText());
    return false;
  }
  if (!PrepareProject()) return false;
  page_->Follow(words_.writing + QStringLiteral("..."), speedUnit_);
  JobStartLines();
  StartJob([this] { return Sdk().Burn() ? 0 : Sdk().LastError(); });
  return true;
}

bool ImprinaWindow::StartRaw() {
  Sdk().SetProjectType(TProjectType::ptRaw);
  ApplyBurnSettings();
  const QString path = image_->text().trimmed();
  // The layout is the image's own, as the engine's image reader finds it: every track's
  // sector form and size, its pre-gap and its place in the file. What raw tracks cannot
  // describe is refused here, before anything is written.
  std::vector<framework::sdk::TRawTrack> tracks;
  QString reason;
  if (!Sdk().GetImageRawLayout(path, tracks, reason)) {
    const QString why = reason.isEmpty() ? Sdk().LastErrorText() : reason;
    PrepareFailed(words_.unknownFormat + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    return false;
  }
  if (!Sdk().SetRawDataFile(path)) {
    PrepareFailed(words_.unknownFormat);
    return false;
  }
  // Tracks are handed over one by one in the order in which the layout lists them. The first one
  // refused ends the run before anything is prepared or written.
  for (const auto& t : tracks) {
    if (!Sdk().AddRawTrack(t.Number, t.Index, t.Format, t.DataTypeMask, t.IgnoreDataMask,
                           t.StartAddress, t.Length, t.Offset)) {
      PrepareFailed(words_.unknownFormat + QStringLiteral(": ") + Sdk().LastErrorText());
      return false;
    }
  }
  Sdk().SetImageFilePath(QString());
  if (!PrepareProject()) return false;
  page_->Follow(words_.writing + QStringLiteral("..."), speedUnit_);
  JobStartLines();
  StartJob([this] { return Sdk().Burn() ? 0 : Sdk().LastError(); });
  return true;
}

// Lays the project out under the wait form; false, with the run ended, when it failed.
bool ImprinaWindow::PrepareProject() {
  bool prepared = false;
  // The form runs the step and returns when it is over, so the local variable captured by
  // reference is still alive and holds the result on the next line.
  recorder::RunWithWaitForm(this, words_.prepare + QStringLiteral("..."),
                            [this, &prepared] { prepared = Sdk().Prepare(); });
  if (prepared) return true;
  PrepareFailed(Sdk().LastError() == kTooMuchData ? words_.noSpace
                                                  : QString::number(Sdk().LastError()) +
                                                        QLatin1Char(' ') + Sdk().LastErrorText());
  return false;
}

// A start that failed before the job: the run ends as a failure, the window usable again.
void ImprinaWindow::PrepareFailed(const QString& reason) {
  // The flag must be set before FinishBurnJob, which reads it to leave out the summary and to keep
  // the disc in the drive. Stopping the copies keeps the remaining ones from being tried after the
  // same failure.
  jobFailed_ = true;
  copies_.Stop();
  LogError(ToolLog::Stamp(words_.prepareFailed + QStringLiteral(" (") + reason + QLatin1Char(')')));
  page_->SetAction(words_.prepareFailed);
  page_->JobEnded(false);
  FinishBurnJob();
}

// Called by each start method after the page follows the job and before the job starts, so these
// lines stand ahead of anything the job itself logs.
void ImprinaWindow::JobStartLines() {
  if (settings_.keepAwake) page_->Log(words_.noSleep);
  if (settings_.opc) page_->Log(words_.opcActive);
  page_->Log(words_.preparing);
  if (page_->CancelButton().isEnabled()) page_->CancelButton().setFocus();
}

// The function returns 0 when the engine accepted the burn and the engine's error code otherwise.
// burning_ is set before Start, because JobFinished drops every result that arrives while it is
// false. If the runner refuses the job, the flag is taken back and the run ends like any failed
// start.
void ImprinaWindow::StartJob(std::function<int()> start) {
  burning_ = true;
  if (!runner_->Start(std::move(start))) {
    burning_ = false;
    PrepareFailed(words_.burnFailed);
  }
}

void ImprinaWindow::FirstProgress(double imageSize) {
  page_->Log(recorder::SizeText(imageSize, page_->Words()));
  page_->Log(words_.burnStart);
}

void ImprinaWindow::JobFinished(const framework::JobResult& result) {
  // The erase form's jobs end through the same runner.
  if (!burning_) return;
  // Cleared at once, so that one burn is handled once and a later job on the same runner is not
  // mistaken for it.
  burning_ = false;
  const bool succeeded = result.Succeeded();
  if (succeeded) {
    jobFailed_ = false;
    page_->SetAction(words_.success);
    page_->Log(words_.burnSuccess, LogKind::Success);
  } else {
    // A job that ran carries its own error text. One that never started has none of its own, so
    // the engine's last error is used.
    const QString error = result.started ? result.error : Sdk().LastErrorText();
    jobFailed_ = true;
    copies_.Stop();
    LogError(ToolLog::Stamp(words_.burnFailed + QStringLiteral(" (") + error + QLatin1Char(')')));
    page_->SetAction(words_.failed);
  }
  page_->JobEnded(succeeded);
  // The box decides as it stands now: it may have been changed while the disc was written.
  if (succeeded && page_->VerifyBox()->isChecked()) {
    StartVerify();
  } else {
    // A failed burn also comes this way, without a read-back, since there is no finished disc to
    // compare.
    FinishBurnJob();
  }
}

void ImprinaWindow::StartVerify() {
  // The written project is dropped before the disc is read back through the same engine.
  Sdk().ClearAll();
  // The disc is read through the engine's session reader: Linux did not mount it, and no
  // mount of the old file system is left to be forgotten.
  page_->Log(words_.verifyStart);
  page_->SetDiscCaption(words_.verifyProgress);
  page_->DiscBar().setValue(0);
  page_->SetWrittenText(QStringLiteral("0 ") + words_.checked);
  verifying_ = true;
  verifyFailed_ = false;
  readBack_ = std::make_unique<recorder::ReadBack>(Sdk());
  connect(readBack_.get(), &recorder::ReadBack::Reading, this,
          [this](const QString& path, int files) {
            // The bar counts files and stays full once its maximum is reached, while the text
            // beside it goes on counting. With a maximum of 100, the file numbered 150 shows a
            // full bar and the number 150.
            if (page_->DiscBar().value() < page_->DiscBar().maximum()) {
              page_->DiscBar().setValue(std::min(files, page_->DiscBar().maximum()));
            }
            page_->SetWrittenText(QString::number(files) + QLatin1Char(' ') + words_.checked);
            page_->BufferCaption().setText(words_.verifyFile + QLatin1Char(' ') +
                                           path.section(QLatin1Char('\\'), -1));
          });
  connect(readBack_.get(), &recorder::ReadBack::Failed, this,
          [this](const recorder::ReadFailure& failure) {
            LogError(ToolLog::Stamp(words_.unableRead + QLatin1Char(' ') +
                                    framework::ShownDiscPath(failure.folder + failure.name)));
          });
  connect(readBack_.get(), &recorder::ReadBack::Finished, this, &ImprinaWindow::VerifyFinished);
  // When the walk cannot start, an unreadable result is made up and passed on by hand, so that
  // this case ends in VerifyFinished like every other.
  if (!readBack_->Start()) {
    recorder::ReadBackResult nothing;
    nothing.treeUnreadable = true;
    VerifyFinished(nothing);
  }
}

void ImprinaWindow::VerifyFinished(const recorder::ReadBackResult& result) {
  // The caption was borrowed to show the name of the file being read and gets its normal text
  // back.
  page_->BufferCaption().setText(page_->Words().buffer + QLatin1Char(':'));
  // A walk without errors that found no files proves nothing about the disc, so it counts as a
  // failure too.
  if (result.Succeeded() && result.files > 0) {
    page_->Log(words_.verifySuccess + QStringLiteral(" (") + QString::number(result.files) +
                   QLatin1Char(' ') + words_.checked + QLatin1Char(')'),
               LogKind::Success);
  } else {
    // The disc is still ejected and further copies follow, but the run does not end as a
    // success: a disc that does not read back is not a good one.
    verifyFailed_ = true;
    runFailed_ = true;
    LogError(ToolLog::Stamp(words_.verifyFailed));
  }
  // Must be cleared before FinishBurnJob, which may lead to the window being closed: closeEvent
  // refuses to close while this flag is set.
  verifying_ = false;
  // The walk has ended on the worker; the object goes once this signal has been handled.
  readBack_.release()->deleteLater();
  FinishBurnJob();
}

// The end of every job, and of a start that failed once the progress page was shown.
void ImprinaWindow::FinishBurnJob() {
  if (Sdk().Active()) Sdk().ClearAll();
  // The summary is left out after a failure and when the log is too short for a write to have
  // taken place.
  if (Log().Lines().size() > kSummaryAfterLines && !jobFailed_) {
    AddToLog(QString(), LogKind::Information);
    page_->LogTotalTime();
    page_->LogAverageSpeed(chosenSpeed_);
  }
  if (jobFailed_) runFailed_ = true;
  page_->RunEnded(!jobFailed_ && !verifyFailed_);
  // Called after a failed burn as well, but then without the request to eject, whatever the
  // setting says. A failed read-back does not hold the disc back.
  recorder::UnlockAndEject(Sdk(), Drives().DriveSlot(), settings_.eject && !jobFailed_);
  page_->SaveLog(false);
  ++copies_.done;
  if (copies_.More()) {
    AddToLog(QString(), LogKind::Information);
    setWindowTitle(page_->BaseCaption());
    // The next copy starts from the event loop, after the handler that led here has returned.
    // Calling BeforeBurn directly would nest each copy inside the end of the one before.
    QTimer::singleShot(0, this, &ImprinaWindow::BeforeBurn);
    return;
  }
  EndRun();
}

// The run is over: shut down (after a burn), close after "-X", or stay with the finished
// progress page.
void ImprinaWindow::EndRun(bool mayShutDown) {
  // Set before the signal, so that whoever listens to RunEnded finds the final exit code.
  exitCode_ = runFailed_ ? 1 : 0;
  emit RunEnded();
  // With the progress page shown, that page decides whether the run closes the window. Without it,
  // as after a failed check of the first copy, only the command line counts, and the close is done
  // here.
  const bool closing = ProgressShown()
                           ? page_->CloseAfterRun(commandLine_.exitAfterRun, mayShutDown)
                           : commandLine_.exitAfterRun;
  if (closing && !ProgressShown()) close();
  // Takes up a close that closeEvent refused during the read-back.
  if (!closing && closeAfterRun_) close();
}

// The read-back is tested first, because it runs outside the runner: Busy alone would not report
// it. It stops without a question, while stopping a burn has to be confirmed, since that can spoil
// the disc.
void ImprinaWindow::CancelJob() {
  if (verifying_) {
    // One line for the stop, however often it is asked for.
    if (readBack_->Stopping()) return;
    readBack_->Cancel();
    LogError(ToolLog::Stamp(words_.cancelled));
    return;
  }
  if (!runner_->Busy()) return;
  if (!AskToStopJob(words_.cancel1 + QStringLiteral("\n\n") + words_.cancel2)) return;
  page_->Cancelling();
  runner_->Cancel();
}

// The way back from a finished run. Leaving the progress page is what lets Burn and ShowOptions
// work again, as both refuse while it is shown.
void ImprinaWindow::ShowImagePage() {
  page_->Leave();
  pages_->setCurrentWidget(projectPage_);
  EnableCommands(true);
  burn_->setFocus();
}

// Shows a message to a user or, unattended, prints it and marks the run as failed. The base class
// is called by name in the attended case. The message sink of an unattended window leads here, and
// that branch returns no call to Warn, so the two do not circle.
void ImprinaWindow::Fail(const QString& text) {
  if (!commandLine_.exitAfterRun) {
    DiscToolWindow::Warn(text);
    return;
  }
  PrintError(text);
  runFailed_ = true;
  exitCode_ = 1;
}

// Errors of an unattended run are printed as well as logged, because the window with the log
// closes at the end.
void ImprinaWindow::LogError(const QString& text) {
  AddToLog(text, LogKind::Error);
  if (commandLine_.exitAfterRun) PrintError(text);
}

void ImprinaWindow::closeEvent(QCloseEvent* event) {
  // The read-back is no engine job: it stops as Cancel stops it, and the window stays until the
  // walk has stopped.
  if (verifying_) {
    CancelJob();
    // Remembers the wish to close. The end of the read-back leads through VerifyFinished and
    // FinishBurnJob to EndRun, which closes the window then.
    closeAfterRun_ = true;
    event->ignore();
    return;
  }
  DiscToolWindow::closeEvent(event);
  // A close that the base class refused, and a window whose start failed, write nothing, so the
  // stored device and colour stay as they were.
  if (!event->isAccepted() || StartFailed()) return;
  // Turns the slot back into a place counted from 0. With no recorder chosen the slot is 0, and
  // the lower bound stores 0 instead of -1.
  settings_.device = std::max(Drives().DriveSlot() - 1, 0);
  settings_.StoreWindow(Context().SharedSettings());
  Context().SharedSettings().Save();
}

}  // namespace imprina
