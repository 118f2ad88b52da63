// CloneCD images: the raw 2352-byte sectors in ".img", session after session, the disc's
// table of contents in a text control file ".ccd" beside it, and, where it was read, the
// sub-channel of every sector in ".sub". The control file is searched for its keys exactly as
// written; every number is the decimal digits after its key.
#include <charconv>
#include <string>
#include <string_view>

#include "image_containers.h"

namespace DrvLib::ImageContainers {
namespace {

constexpr uint64_t kMaxControlFile = 4 << 20;
constexpr size_t kMaxTracks = 99;
constexpr size_t kMaxSessions = 99;

class ControlFile {
 public:
  explicit ControlFile(std::string text) : text_(std::move(text)) {}

  // The position just after the next `key` from `from`; nothing when it does not follow.
  std::optional<size_t> Find(std::string_view key, size_t from) const {
    const size_t at = text_.find(key, from);
    if (at == std::string::npos) return std::nullopt;
    return at + key.size();
  }
  // The signed decimal number at `at` up to the line end; nothing for an empty or bad one.
  std::optional<int64_t> Number(size_t at) const {
    const size_t end = std::min(text_.find_first_of("\r\n", at), text_.size());
    const std::string_view digits(text_.data() + at, end - at);
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || last != digits.data() + digits.size()) return std::nullopt;
    return value;
  }
  // The position just after the last `key` that begins before `before`.
  std::optional<size_t> FindBefore(std::string_view key, size_t before) const {
    if (before == 0) return std::nullopt;
    const size_t at = text_.rfind(key, before - 1);
    if (at == std::string::npos) return std::nullopt;
    return at + key.size();
  }
  char At(size_t at) const { return at < text_.size() ? text_[at] : '\0'; }

 private:
  std::string text_;
};

uint32_t Address(std::optional<int64_t> value) {
  if (!value || *value < 0 || *value > UINT32_MAX) Decline();
  return static_cast<uint32_t>(*value);
}

}  // namespace

std::optional<Description> ReadCloneCD(const KWideString& imagePath) {
  const auto controlPath = FindSibling(imagePath, u"ccd");
  if (!controlPath) return std::nullopt;
  const ControlFile ccd(ReadWholeFile(*controlPath, kMaxControlFile));

  const auto version = ccd.Find("Version=", 0);
  const auto sessionsKey = ccd.Find("Sessions=", 0);
  if (!version || ccd.At(*version) != '3' || !sessionsKey) Decline();
  const auto sessionCount = ccd.Number(*sessionsKey);
  if (!sessionCount || *sessionCount < 1 || *sessionCount > int64_t{kMaxSessions}) Decline();

  // One track for each MODE= that an INDEX 1= follows.
  Description d;
  auto& layout = d.layout;
  std::vector<uint8_t> modes;
  size_t from = 0;
  while (const auto mode = ccd.Find("MODE=", from)) {
    const auto index = ccd.Find("INDEX 1=", *mode);
    if (!index) break;
    if (modes.size() == kMaxTracks) Decline();
    modes.push_back(static_cast<uint8_t>(ccd.At(*mode) - '0'));
    from = *index;
  }
  if (modes.empty()) Decline();

  // Each track's table of contents entry gives its session and its start; the "Session=" of
  // an entry comes before its "Point=".
  const auto sessionOf = [&](size_t pointAt) {
    const auto key = ccd.FindBefore("Session=", pointAt);
    if (!key) Decline();
    return Address(ccd.Number(*key));
  };
  for (size_t t = 1; t <= modes.size(); ++t) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string point = std::string("Point=0x") + kHex[t >> 4] + kHex[t & 15];
    const auto pointAt = ccd.Find(point, 0);
    if (!pointAt) Decline();
    const auto startKey = ccd.Find("PLBA=", *pointAt);
    if (!startKey) Decline();
    const uint32_t session = sessionOf(*pointAt - point.size());
    const uint32_t current = static_cast<uint32_t>(layout.sessions.size());
    // A track opens the next session or stays in the current one; there is none before the
    // first track's.
    if (session == current + 1 && session <= uint32_t(*sessionCount)) {
      layout.sessions.push_back({static_cast<uint16_t>(t), 0});
    } else if (session != current || current == 0) {
      Decline();
    }
    layout.sessions.back().lastTrack = static_cast<uint16_t>(t);
    DiscLayout::Track track;
    track.session = static_cast<uint8_t>(session);
    track.start = Address(ccd.Number(*startKey));
    const uint8_t mode = modes[t - 1];
    if (mode == 0) {
      SetFormat(track, Formats::kWhole);
    } else if (mode == 1) {
      SetFormat(track, Formats::kRawMode1);
    } else if (mode == 2) {
      SetFormat(track, {2352, 24, 0});
    } else {
      SetFormat(track, Formats::kWhole);  // 2352-byte sectors of a mode the first one tells
      track.probe = true;
    }
    layout.tracks.push_back(std::move(track));
  }

  // Sizes run to the next start in the session, the last track's to the session's lead-out.
  std::vector<std::optional<uint32_t>> leadOuts(layout.sessions.size());
  for (auto pointAt = ccd.Find("Point=0xa2", 0); pointAt;
       pointAt = ccd.Find("Point=0xa2", *pointAt)) {
    const uint32_t session = sessionOf(*pointAt - 10);
    const auto key = ccd.Find("PLBA=", *pointAt);
    if (!key) Decline();
    if (session >= 1 && session <= leadOuts.size())
      leadOuts[session - 1] = Address(ccd.Number(*key));
  }
  size_t trackCount = 0;
  for (size_t s = 0; s < layout.sessions.size(); ++s) {
    const auto& session = layout.sessions[s];
    if (!leadOuts[s]) Decline();
    for (uint16_t t = session.firstTrack; t <= session.lastTrack; ++t) {
      auto& track = layout.tracks[t - 1];
      const uint32_t end = t == session.lastTrack ? *leadOuts[s] : layout.tracks[t].start;
      if (end < track.start) Decline();
      track.size = end - track.start;
    }
    trackCount = session.lastTrack;
  }
  layout.tracks.resize(trackCount);
  d.dataPath = imagePath;
  d.subChannelPath = FindSibling(imagePath, u"sub");
  return d;
}

}  // namespace DrvLib::ImageContainers
