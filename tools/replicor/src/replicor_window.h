#pragma once
// The disc copy window: the source drive and the target drive, what the source disc holds,
// the commands Copy, Options, Disc information and Erase, and the progress page of a copy.
// The copy itself is the copy road's; the window shows it and answers its questions.
#include <QString>
#include <functional>
#include <memory>

#include "copy_road.h"
#include "framework/job_runner.h"
#include "recorder/disc_tool_window.h"
#include "recorder/erase_offer.h"
#include "recorder/target_check.h"
#include "replicor_settings.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace recorder {
class ProgressPage;
}

namespace replicor {

class OptionsDialog;

class ReplicorWindow : public recorder::DiscToolWindow, public CopyHost {
  Q_OBJECT

 public:
  explicit ReplicorWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~ReplicorWindow() override;

  // The commands.
  void Copy();
  void Cancel();
  void Advance();
  void ShowOptions();
  void ShowDiscInfo();
  void EraseSource();
  void EjectSource();
  // The source drive chosen: the panel tells its disc afresh.
  void RefreshPanel();

  // Tests answer in place of the user: the OK/Cancel questions, the target prompt, the erase
  // offer's question and form, and the options dialog.
  void SetConfirmSink(std::function<bool(const QString&)> ask) { confirm_ = std::move(ask); }
  void SetPromptSink(std::function<bool(recorder::InsertDiscPrompt&)> run) {
    prompt_ = std::move(run);
  }
  void SetEraseHooks(recorder::EraseOffer::Question ask, recorder::EraseOffer::FormRunner run) {
    eraseQuestion_ = std::move(ask);
    eraseForm_ = std::move(run);
  }
  void SetOptionsRunner(std::function<int(OptionsDialog&)> run) { runOptions_ = std::move(run); }

  CopyRoad& Road() { return *road_; }
  ReplicorSettings& CurrentSettings() { return settings_; }
  framework::JobRunner& Runner() { return *runner_; }
  recorder::ProgressPage& Progress() { return *page_; }
  QComboBox& TargetList() { return *targets_; }
  QPushButton& CopyButton() { return *copy_; }
  // The drive panel's values: disc name, type, data size and status.
  QStringList PanelValues() const;
  bool ShowingProgress() const;
  // The texts of the window and of its options dialog, for the language template.
  std::vector<const framework::TextTable*> LanguageTables();

 signals:
  // A copy has ended (the progress page shows Advance).
  void CopyEnded(bool succeeded);

 protected:
  void Started() override;

 private:
  // The road's questions.
  recorder::DiscState ReadDisc() override;
  bool Confirm(const QString& text) override;
  void Warn(const QString& text) override;
  void ShowError(const QString& text) override;
  bool AskForDisc(int slot, const QString& letter, const QString& message,
                  const QString& media) override;
  EraseAnswer OfferErase(int slot) override;
  void RunWaiting(const QString& text, const std::function<void()>& work) override;

  void BuildTexts();
  void BuildMenus();
  void ShowProgressView(bool on);
  void StageStarted(CopyRoad::Stage stage);
  void RoadEnded(bool succeeded);
  CopyRoad::Drives ChosenDrives();
  QString Caption() const;
  bool AskStopCopy();

  ReplicorSettings settings_;
  CopyWords words_;
  recorder::EraseOfferWords eraseWords_;
  std::unique_ptr<framework::JobRunner> runner_;
  std::unique_ptr<CopyRoad> road_;
  std::unique_ptr<OptionsDialog> textsDialog_;
  std::function<bool(const QString&)> confirm_;
  std::function<bool(recorder::InsertDiscPrompt&)> prompt_;
  recorder::EraseOffer::Question eraseQuestion_;
  recorder::EraseOffer::FormRunner eraseForm_;
  std::function<int(OptionsDialog&)> runOptions_;

  QString caption_ = QStringLiteral("Copy Disc");
  QString noDiscPanel_ = QStringLiteral("No disc");
  QString kb_ = QStringLiteral("KB"), mb_ = QStringLiteral("MB");
  QString incomplete_ = QStringLiteral("Incomplete disc"),
          complete_ = QStringLiteral("Complete disc");
  QString unknown_ = QStringLiteral("Unknown"), emptyDisc_ = QStringLiteral("Empty disc");
  QString noErase_ = QStringLiteral("The disc is not erasable.");
  QString inDrive_ = QStringLiteral("The disc in the drive");
  QString willErase_ = QStringLiteral("will be erased.");
  QString eraseNote_ = QStringLiteral("Erasing the disc will cause all data on it to be lost.");
  QString okErase_ = QStringLiteral("Click OK to erase the disc, or Cancel to return.");
  QString erased_ = QStringLiteral("Disc erased successfully.");
  QString stopCopy_ = QStringLiteral("Do you want to cancel the copy?");
  QString closeText_ = QStringLiteral("Close");
  recorder::InsertDiscPrompt::Words promptWords_;

  QStackedWidget* views_;
  QPushButton* copy_;
  QPushButton* options_;
  QPushButton* info_;
  QPushButton* erase_;
  QLabel* targetLabel_;
  QComboBox* targets_;
  QLabel* nameCaption_;
  QLabel* typeCaption_;
  QLabel* sizeCaption_;
  QLabel* statusCaption_;
  QLabel* name_;
  QLabel* type_;
  QLabel* size_;
  QLabel* status_;
  recorder::ProgressPage* page_;
  QMenu* fileMenu_ = nullptr;
  QMenu* recorderMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
};

}  // namespace replicor
