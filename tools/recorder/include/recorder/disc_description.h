#pragma once
// What a disc holds, as the disc tools show it: the tree of the disc, its sessions, tracks,
// file systems and CD-Text, the rows of type, status and space, the used share of the disc and
// the same facts as summary lines. The disc is read through a small interface, so that the
// description is tested with made-up discs; a session or track that cannot be read is left out
// rather than shown with another's values.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "framework/sdk/sdk_types.h"

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace recorder {

// The pictures of the tree's nodes.
enum class DiscPicture {
  Disc,
  Session,
  DataTrack,
  AudioTrack,
  AudioDisc,
  Boot,
  Udf,
  Iso9660,
  CdText
};

struct DiscNode {
  QString text;
  DiscPicture picture = DiscPicture::Disc;
  std::vector<DiscNode> children;
};

// The translated words of the description.
struct DiscWords {
  QString noDisc = QStringLiteral("No disc");
  QString session = QStringLiteral("Session");
  QString track = QStringLiteral("Track");
  QString mb = QStringLiteral("MB");
  QString bytes = QStringLiteral("bytes");
  QString bootable = QStringLiteral("Bootable");
  QString discType = QStringLiteral("Disc type");
  QString discStatus = QStringLiteral("Disc status");
  QString emptyDisc = QStringLiteral("Empty disc");
  QString incompleteDisc = QStringLiteral("Incomplete disc");
  QString completeDisc = QStringLiteral("Complete disc");
  QString unknown = QStringLiteral("Unknown");
  QString discSpace = QStringLiteral("Disc space");
  QString usedSpace = QStringLiteral("Used space");
  QString freeSpace = QStringLiteral("Free space");
  QString sessions = QStringLiteral("Sessions");
};

// The disc's questions beyond its medium record (device selector 0: the burn device).
class DiscSource {
 public:
  virtual ~DiscSource() = default;
  virtual bool Session(int session, framework::sdk::TSessionInfo& info) = 0;
  virtual bool Track(int track, framework::sdk::TTrackInfo& info) = 0;
  // The CD-Text entries: 0 the disc, then one per track from the disc's first track.
  virtual bool CdText(std::vector<framework::sdk::TCDTextTags>& entries) = 0;
};

class SdkDiscSource final : public DiscSource {
 public:
  explicit SdkDiscSource(framework::sdk::TYarrowkinSDK& sdk) : sdk_(sdk) {}
  bool Session(int session, framework::sdk::TSessionInfo& info) override;
  bool Track(int track, framework::sdk::TTrackInfo& info) override;
  bool CdText(std::vector<framework::sdk::TCDTextTags>& entries) override;

 private:
  framework::sdk::TYarrowkinSDK& sdk_;
};

struct DiscDescription {
  std::optional<DiscNode> disc;  // none without a disc
  std::vector<std::pair<QString, QString>> rows;
  QStringList summary;
  double usedBytes = 0;  // as DiscSpace reckons them
  double sizeBytes = 0;
  int usedPercent = 0;  // 0..100
};

// `medium` is the medium record just read; `noDisc` when there is none.
DiscDescription DescribeDisc(const framework::sdk::TMediumInfo& medium, bool noDisc,
                             DiscSource& source, const DiscWords& words = {});

// Whether a track carries ISO 9660, Joliet or UDF: what tells an overwritable disc's data.
bool HoldsFileSystem(const framework::sdk::TTrackInfo& track);

// "1,234 MB (1,294,336,000 bytes)" in the user's thousands separator.
QString SpaceText(double bytes, const DiscWords& words);

}  // namespace recorder
