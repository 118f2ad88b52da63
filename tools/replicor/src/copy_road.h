#pragma once
// The road of one disc copy, from the Copy button to its end: the source disc read, the road
// chosen, then either the direct copy, or the image of the source followed by one burn of it
// per copy, each target checked first (asked for, erased, or changed). Jobs run through the
// shared job runner; what the user is asked and shown goes through the host, which the window
// is and a test replaces.
//
// A failed or cancelled image stage burns nothing and leaves no image behind; Cancel stops
// the copies that remain; the image lies in a folder of this process's own.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "copy_rules.h"
#include "framework/tool_log.h"
#include "recorder/drive_scan.h"
#include "replicor_settings.h"

namespace framework {
class JobRunner;
class ProcessTempFolder;
struct JobResult;
namespace sdk {
class TYarrowkinSDK;
}
}  // namespace framework

namespace replicor {

// What the road asks of the window.
class CopyHost {
 public:
  virtual ~CopyHost() = default;
  // The burn device's medium, read afresh.
  virtual recorder::DiscState ReadDisc() = 0;
  // A question with OK and Cancel; true for OK.
  virtual bool Confirm(const QString& text) = 0;
  // A warning; nothing starts.
  virtual void Warn(const QString& text) = 0;
  // An error in a box (a failed erase).
  virtual void ShowError(const QString& text) = 0;
  // The target prompt for the drive in `slot`; true when the user went on (OK).
  virtual bool AskForDisc(int slot, const QString& letter, const QString& message,
                          const QString& media) = 0;
  // The rewritable target in `slot` holds data: offer to erase it, and erase it when the
  // user agrees. Declined, or the erase's error text (empty when erased).
  struct EraseAnswer {
    bool accepted = false;
    QString error;
  };
  virtual EraseAnswer OfferErase(int slot) = 0;
  // Runs `work` (a call of the component) under a wait form showing `text`.
  virtual void RunWaiting(const QString& text, const std::function<void()>& work) = 0;
};

// The road's texts, in English; the window puts them in its table.
struct CopyWords {
  QString noDiscSource = QStringLiteral("There is no disc in the source drive.");
  QString sameDrive = QStringLiteral("Disc will be copied in two stages using drive:");
  QString okClose = QStringLiteral("Click OK to continue, or Cancel to return.");
  QString laterSessions = QStringLiteral(
      "This disc holds more than one session, and an image holds its first session only. Copy "
      "it directly from another drive.");
  QString mixedTracks = QStringLiteral(
      "The data and audio tracks of this disc cannot be held together in an image. Copy it "
      "directly from another drive.");
  QString noImage = QStringLiteral(
      "The tracks of this disc cannot be held in an image. Copy it directly from another "
      "drive.");
  QString source = QStringLiteral("Source:");
  QString destination = QStringLiteral("Destination:");
  QString noSleep = QStringLiteral("Anti-sleep mode activated");
  QString opcActive = QStringLiteral("OPC activated");
  QString preparing = QStringLiteral("Preparing recorder...");
  QString copyingImage = QStringLiteral("Copying to image");
  QString copying = QStringLiteral("Copying to disc");
  QString success = QStringLiteral("Process completed successfully");
  QString notFound = QStringLiteral("File not found");
  QString required = QStringLiteral("Disc required for the compilation:");
  QString empty = QStringLiteral("empty");
  QString noDisc = QStringLiteral("There is no disc in the drive.");
  QString insertEmpty = QStringLiteral("Please insert an empty disc to continue.");
  QString notEmpty = QStringLiteral("The disc is not empty.");
  QString prepareFailed = QStringLiteral("Prepare process failed");
  QString preparingImage = QStringLiteral("Preparing image, please wait...");
  QString failed = QStringLiteral("Process failed");
  QString copySuccess = QStringLiteral("Copy process completed successfully");
  QString copyCancel = QStringLiteral("Copy process failed (operation cancelled by user)");
  // %1: how many sectors of the source did not read and went into the image as zeros.
  QString blanked = QStringLiteral(
      "Unrecovered read error: %1 unreadable sectors of the source were written as zeros");
  QString noFolder = QStringLiteral("The temporary folder could not be made:");
};

class CopyRoad : public QObject {
  Q_OBJECT

 public:
  // Where the road is.
  enum class Stage { Idle, Image, Burn, Direct, Finished };

  struct Drives {
    int source = 0, target = 0;        // slots in the device list
    QString sourceEntry, targetEntry;  // "D: VENDOR PRODUCT"
  };

  // `defaultFolder`: this process's own temporary folder, where the image goes unless the
  // settings name another folder (in which the road makes a folder of its own).
  CopyRoad(framework::sdk::TYarrowkinSDK& sdk, framework::JobRunner& runner, CopyHost& host,
           ReplicorSettings& settings, const CopyWords& words, QString defaultFolder,
           QObject* parent = nullptr);
  ~CopyRoad() override;

  // The Copy button.
  void Start(const Drives& drives);
  // Cancel: the running job is asked to stop, and no further copy follows.
  void Cancel();

  Stage CurrentStage() const { return stage_; }
  // Idle or Finished: a copy can start.
  bool Running() const { return stage_ != Stage::Idle && stage_ != Stage::Finished; }
  bool ThroughImage() const { return throughImage_; }
  // The copy being burned (1-based) and how many there are.
  int CopyNumber() const { return copyNumber_; }
  int Copies() const { return copies_; }
  const QString& ImagePath() const { return imagePath_; }
  // The window's title as the copy's log names it.
  void SetCaption(const QString& caption) { caption_ = caption; }

 signals:
  // A line for the log: `stamped` lines get the time in front.
  void Log(const QString& text, framework::LogKind kind, bool stamped);
  // A stage begins: the progress view is shown for it.
  void StageStarted(replicor::CopyRoad::Stage stage);
  // The status line.
  void Action(const QString& text);
  // One job ended; `succeeded` tells its result.
  void JobEnded(bool succeeded);
  // One disc's copy is over, or the copy stopped before it: the user hears how it went.
  void DiscDone(bool succeeded);
  // The copy is over: every copy made, or failed, or cancelled.
  void Ended(bool succeeded);

 private:
  void StartDirect();
  void StartImage();
  bool MixesTracks();
  void BurnStage();
  void PrepareImageBurn();
  void StartBurn();
  void Finished(const framework::JobResult& result);
  void ImageEnded(const framework::JobResult& result);
  void CopyEnded(const framework::JobResult& result);
  void StopBeforeJob();
  void EndCopy(bool succeeded);
  void RemoveImage();
  bool RunJob(const std::function<int()>& start);
  QString ImageFolder();
  QString JobError(const framework::JobResult& result) const;
  QString BlankedText() const;
  QString RequiredText(const QString& disc) const;
  void Say(const QString& text, framework::LogKind kind = framework::LogKind::Information) {
    emit Log(text, kind, true);
  }
  // Asks for another disc in the target; false when the user gave up.
  bool AskForTarget(const QString& message, const QString& media);

  framework::sdk::TYarrowkinSDK& sdk_;
  framework::JobRunner& runner_;
  CopyHost& host_;
  ReplicorSettings& settings_;
  const CopyWords& words_;
  QString defaultFolder_;
  std::unique_ptr<framework::ProcessTempFolder> ownFolder_;
  QString ownFolderRoot_;
  QString caption_;

  Stage stage_ = Stage::Idle;
  Drives drives_;
  framework::sdk::TMediumInfo source_;
  ImagePlan plan_;
  bool throughImage_ = false;
  QString imagePath_;
  int copies_ = 1;
  int copyNumber_ = 0;
  bool cancelled_ = false;
  bool ownJob_ = false;  // a job of the road runs
  bool anyFailed_ = false;
  // The sectors of the source that the image holds as zeros (the reading options' blanking):
  // every disc burned from that image is whole, but it is not the source.
  uint64_t blankedInImage_ = 0;
};

}  // namespace replicor
