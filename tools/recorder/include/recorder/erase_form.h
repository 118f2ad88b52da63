#pragma once
// The erase form: while the engine erases the disc in the burn device, it shows what is done
// and for how long, and it closes when the job has ended, the engine free again. An erase the
// engine refuses to start ends the form at once with the engine's reason.
#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QLabel;
class QTimer;

namespace framework {
class JobRunner;
struct JobResult;
}  // namespace framework

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace recorder {

class EraseForm : public QDialog {
  Q_OBJECT

 public:
  // `quick`: a quick erase, else a full format; `text` says which ("Erasing disc, please
  // wait..."). The engine's own eject is never asked for.
  EraseForm(framework::sdk::TYarrowkinSDK& sdk, framework::JobRunner& runner, bool quick,
            const QString& text, QWidget* parent = nullptr);

  // The erase's error text once the form has closed; empty when the disc was erased.
  const QString& Error() const { return error_; }
  // The text the form shows with its time: "Erasing disc, please wait... 00:12".
  QString Text() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void Start();
  void Tick();
  void Ended(const framework::JobResult& result);

  framework::sdk::TYarrowkinSDK& sdk_;
  framework::JobRunner& runner_;
  bool quick_;
  bool started_ = false;
  bool ended_ = false;
  QString eraseError_;
  QString error_;
  QString words_;
  QLabel* label_;
  QTimer* clock_;
  QElapsedTimer elapsed_;
};

}  // namespace recorder
