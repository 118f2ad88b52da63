#pragma once
// The erasing tool's window: the recorder and the speed to erase at, a quick erase or a full
// format of the rewritable disc in it, and whether to eject it afterwards. There is no
// confirmation question: choosing Erase erases.
#include <functional>
#include <memory>

#include "framework/job_runner.h"
#include "recorder/disc_tool_window.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace blankora {

// The settings the tool reads (it writes none).
struct BlankoraSettings {
  bool lowSpeed = false;  // always erase at the lowest speed
  bool keepAwake = true;  // keep the system awake while erasing

  static BlankoraSettings Load(const framework::Settings& settings);
};

class BlankoraWindow : public recorder::DiscToolWindow {
  Q_OBJECT

 public:
  explicit BlankoraWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~BlankoraWindow() override;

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

 signals:
  void EraseEnded();

 protected:
  void Started() override { Refresh(); }

 private:
  void BuildTexts();

  BlankoraSettings settings_;
  std::unique_ptr<framework::JobRunner> runner_;
  QString erasing_, formatting_, noDisc_, notErasable_, erased_;

  QRadioButton* quick_;
  QLabel* quickHint_;
  QRadioButton* format_;
  QLabel* formatHint_;
  QCheckBox* eject_;
  QPushButton* erase_;
  QPushButton* close_;
};

}  // namespace blankora
