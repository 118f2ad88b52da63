#pragma once
// The media tool's main window: the compilation frame of the mode with the Options, Disc
// information, Erase disc and Burn commands and the drive panel above it, over the compiling
// burners' window (Recorder menu, speed list, progress page, burn road). The window hands the road
// its parts: the disc the compilation needs, the label of each copy, the conversion of the videos
// in DVD mode and the hand-over of the compilation (or of the converted VIDEO_TS folder). It runs
// the command line: paths to add, "-B" to burn at once and "-X" to close after the run.
#include <functional>
#include <memory>

#include "command_line.h"
#include "media_mode.h"
#include "recorder/burner_window.h"
#include "vidora/dvd_conversion.h"
#include "vidora_settings.h"

class QAction;
class QMenu;
class QPushButton;

namespace compilation {
class CompilationFrame;
class WindowTexts;
}  // namespace compilation

namespace vidora {

class DvdModeDialog;

class VidoraWindow : public recorder::BurnerWindow {
  Q_OBJECT

 public:
  VidoraWindow(framework::ToolContext& context, CommandLine commandLine, QWidget* parent = nullptr);
  ~VidoraWindow() override;

  Mode CurrentMode() const { return mode_; }
  compilation::CompilationFrame& Frame() { return *frame_; }
  const VidoraSettings& CurrentSettings() const { return settings_; }
  // The DVD-Video mode dialog's choice for the compilation.
  DvdChoice Choice() const { return choice_; }
  bool ConvertDvd() const { return mode_ == Mode::Dvd && choice_ == DvdChoice::Convert; }
  int VideoStandard() const { return settings_.palIndex; }

  // The chosen disc size: the item of the mode's list.
  int DiscItem() const;
  void SetDiscItem(int item);

  // A new compilation, emptied and set up for the mode (in DVD mode through the DVD-Video mode
  // dialog); the engine's project is cleared.
  void NewCompilation();
  void ShowOptions();

  // Runs a modal window of this one (the DVD-Video mode dialog, the options, the preparation);
  // tests replace it.
  using DialogRunner = std::function<int(QDialog&)>;
  void SetDialogRunner(DialogRunner run) { runDialog_ = std::move(run); }
  // The conversion of the videos (the conversion window unless a test replaces it).
  using Converter =
      std::function<DvdResult(const DvdRequest& request, const DvdLog& log, QWidget* parent)>;
  void SetConverter(Converter convert) { convert_ = std::move(convert); }

  // Every text the tool shows, for the English language-file template.
  std::vector<const framework::TextTable*> LanguageTables();

 protected:
  void Started() override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenus();
  void BuildTexts();
  void SetUpHooks();
  void LoadWindowSettings();
  void SaveWindowSettings();
  bool CloseQuestion();
  void RunCommandLine();
  void AddVideoTsFolder();
  QString VolumeLabel(int copy);
  // The disc name of copy `copy` from the template, into the frame's disc-name field.
  void PrepareLabel(int copy);
  recorder::StepResult ConvertVideos(int copy);
  recorder::HandOverResult HandOver(int copy);
  void LogLine(const QString& line, framework::LogKind kind);
  void EnableEditMenu();

  CommandLine commandLine_;
  Mode mode_;
  VidoraSettings settings_;
  // The first compilation is the command line's, burned at once.
  bool burnAtStart_;
  DvdChoice choice_ = DvdChoice::Convert;
  // The VIDEO_TS folder the mode dialog chose, and the one the conversion made in this run.
  QString chosenVideoTs_;
  QString convertedVideoTs_;
  // The disc name as this window last expanded it: a name typed over it is kept.
  QString expandedLabel_;
  QString localName_;
  DialogRunner runDialog_;
  Converter convert_;
  compilation::CompilationFrame* frame_;
  std::unique_ptr<compilation::WindowTexts> frameWindowTexts_;
  QWidget* compilationPage_;
  QPushButton* burn_;
  QPushButton* options_;
  QPushButton* info_;
  QPushButton* erase_;
  QMenu* compilationMenu_;
  QMenu* editMenu_;
  QMenu* helpMenu_;
  QAction* burnAction_;
  QAction* optionsAction_;
  std::vector<std::unique_ptr<QObject>> textWindows_;
  // Words of the window's own messages.
  QString noVideo_, notAdded_, textsDvdFolder_;
};

}  // namespace vidora
