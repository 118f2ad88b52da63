#pragma once
// The erasing tool's window: the recorder and the speed to erase at, a quick erase or a full
// format of the rewritable disc in it, and whether to eject it afterwards. There is no
// confirmation question: choosing Erase erases.
#include <functional>
#include <memory>

#include "framework/job_runner.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "recorder/drive_scan.h"
#include "window/tool_window.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace recorder {
class DrivePanel;
}

namespace blankora {

// The settings the tool reads (it writes none).
struct BlankoraSettings {
  bool lowSpeed = false;  // always erase at the lowest speed
  bool keepAwake = true;  // keep the system awake while erasing

  static BlankoraSettings Load(const framework::Settings& settings);
};

class BlankoraWindow : public window::ToolWindow {
  Q_OBJECT

 public:
  explicit BlankoraWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~BlankoraWindow() override;

  framework::sdk::TYarrowkinSDK& Sdk() { return sdk_; }
  recorder::DrivePanel& Drives() { return *drives_; }
  QRadioButton& QuickErase() { return *quick_; }
  QRadioButton& FullFormat() { return *format_; }
  QCheckBox& EjectAfterErase() { return *eject_; }
  QPushButton& EraseButton() { return *erase_; }
  framework::JobRunner& Runner() { return *runner_; }

  // The drive chosen: its medium and its speeds again.
  void Refresh();
  // The erase: the medium read again and checked, then the erase form.
  void Erase();
  void Eject();
  void ChooseSpeed(int position);

  // How a result is told: a message box unless a test replaces it.
  using ReportSink = std::function<void(const QString& text, bool error)>;
  void SetReportSink(ReportSink sink) { reportSink_ = std::move(sink); }
  using FailureSink = std::function<void(const recorder::StartupFailureView&)>;
  void SetFailureSink(FailureSink sink) { failureSink_ = std::move(sink); }

 signals:
  void StartedUp();
  void EraseEnded();

 private:
  void BuildTexts();
  void StartUp();
  recorder::DiscState ReadDisc();

  BlankoraSettings settings_;
  framework::sdk::TYarrowkinSDK sdk_;
  std::unique_ptr<framework::JobRunner> runner_;
  recorder::StartupWords startWords_;
  QString erasing_, formatting_, noDisc_, notErasable_, erased_;
  ReportSink reportSink_;
  FailureSink failureSink_;

  recorder::DrivePanel* drives_;
  QRadioButton* quick_;
  QLabel* quickHint_;
  QRadioButton* format_;
  QLabel* formatHint_;
  QCheckBox* eject_;
  QPushButton* erase_;
  QPushButton* close_;
};

}  // namespace blankora
