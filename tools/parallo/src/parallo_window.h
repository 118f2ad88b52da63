#pragma once
// The multi-recorder tool's window: one ISO image burned to up to eight recorders at once,
// and a quick erase or an eject of the ticked ones. Each row is a recorder slot with its own
// status; the rules of the slots live in SlotController, the window only shows them.
#include <QString>
#include <vector>

#include "framework/settings.h"
#include "slot_controller.h"
#include "window/tool_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace parallo {

// The tool's own settings, section "Parallo".
struct ParalloSettings {
  bool eject = true;  // eject each disc once its burn has ended
  bool aspi = false;  // list the drives through the ASPI module first; read at start only

  static ParalloSettings Load(const framework::Settings& settings);
  void Save(framework::Settings& settings) const;
};

class ParalloWindow : public window::ToolWindow {
  Q_OBJECT

 public:
  explicit ParalloWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~ParalloWindow() override;

  // The window's size: fixed, bounded by the screen.
  static constexpr QSize kSize{714, 556};

  SlotController& Slots() { return slots_; }
  QStandardItemModel& Rows() { return *rows_; }
  QTreeView& List() { return *list_; }
  QLineEdit& ImagePath() { return *image_; }
  QCheckBox& EjectAfterBurn() { return *eject_; }
  QCheckBox& ExternalAspi() { return *aspi_; }
  QPushButton& CancelButton() { return *cancel_; }
  QWidget& Toolbar() { return *toolbar_; }

  // The commands; each warns and starts nothing without an image (Burn) or a ticked row.
  void Burn();
  void Erase();
  void Eject();
  void Cancel();
  void Browse();
  // Files dropped on the image panel or the list.
  void Drop(const QStringList& files);

 signals:
  void StartedUp();
  // The last slot of a burn or an erase has ended and the window is idle again.
  void RunEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTexts();
  void StartUp();
  std::vector<int> Ticked() const;
  void Run(Action action);
  // The idle window, or the running one with its cancel (enabled for a burn only).
  void EnableMenus(bool enable, bool cancelEnabled);
  void ShowSlot(int slot);

  SlotController slots_;
  ParalloSettings settings_;
  SlotWords words_;
  QString scanning_, noDrive_, selectRecorder_, selectImage_;

  QWidget* toolbar_;
  QToolButton* burn_;
  QToolButton* ejectButton_;
  QToolButton* erase_;
  QWidget* top_;
  QLabel* pathLabel_;
  QLineEdit* image_;
  QPushButton* browse_;
  QCheckBox* eject_;
  QCheckBox* aspi_;
  QStandardItemModel* rows_;
  QTreeView* list_;
  QWidget* cancelPanel_;
  QPushButton* cancel_;
  std::vector<QMenu*> menus_;
};

}  // namespace parallo
