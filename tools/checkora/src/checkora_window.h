#pragma once
// The verification tool's window: every file on the disc in the chosen drive is read to its
// end, and the files that cannot be read are listed with their folder. A run that was
// cancelled, or a disc whose file system cannot be read, is never told as a success.
#include <functional>

#include "recorder/disc_tool_window.h"
#include "recorder/read_back.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace checkora {

// How a run ended, for its message.
enum class VerifyOutcome { Succeeded, Failed, Cancelled, Unreadable };
VerifyOutcome OutcomeOf(const recorder::ReadBackResult& result);

class CheckoraWindow : public recorder::DiscToolWindow {
  Q_OBJECT

 public:
  explicit CheckoraWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~CheckoraWindow() override;

  QStandardItemModel& Files() { return *files_; }
  QTreeView& FileView() { return *view_; }
  QLabel& Status() { return *status_; }
  int FilesChecked() const { return filesChecked_; }

  // The verification: the medium read again, then the read-back in the verify form.
  void Verify();
  void Eject();
  // A click on a header: sorts by name, the other way round when clicked again.
  void SortByHeader(int column);
  bool SortDescending() const { return descending_; }

  // Runs the verify form; a test may cancel it when it shows.
  using FormHook = std::function<void(QDialog&, recorder::ReadBack&)>;
  void SetVerifyFormHook(FormHook hook) { formHook_ = std::move(hook); }

 signals:
  void Verified();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildTexts();
  void LoadColumns();
  void SaveColumns();
  void AddFailure(const recorder::ReadFailure& failure);

  QString cancelText_, noDisc_, succeeded_, failed_, cancelled_, unreadable_, checked_, errors_,
      unableRead_, verifying_;
  FormHook formHook_;
  int filesChecked_ = 0;
  int sortColumn_ = 0;
  bool descending_ = false;

  QPushButton* verify_;
  QStandardItemModel* files_;
  QTreeView* view_;
  QLabel* status_;
};

}  // namespace checkora
