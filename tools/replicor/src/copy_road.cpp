/*
 * Copies a disc to another one, either straight from drive to drive or by way of an image that is
 * then burned, possibly several times. Start picks the road; each step hands a job to the runner
 * and returns, and Finished continues according to stage_. On the image road ImageEnded leads to
 * BurnStage, PrepareImageBurn and StartBurn, and CopyEnded goes back to BurnStage while copies
 * remain. Once a road is under way it finishes through EndCopy, which emits Ended. The host
 * answers questions, and progress goes out as signals.
 */
#include "copy_road.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "framework/job_runner.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/settings.h"
#include "recorder/disc_description.h"
#include "recorder/image_files.h"
#include "recorder/medium_rules.h"
#include "recorder/target_check.h"

namespace replicor {

using framework::LogKind;
using framework::sdk::TBurningOptionSwitch;
using framework::sdk::TProjectType;

namespace {

// The image job reads this many sectors at a time; the direct copy compares as many.
constexpr int kSectorsPerRead = 8;
// The burn cache of the image road.
constexpr int64_t kCacheBytes = 80 * 1024 * 1024;

// Takes the first character of a device entry as the drive letter.
QString LetterOf(const QString& entry) { return entry.left(1); }

}  // namespace

CopyRoad::CopyRoad(framework::sdk::TYarrowkinSDK& sdk, framework::JobRunner& runner, CopyHost& host,
                   ReplicorSettings& settings, const CopyWords& words, QString defaultFolder,
                   QObject* parent)
    : QObject(parent),
      sdk_(sdk),
      runner_(runner),
      host_(host),
      settings_(settings),
      words_(words),
      defaultFolder_(std::move(defaultFolder)) {
  connect(&runner_, &framework::JobRunner::Finished, this, &CopyRoad::Finished);
}

CopyRoad::~CopyRoad() = default;

void CopyRoad::Start(const Drives& drives) {
  if (Running() || runner_.Busy() || drives.source <= 0 || drives.target <= 0) return;
  drives_ = drives;
  // The host's ReadDisc and MixesTracks look at the burn device, so the source drive is made the
  // burn device until a target is needed.
  sdk_.SetBurnDevice(drives.source);
  const recorder::DiscState disc = host_.ReadDisc();
  // The speed is reset before the options are applied, so a read speed set by ApplyReadOptions is
  // the one that lasts.
  sdk_.SetReadSpeed(0);
  recorder::ApplyReadOptions(sdk_, settings_.read, ReplicorSettings::kReadParts);
  if (disc.noDisc) {
    host_.Warn(words_.noDiscSource);
    return;
  }
  source_ = disc.medium;
  // These values are gathered over all copies of one run, so they are cleared here and not for
  // each disc.
  cancelled_ = false;
  anyFailed_ = false;
  blankedInImage_ = 0;
  copyNumber_ = 0;
  switch (ChooseRoute(settings_.direct, drives.source, drives.target)) {
    case CopyRoute::Direct:
      StartDirect();
      return;
    case CopyRoute::ThroughImage:
      StartImage();
      return;
    case CopyRoute::AskTwoStages:
      // A refusal returns before anything was logged or signalled, so no Ended follows.
      if (!host_.Confirm(words_.sameDrive + QLatin1Char('\n') + drives.sourceEntry +
                         QStringLiteral("\n\n") + words_.okClose)) {
        return;
      }
      // Until the options say otherwise or the tool starts again.
      settings_.direct = false;
      StartImage();
      return;
  }
}

QString CopyRoad::RequiredText(const QString& disc) const {
  return words_.required + QLatin1Char(' ') + words_.empty + QLatin1Char(' ') + disc;
}

bool CopyRoad::AskForTarget(const QString& message, const QString& media) {
  if (!host_.AskForDisc(drives_.target, LetterOf(drives_.targetEntry), message, media)) {
    return false;
  }
  // The disc is on the tray that the prompt opened.
  sdk_.CloseDevice(drives_.target);
  return true;
}

void CopyRoad::StartDirect() {
  throughImage_ = false;
  copies_ = 1;
  const QString required = RequiredText(recorder::DiscTypeText(source_));
  // Repeats until the target is blank or the user gives up. The drive is selected and read again
  // in each round, because the disc may have been changed.
  for (;;) {
    sdk_.SetBurnDevice(drives_.target);
    const recorder::DiscState target = host_.ReadDisc();
    sdk_.SetReadSpeed(0);
    QString message;
    if (target.noDisc) {
      message = words_.noDisc;
    } else if (!DirectTargetBlank(target.medium)) {
      message = words_.notEmpty;
    } else {
      break;
    }
    if (!AskForTarget(message, words_.insertEmpty + QStringLiteral("\n\n") + required)) {
      StopBeforeJob();
      return;
    }
  }
  // Set after the loop: from here on the source is the read device and the target the burn device.
  sdk_.SetReadDevice(drives_.source);
  emit Log(caption_, LogKind::Information, false);
  emit Log(drives_.sourceEntry, LogKind::Information, false);
  emit Log(drives_.targetEntry, LogKind::Information, false);
  emit Log(QString(), LogKind::Information, false);
  Say(words_.source + QLatin1Char(' ') + drives_.sourceEntry);
  Say(words_.destination + QLatin1Char(' ') + drives_.targetEntry);
  stage_ = Stage::Direct;
  copyNumber_ = 1;
  if (settings_.keepAwake) Say(words_.noSleep);
  // The copy takes the options of a compilation; one of its own carries them.
  sdk_.SetProjectType(TProjectType::ptNone);
  sdk_.SetProjectType(TProjectType::ptUDFDVD);
  auto options = sdk_.Options();
  options.Switches.Set(TBurningOptionSwitch::osPerformOPC, settings_.opc);
  sdk_.SetOptions(options);
  if (settings_.opc) Say(words_.opcActive);
  Say(words_.preparing);
  Say(words_.copying);
  emit StageStarted(stage_);
  emit Action(words_.copying + QStringLiteral("..."));
  // Captured by value, so a later change of the settings does not reach the job.
  const TReadMode mode = ReadModeOf(settings_.readMode);
  RunJob([this, mode] {
    sdk_.CopyDisk(WriteMethodFor(mode), mode, false, false, kSectorsPerRead, true);
    return sdk_.LastError();
  });
}

QString CopyRoad::ImageFolder() {
  const QString chosen = settings_.tempFolder.trimmed();
  if (chosen.isEmpty()) return defaultFolder_;
  // A folder of this process's own below the chosen one, so that no other copy running
  // beside this one reads or removes this image.
  if (!ownFolder_ || ownFolderRoot_ != chosen) {
    // The chosen folder may not exist yet, and the process's own folder goes below it. It is made
    // anew only when the choice changes, which also drops the object for the previous folder.
    QDir().mkpath(chosen);
    ownFolder_ = std::make_unique<framework::ProcessTempFolder>(chosen);
    ownFolderRoot_ = chosen;
  }
  return ownFolder_->Path();
}

void CopyRoad::RemoveImage() {
  if (imagePath_.isEmpty()) return;
  QFile::remove(imagePath_);
  // plan_ must still be the plan the image was made by, as it tells whether a cue sheet lies
  // beside it.
  if (plan_.cueSheet()) QFile::remove(recorder::CueSheetBeside(imagePath_));
}

// Whether the source (the burn device now) holds data and audio tracks together; a track
// that cannot be read counts as both, so that nothing is copied in part.
bool CopyRoad::MixesTracks() {
  if (source_.ExtendedMediumType == framework::sdk::TExtendedMediumType::emtCD_MixedMode) {
    return true;
  }
  recorder::SdkDiscSource disc(sdk_);
  bool audio = false, data = false;
  // A first track of 0 ends the loop at once, so a disc without tracks does not count as mixed.
  for (int t = source_.FirstTrack; t >= 1 && t <= source_.LastTrack; ++t) {
    framework::sdk::TTrackInfo track;
    if (!disc.Track(t, track)) return true;
    (track.Format == framework::sdk::TTrackFormatType::tftAudio ? audio : data) = true;
  }
  return audio && data;
}

void CopyRoad::StartImage() {
  throughImage_ = true;
  // The plan is made before anything is announced, so a refusal below just warns and returns
  // without emitting Ended.
  plan_ = PlanImage(source_, sdk_.GetPossibleImageFormats(drives_.source), MixesTracks());
  switch (plan_.refusal) {
    case ImagePlan::Refusal::None:
      break;
    case ImagePlan::Refusal::LaterSessions:
      host_.Warn(words_.laterSessions);
      return;
    case ImagePlan::Refusal::MixedTracks:
      host_.Warn(words_.mixedTracks);
      return;
    case ImagePlan::Refusal::NoFormat:
      host_.Warn(words_.noImage);
      return;
  }
  emit Log(caption_, LogKind::Information, false);
  emit Log(drives_.sourceEntry, LogKind::Information, false);
  emit Log(recorder::DiscTypeText(source_), LogKind::Information, false);
  emit Log(QString(), LogKind::Information, false);
  Say(words_.source + QLatin1Char(' ') + drives_.sourceEntry);
  Say(words_.destination + QLatin1Char(' ') + drives_.targetEntry);
  stage_ = Stage::Image;
  // Keeps a stored count within the limits; 0 becomes 1.
  copies_ = std::clamp(settings_.copies, 1, ReplicorSettings::kMaxCopies);
  emit StageStarted(stage_);
  emit Action(words_.copyingImage + QStringLiteral("..."));
  const QString folder = ImageFolder();
  // The stage has been announced by now, so the failure must go through DiscDone and EndCopy.
  if (folder.isEmpty()) {
    Say(words_.noFolder + QLatin1Char(' ') + settings_.tempFolder, LogKind::Error);
    emit DiscDone(false);
    EndCopy(false);
    return;
  }
  if (settings_.keepAwake) Say(words_.noSleep);
  if (settings_.opc) Say(words_.opcActive);
  Say(words_.preparing);
  imagePath_ = QDir(folder).filePath(plan_.fileName);
  // Nothing of an earlier copy may be taken for this one's image.
  RemoveImage();
  Say(words_.copyingImage + QStringLiteral(" \"") + imagePath_ + QLatin1Char('"'));
  sdk_.SetReadDevice(drives_.source);
  // Path and format are copied into the job, which makes it independent of later changes to the
  // members.
  RunJob([this, path = imagePath_, format = plan_.format] {
    sdk_.CreateImage(path, QString(), format, {framework::sdk::TImageTask::itCreate},
                     kSectorsPerRead, true);
    return sdk_.LastError();
  });
}

bool CopyRoad::RunJob(const std::function<int()>& start) {
  // Notes whether the runner took the job, which is how Finished recognizes the end of a job of
  // this road.
  ownJob_ = runner_.Start(start);
  return ownJob_;
}

void CopyRoad::Finished(const framework::JobResult& result) {
  // The runner also runs the erase of a target, whose end is the erase form's.
  if (!ownJob_) return;
  // Cleared before the handlers run, since they may start the next job and set it again.
  ownJob_ = false;
  if (result.cancelled) cancelled_ = true;
  switch (stage_) {
    case Stage::Image:
      ImageEnded(result);
      return;
    case Stage::Burn:
    case Stage::Direct:
      CopyEnded(result);
      return;
    default:
      return;
  }
}

// A job that never started has no error text of its own, so the engine is asked; if that is silent
// too, the start code is shown as a number.
QString CopyRoad::JobError(const framework::JobResult& result) const {
  if (result.started) return result.error;
  const QString text = sdk_.LastErrorText();
  return text.isEmpty() ? QString::number(result.startCode) : text;
}

void CopyRoad::ImageEnded(const framework::JobResult& result) {
  emit JobEnded(result.Succeeded());
  // An image that was completed although the user cancelled is dropped as well, and the log then
  // says cancelled instead of quoting an error.
  if (!result.Succeeded() || cancelled_) {
    // A partial image is never burned, nor an earlier one.
    RemoveImage();
    const QString error = result.Succeeded() ? words_.copyCancel : JobError(result);
    Say(error, LogKind::Error);
    emit Action(words_.failed);
    emit DiscDone(false);
    EndCopy(false);
    return;
  }
  // The image job tells its unreadable sectors through the device buffer's value, a
  // hundred-thousandth of the whole each (a thousandth of a percent here), up to 100,000 of
  // them; with blanking on they did not fail it.
  blankedInImage_ = static_cast<uint64_t>(std::lround(runner_.Progress().deviceBuffer * 1000.0));
  // A buffer value of 0.012 gives 12 sectors. The image is still burned, but CopyEnded then counts
  // each disc made from it as failed.
  if (blankedInImage_ > 0) {
    Say(BlankedText(), LogKind::Error);
  } else {
    Say(words_.success, LogKind::Success);
  }
  BurnStage();
}

void CopyRoad::BurnStage() {
  if (drives_.source == drives_.target) {
    // One drive: its tray opens for the disc to be changed.
    sdk_.UnlockDevice(drives_.target);
    sdk_.EjectDevice(drives_.target);
  }
  // The engine starts afresh for the burn, and lets go of the source drive.
  sdk_.ClearAll();
  sdk_.SetActive(false);
  sdk_.SetActive(true);
  // The drives are listed again after the restart, so the slot number may now belong to another
  // drive. The entry must still begin with the same letter, or the burn could go to the wrong one.
  if (!sdk_.Active() || !sdk_.GetDevices() || sdk_.DeviceCount() < drives_.target ||
      !sdk_.GetDevicesEntry(drives_.target).startsWith(LetterOf(drives_.targetEntry))) {
    Say(sdk_.LastErrorText(), LogKind::Error);
    emit Action(words_.failed);
    emit DiscDone(false);
    EndCopy(false);
    return;
  }
  PrepareImageBurn();
}

void CopyRoad::PrepareImageBurn() {
  const QFileInfo image(imagePath_);
  if (!image.exists()) {
    Say(words_.notFound, LogKind::Error);
    StopBeforeJob();
    return;
  }
  // The image's size decides which kind of disc the prompt asks for.
  const QString required = RequiredText(RequiredDiscFor(image.size()) == RequiredDisc::CD
                                            ? QStringLiteral("CD-R/RW")
                                            : QStringLiteral("DVD+-R/RW/DL"));
  const QString media = words_.insertEmpty + QStringLiteral("\n\n") + required;
  // Ends with a blank disc or with the user giving up. Every other outcome reads the drive again,
  // since a disc was erased or changed.
  for (;;) {
    sdk_.SetBurnDevice(drives_.target);
    const recorder::DiscState target = host_.ReadDisc();
    recorder::SdkDiscSource discSource(sdk_);
    const recorder::TargetState state = recorder::CheckTarget(target, discSource);
    if (state == recorder::TargetState::Blank) break;
    if (state == recorder::TargetState::Erasable) {
      const CopyHost::EraseAnswer answer = host_.OfferErase(drives_.target);
      // A declined erase and a failed one both end the copy; the failure is shown to the user
      // first.
      if (!answer.accepted) {
        StopBeforeJob();
        return;
      }
      if (!answer.error.isEmpty()) {
        host_.ShowError(answer.error);
        StopBeforeJob();
        return;
      }
      continue;  // the erased disc is read and checked again
    }
    const QString message =
        state == recorder::TargetState::NoDisc ? words_.noDisc : words_.notEmpty;
    if (!AskForTarget(message, media)) {
      StopBeforeJob();
      return;
    }
  }
  StartBurn();
}

void CopyRoad::StartBurn() {
  stage_ = Stage::Burn;
  // Counted once the target is known to be blank, so discs turned down by the check do not use up
  // a copy.
  ++copyNumber_;
  emit StageStarted(stage_);
  emit Action(words_.copying + QStringLiteral("..."));
  Say(copies_ == 1 ? words_.copying
                   : words_.copying + QStringLiteral(" #") + QString::number(copyNumber_));
  sdk_.SetProjectType(TProjectType::ptNone);
  sdk_.SetProjectType(plan_.cueSheet() ? TProjectType::ptCue : TProjectType::ptUDFDVD);
  // Fetched after the project type is set, then changed in three places and set as a whole, so the
  // rest stays as the engine has it.
  auto options = sdk_.Options();
  options.Switches.Set(TBurningOptionSwitch::osUnderrunProtection, settings_.burnProof);
  options.Switches.Set(TBurningOptionSwitch::osPerformOPC, settings_.opc);
  options.CacheSize = kCacheBytes;
  sdk_.SetOptions(options);
  // A plain image is burned as it is. A cue sheet has to be added to the project and prepared
  // first.
  if (!plan_.cueSheet()) {
    RunJob([this, path = imagePath_] {
      sdk_.BurnISO(path);
      return sdk_.LastError();
    });
    return;
  }
  const QString cue = recorder::CueSheetBeside(imagePath_);
  bool prepared = sdk_.AddFile(cue, QStringLiteral("\\"), QFileInfo(cue).fileName(), false,
                               framework::sdk::TSavePath::spDontSavePath);
  // The lambda writes to the local variable, so RunWaiting must be done with it before it returns.
  if (prepared) host_.RunWaiting(words_.preparingImage, [&] { prepared = sdk_.Prepare(); });
  if (!prepared) {
    const QString text = sdk_.LastErrorText();
    emit Log(words_.prepareFailed + QStringLiteral(" (") + QString::number(sdk_.LastError()) +
                 QLatin1Char(' ') + text + QLatin1Char(')'),
             LogKind::Error, false);
    framework::JobResult refused;
    // Makes JobError use the text given here instead of asking the engine again. Going through
    // CopyEnded counts this disc as failed and lets the remaining copies follow.
    refused.started = true;
    refused.error = text;
    CopyEnded(refused);
    return;
  }
  RunJob([this] {
    sdk_.Burn();
    return sdk_.LastError();
  });
}

QString CopyRoad::BlankedText() const {
  return words_.blanked.arg(static_cast<qulonglong>(blankedInImage_));
}

void CopyRoad::CopyEnded(const framework::JobResult& result) {
  // A disc burned from an image with blanked sectors is no copy of its source.
  const bool good = result.Succeeded() && blankedInImage_ == 0;
  emit JobEnded(good);
  // Both drives are released whether the copy succeeded or not, and before the eject below.
  sdk_.UnlockDevice(drives_.source);
  sdk_.UnlockDevice(drives_.target);
  if (good) {
    emit Action(words_.copySuccess);
    Say(words_.copySuccess, LogKind::Success);
    if (settings_.eject) sdk_.EjectDevice(drives_.target);
  } else {
    anyFailed_ = true;
    emit Action(words_.failed);
    // A job that succeeded gets here only because of blanked sectors, so it has no error of its
    // own to show.
    Say(result.Succeeded() ? BlankedText() : JobError(result), LogKind::Error);
  }
  emit DiscDone(good);
  // The image road burns the same image again for each copy asked for, whatever became of
  // this one, unless the user cancelled.
  if (throughImage_ && copyNumber_ < copies_ && !cancelled_) {
    BurnStage();
    return;
  }
  // One bad disc spoils the whole result: with three copies and the second failed, the third is
  // still burned, yet Ended carries false.
  EndCopy(!anyFailed_ && !cancelled_);
}

// Ends the run when no target could be made ready. JobEnded is not emitted, as no job ran for this
// disc, and copies still to come are given up.
void CopyRoad::StopBeforeJob() {
  emit Action(words_.failed);
  Say(words_.copyCancel, LogKind::Error);
  emit DiscDone(false);
  EndCopy(false);
}

void CopyRoad::EndCopy(bool succeeded) {
  // Set before the signal, so a slot of Ended finds the run already finished.
  stage_ = Stage::Finished;
  emit Ended(succeeded);
}

void CopyRoad::Cancel() {
  if (!runner_.Busy()) return;
  // Kept here as well as in the job's result: even if the job still ends in success, no further
  // copy starts. While no job runs, as during a prompt, Cancel does nothing.
  cancelled_ = true;
  runner_.Cancel();
}

}  // namespace replicor
