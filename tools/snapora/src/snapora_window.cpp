/*
 * Runs the tool's window from reading a disc to the finished image. Backup reads the medium, makes
 * a plan, asks what has to be asked and checks the room before StartImageJob hands the copy to
 * runner_; JobFinished then completes the cue sheet, logs the outcome and sets the exit code.
 * plan_ and copyRunning_ carry the copy from start to end, while a busy runner_ holds back the
 * other disc commands. Started applies the command line; with exitAfterJob a refusal closes the
 * window with exit code 1 instead of showing a message.
 */
#include "snapora_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "cue_text.h"
#include "framework/desktop.h"
#include "framework/language.h"
#include "framework/settings.h"
#include "recorder/disc_description.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"
#include "recorder/erase_form.h"
#include "recorder/medium_rules.h"
#include "recorder/progress_page.h"
#include "snapora_options.h"
#include "window/tool_window.h"

namespace snapora {
namespace {

using framework::LogKind;
using framework::sdk::TExtendedMediumType;
using framework::sdk::TMediumStatus;

const QString kStateSection = QStringLiteral("Snapora");
// Sectors compared at a time when an image is verified; the copy itself does not use it.
constexpr int kSectorsPerRead = 8;

void PrintError(const QString& text) {
  // The converted bytes are a temporary that lives until the end of this statement, long enough
  // for fprintf.
  std::fprintf(stderr, "snapora: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

void Embolden(QWidget* widget) {
  QFont bold = widget->font();
  bold.setBold(true);
  widget->setFont(bold);
}

QLabel* ValueLabel() {
  auto* label = new QLabel(QStringLiteral("..."));
  // Disc names come from the medium; as plain text a label such as "<b>X</b>" is shown as it
  // stands, not taken as markup.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return label;
}

}  // namespace

// The order of the steps matters: the runner exists before the progress page that refers to it,
// and the buttons exist before BuildTexts, which copies their pointers into its setters. The
// command line is not acted on here but in Started, when the texts are in place.
SnaporaWindow::SnaporaWindow(framework::ToolContext& context, CommandLine commandLine,
                             QWidget* parent)
    : DiscToolWindow(context,
                     {kStateSection, false, false, QStringLiteral("v17.5"),
                      QStringLiteral("BackupDisc"), QStringLiteral("Disc Backup")},
                     parent),
      commandLine_(std::move(commandLine)),
      options_(
          recorder::LoadReadOptions(context.SharedSettings(), recorder::ReadOptionParts::All())),
      pages_(new QStackedWidget),
      mainPage_(new QWidget) {
  runner_ = std::make_unique<framework::JobRunner>(context.Session(), [this] { Sdk().Abort(); });
  runner_->Attach(Sdk());
  runner_->SetKeepAwake(context.SharedSettings().Boolean(
      QString::fromLatin1(framework::kSharedSection), QStringLiteral("Sleep"), true));
  SetJobRunner(runner_.get());
  connect(runner_.get(), &framework::JobRunner::Finished, this, &SnaporaWindow::JobFinished);

  // Questions, the save dialog and modal dialogs go through function members, so one assignment
  // changes how all their callers behave, as the exitAfterJob branch below does with question_.
  question_ = [this](const QString& text) {
    return QMessageBox::question(this, QString::fromLatin1(framework::kSuiteName), text,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  };
  // Gives the chosen path, or an empty string when the user cancels; both callers leave the path
  // field alone in that case. The filter is split when the dialog opens, so it follows the current
  // language.
  saveDialog_ = [this] {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(imageFilter_.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(QStringLiteral("iso"));
    // The window asks about the file it will write, which may differ from the one chosen.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!imagePath_->text().isEmpty()) dialog.selectFile(imagePath_->text());
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
  };
  runDialog_ = [](QDialog& dialog) { return dialog.exec(); };
  if (commandLine_.exitAfterJob) {
    // Messages reach stderr first, so a calling script has the text even while the box is still
    // open.
    SetMessageSink([this](const QString& text) {
      PrintError(text);
      QMessageBox::warning(this, QString::fromLatin1(framework::kSuiteName), text);
    });
    // Nobody is there to answer: a question counts as Cancel, and the run fails.
    question_ = [](const QString& text) {
      PrintError(text);
      return false;
    };
  }

  progress_ = new recorder::ProgressPage(*this, *runner_, {false, false, false});
  BuildMainPage();
  pages_->addWidget(mainPage_);
  pages_->addWidget(progress_);
  setCentralWidget(pages_);
  BuildMenus();
  BuildTexts();
  progress_->AddTexts(Texts());
  connect(&progress_->CancelButton(), &QPushButton::clicked, this, &SnaporaWindow::CancelJob);
  connect(&progress_->AdvanceButton(), &QPushButton::clicked, this, &SnaporaWindow::Advance);
  // Cancel stops the job at once; a close asks first.
  SetCancelQuestion(
      [this] { return runner_->Busy() && AskToStopJob(cancelQuestion_) && CancelJob(); });
  // The slot in the signal is dropped, since RefreshDisc asks the drive panel for the current one.
  connect(&Drives(), &recorder::DrivePanel::DriveChosen, this, [this](int) { RefreshDisc(); });
  ShowMainPage(true);
}

SnaporaWindow::~SnaporaWindow() = default;

void SnaporaWindow::BuildMainPage() {
  typeValue_ = ValueLabel();
  nameValue_ = ValueLabel();
  sizeValue_ = ValueLabel();
  statusValue_ = ValueLabel();
  auto* facts = new QFormLayout;
  // The suffix adds the colon that some of the texts lack: "Disc type" becomes "Disc type:", while
  // "Data size:" brings its own and gets an empty suffix.
  const struct {
    QLabel* value;
    const char *section, *key, *english, *suffix;
  } kRows[] = {{typeValue_, "v3.0", "DiscType", "Disc type", ":"},
               {nameValue_, "Captions2", "DiscName", "Disc name", ":"},
               {sizeValue_, "v11.1", "TotalSize", "Data size:", ""},
               {statusValue_, "v3.0", "DiscStatus", "Disc status", ":"}};
  for (const auto& row : kRows) {
    auto* caption = new QLabel;
    facts->addRow(caption, row.value);
    const QString suffix = QString::fromLatin1(row.suffix);
    // The setter runs after this loop has ended, so it keeps its own copies of the label pointer
    // and the suffix; a reference to row would dangle.
    Texts().Add(QString::fromLatin1(row.section), QString::fromLatin1(row.key),
                QString::fromLatin1(row.english),
                [caption, suffix](const QString& t) { caption->setText(t + suffix); });
  }

  backup_ = new QPushButton;
  info_ = new QPushButton;
  erase_ = new QPushButton;
  optionsButton_ = new QPushButton;
  Embolden(backup_);
  backup_->setDefault(true);
  backup_->setIcon(recorder::DiscIcon(recorder::DiscPicture::Disc));
  info_->setIcon(recorder::DiscIcon(recorder::DiscPicture::Session));
  auto* toolbar = new QHBoxLayout;
  for (QPushButton* b : {backup_, info_, erase_, optionsButton_}) toolbar->addWidget(b);
  toolbar->addStretch();
  connect(backup_, &QPushButton::clicked, this, &SnaporaWindow::Backup);
  connect(info_, &QPushButton::clicked, this, &SnaporaWindow::ShowDiscInformation);
  connect(erase_, &QPushButton::clicked, this, &SnaporaWindow::Erase);
  connect(optionsButton_, &QPushButton::clicked, this, &SnaporaWindow::ShowOptions);

  imagePath_ = new QLineEdit;
  window::TakeDroppedFile(imagePath_);
  browse_ = new QPushButton;
  connect(browse_, &QPushButton::clicked, this, &SnaporaWindow::Browse);
  // Enter in the path field starts the copy just as the button does, with the same checks in
  // Backup.
  connect(imagePath_, &QLineEdit::returnPressed, this, &SnaporaWindow::Backup);
  auto* destinationLabel = new QLabel;
  destinationLabel->setBuddy(imagePath_);
  Texts().Add(QStringLiteral("v3.1.2"), QStringLiteral("ImagePath"),
              QStringLiteral("Disc image path:"),
              [destinationLabel](const QString& t) { destinationLabel->setText(t); });
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(imagePath_, 1);
  pathRow->addWidget(browse_);

  auto* layout = new QVBoxLayout(mainPage_);
  layout->addLayout(toolbar);
  auto* top = new QHBoxLayout;
  // The drive panel comes from the base class; the layout only gives it a place on the main page.
  top->addWidget(&Drives(), 0, Qt::AlignTop);
  top->addLayout(facts, 1);
  layout->addLayout(top);
  layout->addWidget(destinationLabel);
  layout->addLayout(pathRow);
  layout->addStretch();
  setMinimumSize(420, 320);
}

// Menus and actions start without text and get it from the setters at the end. Each command calls
// the same method as its button, so a check belongs in that method, where the menu, the shortcut
// and the button all pass.
void SnaporaWindow::BuildMenus() {
  fileMenu_ = menuBar()->addMenu(QString());
  recorderMenu_ = menuBar()->addMenu(QString());
  helpMenu_ = menuBar()->addMenu(QString());
  auto* burn = fileMenu_->addAction(QString(), this, &SnaporaWindow::Backup);
  burn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  auto* options = fileMenu_->addAction(QString(), this, &SnaporaWindow::ShowOptions);
  options->setShortcut(QKeySequence(Qt::Key_F10));
  fileMenu_->addSeparator();
  // The entry takes over the state of the Backup button each time the menu opens.
  connect(fileMenu_, &QMenu::aboutToShow, this,
          [this, burn] { burn->setEnabled(backup_->isEnabled()); });
  AddWindowCommands(fileMenu_, helpMenu_);

  auto* refresh = recorderMenu_->addAction(QString(), this, &SnaporaWindow::RefreshDisc);
  auto* info = recorderMenu_->addAction(QString(), this, &SnaporaWindow::ShowDiscInformation);
  info->setShortcut(QKeySequence(Qt::Key_F5));
  auto* eject = recorderMenu_->addAction(QString(), this, &SnaporaWindow::Eject);
  eject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  auto* erase = recorderMenu_->addAction(QString(), this, &SnaporaWindow::Erase);
  erase->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));

  // These helpers return setters that hold the action or menu by pointer value, because the
  // setters run after BuildMenus has returned.
  const auto text = [](QAction* action) {
    return [action](const QString& t) { action->setText(t); };
  };
  const auto menu = [](QMenu* m) { return [m](const QString& t) { m->setTitle(t); }; };
  auto& t = Texts();
  const auto add = [&t](const char* section, const char* key, const char* english,
                        std::function<void(const QString&)> apply) {
    t.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
          std::move(apply));
  };
  add("v3.0", "File", "&File", menu(fileMenu_));
  add("v17.5", "Backup", "Backup", text(burn));
  add("v2.3.3", "Options", "Options", text(options));
  add("Menus", "Recorder", "&Recorder", menu(recorderMenu_));
  add("Captions3", "Refresh", "Refresh", text(refresh));
  add("v2.3.0", "Probera", "Disc Information", text(info));
  add("Menus", "Eject", "Eject Disc", text(eject));
  add("v3.0", "Erase", "Erase disc", text(erase));
  add("Menus", "Help", "&Help", menu(helpMenu_));
}

void SnaporaWindow::BuildTexts() {
  auto& t = Texts();
  // The buttons' letters are given with the others' once every text is known (Started).
  const auto button = [](QPushButton* b, const QString& hint) {
    return [b, hint](const QString& text) {
      b->setText(text);
      b->setToolTip(text + hint);
    };
  };
  t.Add(QStringLiteral("v17.5"), QStringLiteral("Backup"), QStringLiteral("Backup"),
        button(backup_, QStringLiteral(" (Ctrl+B)")));
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Probera"), QStringLiteral("Disc Information"),
        button(info_, QStringLiteral(" (F5)")));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Erase"), QStringLiteral("Erase disc"),
        button(erase_, QStringLiteral(" (Ctrl+Del)")));
  t.Add(QStringLiteral("v2.3.3"), QStringLiteral("Options"), QStringLiteral("Options"),
        button(optionsButton_, QStringLiteral(" (F10)")));
  t.Add(QStringLiteral("Buttons"), QStringLiteral("Browse"), QStringLiteral("Browse"),
        [this](const QString& text) { browse_->setText(text); });

  // Each row ties a translatable text to the member that holds it. A translation has to keep what
  // the code relies on: the %1 in the overwrite and missing-drive texts, which arg() fills, and
  // the ";;" between the filters, at which the save dialog splits them.
  const struct {
    const char *section, *key, *english;
    QString* field;
  } kWords[] = {
      {"v17.5", "BackupDisc", "Disc Backup", &caption_},
      {"Strings2", "CopyingImage", "Copying to image", &copying_},
      {"Strings2", "Destination", "Destination:", &destination_},
      {"v18.0", "Correction", "Error correction activated", &correction_},
      {"v18.0", "FullCapacity", "Backup full capacity", &fullCapacity_},
      {"v10.5", "NoSleep", "Anti-sleep mode activated", &noSleep_},
      {"v6.5", "GeneratingCue", "Generating CUE file", &generatingCue_},
      {"v6.5", "CueFailed", "The cue sheet could not be completed with the CD-Text:", &cueFailed_},
      {"Messages", "Failed", "Process failed", &failed_},
      {"Messages2", "CopySuccess", "Copy process completed successfully", &succeeded_},
      {"Captions4", "ImageSize", "Image file size:", &imageSize_},
      {"Strings2", "MB", "MB", &mb_},
      {"Strings2", "KB", "KB", &kb_},
      {"Messages2", "SpecifyImage", "Please specify the image file.", &specifyImage_},
      {"Messages2", "NoDiscSource", "There is no disc in the source drive.", &noDiscSource_},
      {"Messages", "NotEnough", "There is not enough space on the disc.", &notEnough_},
      {"Captions3", "Folder", "Folder:", &folder_},
      {"v11.1", "AudioInfo", "Audio CD can be saved into BIN format only.", &binOnly_},
      {"v11.1", "BinOffCd",
       "A BIN image holds the sectors of a CD only. Choose an ISO image for this disc.",
       &binOffCd_},
      {"Messages2", "Overwrite", "The file %1 exists already. Overwrite it?", &overwrite_},
      {"Messages2", "NoSuchDrive", "There is no drive %1.", &noDrive_},
      {"Captions3", "NoDisc", "No disc", &noDisc_},
      {"Messages", "NoDisc", "There is no disc in the drive.", &noDiscInDrive_},
      {"Captions3", "Unknown", "Unknown", &unknown_},
      {"v3.0", "EmptyDisc", "Empty disc", &emptyDisc_},
      {"v3.0", "IncompleteDisc", "Incomplete disc", &incompleteDisc_},
      {"v3.0", "CompleteDisc", "Complete disc", &completeDisc_},
      {"Messages", "InDrive", "The disc in the drive", &inDrive_},
      {"Messages", "WillErase", "will be erased.", &willErase_},
      {"Messages", "EraseNote", "Erasing the disc will cause all data on it to be lost.",
       &eraseNote_},
      {"Messages", "OkErase", "Click OK to erase the disc, or Cancel to return.", &okErase_},
      {"Strings", "Erase", "Erasing disc, please wait...", &erasing_},
      {"Messages", "EraseSuccess", "Disc erased successfully.", &erased_},
      {"Messages", "NoErase", "The disc is not erasable.", &notErasable_},
      {"v2.1.5", "Cancel2", "Are you sure you want to cancel?", &cancelQuestion_},
      {"v17.5", "ImageFilter", "ISO Image File (*.iso);;BIN Image File (*.bin)", &imageFilter_},
  };
  // The member gets its English text before Word registers it, so it is never empty when a
  // translation is absent.
  for (const auto& w : kWords) {
    *w.field = QString::fromLatin1(w.english);
    Word(w.section, w.key, *w.field);
  }
}

void SnaporaWindow::Started() {
  // The texts are in place once the window is shown: each control gets a key of its own, and
  // the two pages, one shown at a time, may each use the letters the other does.
  window::AssignMnemonics(this, {mainPage_, progress_});
  if (!commandLine_.drive.isEmpty()) {
    // The entries are gathered in list order, because DriveSlotOf derives the slot from the
    // position: a match at index 2 gives slot 3.
    QStringList entries;
    for (int i = 0; i < Drives().DriveList().count(); ++i) {
      entries << Drives().DriveList().itemText(i);
    }
    const int slot = DriveSlotOf(entries, commandLine_.drive);
    if (slot == 0) {
      // Never another drive than the one asked for.
      Refuse(noDrive_.arg(commandLine_.drive));
      RefreshDisc();
      return;
    }
    Drives().ChooseDrive(slot);
    Sdk().SetBurnDevice(slot);
    if (!commandLine_.image.isEmpty()) {
      imagePath_->setText(commandLine_.image);
      Backup();
      // With a copy running, RefreshDisc would only reset the labels to "..." and return. When
      // Backup refused, the disc is still shown below.
      if (copyRunning_) return;
    }
  }
  RefreshDisc();
}

// An empty text: the user answered a question with Cancel, and nothing more is said.
void SnaporaWindow::Refuse(const QString& text) {
  if (commandLine_.exitAfterJob) {
    if (!text.isEmpty()) PrintError(text);
    exitCode_ = 1;
    // The close waits for the event loop, so the caller finishes first; Backup still has to emit
    // CopyEnded(false) after this returns.
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  if (!text.isEmpty()) Report(text, true);
}

// Cuts to whole units instead of rounding: 700000 bytes give 683 KB and 734003200 give 700 MB.
// Sizes of 1024 bytes or less fall through to the MB branch and show 0.
QString SnaporaWindow::DiscSizeText(double bytes) const {
  const QLocale locale;
  if (bytes > 1024 && bytes < 1048576) {
    return locale.toString(static_cast<qint64>(bytes / 1024)) + QLatin1Char(' ') + kb_;
  }
  return locale.toString(static_cast<qint64>(bytes / 1048576)) + QLatin1Char(' ') + mb_;
}

// Clears the labels first, so values of an earlier disc do not stay when the method returns early.
// DiscRefreshed is emitted only after the medium was read, also when there is no disc, but not
// when no drive is chosen or a job is running.
void SnaporaWindow::RefreshDisc() {
  const int slot = Drives().DriveSlot();
  for (QLabel* l : {typeValue_, nameValue_, sizeValue_, statusValue_}) {
    l->setText(QStringLiteral("..."));
  }
  if (slot <= 0 || !Sdk().Active() || runner_->Busy()) return;
  Sdk().SetBurnDevice(slot);
  const recorder::DiscState disc = ReadDisc();
  if (disc.noDisc) {
    typeValue_->setText(noDisc_);
    emit DiscRefreshed();
    return;
  }
  const auto& m = disc.medium;
  double total = 0;
  for (int s = m.FirstSession; m.LastSession > 0 && s <= m.LastSession; ++s) {
    // A session that cannot be read adds nothing: its record is the empty one.
    if (Sdk().GetSessionInformation(0, s)) total += Sdk().SessionInformation().SessionSize * 2048.0;
  }
  typeValue_->setText(recorder::DiscTypeText(m));
  if (m.MediumStatus != TMediumStatus::mtEmptyDisk && m.MediumUsedSize != 0) {
    // The session is opened just for the label and closed again at once; an empty disc is never
    // opened, and its name and size keep the "..." set above.
    const uint64_t session = Sdk().OpenDiskSession(-1);
    nameValue_->setText(Sdk().VolumeLabel(session));
    Sdk().CloseDiskSession(session);
    sizeValue_->setText(DiscSizeText(total));
    statusValue_->setText(recorder::DiscStatusText(m, {incompleteDisc_, completeDisc_, unknown_}));
  } else {
    statusValue_->setText(emptyDisc_);
  }
  emit DiscRefreshed();
}

// Takes the copy from the path field to a started job. The first tests return silently; after them
// each refusal goes through stop, which emits CopyEnded(false), while for a job that started
// JobFinished emits the signal.
void SnaporaWindow::Backup() {
  if (runner_->Busy() || !Sdk().Active() || ProgressShown()) return;
  const int slot = Drives().DriveSlot();
  if (slot <= 0) return;
  ClearLog();
  if (imagePath_->text().trimmed().isEmpty()) {
    const QString chosen = saveDialog_();
    // A cancelled dialog leaves the field empty, and the path test below then refuses with the
    // message to name an image.
    if (!chosen.isEmpty()) imagePath_->setText(chosen);
  }
  const QString path = imagePath_->text().trimmed();
  const auto stop = [this](const QString& text) {
    Refuse(text);
    emit CopyEnded(false);
  };
  if (path.isEmpty()) return stop(specifyImage_);

  // The medium read again, which also makes the drive the one the image is read from.
  Sdk().SetBurnDevice(slot);
  const recorder::DiscState disc = ReadDisc();
  // The options are applied on each copy, so changes made in the options dialog take effect with
  // the next one.
  recorder::ApplyReadOptions(Sdk(), options_, recorder::ReadOptionParts::All());
  if (disc.noDisc) return stop(noDiscSource_);

  // The engine is asked only about a CD. Other discs pass 0, which does no harm, as PlanImage
  // looks at oneMode1Track only together with facts.cd.
  const int formats = recorder::ClassOf(disc.medium.MediumTypeCode) == recorder::MediumClass::CD
                          ? Sdk().GetPossibleImageFormats()
                          : 0;
  const DiscFacts facts = FactsOf(disc, formats, options_.fullCapacity);
  ImagePlan plan = PlanImage(QFileInfo(path).absoluteFilePath(), facts);
  if (plan.step == PlanStep::RefuseBin) return stop(binOffCd_);
  // The empty text makes a Cancel end the attempt without a further message.
  if (plan.step == PlanStep::AskBinOnly && !question_(binOnly_)) return stop({});
  // The field now shows the path that is really used: absolute, and "disc.iso" turned into
  // "disc.bin" when the disc needs a BIN image.
  imagePath_->setText(plan.path);

  // The question names the files that will be written, after the path has its final form.
  const QStringList existing = ExistingTargets(plan);
  if (!existing.isEmpty() && !question_(overwrite_.arg(existing.join(QStringLiteral(", "))))) {
    return stop({});
  }
  // The room is checked last, because the size depends on the plan: the same sectors take 2352
  // bytes each in a raw image and 2048 in an ISO image.
  const int64_t room = FreeBytesFor(plan.path);
  if (!Fits(room, ImageBytes(facts, plan))) {
    return stop(notEnough_ + QLatin1Char('\n') + folder_ + QLatin1Char(' ') +
                QDir::toNativeSeparators(TargetFolder(plan.path)));
  }
  StartImageJob(plan, disc);
}

void SnaporaWindow::StartImageJob(const ImagePlan& plan, const recorder::DiscState& disc) {
  // JobFinished and CompleteCueSheet run after this method has returned and need the plan then, so
  // a copy is kept.
  plan_ = plan;
  Plain(windowTitle());
  Plain(Drives().DriveEntry());
  Plain(recorder::DiscTypeText(disc.medium));
  Plain(QString());
  Stamped(destination_ + QLatin1Char(' ') + plan.path);
  if (options_.retry || options_.blank) Stamped(correction_);
  if (options_.fullCapacity) Stamped(fullCapacity_);
  ShowMainPage(false);
  progress_->Enter(caption_ + QStringLiteral(" - Quillmere Stratelle"));
  progress_->SetAction(copying_ + QStringLiteral("..."));
  progress_->SetDiscCaption(progress_->Words().imageProgress);
  if (Context().SharedSettings().Boolean(QString::fromLatin1(framework::kSharedSection),
                                         QStringLiteral("Sleep"), true)) {
    Stamped(noSleep_);
  }
  Stamped(copying_);
  // Set before Start, because JobFinished ignores a finished job while this is false, even one
  // that ends at once.
  copyRunning_ = true;
  const QString path = plan.path;
  const int format = plan.format;
  const bool full = options_.fullCapacity;
  // The job gets copies of path, format and capacity, since the plan passed in belongs to the
  // caller. It answers 0 when CreateImage accepts the task, and otherwise the component's error
  // code.
  const bool started = runner_->Start([this, path, format, full] {
    return Sdk().CreateImage(path, QString(), format, {framework::sdk::TImageTask::itCreate},
                             kSectorsPerRead, full)
               ? 0
               : Sdk().LastError();
  });
  if (!started) {
    copyRunning_ = false;
    return;
  }
  progress_->StartClock();
  // The image job counts sectors, at the size they are written in.
  progress_->Follow(copying_, recorder::SpeedUnitOf(disc.medium.MediumTypeCode),
                    recorder::ProgressPage::Stage::Disc, plan.SectorBytes());
  progress_->CancelButton().setFocus();
}

// Returns whether there was a job to cancel; the close question in the constructor uses the
// answer. The page shows the cancelling state before the runner is told, and copyRunning_ stays
// set until JobFinished clears it.
bool SnaporaWindow::CancelJob() {
  if (!runner_->Busy()) return false;
  progress_->Cancelling();
  runner_->Cancel();
  return true;
}

void SnaporaWindow::JobFinished(const framework::JobResult& result) {
  // The erase form works with the same runner, so this signal can also come from an erase;
  // copyRunning_ marks the jobs that are copies.
  if (!copyRunning_) return;
  copyRunning_ = false;
  const int slot = Drives().DriveSlot();
  if (slot > 0) Sdk().UnlockDevice(slot);
  const bool succeeded = result.Succeeded();
  progress_->JobEnded(succeeded);
  // The sheet is completed only after a successful job, when the engine has written it. A failure
  // there is logged but leaves succeeded as it is, so the image still counts as made and the exit
  // code stays 0.
  if (succeeded && plan_.cdText) CompleteCueSheet();
  if (!succeeded) {
    // A job that ran brings its own error text; one that never started has only a code, shown with
    // the component's last error text.
    const QString error = result.started ? result.error
                                         : QString::number(result.startCode) + QLatin1Char(' ') +
                                               Sdk().LastErrorText();
    progress_->SetAction(failed_);
    Stamped(error, LogKind::Error);
    if (commandLine_.exitAfterJob) PrintError(error);
  } else {
    progress_->SetAction(succeeded_);
    Stamped(succeeded_, LogKind::Success);
    Plain(QString());
    const qint64 size = QFileInfo(plan_.path).size();
    // The size is taken from the file on disk and cut to whole MB: 734003200 bytes are logged as
    // 700.
    Plain(
        imageSize_ + QLatin1Char(' ') + QLocale().toString(size / 1048576) + QLatin1Char(' ') + mb_,
        LogKind::Summary);
    progress_->LogTotalTime();
  }
  QApplication::beep();
  progress_->RunEnded(succeeded);
  progress_->SetDiscCaption(progress_->Words().imageProgress);
  // Set before CloseAfterRun, so the code is in place when the window closes.
  if (commandLine_.exitAfterJob) exitCode_ = succeeded ? 0 : 1;
  progress_->SaveLog(false);
  emit CopyEnded(succeeded);
  progress_->CloseAfterRun(commandLine_.exitAfterJob);
}

// Reads the CD-Text from the disc again through the component, so the disc still has to be in the
// drive. The texts are merged into the sheet beside the image, at the path the plan gives.
void SnaporaWindow::CompleteCueSheet() {
  Stamped(generatingCue_);
  const CueTexts texts = ReadCueTexts(Sdk());
  QString error;
  if (!CompleteCueFile(plan_.CueSheetPath(), texts, error)) {
    Stamped(cueFailed_ + QLatin1Char(' ') + plan_.CueSheetPath() + QStringLiteral(": ") + error,
            LogKind::Error);
  }
}

void SnaporaWindow::Stamped(const QString& text, LogKind kind) {
  AddToLog(framework::ToolLog::Stamp(text), kind);
}

void SnaporaWindow::Plain(const QString& text, LogKind kind) { AddToLog(text, kind); }

// The progress page stays up after the job until Advance, so this holds Backup back even when the
// runner is idle again.
bool SnaporaWindow::ProgressShown() const { return pages_->currentWidget() == progress_; }

void SnaporaWindow::ShowMainPage(bool main) {
  pages_->setCurrentWidget(main ? mainPage_ : static_cast<QWidget*>(progress_));
  // The menus are off while the progress page is shown, so none of their commands can be picked
  // beside a running copy or its result.
  for (QMenu* m : {fileMenu_, recorderMenu_, helpMenu_}) m->menuAction()->setEnabled(main);
}

void SnaporaWindow::Advance() {
  // The progress page is left before it is hidden, and focus then goes to a control on the page
  // that is visible.
  progress_->Leave();
  ShowMainPage(true);
  backup_->setFocus();
}

void SnaporaWindow::Browse() {
  const QString chosen = saveDialog_();
  if (!chosen.isEmpty()) imagePath_->setText(chosen);
}

// Refreshes the main page along with the form, so both describe the same disc. source stays alive
// until the modal form has closed.
void SnaporaWindow::ShowDiscInformation() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || runner_->Busy()) return;
  RefreshDisc();
  Sdk().SetBurnDevice(slot);
  const recorder::DiscState disc = ReadDisc();
  recorder::SdkDiscSource source(Sdk());
  recorder::DiscInfoForm form(recorder::DescribeDisc(disc.medium, disc.noDisc, source),
                              Words().close, this);
  runDialog_(form);
}

void SnaporaWindow::Eject() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || runner_->Busy()) return;
  // A locked drive does not open its tray, so the unlock has to come first.
  Sdk().UnlockDevice(slot);
  Sdk().EjectDevice(slot);
  RefreshDisc();
}

// Checks the disc in order: a missing disc is reported before its type is looked at. Nothing is
// erased until the user has agreed to the question, and the page is read again at the end, as the
// disc's contents have changed.
void SnaporaWindow::Erase() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || runner_->Busy()) return;
  Sdk().SetBurnDevice(slot);
  const recorder::DiscState disc = ReadDisc();
  if (disc.noDisc) {
    Report(noDiscInDrive_, true);
    return;
  }
  if (!recorder::IsErasable(disc.medium.MediumTypeCode)) {
    Report(notErasable_, true);
    return;
  }
  // Entries begin with the letter, so "D: ..." gives "D" and the question reads: The disc in the
  // drive "D:" will be erased.
  const QString letter = Drives().DriveEntry().left(1);
  const QString text = inDrive_ + QStringLiteral(" \"") + letter + QStringLiteral(":\" ") +
                       willErase_ + QLatin1Char('\n') + eraseNote_ + QStringLiteral("\n\n") +
                       okErase_;
  if (!question_(text)) return;
  recorder::EraseForm form(Sdk(), *runner_, true, erasing_, this);
  runDialog_(form);
  // The form tells the outcome by its error text alone; an empty one is reported as erased.
  if (!form.Error().isEmpty()) {
    Report(form.Error(), true);
  } else {
    Report(erased_, false);
  }
  RefreshDisc();
}

void SnaporaWindow::ShowOptions() {
  if (runner_->Busy()) return;
  OptionsDialog dialog(options_, Context().SharedSettings(), this);
  // The dialog lives on the stack, so its result is copied before it goes; after Cancel the window
  // keeps its former options.
  if (runDialog_(dialog) == QDialog::Accepted) options_ = dialog.Result();
}

}  // namespace snapora
