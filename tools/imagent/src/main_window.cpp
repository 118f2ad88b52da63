/*
 * Takes a compilation to a finished image file, on two stacked pages: one for the compilation, one
 * for the running job. Make and the command line both end in MakeImage, which checks the request,
 * switches the page, begins the job and runs a modal preparation over the file tree. The job gets
 * the outcome of that preparation, and its signals then refresh the progress page and close the
 * run in JobEnded. Engine start-up and the command line wait for RunStartUp, because the texts and
 * the engine must be ready before sources are added. With exitAfterJob set, messages become error
 * output and an exit code instead of boxes.
 */
#include "main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "compilation/compilation_frame.h"
#include "compilation/compilation_tree.h"
#include "compilation/frame_widgets.h"
#include "compilation/prepare_dialog.h"
#include "compilation/unattended_prompts.h"
#include "compilation/window_texts.h"
#include "framework/language.h"
#include "framework/process_start.h"
#include "framework/settings.h"
#include "framework/tool_context.h"
#include "options_dialog.h"

namespace imagent {
namespace {

using framework::GetLangText;
using framework::LogKind;

const QString kShared = QString::fromLatin1(framework::kSharedSection);
const QString kWindowSection = QStringLiteral("DataCD");

// Looks the text up at the moment of the call, for messages and captions. Widget texts go through
// the table that BuildTexts fills.
QString Lang(const char* section, const char* key, const char* english) {
  return GetLangText(QString::fromLatin1(section), QString::fromLatin1(key),
                     QString::fromLatin1(english));
}

// The main action and the progress page's action line stand out in bold.
void Embolden(QWidget* widget) {
  // The font is changed in a copy and set back, as a widget hands its own font out read-only.
  QFont bold = widget->font();
  bold.setBold(true);
  widget->setFont(bold);
}

}  // namespace

// Members are initialised in the order of the header, so mode_ can read commandLine_, which is
// filled by then. The parameter of nearly the same name has been moved from and must not be read
// here.
ImagentWindow::ImagentWindow(framework::ToolContext& context, CommandLine commandLine,
                             QWidget* parent)
    : ToolWindow(context, kWindowSection, parent),
      commandLine_(std::move(commandLine)),
      mode_(commandLine_.BootMode() ? ImageMode::Boot : ImageMode::Plain),
      settings_(ImagentSettings::Load(context.SharedSettings())) {
  // The runner is built on sdk_ and the job on both. The header declares them in that order, so
  // they are destroyed in reverse: the job first, the engine last.
  runner_ = std::make_unique<framework::JobRunner>(context.Session(), [this] { sdk_.Abort(); });
  runner_->Attach(sdk_);
  job_ = std::make_unique<ImageJob>(
      sdk_, *runner_, context.Session(),
      [this](const QString& line, LogKind kind) { LogLine(line, kind); });
  runDialog_ = [](QDialog& dialog) { return dialog.exec(); };

  frame_ = new compilation::CompilationFrame(context, compilation::Kind::Data);
  // An unattended run has nobody to answer a question, so the frame's prompts and the window's own
  // messages both lead to Fail.
  if (commandLine_.exitAfterJob) {
    frame_->SetPrompts(
        std::make_unique<compilation::UnattendedPrompts>([this](const QString& t) { Fail(t); }));
    SetMessageSink([this](const QString& text) { Fail(text); });
  }
  frame_->SetLabelTemplate(settings_.discLabel);
  frame_->PrepareDiscLabel();

  // The compilation page: the Make and Options commands above the frame.
  auto* compilationPage = new QWidget;
  auto* compilationLayout = new QVBoxLayout(compilationPage);
  compilationLayout->setContentsMargins(6, 0, 6, 6);
  options_ = new QPushButton;
  make_ = new QPushButton;
  Embolden(make_);
  make_->setDefault(true);
  auto* commands = new QWidget;
  auto* commandRow = new QHBoxLayout(commands);
  commandRow->setContentsMargins(6, 4, 6, 4);
  commandRow->addStretch();
  commandRow->addWidget(options_);
  commandRow->addWidget(make_);
  compilationLayout->addWidget(commands);
  compilationLayout->addWidget(frame_, 1);

  BuildProgressPage();
  pages_ = new QStackedWidget;
  pages_->addWidget(compilationPage);
  pages_->addWidget(progressPage_);
  setCentralWidget(pages_);

  // The order counts here. BuildTexts captures the pointers of menus, actions and labels by value,
  // so the progress page and the menus must exist first; the header gives these pointers no
  // initial value. UpdateCaption asks job_, which was made above.
  BuildMenus();
  BuildTexts();
  LoadWindowSettings();
  UpdateCaption();

  connect(make_, &QPushButton::clicked, this, &ImagentWindow::Make);
  connect(options_, &QPushButton::clicked, this, &ImagentWindow::ShowOptions);
  connect(cancel_, &QPushButton::clicked, this, &ImagentWindow::CancelJob);
  connect(advance_, &QPushButton::clicked, this, &ImagentWindow::ShowCompilationPage);
  // A reset of the compilation clears the engine along with it, but only once RunStartUp has made
  // the engine active.
  connect(frame_, &compilation::CompilationFrame::CompilationReset, this, [this] {
    if (sdk_.Active()) sdk_.ClearAll();
    UpdateCaption();
  });
  connect(job_.get(), &ImageJob::ViewChanged, this, &ImagentWindow::RefreshProgress);
  connect(job_.get(), &ImageJob::Ended, this, &ImagentWindow::JobEnded);

  SetJobRunner(runner_.get());
  // The base window gets the two questions as callbacks. Each returns true to go ahead and false
  // to leave things as they are.
  SetCancelQuestion([this] { return AskToCancel(); });
  SetCloseQuestion([this] { return CloseQuestion(); });
  SetStartUp([this] { RunStartUp(); });
}

// Defined here because the header only forward-declares compilation::WindowTexts, and the
// unique_ptr that holds one needs the complete type to delete it.
ImagentWindow::~ImagentWindow() = default;

// The list's positions are cast straight to the enum, so its items must keep the enum's order.
// With nothing selected the position is -1 and the answer is ISOUDF.
ImageFileSystem ImagentWindow::FileSystem() const {
  const int position = frame_->FileSystemList().currentIndex();
  return position >= 0 && position <= 2 ? static_cast<ImageFileSystem>(position)
                                        : ImageFileSystem::ISOUDF;
}

void ImagentWindow::BuildMenus() {
  const auto menus = frame_->AddToolMenus(
      *menuBar(), this, [this] { Make(); }, [this] { ShowOptions(); });
  compilationMenu_ = menus.compilation;
  editMenu_ = menus.edit;
  makeAction_ = menus.main;
  optionsAction_ = menus.options;

  // The menu starts without a title; BuildTexts supplies it, as it does for the other menus.
  helpMenu_ = menuBar()->addMenu(QString());
  AddWindowCommands(compilationMenu_, helpMenu_);
}

void ImagentWindow::BuildProgressPage() {
  progressPage_ = new QWidget;
  auto* layout = new QVBoxLayout(progressPage_);
  action_ = new QLabel;
  Embolden(action_);
  layout->addWidget(action_);

  auto* grid = new QGridLayout;
  imageProgress_ = new QLabel;
  bar_ = new QProgressBar;
  bar_->setRange(0, 100);
  imageProgress_->setBuddy(bar_);
  grid->addWidget(imageProgress_, 0, 0);
  grid->addWidget(bar_, 0, 1, 1, 3);
  elapsedLabel_ = new QLabel;
  elapsed_ = new QLabel;
  remainingLabel_ = new QLabel;
  remaining_ = new QLabel;
  grid->addWidget(elapsedLabel_, 1, 0);
  grid->addWidget(elapsed_, 1, 1);
  grid->addWidget(remainingLabel_, 1, 2);
  grid->addWidget(remaining_, 1, 3);
  written_ = new QLabel;
  grid->addWidget(written_, 2, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  layout->addLayout(grid);

  layout->addWidget(LogView(), 1);
  LogView()->show();

  shutdown_ = new QCheckBox;
  layout->addWidget(shutdown_);
  // Cancel and Advance take turns in one shared place: Cancel while a job runs, Advance once it
  // has ended. That is why Advance starts hidden.
  cancel_ = new QPushButton;
  advance_ = new QPushButton;
  advance_->hide();
  layout->addWidget(window::SharedButtonPlace(cancel_, advance_));
}

// Ties each language key and its English text to a function that puts the value where it is shown.
// One key may have several entries: "Make" feeds the menu action, the button and the button's
// tooltip.
void ImagentWindow::BuildTexts() {
  auto& t = Texts();
  const auto text = [](auto* target) {
    return [target](const QString& value) { target->setText(value); };
  };
  const auto title = window::MenuTitleInto;
  // Keeps a reference to the field, which must therefore outlive the table's use of it. The fields
  // passed below belong to words_, a member of this window.
  const auto word = [](QString& field) {
    return [&field](const QString& value) { field = value; };
  };
  const auto add = [&t](const char* section, const char* key, const char* english,
                        std::function<void(const QString&)> apply) {
    t.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
          std::move(apply));
  };
  add("Menus", "Compilation", "Compilation", title(compilationMenu_));
  add("v3.0", "Make", "Make", text(makeAction_));
  add("v2.3.3", "Options", "Options", text(optionsAction_));
  add("v3.0", "Edit", "Edit", title(editMenu_));
  add("Menus", "Help", "Help", title(helpMenu_));
  add("v3.0", "Make", "Make", text(make_));
  // The shortcut is added after the translated word, so the English tooltip reads "Make (Ctrl+B)".
  add("v3.0", "Make", "Make",
      [this](const QString& v) { make_->setToolTip(v + QStringLiteral(" (Ctrl+B)")); });
  add("v2.3.3", "Options", "Options", text(options_));
  add("v2.3.3", "Options", "Options",
      [this](const QString& v) { options_->setToolTip(v + QStringLiteral(" (F10)")); });
  add("Buttons", "Cancel", "Cancel", text(cancel_));
  add("v2.2", "Advance", "Advance", text(advance_));
  add("v8.9", "Shutdown", "Shutdown &when done", text(shutdown_));
  add("Captions", "ImageProgress", "Image progress:", text(imageProgress_));
  add("Strings", "Elapsed", "Time elapsed:", text(elapsedLabel_));
  add("v3.0", "Remaining", "Time remaining:", text(remainingLabel_));
  add("v8.0", "files", "files", word(words_.files));
  add("Strings2", "MB", "MB", word(words_.mb));
  add("Strings2", "GB", "GB", word(words_.gb));
  add("Strings", "KBS", "KB/s", word(words_.kbs));
  add("Strings", "Of", "of", word(words_.of));
  add("Strings", "Written", "MB written", word(words_.written));
  add("Strings", "BuildStart", "Build process started", word(words_.start));
  add("Strings", "TestStart", "Simulate process started", word(words_.testStart));
  add("Strings", "Processing", "Processing", word(words_.processing));
  add("Strings", "TotalTime", "Total time:", word(words_.totalTime));
  add("Strings", "Cancelling", "Cancelling", word(words_.cancelling));
  add("Messages", "ClosingTrack", "Closing track", word(words_.closing));
}

void ImagentWindow::LoadWindowSettings() {
  auto& s = Context().SharedSettings();
  frame_->LoadColumnWidths(s, kWindowSection);
  // The stored index is checked against the list before use: -1, or a value equal to the item
  // count, selects item 0.
  const int fs = s.Integer(kShared, QStringLiteral("FS"), 0);
  frame_->FileSystemList().setCurrentIndex(fs >= 0 && fs < frame_->FileSystemList().count() ? fs
                                                                                            : 0);
  frame_->SetDiscColor(compilation::LoadDiscColor(s));
  // A boot image offers no choice of file system, so the list is hidden. It keeps its index, which
  // SaveWindowSettings still stores.
  frame_->FileSystemList().setVisible(mode_ == ImageMode::Plain);
}

void ImagentWindow::SaveWindowSettings() {
  auto& s = Context().SharedSettings();
  frame_->SaveColumnWidths(s, kWindowSection);
  s.SetInteger(kShared, QStringLiteral("FS"), frame_->FileSystemList().currentIndex());
  compilation::SaveDiscColor(s, frame_->DiscColor());
  s.SetInteger(QStringLiteral("ISO"), QStringLiteral("Media"),
               frame_->DiscSizeList().currentIndex());
}

QString ImagentWindow::Caption() const {
  const QString name = mode_ == ImageMode::Boot ? Lang("v3.0", "MakeBootISO", "Make Boot ISO")
                                                : Lang("v3.0", "Imagent2", "Imagent");
  return name + QStringLiteral(" - Quillmere Stratelle");
}

// While a job runs the title belongs to the job, and RefreshProgress sets it from the job's view.
void ImagentWindow::UpdateCaption() {
  if (!job_->Running()) setWindowTitle(Caption());
}

void ImagentWindow::LogLine(const QString& line, LogKind kind) {
  AddToLog(line, kind);
  if (commandLine_.exitAfterJob && kind == LogKind::Error) framework::PrintToolError(line);
}

void ImagentWindow::Fail(const QString& text) {
  if (!commandLine_.exitAfterJob) {
    Warn(text);
    return;
  }
  framework::PrintToolError(text);
  exitCode_ = 1;
  // The close waits for the event loop, so that callers such as RunStartUp and MakeImage can
  // finish on a window that is still open. The exit code is set at once, because RunCommandLine
  // reads it right after adding the sources.
  QTimer::singleShot(0, this, &QWidget::close);
}

void ImagentWindow::RunStartUp() {
  // The texts are in place once the window is shown: each button gets a key of its own, the two
  // pages, one shown at a time, each beside the menu bar's letters.
  window::AssignMnemonics(this, {pages_->widget(0), progressPage_});
  // The job gets its words here and not in the constructor, where the fields of words_ are still
  // empty until the texts are applied.
  job_->SetWords(words_);
  sdk_.SetImageDevice(true);
  // The engine keeps its temporary files in the settings folder and the log is saved there, so
  // the folder must exist before the first job.
  QDir().mkpath(framework::SettingsPaths::Folder());
  sdk_.SetTempPath(framework::SettingsPaths::Folder());
  // The image device and the temporary folder are set before activation. Active() then tells
  // whether the engine came up.
  sdk_.SetActive(true);
  if (!sdk_.Active()) {
    const QString text = Lang("v3.0", "NoSDK", "Unable to initialize SDK.");
    if (commandLine_.exitAfterJob) {
      Fail(text);
    } else {
      ShowError(text);
      close();
    }
    // Without an engine nothing below can run, so start-up ends here and StartedUp is not emitted.
    return;
  }
  sdk_.SetBurnDevice(1);
  sdk_.SetOnCompareFilesForArrangement(framework::sdk::HigherPriorityFirst);
  // An error in the command line comes first: a path given along with it is not loaded, and the
  // usage text follows the message.
  if (!commandLine_.error.isEmpty()) {
    Fail(commandLine_.error + QLatin1Char('\n') + UsageText());
  } else if (commandLine_.path.isEmpty()) {
    frame_->NewCompilation();
  } else {
    RunCommandLine();
  }
  emit StartedUp();
}

void ImagentWindow::RunCommandLine() {
  const QString& type = commandLine_.compilationType;
  // Replaces the index that came from the settings, so closing the window stores this one. A type
  // other than "UDF" or "ISO" selects position 2, which FileSystem() casts to the enum.
  frame_->FileSystemList().setCurrentIndex(type == QStringLiteral("UDF")   ? 0
                                           : type == QStringLiteral("ISO") ? 1
                                                                           : 2);
  frame_->NewCompilation();
  // A saved compilation is loaded as a whole, while another source is turned into paths to add. If
  // no paths come out, the new compilation gets nothing, and MakeImage refuses an empty tree.
  if (KindOfSource(commandLine_.path) == SourceKind::CompilationFile) {
    frame_->LoadFile(commandLine_.path);
  } else {
    const QStringList paths = SourcePaths(commandLine_.path, framework::SettingsPaths::Folder());
    if (!paths.isEmpty()) frame_->AddPaths(paths);
  }
  // With "-X" a source that could not be added or loaded has failed the run already: no image
  // of a part of what was asked for.
  if (!commandLine_.target.isEmpty() && exitCode_ == 0) {
    savedCaption_ = windowTitle();
    MakeImage(commandLine_.target);
  }
}

// In boot mode an empty setting, a missing file and a folder all fail, since isFile() is true only
// for an existing file. A plain image passes without a look at the setting.
bool ImagentWindow::BootImageReady() {
  if (mode_ != ImageMode::Boot) return true;
  const QString boot = settings_.bootImage.trimmed();
  if (!boot.isEmpty() && QFileInfo(boot).isFile()) return true;
  Fail(Lang("v3.0", "NoBoot", "Please specify boot image file in Options > Boot."));
  return false;
}

void ImagentWindow::Make() {
  // The progress page stays up after a job until Advance is pressed. Make does nothing in that
  // time, so the last result and its log are not wiped by a shortcut.
  if (job_->Running() || ProgressPageShown()) return;
  savedCaption_ = windowTitle();
  if (!BootImageReady()) return;
  // An empty tree first brings up the dialog for adding files. The second test catches the case
  // where it was closed without adding one.
  if (frame_->Tree().Empty()) frame_->ShowAddFiles();
  if (frame_->Tree().Empty()) {
    Warn(Lang("Messages", "OneFile", "Please add at least one file to the list."));
    return;
  }
  QString target =
      frame_->Asker().SaveFile(this, QString(), QStringLiteral("ISO Image File (*.iso)"));
  // An empty name means the file dialog was cancelled, which is no error and gets no message.
  if (target.isEmpty()) return;
  // A name without a suffix gets one: "disc" becomes "disc.iso". "disc.img" stays as typed, and so
  // does "disc.v2", whose "v2" counts as a suffix.
  if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".iso");
  MakeImage(target);
}

// Returns false when a check fails or the job does not begin. True means the preparation has run
// and was handed to the job; whether the image was made is reported through JobEnded.
bool ImagentWindow::MakeImage(const QString& target) {
  // What Make checks before its file dialog holds for the command line as well.
  if (!BootImageReady()) return false;
  compilation::CompilationTree& tree = frame_->Tree();
  if (tree.Empty()) {
    Fail(Lang("Messages", "OneFile", "Please add at least one file to the list."));
    return false;
  }
  // Making the image deletes the file first: never one that goes into it.
  bool isSource = false;
  // The visitor returns nothing and so cannot stop the walk; the flag merely spares later entries
  // the path comparison. Folders are passed over, as files are what the target could overwrite.
  tree.Walk(tree.Root(), [&](compilation::Entry& entry) {
    if (!entry.folder && !isSource && TargetWithin(target, entry.source)) isSource = true;
  });
  if (isSource) {
    Fail(Lang("Imagent", "TargetIsSource",
              "The image file cannot be one of the files that go into it:") +
         QLatin1Char(' ') + target);
    return false;
  }
  const QStorageInfo volume(QFileInfo(target).absolutePath());
  // Unknown free space is -1 and does not stop the job. With 700 bytes of files, 699 bytes free is
  // refused and 700 is enough; the tree's total counts, not what the file system itself adds.
  const qint64 free = volume.isValid() ? volume.bytesAvailable() : -1;
  if (free > 0 && free < tree.Total().bytes) {
    Fail(Lang("Messages", "NotEnough", "There is not enough space on the disc.") +
         QLatin1Char('\n') + Lang("Imagent", "Volume", "Volume:") + QLatin1Char(' ') +
         volume.rootPath());
    return false;
  }

  // The request gathers the state at this moment. The label comes from the edit in the frame, not
  // from the template in the settings.
  ImageRequest request;
  request.settings = settings_;
  request.mode = mode_;
  request.fileSystem = FileSystem();
  request.label = frame_->DiscName().text();
  request.target = target;
  request.caption = windowTitle();
  request.files = tree.Total().files;
  // The title is kept before the job's view replaces it; ShowCompilationPage puts it back.
  savedCaption_ = windowTitle();
  ShowProgressPage();
  // The progress page is already up, so whatever the job reports from Begin on has a place to
  // show. If Begin returns false, the preparation is left out and that page stays.
  if (!job_->Begin(request)) return false;
  Prepare();
  return true;
}

void ImagentWindow::Prepare() {
  compilation::PrepareOptions options;
  // Asked for after Begin, when the job has received the request with its file system and
  // settings.
  options.maxNameLength = job_->MaxNameLength();
  // The stored number is cast directly, so compilation::FileDates must keep the numbering the
  // options dialog writes: 0 for the original dates, 1 for the compilation date, 2 for custom
  // ones.
  options.dates = static_cast<compilation::FileDates>(settings_.dates);
  options.compilationDate = settings_.compilationDate;
  options.customCreated = settings_.customCreated;
  options.customModified = settings_.customModified;
  options.customAccessed = settings_.customAccessed;
  compilation::PrepareDialog dialog(
      sdk_, frame_->Tree(), options,
      [this](const QString& line, LogKind kind) { LogLine(line, kind); }, this);
  // The dialog runner's return value is not used; the outcome is read from the dialog itself.
  // Prepared is called after a cancelled preparation too, since the job has begun and has to learn
  // how it ended.
  runDialog_(dialog);
  job_->Prepared(dialog.Cancelled(), dialog.Errors());
}

void ImagentWindow::ShowProgressPage() {
  advance_->hide();
  cancel_->show();
  cancel_->setEnabled(true);
  shutdown_->show();
  pages_->setCurrentWidget(progressPage_);
  // Disabling a menu's own action greys it in the menu bar, so the compilation cannot be changed
  // from there during a job.
  for (QMenu* menu : {compilationMenu_, editMenu_, helpMenu_}) {
    menu->menuAction()->setEnabled(false);
  }
  ResetProgress();
  cancel_->setFocus();
}

// The progress page between jobs: the times unknown, nothing written, the bar empty; the
// action line keeps what the last job said.
void ImagentWindow::ResetProgress() {
  bar_->setValue(0);
  elapsed_->setText(QStringLiteral("..."));
  remaining_->setText(QStringLiteral("..."));
  written_->clear();
}

bool ImagentWindow::ProgressPageShown() const { return pages_->currentWidget() == progressPage_; }

// Copies the job's whole view to the page, so it can be called at any time after a job has begun.
// JobEnded calls it once more to show the final state.
void ImagentWindow::RefreshProgress() {
  const JobView& view = job_->View();
  bar_->setValue(view.percent);
  action_->setText(view.action);
  elapsed_->setText(view.elapsed);
  remaining_->setText(view.remaining);
  written_->setText(view.written);
  if (windowTitle() != view.caption) setWindowTitle(view.caption);
}

// Asks only while a job runs. The button is then disabled so the stop is not requested twice. True
// means the stop was requested; the page changes when JobEnded runs.
bool ImagentWindow::AskToCancel() {
  if (!job_->Running() ||
      !AskToStopJob(Lang("v2.1.5", "Cancel2", "Are you sure you want to cancel?"))) {
    return false;
  }
  cancel_->setEnabled(false);
  job_->Cancel();
  return true;
}

bool ImagentWindow::CancelJob() { return AskToCancel(); }

void ImagentWindow::JobEnded(bool succeeded) {
  RefreshProgress();
  cancel_->setEnabled(false);
  OfferResultCommands(true);
  cancel_->hide();
  shutdown_->hide();
  advance_->show();
  advance_->setFocus();
  const bool shutDown = shutdown_->isChecked();
  // The log is saved when the settings ask for it, and also before the window closes by itself, as
  // nobody could read it afterwards.
  if (settings_.saveLog || shutDown || commandLine_.exitAfterJob) {
    Log().Save(framework::SettingsPaths::LogFile());
  }
  // Shutting down comes before the unattended exit and does not depend on whether the job
  // succeeded.
  if (shutDown) {
    Context().Session().Shutdown();
    close();
  } else if (commandLine_.exitAfterJob) {
    // The code is set before close(), which goes through CloseQuestion; that asks nothing in an
    // unattended run.
    exitCode_ = succeeded ? 0 : 1;
    close();
  }
}

void ImagentWindow::ShowCompilationPage() {
  OfferResultCommands(false);
  // Index 0 is the compilation page, which the constructor adds first.
  pages_->setCurrentIndex(0);
  // The saved title is the one from before the job; the plain caption stands in when none was
  // saved.
  setWindowTitle(savedCaption_.isEmpty() ? Caption() : savedCaption_);
  Context().Session().SetTaskbarProgress(framework::TaskbarStyle::None, 0);
  for (QMenu* menu : {compilationMenu_, editMenu_, helpMenu_}) {
    menu->menuAction()->setEnabled(true);
  }
  // The log belongs to a single job, so it is emptied on leaving the page.
  ClearLog();
  frame_->setFocus();
}

// Returns plain pointers into objects that this window owns. The helper windows are made on the
// first call and kept, so the pointers stay valid and later calls reuse them.
std::vector<const framework::TextTable*> ImagentWindow::LanguageTables() {
  std::vector<const framework::TextTable*> tables{&Texts(), &frame_->Texts()};
  if (!frameWindowTexts_) {
    frameWindowTexts_ =
        std::make_unique<compilation::WindowTexts>(Context(), compilation::Kind::Data);
  }
  for (const auto* table : frameWindowTexts_->Tables()) tables.push_back(table);
  // The boot mode's options hold every page and so every text of the dialog.
  if (textWindows_.empty()) {
    textWindows_.push_back(std::make_unique<OptionsDialog>(
        settings_, ImageMode::Boot, ImageFileSystem::ISOUDF, Context().SharedSettings()));
  }
  // The cast from QObject holds because textWindows_ is filled only a few lines above, with an
  // OptionsDialog as its first element.
  tables.push_back(&static_cast<OptionsDialog*>(textWindows_.front().get())->Texts());
  return tables;
}

void ImagentWindow::ShowOptions() {
  // A label typed into the compilation is the template now: OK with nothing changed gives it
  // back as it was, not the date the stored template makes.
  ImagentSettings current = settings_;
  current.discLabel = frame_->LabelTemplate();
  OptionsDialog dialog(current, mode_, FileSystem(), Context().SharedSettings(), this);
  // Runs inside the dialog's accept(), before the settings are stored. The template must be set
  // before the label is made from it.
  dialog.SetOnApplied([this](const ImagentSettings& s) {
    frame_->SetLabelTemplate(s.discLabel);
    frame_->PrepareDiscLabel();
  });
  // The dialog works on a copy, so leaving it without OK keeps settings_ and the frame's label as
  // they were.
  if (runDialog_(dialog) == QDialog::Accepted) settings_ = dialog.Result();
}

bool ImagentWindow::CloseQuestion() {
  // The tests run from left to right, so the save question comes up only for an attended run with
  // confirmSave on and something in the tree.
  if (!commandLine_.exitAfterJob && settings_.confirmSave && !frame_->Tree().Empty() &&
      !frame_->QuerySave()) {
    return false;
  }
  // Reached only when the window may close; after a "no" above, nothing is stored.
  SaveWindowSettings();
  return true;
}

}  // namespace imagent
