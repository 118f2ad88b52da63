/*
 * Turns what the engine reports about a disc into text and a tree for display. DescribeDisc walks
 * sessions, then their tracks, and builds the node tree and the dashed summary lines side by side,
 * so both tell the same in the same order; status, space and fill percentage follow from the
 * medium's own figures. It reads the disc through the DiscSource it is given, and SdkDiscSource
 * answers such questions from the engine's first burn device. A session or track that cannot be
 * read is left out and the walk goes on.
 */
#include "recorder/disc_description.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "framework/sdk/yarrowkin_sdk.h"
#include "recorder/disc_space.h"
#include "recorder/medium_rules.h"

namespace recorder {
namespace {

using framework::sdk::TCDTextTags;
using framework::sdk::TExtendedMediumType;
using framework::sdk::TFileSystemType;
using framework::sdk::TMediumInfo;
using framework::sdk::TMediumStatus;
using framework::sdk::TSessionInfo;
using framework::sdk::TTrackFormatType;
using framework::sdk::TTrackInfo;

constexpr double kSectorBytes = 2048.0;
constexpr double kMiB = 1048576.0;
// The selector of every question: the first (here the only) burn device.
constexpr int kFirstBurnDevice = 0;

// Rounds to the nearest MiB: 6000 sectors of 2048 bytes are 12288000 bytes, or 11.72 MiB, and show
// as 12.
QString Mib(double bytes) { return QString::number(std::llround(bytes / kMiB)); }

// "Track 2: 12 MB, LBA: 4500"
QString Entry(const QString& word, int number, double sectors, int lba, const DiscWords& w) {
  return word + QLatin1Char(' ') + QString::number(number) + QStringLiteral(": ") +
         Mib(sectors * kSectorBytes) + QLatin1Char(' ') + w.mb + QStringLiteral(", LBA: ") +
         QString::number(lba);
}

// Trimming only decides whether there is a performer; the label itself keeps the tags as they were
// read. The caller drops a label that is blank.
QString CdTextLabel(const TCDTextTags& tags) {
  const QString performer = tags.Performer.trimmed();
  return performer.isEmpty() ? tags.Title : tags.Performer + QStringLiteral(" - ") + tags.Title;
}

// The caller's finding of an empty disc goes before the medium's status. An mtEmptyDisk status
// therefore gets as far as the switch only when the first track of an overwritable disc holds a
// file system, and the text is then blank.
QString StatusText(const TMediumInfo& medium, bool empty, const DiscWords& w) {
  if (empty) return w.emptyDisc;
  switch (medium.MediumStatus) {
    case TMediumStatus::mtIncompleteDisk:
      return w.incompleteDisc;
    case TMediumStatus::mtCompleteDisk:
      return w.completeDisc;
    case TMediumStatus::mtOther:
      return w.unknown;
    case TMediumStatus::mtEmptyDisk:
      break;
  }
  return {};
}

}  // namespace

// The engine is asked first and its answer fetched afterwards; when the question fails, info keeps
// what the caller had in it.
bool SdkDiscSource::Session(int session, TSessionInfo& info) {
  if (!sdk_.GetSessionInformation(kFirstBurnDevice, session)) return false;
  info = sdk_.SessionInformation();
  return true;
}

bool SdkDiscSource::Track(int track, TTrackInfo& info) {
  if (!sdk_.GetTrackInformation(kFirstBurnDevice, track)) return false;
  info = sdk_.TrackInformation();
  return true;
}

bool SdkDiscSource::CdText(std::vector<TCDTextTags>& entries) {
  // Cleared before the question, so a failure never leaves entries of an earlier call behind.
  entries.clear();
  if (!sdk_.GetCDTextTags(kFirstBurnDevice)) return false;
  for (int i = 0; i < sdk_.CDTextTagsCount(); ++i) entries.push_back(sdk_.CDTextTags(i));
  return true;
}

// One of the three file systems is enough. A track marked bootable and nothing else does not count
// as holding one.
bool HoldsFileSystem(const TTrackInfo& track) {
  const auto& fs = track.FileSystem;
  return fs.Contains(TFileSystemType::fstISO9660) || fs.Contains(TFileSystemType::fstUDF) ||
         fs.Contains(TFileSystemType::fstJoliet);
}

QString SpaceText(double bytes, const DiscWords& words) {
  const QLocale locale;
  const auto whole = [](double value) { return static_cast<qlonglong>(std::floor(value)); };
  return locale.toString(static_cast<qlonglong>(WholeMiB(bytes))) + QLatin1Char(' ') + words.mb +
         QStringLiteral(" (") + locale.toString(whole(bytes)) + QLatin1Char(' ') + words.bytes +
         QLatin1Char(')');
}

DiscDescription DescribeDisc(const TMediumInfo& medium, bool noDisc, DiscSource& source,
                             const DiscWords& w) {
  DiscDescription d;
  // Without a disc the source is not asked at all: the description is one row and one summary
  // line, and the tree and sizes keep their defaults.
  if (noDisc) {
    d.rows.push_back({w.noDisc, {}});
    d.summary << w.noDisc;
    return d;
  }
  DiscNode disc{DiscTypeText(medium), DiscPicture::Disc, {}};
  // The audio name replaces the type in the tree and the summary's first line; the disc type row
  // further down still shows DiscTypeText.
  if (medium.ExtendedMediumType == TExtendedMediumType::emtCD_Audio) {
    disc.text = QStringLiteral("Audio CD");
    disc.picture = DiscPicture::AudioDisc;
  }
  d.summary << disc.text;

  // CD-Text is read once, when the first audio track asks for it.
  std::optional<std::vector<TCDTextTags>> cdText;
  // The test of LastSession keeps a medium that reports no sessions out of the loop: with first
  // and last both 0, session 0 would otherwise be asked for.
  for (int s = medium.FirstSession; medium.LastSession > 0 && s <= medium.LastSession; ++s) {
    TSessionInfo session;
    if (!source.Session(s, session)) continue;
    DiscNode sessionNode{
        Entry(w.session, s, session.SessionSize, session.StartLBA, w), DiscPicture::Session, {}};
    d.summary << QStringLiteral(" -") + sessionNode.text;
    for (int t = session.FirstTrack; t <= session.LastTrack; ++t) {
      TTrackInfo track;
      if (!source.Track(t, track)) continue;
      QString text = Entry(w.track, t, track.Size, track.StartLBA, w);
      if (track.Format == TTrackFormatType::tftAudio) {
        DiscNode trackNode{text, DiscPicture::AudioTrack, {}};
        d.summary << QStringLiteral(" --") + text;
        // An engaged but empty list means "asked, nothing there", so a failed read is not repeated
        // for each further audio track.
        if (!cdText) {
          cdText.emplace();
          if (!source.CdText(*cdText)) cdText->clear();
        }
        // Entry 1 is the disc's first track, whatever its number.
        const int entry = t - medium.FirstTrack + 1;
        // With a first track of 5, track 6 looks up entry 2. A list too short for the track just
        // leaves it without a label.
        if (entry >= 1 && entry < static_cast<int>(cdText->size())) {
          const QString label = CdTextLabel((*cdText)[static_cast<size_t>(entry)]);
          if (!label.trimmed().isEmpty()) {
            trackNode.children.push_back({label, DiscPicture::CdText, {}});
            d.summary << QStringLiteral(" ---") + label;
          }
        }
        sessionNode.children.push_back(std::move(trackNode));
        continue;
      }
      text += track.Format == TTrackFormatType::tftDataMode1 ? QStringLiteral(", MODE1")
                                                             : QStringLiteral(", MODE2");
      DiscNode trackNode{text, DiscPicture::DataTrack, {}};
      d.summary << QStringLiteral(" --") + text;
      // Adds to the tree and the summary together. It writes into trackNode, so its calls must
      // come before that node is moved into the session.
      const auto child = [&](const QString& name, DiscPicture picture) {
        trackNode.children.push_back({name, picture, {}});
        d.summary << QStringLiteral(" ---") + name;
      };
      const auto& fs = track.FileSystem;
      if (fs.Contains(TFileSystemType::fstBootable)) child(w.bootable, DiscPicture::Boot);
      if (fs.Contains(TFileSystemType::fstUDF)) child(QStringLiteral("UDF"), DiscPicture::Udf);
      // Joliet is named only beside ISO9660, as one child for both.
      if (fs.Contains(TFileSystemType::fstISO9660)) {
        child(fs.Contains(TFileSystemType::fstJoliet) ? QStringLiteral("ISO9660 + Joliet")
                                                      : QStringLiteral("ISO9660"),
              DiscPicture::Iso9660);
      }
      sessionNode.children.push_back(std::move(trackNode));
    }
    disc.children.push_back(std::move(sessionNode));
  }
  d.disc = std::move(disc);

  // An overwritable disc is one track whether or not anything was written: what its first
  // track holds tells. When that track cannot be read, the medium's own status tells.
  bool empty = medium.MediumStatus == TMediumStatus::mtEmptyDisk || medium.MediumUsedSize == 0;
  if (IsOverwritable(medium.MediumTypeCode)) {
    TTrackInfo first;
    // Once track 1 is read, its file systems replace the verdict above: a used size above 0 with
    // no file system on the track still counts as empty.
    if (source.Track(1, first)) empty = !HoldsFileSystem(first);
  }
  const QString status = StatusText(medium, empty, w);
  // The space as every tool reckons it.
  const DiscSpace space = SpaceOf(medium);
  d.usedBytes = space.usedBytes;
  d.sizeBytes = space.capacityBytes;
  d.rows.push_back({w.discType, DiscTypeText(medium)});
  d.rows.push_back({w.discStatus, status});
  d.summary << w.discStatus + QStringLiteral(": ") + status;
  for (const auto& [caption, bytes] :
       {std::pair{w.discSpace, space.capacityBytes}, std::pair{w.usedSpace, space.usedBytes},
        std::pair{w.freeSpace, space.freeBytes}}) {
    d.rows.push_back({caption, SpaceText(bytes, w)});
    d.summary << caption + QStringLiteral(": ") + SpaceText(bytes, w);
  }
  d.rows.push_back({w.sessions, QString::number(medium.LastSession)});

  // Both sizes are cut to whole MiB before dividing: 350.9 of 700 MiB gives 350 * 100 / 700 = 50.
  // A capacity below 1 MiB gives 0 instead of a division by zero, and the clamp holds the result
  // to 100 when more is used than the capacity tells.
  const auto sizeMib = static_cast<qint64>(d.sizeBytes / kMiB);
  const auto usedMib = static_cast<qint64>(d.usedBytes / kMiB);
  d.usedPercent =
      sizeMib <= 0 ? 0 : static_cast<int>(std::clamp<qint64>(usedMib * 100 / sizeMib, 0, 100));
  return d;
}

}  // namespace recorder
