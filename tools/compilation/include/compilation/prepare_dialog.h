#pragma once
// Handing the compilation to the engine before an image or disc is made: every folder and file
// is created in, or added to, the component's project with its name, hidden flag, priority and
// dates, and then the engine lays the project out. The hand-over itself is a plain class over
// a small project interface (tested with a recording one); the preparation window runs it on a
// worker over the SDK component, shows how far it is and can cancel it.
#include <QDateTime>
#include <QDialog>
#include <QSet>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "compilation/compilation_tree.h"
#include "framework/language.h"
#include "framework/sdk/sdk_types.h"
#include "framework/tool_log.h"

class QLabel;
class QPushButton;
class QTimer;

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace compilation {

// Which dates the entries take in the image.
enum class FileDates { Original = 0, Compilation = 1, Custom = 2 };

struct PrepareOptions {
  // Names of this length or longer are cut to it, keeping their extension, and numbered
  // where another entry of the folder has the cut name already (case ignored).
  int maxNameLength = 127;
  FileDates dates = FileDates::Original;
  QDateTime compilationDate;
  QDateTime customCreated, customModified, customAccessed;
  // false: the project holds the files already; only lay it out.
  bool addData = true;
};

// What the hand-over asks of the engine's project. Each call answers success; LastError the
// code of the last one.
class ProjectSink {
 public:
  virtual ~ProjectSink() = default;
  virtual bool AddFile(const QString& source, const QString& folder, const QString& name) = 0;
  virtual bool CreateDir(const QString& name, const QString& folder) = 0;
  virtual bool SetFileAttr(const QString& path, framework::sdk::TFileAttributes attributes) = 0;
  virtual bool SetFileTimes(const QString& path, const QDateTime& creation,
                            const QDateTime& modification, const QDateTime& access) = 0;
  virtual bool SetFileUserParam(const QString& path, int64_t value) = 0;
  virtual bool Prepare() = 0;
  virtual int LastError() const = 0;
};

// The texts of the hand-over's log lines.
struct HandOverTexts {
  QString checkingFiles = QStringLiteral("Checking files");
  QString preparing = QStringLiteral("Preparing compilation");
  QString prepareFailed = QStringLiteral("Prepare process failed");
  QString cannotFile = QStringLiteral("Cannot add file");
  QString cannotFolder = QStringLiteral("Cannot add folder");
};

class HandOver {
 public:
  using Log = std::function<void(const QString& line, framework::LogKind kind)>;
  // The walk stops after this many failures, and nothing is laid out.
  static constexpr int kMaxErrors = 100;

  HandOver(ProjectSink& sink, const CompilationTree& tree, PrepareOptions options,
           HandOverTexts texts, Log log);

  // Hands the tree over (when options.addData) and lays the project out unless something
  // failed or a cancel came. Runs on any one thread; Cancel and the counters from any other.
  void Run();
  void Cancel() { cancel_ = true; }
  bool Cancelled() const { return cancel_; }
  int Errors() const { return errors_; }
  int64_t FilesDone() const { return files_; }
  bool AddingData() const { return adding_; }
  // The time of the run's start: a folder without a date takes it.
  const QDateTime& Started() const { return started_; }

 private:
  void AddFolder(const Entry& folder, const QString& destination);
  void Attributes(const Entry& entry, const QString& path);
  // A name cut to the longest length, keeping its extension; the whole name when it fits.
  struct Cut {
    QString stem, extension;
    qsizetype keep;
    QString Text() const { return stem + extension; }
  };
  Cut CutOf(const QString& name) const;
  // The folded names of a folder's entries that keep their names: its folders, and files that
  // need no cut.
  QSet<QString> KeptNames(const Entry& folder) const;
  // The name in the image: cut when it is too long, and numbered when another entry of the
  // folder has it already (`taken`, which it joins).
  QString ShortName(const QString& name, QSet<QString>& taken) const;
  void Failed(const QString& line);
  void Layout();

  ProjectSink& sink_;
  const CompilationTree& tree_;
  PrepareOptions options_;
  HandOverTexts texts_;
  Log log_;
  QDateTime started_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> adding_{false};
  std::atomic<int> errors_{0};
  std::atomic<int64_t> files_{0};
};

// The component as the hand-over's project.
class SdkProject : public ProjectSink {
 public:
  explicit SdkProject(framework::sdk::TYarrowkinSDK& sdk) : sdk_(sdk) {}
  bool AddFile(const QString& source, const QString& folder, const QString& name) override;
  bool CreateDir(const QString& name, const QString& folder) override;
  bool SetFileAttr(const QString& path, framework::sdk::TFileAttributes attributes) override;
  bool SetFileTimes(const QString& path, const QDateTime& creation, const QDateTime& modification,
                    const QDateTime& access) override;
  bool SetFileUserParam(const QString& path, int64_t value) override;
  bool Prepare() override;
  int LastError() const override;

 private:
  framework::sdk::TYarrowkinSDK& sdk_;
};

// The preparation window: a small wait window with the count of files handed over and Cancel.
// It starts the hand-over once it is on screen and closes itself when it has ended; log lines
// reach `log` on the window's thread.
class PrepareDialog : public QDialog {
  Q_OBJECT

 public:
  PrepareDialog(framework::sdk::TYarrowkinSDK& sdk, const CompilationTree& tree,
                PrepareOptions options, HandOver::Log log, QWidget* parent = nullptr);
  // Over any project (tests use a recording one); none: a window shown for its texts only.
  PrepareDialog(std::unique_ptr<ProjectSink> project, const CompilationTree& tree,
                PrepareOptions options, HandOver::Log log, QWidget* parent = nullptr);
  ~PrepareDialog() override;

  framework::TextTable& Texts() { return texts_; }
  bool Cancelled() const { return handOver_->Cancelled(); }
  int Errors() const { return handOver_->Errors(); }
  QString StatusText() const;
  // Cancel, Esc and the close box: the hand-over stops at the next entry.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refresh();
  void Ended();

  std::unique_ptr<ProjectSink> project_;
  const CompilationTree& tree_;
  PrepareOptions options_;
  HandOver::Log log_;
  framework::TextTable texts_;
  HandOverTexts words_;
  QString of_;
  std::unique_ptr<HandOver> handOver_;
  std::thread worker_;
  QLabel* icon_;
  QLabel* status_;
  QPushButton* cancel_;
  QTimer* refresh_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace compilation
