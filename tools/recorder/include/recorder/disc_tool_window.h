#pragma once
// The main window of a disc tool: the engine component, the drive panel, the start that lists
// the drives under its wait form (or shows why it could not and closes), the medium read under
// its wait form, and the result messages. Each tool adds its own controls and its first step
// once the drives are listed.
#include <QString>
#include <functional>

#include "framework/sdk/yarrowkin_sdk.h"
#include "recorder/drive_scan.h"
#include "window/tool_window.h"

namespace recorder {

class DrivePanel;

class DiscToolWindow : public window::ToolWindow {
  Q_OBJECT

 public:
  struct Setup {
    QString stateSection;  // empty: a window of one size that keeps no state
    bool recordersOnly = false;
    bool withSpeeds = false;
    // The window title's text: section, key and English; the suite's name follows.
    QString titleSection, titleKey, titleEnglish;
  };
  DiscToolWindow(framework::ToolContext& context, const Setup& setup, QWidget* parent = nullptr);
  ~DiscToolWindow() override;

  framework::sdk::TYarrowkinSDK& Sdk() { return sdk_; }
  DrivePanel& Drives() { return *drives_; }

  // How a result is told: a message box unless a test replaces it.
  using ReportSink = std::function<void(const QString& text, bool error)>;
  void SetReportSink(ReportSink sink) { reportSink_ = std::move(sink); }
  // What shows a failed start; the failure form unless a test replaces it.
  using FailureSink = std::function<void(const StartupFailureView&)>;
  void SetFailureSink(FailureSink sink) { failureSink_ = std::move(sink); }
  // The disc information form for the chosen drive's medium, read afresh (Disc Info, F5).
  void ShowDiscInformation();

 signals:
  // The start has run: the drives are listed and the tool's first step done, or the start
  // failed and the window closes.
  void StartedUp();

 protected:
  // The tool's first step once the drives are listed and the first one is chosen.
  virtual void Started() {}
  void Report(const QString& text, bool error) { reportSink_(text, error); }
  // The burn device's medium, read afresh under the wait form.
  DiscState ReadDisc();
  // A word of the window's texts, kept in `field` (which holds its English).
  void Word(const char* section, const char* key, QString& field);
  const StartupWords& Words() const { return startWords_; }
  // The start failed: the window closes having kept nothing, so its close stores no state.
  bool StartFailed() const { return startFailed_; }
  void closeEvent(QCloseEvent* event) override;

 private:
  void StartUp();

  framework::sdk::TYarrowkinSDK sdk_;
  bool recordersOnly_;
  StartupWords startWords_;
  ReportSink reportSink_;
  FailureSink failureSink_;
  DrivePanel* drives_;
  bool startFailed_ = false;
};

}  // namespace recorder
