/*
 * Joins the compilation frame, the drive panel and the menus to the burn run of the base window.
 * The constructor builds the parts and registers the hooks; Started then picks the recorder, makes
 * the first compilation and runs the command line. In a burn the hooks supply each copy's label,
 * conversion and hand-over, and convertedVideoTs_ carries the authored folder from ConvertVideos
 * to HandOver. ConvertDvd, drawn from the mode and the dialog's choice, decides whether the disc
 * holds the compilation's own files or that folder.
 */
#include "vidora_window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <set>
#include <utility>

#include "compilation/compilation_frame.h"
#include "compilation/folder_list_model.h"
#include "compilation/frame_widgets.h"
#include "compilation/labels_page.h"
#include "compilation/prepare_dialog.h"
#include "compilation/unattended_prompts.h"
#include "compilation/window_texts.h"
#include "dvd_mode_dialog.h"
#include "framework/language.h"
#include "framework/process_start.h"
#include "framework/settings.h"
#include "framework/tool_context.h"
#include "options_dialog.h"
#include "recorder/drive_panel.h"
#include "recorder/progress_page.h"

namespace vidora {
namespace {

using framework::LogKind;

// Window state and column widths both go under this section whatever the mode, so the modes share
// them.
const QString kWindowSection = QStringLiteral("DataCD");

recorder::DiscToolWindow::Setup SetupOf(Mode mode) {
  recorder::DiscToolWindow::Setup setup;
  setup.stateSection = kWindowSection;
  setup.recordersOnly = true;
  setup.withSpeeds = true;
  if (mode == Mode::Mp3) {
    setup.titleSection = QStringLiteral("v3.0");
    setup.titleKey = QStringLiteral("MP3Disc");
    setup.titleEnglish = QStringLiteral("MP3 Disc");
  } else {
    // The BDMV/AVCHD caption is not translated: the window sets it after its texts.
    setup.titleSection = QStringLiteral("v17.0");
    setup.titleKey = QStringLiteral("VideoDVD");
    setup.titleEnglish = QStringLiteral("DVD-Video");
  }
  return setup;
}

// A line on standard error, for a run with "-X" where nobody reads the window.
void TellError(const QString& text) { framework::PrintToolError(text); }

}  // namespace

// The base is initialised first and can still read the parameter. After the move only commandLine_
// holds the values, so mode_ and burnAtStart_ read from there, which relies on commandLine_ being
// declared before them; settings_ likewise needs mode_ first.
VidoraWindow::VidoraWindow(framework::ToolContext& context, CommandLine commandLine,
                           QWidget* parent)
    : BurnerWindow(context, SetupOf(commandLine.mode), parent),
      commandLine_(std::move(commandLine)),
      mode_(commandLine_.mode),
      settings_(VidoraSettings::Load(context.SharedSettings(), mode_)),
      burnAtStart_(commandLine_.burnAtOnce) {
  runDialog_ = [](QDialog& dialog) { return dialog.exec(); };
  convert_ = [](const DvdRequest& request, const DvdLog& log, QWidget* owner) {
    return RunDvdConversion(request, log, owner);
  };
  SetBurnSettings(BurnSettingsOf(settings_));
  SetExitAfterRun(commandLine_.exitAfterJob);

  frame_ = new compilation::CompilationFrame(context, CompilationKind(mode_));
  // With "-X" nobody can answer a question or read a message, so both go to standard error, and of
  // the reports only the errors. RunCommandLine recognises such a run by the type of this prompts
  // object.
  if (commandLine_.exitAfterJob) {
    frame_->SetPrompts(std::make_unique<compilation::UnattendedPrompts>(TellError));
    SetMessageSink(TellError);
    SetReportSink([](const QString& text, bool error) {
      if (error) TellError(text);
    });
  }
  frame_->SetPlaylists(mode_ == Mode::Mp3 ? compilation::Playlists::OpenAndDrop
                                          : compilation::Playlists::Open);
  frame_->SetNewCompilation([this] { NewCompilation(); });
  // A typed name becomes the label template, which the options hold to 64 characters too.
  frame_->DiscName().setMaxLength(compilation::LabelsPage::kDiscNameLength);
  // Has to come before PrepareLabel below, which expands the template it reads back from the
  // frame.
  frame_->SetLabelTemplate(settings_.discLabel);
  frame_->SetDiscColor(settings_.discColor);
  // The mode's disc sizes, and its bytes per entry in place of a file system's.
  frame_->OfferDiscSizes(DiscSizes(mode_), EntryBytes(mode_));
  connect(frame_, &compilation::CompilationFrame::DiscColorChanged, this,
          [this](const QColor& color) { settings_.discColor = color; });

  // The compilation page: the drive panel with the Options and Burn commands above the frame.
  options_ = new QPushButton;
  info_ = new QPushButton;
  erase_ = new QPushButton;
  burn_ = new QPushButton;
  QFont bold = burn_->font();
  bold.setBold(true);
  burn_->setFont(bold);
  burn_->setDefault(true);
  auto* toolbar = new QWidget;
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(6, 4, 6, 4);
  row->addWidget(&Drives(), 1);
  row->addWidget(options_);
  row->addWidget(info_);
  row->addWidget(erase_);
  row->addWidget(burn_);
  SetToolbar(toolbar);
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 0, 6, 6);
  layout->addWidget(frame_, 1);
  compilationPage_ = page;
  SetCompilationPage(page);

  // Menus and buttons must exist before BuildTexts, which hands their pointers to the text setters
  // by value; a menu made later would not be reached.
  BuildMenus();
  BuildTexts();
  SetUpHooks();
  LoadWindowSettings();
  PrepareLabel(0);

  connect(burn_, &QPushButton::clicked, this, &VidoraWindow::Burn);
  connect(options_, &QPushButton::clicked, this, &VidoraWindow::ShowOptions);
  // The Recorder menu's commands.
  connect(info_, &QPushButton::clicked, this, &VidoraWindow::ShowDiscInformation);
  connect(erase_, &QPushButton::clicked, this, &VidoraWindow::EraseDisc);
  // When the frame resets its compilation, the engine's project is cleared too, so that the two do
  // not drift apart. An inactive engine is left alone.
  connect(frame_, &compilation::CompilationFrame::CompilationReset, this, [this] {
    if (Sdk().Active()) Sdk().ClearAll();
  });
  SetCloseQuestion([this] { return CloseQuestion(); });
}

VidoraWindow::~VidoraWindow() = default;

void VidoraWindow::BuildMenus() {
  const auto menus = frame_->AddToolMenus(
      *menuBar(), this, [this] { Burn(); }, [this] { ShowOptions(); });
  compilationMenu_ = menus.compilation;
  editMenu_ = menus.edit;
  burnAction_ = menus.main;
  optionsAction_ = menus.options;
  connect(editMenu_, &QMenu::aboutToShow, this, &VidoraWindow::EnableEditMenu);

  AddRecorderMenu();
  // Added after the Recorder menu so that it stands to its right. The title is empty until the
  // text registered in BuildTexts arrives.
  helpMenu_ = menuBar()->addMenu(QString());
  AddWindowCommands(compilationMenu_, helpMenu_);
}

// Runs each time the Edit menu is about to open. Rename, remove and properties need a selected
// entry, while select all needs just one row in the list.
void VidoraWindow::EnableEditMenu() {
  const auto& a = frame_->Actions();
  const bool selected = !frame_->SelectedEntries().empty();
  for (QAction* action : {a.rename, a.remove, a.properties}) action->setEnabled(selected);
  a.selectAll->setEnabled(frame_->ListModel().rowCount() > 0);
}

// Each entry ties a section, a key and the English wording to a function that puts the text in
// place. LanguageTables hands out this same table, so a text registered here is part of the
// language-file template as well.
void VidoraWindow::BuildTexts() {
  auto& t = Texts();
  const auto menu = window::MenuTitleInto;
  t.Add(QStringLiteral("Menus"), QStringLiteral("Compilation"), QStringLiteral("Compilation"),
        menu(compilationMenu_));
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Burn"), QStringLiteral("Burn"),
        [this](const QString& text) {
          burnAction_->setText(text);
          burn_->setText(text);
        });
  t.Add(QStringLiteral("Menus"), QStringLiteral("Burn"), QStringLiteral("Burn (Ctrl+B)"),
        [this](const QString& text) { burn_->setToolTip(text); });
  t.Add(QStringLiteral("v2.3.3"), QStringLiteral("Options"), QStringLiteral("Options"),
        [this](const QString& text) {
          optionsAction_->setText(text);
          options_->setText(text);
          options_->setToolTip(text + QStringLiteral(" (F10)"));
        });
  // Makes the setter for a button whose tooltip is its caption plus the shortcut, such as "Disc
  // information (F5)". The pointer and the shortcut are captured by value because the setter is
  // used after this function has returned.
  const auto button = [](QPushButton* b, const QString& keys) {
    return [b, keys](const QString& text) {
      b->setText(text);
      b->setToolTip(text + keys);
    };
  };
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Probera"), QStringLiteral("Disc information"),
        button(info_, QStringLiteral(" (F5)")));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Erase"), QStringLiteral("Erase disc"),
        button(erase_, QStringLiteral(" (Ctrl+Del)")));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Edit"), QStringLiteral("Edit"), menu(editMenu_));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Help"), QStringLiteral("Help"), menu(helpMenu_));
  // This name and the MP3 one are registered in every mode, which keeps the table complete; the
  // test inside decides which of them becomes the window's caption.
  t.Add(QStringLiteral("v17.0"), QStringLiteral("VideoDVD"), QStringLiteral("DVD-Video"),
        [this](const QString& text) {
          if (mode_ != Mode::Mp3) localName_ = text;
        });
  t.Add(QStringLiteral("v3.0"), QStringLiteral("MP3Disc"), QStringLiteral("MP3 Disc"),
        [this](const QString& text) {
          if (mode_ == Mode::Mp3) localName_ = text;
        });
  t.Add(QStringLiteral("Media"), QStringLiteral("NoVideo"),
        QStringLiteral("The compilation holds no video file to convert"),
        [this](const QString& text) { noVideo_ = text; });
  t.Add(QStringLiteral("Media"), QStringLiteral("NotAdded"),
        QStringLiteral("The DVD-Video folder could not be added:"),
        [this](const QString& text) { notAdded_ = text; });
}

void VidoraWindow::SetUpHooks() {
  recorder::BurnHooks hooks;
  hooks.compilationEmpty = [this] { return frame_->Tree().Empty(); };
  hooks.requiredDisc = [this] { return RequiredDiscName(mode_, DiscItem()); };
  hooks.volumeLabel = [this](int copy) { return VolumeLabel(copy); };
  hooks.beforeHandOver = [this](int copy) { return ConvertVideos(copy); };
  hooks.handOver = [this](int copy) { return HandOver(copy); };
  hooks.totalFiles = [this] {
    // The converted disc holds the authored set, not the compilation's files.
    if (ConvertDvd()) return int(QDir(convertedVideoTs_).entryList(QDir::Files).size());
    return int(frame_->Tree().Total().files);
  };
  hooks.noDiscSpeeds = [this] { return FixedSpeeds(mode_, DiscItem()); };
  SetHooks(std::move(hooks));
}

// The base handler goes first so that the caption set here is the one that stays.
void VidoraWindow::showEvent(QShowEvent* event) {
  BurnerWindow::showEvent(event);
  setWindowTitle(Caption(mode_, localName_));
  window::AssignMnemonics(this, {compilationPage_, &Progress()});
}

int VidoraWindow::DiscItem() const { return frame_->DiscItem(); }

void VidoraWindow::SetDiscItem(int item) { frame_->SetDiscItem(item); }

void VidoraWindow::PrepareLabel(int copy) {
  // The clock is read at every call, so with a template that contains the time, two copies of one
  // run can get different labels.
  expandedLabel_ = ExpandLabel(frame_->LabelTemplate(), copy, QDateTime::currentDateTime());
  // The template stays what it is: the frame takes a typed name for it, not this expansion.
  const QSignalBlocker block(&frame_->DiscName());
  frame_->DiscName().setText(expandedLabel_);
}

// The field on screen and the label for the burn come from one expansion, so they agree even if
// the clock moves on in between.
QString VidoraWindow::VolumeLabel(int copy) {
  PrepareLabel(copy);
  return expandedLabel_;
}

void VidoraWindow::Started() {
  // A stored recorder that is not there (any more) is the first one.
  const int count = Drives().DriveList().count();
  // The setting counts from 0 and the drive slots from 1. With three drives a stored 2 chooses
  // slot 3; with two drives it is out of range, becomes 0 and chooses slot 1.
  const int device = settings_.device >= 0 && settings_.device < count ? settings_.device : 0;
  Drives().ChooseDrive(device + 1);
  RefreshDrive();
  NewCompilation();
  // Comes last because NewCompilation empties the tree, and paths added earlier would be lost.
  RunCommandLine();
}

void VidoraWindow::NewCompilation() {
  frame_->NewCompilation();
  if (Sdk().Active()) Sdk().ClearAll();
  // Both folders belong to the compilation just dropped; a path left here would be added to, or
  // burned with, the new one.
  chosenVideoTs_.clear();
  convertedVideoTs_.clear();
  if (mode_ != Mode::Dvd) {
    // The exchange reads the flag and clears it in one step, so this branch is taken at most once
    // in the life of the window.
    ApplyDiscSetup(mode_, Sdk());
  } else if (std::exchange(burnAtStart_, false)) {
    // The compilation of "-B": nobody chooses, the videos are converted with the saved
    // standard. Every later New asks again.
    choice_ = DvdChoice::Convert;
    ApplyDvdChoice(choice_, Sdk());
  } else {
    // Opens with the last standard used. The runner's return value is not looked at: choice,
    // standard and folder are taken however the dialog was closed.
    DvdModeDialog dialog(settings_.palIndex, this);
    runDialog_(dialog);
    choice_ = dialog.Choice();
    settings_.palIndex = dialog.Standard();
    ApplyDvdChoice(choice_, Sdk());
    chosenVideoTs_ = dialog.Folder();
  }
  // Picks the size that suits the inserted medium; without a disc the present size stays.
  if (!Disc().noDisc) {
    SetDiscItem(DiscItemForMedium(mode_, Disc().medium.MediumTypeCode, Disc().medium.MediumSize,
                                  DiscItem()));
  }
  recorder::ApplyBurnSettings(Sdk(), CurrentBurnSettings());
  frame_->UpdateSizeDisplay();
  // Waits until the tree is empty and the disc is set up for the chosen mode, so the folder lands
  // in the new compilation.
  if (!chosenVideoTs_.isEmpty()) AddVideoTsFolder();
}

// The chosen folder, whatever its name, is the disc's VIDEO_TS. The entry the adding made is
// found as the root's new child: the tree may have changed characters of the folder's name
// that a disc name cannot hold.
void VidoraWindow::AddVideoTsFolder() {
  const auto& children = frame_->Tree().Root().children;
  // Remembers the entries by address, not by name, so a folder that was already there cannot be
  // taken for the new one. The reference above keeps showing the live list, including what
  // AddPaths appends.
  std::set<const compilation::Entry*> before;
  for (const auto& child : children) before.insert(child.get());
  frame_->AddPaths({chosenVideoTs_});
  for (const auto& child : children) {
    if (child->folder && !before.count(child.get())) {
      if (child->name != QStringLiteral("VIDEO_TS")) {
        frame_->RenameEntry(*child, QStringLiteral("VIDEO_TS"));
      }
      // Only the first new folder counts, and leaving at once means the loop does not go on over a
      // list that the rename may have touched. If nothing was added, no entry is renamed.
      break;
    }
  }
}

void VidoraWindow::RunCommandLine() {
  if (!commandLine_.paths.isEmpty()) frame_->AddPaths(commandLine_.paths);
  // Null in an ordinary run, where the warnings were shown to the user and the burn goes ahead.
  const auto* unattended = dynamic_cast<const compilation::UnattendedPrompts*>(&frame_->Asker());
  if (!commandLine_.burnAtOnce) return;
  // With "-X" a path that could not be added has failed the run already: no disc of a part of
  // what was asked for.
  if (unattended && unattended->Warned()) {
    close();
    return;
  }
  Burn();
}

// An empty result means the run may go on. With three copies, copy 0 converts and copies 1 and 2
// reuse its folder.
recorder::StepResult VidoraWindow::ConvertVideos(int copy) {
  if (!ConvertDvd()) return {};
  // Later copies burn what the first one converted in this run.
  if (copy > 0) {
    return convertedVideoTs_.isEmpty() ? recorder::StepResult::Failed(noVideo_)
                                       : recorder::StepResult{};
  }
  // Cleared before the work and set again only after success, so a non-empty path stands for a
  // finished conversion of this run.
  convertedVideoTs_.clear();
  DvdRequest request;
  request.sources = VideoSources(frame_->Tree().Root());
  // Nothing to convert: nothing of an earlier conversion may stand in for it.
  if (request.sources.isEmpty()) return recorder::StepResult::Failed(noVideo_);
  request.standard = settings_.palIndex;
  request.folder = DvdFolder(Context());
  // Lets the conversion ask the window's own engine whether the authored folder is a valid
  // VIDEO_TS.
  request.folderCheck = [this](const QString& folder) {
    return Sdk().IsValidVideoTSFolder(folder);
  };
  AddToLog(QString(), LogKind::Information);
  const DvdResult result = convert_(
      request, [this](const QString& line, LogKind kind) { LogLine(line, kind); }, this);
  if (!result.ok) return recorder::StepResult::Failed(result.reason);
  convertedVideoTs_ = result.videoTs;
  return {};
}

recorder::HandOverResult VidoraWindow::HandOver(int copy) {
  (void)copy;
  recorder::HandOverResult handed;
  compilation::PrepareOptions options;
  options.maxNameLength = MaxNameLength(mode_);
  // The clamp comes before the cast, so a stored 5 turns into 2, the custom dates, and never into
  // a value the enum does not have.
  options.dates = static_cast<compilation::FileDates>(std::clamp(settings_.dates, 0, 2));
  options.compilationDate = settings_.compilationDate;
  options.customCreated = settings_.created;
  options.customModified = settings_.modified;
  options.customAccessed = settings_.accessed;
  if (ConvertDvd()) {
    // The authored set is the disc: \VIDEO_TS, with none of the compilation's own files.
    if (!Sdk().AddDir(convertedVideoTs_, QStringLiteral("\\VIDEO_TS"), QStringLiteral("*.*"),
                      {framework::sdk::TFileAttribute::ftAll}, false,
                      framework::sdk::TSavePath::spDontSavePath)) {
      // Returns before laidOut is set, with the folder and the engine's error text in the reason.
      // The converted files are not yet removed at this point.
      handed.reason = notAdded_ + QLatin1Char(' ') + convertedVideoTs_ + QStringLiteral(": ") +
                      Sdk().LastErrorText();
      return handed;
    }
    // The .mpg sources can go now that the project has the authored folder; VIDEO_TS itself stays
    // on disk. Turning addData off keeps the preparation from adding the compilation's own files
    // next to it.
    RemoveConvertedFiles(DvdFolder(Context()));
    options.addData = false;
  }
  compilation::PrepareDialog dialog(
      Sdk(), frame_->Tree(), options,
      [this](const QString& line, LogKind kind) { LogLine(line, kind); }, this);
  runDialog_(dialog);
  handed.errors = dialog.Errors();
  handed.cancelled = dialog.Cancelled();
  // Set once the dialog has run, even if it was cancelled; the caller learns of that from the
  // cancelled field.
  handed.laidOut = true;
  return handed;
}

void VidoraWindow::LogLine(const QString& line, LogKind kind) {
  AddToLog(line, kind);
  if (commandLine_.exitAfterJob && kind == LogKind::Error) TellError(line);
}

void VidoraWindow::ShowOptions() {
  // Keeps the settings from changing while a job runs or its progress page is still up.
  if (Busy() || ProgressShown()) return;
  VidoraSettings current = settings_;
  // The frame may hold a newer template than settings_, because a name typed there becomes the
  // template.
  current.discLabel = frame_->LabelTemplate();
  OptionsDialog dialog(current, mode_, ConvertDvd(), Context().SharedSettings(), this);
  dialog.SetOnApplied([this](const VidoraSettings& s) {
    frame_->SetLabelTemplate(s.discLabel);
    PrepareLabel(0);
  });
  if (runDialog_(dialog) != QDialog::Accepted) return;
  // The result replaces the whole structure, but the standard belongs to the DVD-Video dialog. It
  // is set aside and put back, so a standard of 2 is still 2 after OK.
  const int palIndex = settings_.palIndex;
  settings_ = dialog.Result();
  settings_.palIndex = palIndex;
  // The base window has to take the new values first, since the next line sends the engine what
  // CurrentBurnSettings returns.
  SetBurnSettings(BurnSettingsOf(settings_));
  recorder::ApplyBurnSettings(Sdk(), CurrentBurnSettings());
}

void VidoraWindow::LoadWindowSettings() {
  frame_->LoadColumnWidths(Context().SharedSettings(), kWindowSection);
}

void VidoraWindow::SaveWindowSettings() {
  auto& s = Context().SharedSettings();
  frame_->SaveColumnWidths(s, kWindowSection);
  // A window whose start failed has chosen no recorder: the stored one stays.
  if (Drives().DriveSlot() > 0) settings_.device = Drives().DriveSlot() - 1;
  settings_.discColor = frame_->DiscColor();
  settings_.SaveWindowValues(s);
}

bool VidoraWindow::CloseQuestion() {
  // Asks about saving only when somebody is there to answer, the option is on and the tree holds
  // something. A refusal returns before the folder is emptied or a setting is written.
  if (!commandLine_.exitAfterJob && settings_.confirmSave && !frame_->Tree().Empty() &&
      !frame_->QuerySave()) {
    return false;
  }
  // This process's conversion folder only: another tool's stays whole.
  EmptyDvdFolder(DvdFolder(Context()));
  SaveWindowSettings();
  return true;
}

// The pointers lead into members of this window and are valid as long as it lives. The helper
// objects are built at the first call and kept, so later calls return the same tables.
std::vector<const framework::TextTable*> VidoraWindow::LanguageTables() {
  std::vector<const framework::TextTable*> tables{&Texts(), &frame_->Texts()};
  if (!frameWindowTexts_) {
    frameWindowTexts_ =
        std::make_unique<compilation::WindowTexts>(Context(), CompilationKind(mode_));
  }
  for (const auto* table : frameWindowTexts_->Tables()) tables.push_back(table);
  if (textWindows_.empty()) {
    // The order matters: the casts below take position 0 for the options and position 1 for the
    // DVD-Video dialog without a check at run time. Neither dialog is shown here; they exist for
    // their texts.
    textWindows_.push_back(
        std::make_unique<OptionsDialog>(settings_, mode_, true, Context().SharedSettings()));
    textWindows_.push_back(std::make_unique<DvdModeDialog>(0));
  }
  tables.push_back(&static_cast<OptionsDialog*>(textWindows_[0].get())->Texts());
  tables.push_back(&static_cast<DvdModeDialog*>(textWindows_[1].get())->Texts());
  return tables;
}

}  // namespace vidora
