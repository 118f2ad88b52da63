/*
 * Drives the engine through a rip as a chain of jobs and signals. StartNext takes the next item
 * and StartJob hands it to the engine; OnJobDone, or a start that was refused, leads to JobEnded,
 * which judges the result and either goes back to StartNext or ends the run through Finish. An
 * image is a single job that enters the same chain at JobEnded. The flag jobActive_ separates this
 * run's signals from others of the shared engine, and error_, empty for success, carries the
 * result of the job in hand.
 */
#include "grab_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "discbrowser/output_names.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "playlist/cue_writer.h"
#include "recorder/image_files.h"

namespace ripola {
namespace {

using framework::sdk::TBitrateType;
using framework::sdk::TEncoderType;
using framework::sdk::TTagExtraction;

constexpr int kReadDevice = -2;
// Sectors compared at a time when an image is verified; the rip only copies.
constexpr int kSectorsPerRead = 27;

struct FormatTraits {
  const char* extension;
  const char* cueType;
  TEncoderType encoder;  // none for WAVE, which is saved, not encoded
};

// By GrabFormat.
constexpr FormatTraits kFormats[kFormatCount] = {
    {".mp3", "MP3", TEncoderType::etMP3},  {".aac", "AAC", TEncoderType::etAAC},
    {".ogg", "OGG", TEncoderType::etOGG},  {".flac", "FLAC", TEncoderType::etFLAC},
    {".wav", "WAVE", TEncoderType::etMP3},
};

// The enumerator is the index, so the table must keep the order of GrabFormat: Flac is 3 and finds
// ".flac".
const FormatTraits& TraitsOf(GrabFormat format) { return kFormats[static_cast<int>(format)]; }

}  // namespace

// With MP3 the caption My "Song" gives the name My _Song_.mp3 before OutputPath and UniqueFileName
// see it. StartJob takes an empty result to mean that no name is free.
QString TrackFile(const QString& folder, const QString& caption, GrabFormat format) {
  const QString stem = QString(caption).replace(QLatin1Char('"'), QLatin1Char('_'));
  return discbrowser::UniqueFileName(
      discbrowser::OutputPath(folder, stem + QString::fromLatin1(TraitsOf(format).extension)));
}

// Position 2 of 4 at 50.7 percent gives item 50, totalMax 400 and total 250, of which Percent()
// makes 62. A count of 0 is treated as one item, and the position is held inside the list, so the
// total cannot pass its maximum.
RipProgress RipProgress::At(int position, int count, double percent) {
  RipProgress p;
  const int items = std::max(count, 1);
  const int done = std::clamp(position, 0, items - 1);
  p.item = std::clamp(static_cast<int>(percent), 0, 100);
  p.totalMax = 100 * items;
  p.total = 100 * done + p.item;
  return p;
}

GrabRun::GrabRun(framework::sdk::TYarrowkinSDK& sdk, QObject* parent) : QObject(parent), sdk_(sdk) {
  // The text is only kept here; JobEnded judges it once OnJobDone has come.
  connect(&sdk_, &framework::sdk::TYarrowkinSDK::OnBurnDone, this, [this](const QString& error) {
    if (jobActive_) error_ = error;
  });
  connect(&sdk_, &framework::sdk::TYarrowkinSDK::OnProcess, this,
          [this](float percent, float, float, double, double) { OnProcess(percent); });
  connect(&sdk_, &framework::sdk::TYarrowkinSDK::OnJobDone, this, [this] {
    if (!jobActive_) return;
    // Cleared before JobEnded, which may start the next job and set the flag again; clearing it
    // afterwards would make that job's signals be ignored.
    jobActive_ = false;
    JobEnded();
  });
}

// True says that the run was accepted, not that it works: a first track that fails at once has
// already brought Ended(false) when this returns, so listeners must be connected before.
bool GrabRun::StartTracks(const QString& folder, std::vector<Item> items,
                          const GrabSettings& settings, const DiscTracks& disc) {
  if (running_) return false;
  running_ = true;
  cancelled_ = false;
  imageMode_ = false;
  folder_ = folder;
  items_ = std::move(items);
  next_ = 0;
  settings_ = settings;
  disc_ = disc;
  written_.clear();
  saved_.clear();
  StartNext();
  return true;
}

bool GrabRun::StartImage(const QString& binPath, const DiscTracks& disc, bool cdText) {
  if (running_) return false;
  running_ = true;
  cancelled_ = false;
  imageMode_ = true;
  disc_ = disc;
  cdText_ = cdText;
  written_.clear();
  target_ = binPath;
  label_ = QFileInfo(binPath).fileName();
  emit ItemStarted(0, 1, label_);
  error_.clear();
  // Set ahead of the call so that a signal sent from inside it is already taken as this job's. A
  // refused start takes it back and goes through JobEnded like a job that failed.
  jobActive_ = true;
  if (!sdk_.CreateImage(binPath, QString(), framework::sdk::kImageFormatCueBin,
                        {framework::sdk::TImageTask::itCreate}, kSectorsPerRead, false)) {
    jobActive_ = false;
    error_ = sdk_.LastErrorText();
    JobEnded();
  }
  return true;
}

// The run stays in progress until the aborted job reports its end; between two jobs the flag alone
// stops StartNext.
void GrabRun::Cancel() {
  if (!running_) return;
  cancelled_ = true;
  if (jobActive_) sdk_.Abort();
}

void GrabRun::OnProcess(double percent) {
  if (!jobActive_) return;
  if (imageMode_) {
    emit Progress(RipProgress::At(0, 1, percent));
    return;
  }
  // StartNext has already moved next_ past the item in progress: for the third item next_ is 3 and
  // its position 2.
  emit Progress(
      RipProgress::At(static_cast<int>(next_) - 1, static_cast<int>(items_.size()), percent));
}

void GrabRun::Say(const QString& text, framework::LogKind kind) {
  emit Line(framework::ToolLog::Stamp(text), kind);
}

void GrabRun::StartNext() {
  while (next_ < items_.size()) {
    const Item& item = items_[next_++];
    if (cancelled_) break;
    if (!item.track.audio) {
      Say(item.track.PlainName() + QLatin1Char(' ') + words_.dataTrack,
          framework::LogKind::Information);
      continue;
    }
    emit ItemStarted(static_cast<int>(next_ - 1), static_cast<int>(items_.size()), item.caption);
    // A listener to ItemStarted may have called Cancel, so the flag is looked at again before the
    // engine gets the track.
    if (cancelled_) break;
    if (StartJob(item)) return;
    // StartJob has left the reason in error_, so this ends the run as failed.
    JobEnded();
    return;
  }
  if (cancelled_) {
    Say(words_.cancelled, framework::LogKind::Error);
    Finish(false);
    return;
  }
  // A rip that saved no track did not do what was asked of it.
  if (saved_.empty()) {
    Say(words_.nothing, framework::LogKind::Error);
    Finish(false);
    return;
  }
  // The tracks are kept when their sheet cannot be written, but the run counts as failed.
  Finish(!settings_.cueTracks || WriteTrackSheet());
}

bool GrabRun::StartJob(const Item& item) {
  label_ = item.caption;
  target_ = TrackFile(folder_, item.caption, settings_.Format());
  if (target_.isEmpty()) {
    // Every numbered name is taken: the track is not written over any of them.
    error_ = QStringLiteral("No free file name for ") + item.caption;
    return false;
  }
  // Looked up before the engine starts, as afterwards its own file would be found. JobEnded relies
  // on it to decide whether the remains may be deleted.
  targetWasFree_ = !QFileInfo::exists(target_);
  error_.clear();
  jobActive_ = true;
  const int number = item.track.number;
  bool started;
  if (settings_.Format() == GrabFormat::Wave) {
    started =
        sdk_.SaveTrackToFile(kReadDevice, number, target_, framework::sdk::TFileFormat::ffWave);
  } else {
    // The FLAC item counts from 0 and the level from 1, so item 0 asks for level 1 and item 8 for
    // level 9; the other encoders are given 1. The three rates are the same because the bit rate
    // is constant.
    const bool flac = settings_.Format() == GrabFormat::Flac;
    const int rate = settings_.BitrateKbits();
    started =
        sdk_.GrabAudioTrack(number, rate, rate, rate, flac ? settings_.quality + 1 : 1, target_,
                            TBitrateType::btConstant, TraitsOf(settings_.Format()).encoder,
                            settings_.tags ? TTagExtraction::teCDText : TTagExtraction::teNone);
  }
  if (!started) {
    jobActive_ = false;
    error_ = sdk_.LastErrorText();
    // The number stands in for a missing text, since an empty error_ would read as success.
    if (error_.isEmpty()) error_ = QString::number(sdk_.LastError());
  }
  return started;
}

// The checks run from the engine's own text to the cancel, the missing file and the cue sheet.
// Each fills error_ only while it is empty, so the first reason found is the one shown.
void GrabRun::JobEnded() {
  if (error_.isEmpty() && cancelled_) error_ = words_.cancelled;
  // The end reported as good must have left a file behind.
  if (error_.isEmpty() && !QFileInfo(target_).isFile()) error_ = words_.noFile;
  if (error_.isEmpty() && imageMode_ && cdText_) {
    QString why;
    playlist::DiscCueTexts texts{disc_.title, disc_.performer, {}};
    for (const DiscTrack& t : disc_.tracks) {
      // The texts carry the track's number because data tracks are left out and the place in the
      // list no longer tells it.
      if (t.audio) texts.tracks.push_back({t.number, t.title, t.performer});
    }
    if (!texts.Empty() &&
        !playlist::CompleteCueFile(recorder::CueSheetBeside(target_), texts, why)) {
      error_ = words_.cueFailed + QStringLiteral(": ") + why;
    }
  }
  const QString head = words_.extracting + QLatin1Char(' ') + label_ + QStringLiteral("... ");
  if (!error_.isEmpty()) {
    // What a failed or cancelled job left under a name that was free when it started is a part
    // of the track, never to be taken for the whole of it.
    if (!imageMode_ && targetWasFree_) QFile::remove(target_);
    Say(head + words_.error, framework::LogKind::Error);
    Say(error_, framework::LogKind::Error);
    Finish(false);
    return;
  }
  Say(head + words_.ok, framework::LogKind::Success);
  written_ << target_;
  if (imageMode_) {
    Finish(true);
    return;
  }
  saved_.emplace_back(items_[next_ - 1].track, target_);
  StartNext();
}

bool GrabRun::WriteTrackSheet() {
  std::vector<playlist::CueTrackFile> files;
  for (const auto& [track, path] : saved_) {
    // The bare file name is enough, as the sheet is made for the same folder as the tracks.
    files.push_back({track.number, QFileInfo(path).fileName(),
                     QString::fromLatin1(TraitsOf(settings_.Format()).cueType), track.title,
                     track.performer});
  }
  const QString stem = disc_.title.trimmed().isEmpty() ? QStringLiteral("Audio CD") : disc_.title;
  const QString sheet =
      discbrowser::UniqueFileName(discbrowser::OutputPath(folder_, stem + QStringLiteral(".cue")));
  QString why;
  if (!playlist::WriteCueFile(
          sheet, playlist::TrackFilesCueSheet(disc_.title, disc_.performer, std::move(files)),
          why)) {
    Say(words_.cueFailed + QStringLiteral(": ") + why, framework::LogKind::Error);
    return false;
  }
  written_ << sheet;
  return true;
}

void GrabRun::Finish(bool succeeded) {
  // Cleared before the signal, so that a listener already finds the run over: GrabWindow closes
  // only when Running() is false.
  running_ = false;
  emit Ended(succeeded);
}

}  // namespace ripola
