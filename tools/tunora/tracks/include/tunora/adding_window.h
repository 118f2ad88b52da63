#pragma once
// The adding window: turns named files into rows of the track list, one probe a file on a
// worker through the row runner, while it shows the file in hand, how many were handled and how
// many refused. A refused file is a red log line; a run without one closes by itself, a run
// with one stays on its log until OK. Abort (also Esc and the close box) stops after the file in
// progress.
#include <QDialog>
#include <QStringList>
#include <functional>

#include "framework/language.h"
#include "framework/row_runner.h"
#include "tunora/adding_rules.h"
#include "tunora/track_list.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace tunora {

class AddingWindow : public QDialog {
  Q_OBJECT

 public:
  // Runs on the worker, one file at a time (ProbeWithEngine in the tool).
  using Probe = std::function<TrackProbe(const QString& path)>;

  AddingWindow(TrackList& list, QStringList paths, Probe probe, AddingOptions options,
               QWidget* parent = nullptr);
  ~AddingWindow() override;

  framework::TextTable& Texts() { return texts_; }
  bool Running() const { return runner_.Running(); }
  // The audio files handled so far, and the log's lines (one a refused file).
  int Handled() const { return handled_; }
  QStringList LogLines() const { return log_; }
  bool LogShown() const;
  QPushButton& Button() { return *button_; }
  QString NameText() const;
  QString FolderText() const;

  // While adding: stops after the file in progress. Afterwards: closes.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Show(int row);
  void Take(int row, TrackProbe probe);
  void Ended(bool cancelled);
  void AddLog(const QString& line);

  TrackList& list_;
  QStringList paths_;
  Probe probe_;
  AddingOptions options_;
  framework::RowRunner<TrackProbe> runner_;
  framework::TextTable texts_;
  QLabel* name_;
  QLabel* folder_;
  QLabel* handledCount_;
  QLabel* errorCount_;
  QTextEdit* logView_;
  QPushButton* button_;
  QStringList log_;
  QString cannotAdd_, okText_;
  int handled_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace tunora
