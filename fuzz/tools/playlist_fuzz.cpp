// Playlists (PLS, M3U, M3U8). The first byte chooses the file's extension, the rest is the
// playlist, read beside a few files of each kind. Beyond not crashing: every entry is an existing
// regular file named by a plain absolute path; entries are bounded by the playlist's lines and
// by kMaxEntries; and the entries written as a playlist of the same kind read back the same.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/host_paths.h"
#include "fuzz_check.h"
#include "host_files.h"
#include "platform/text.h"
#include "playlist/playlist_files.h"
#include "scratch_folder.h"

namespace {

// A text as the writer's UTF-8 gives it back: the same, but for a lone surrogate.
QString ThroughUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  const std::u16string units = platform::text::Utf8ToUtf16(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return QString(reinterpret_cast<const QChar*>(units.data()),
                 static_cast<qsizetype>(units.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"list.pls", "list.m3u", "list.m3u8", "list.txt"};
  if (size == 0) return 0;
  const std::filesystem::path& root = fuzz::HostFiles();
  const std::string name = kNames[data[0] % std::size(kNames)];
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  const auto path = fuzz::ScratchFolder::Get().Write("lists/" + name, bytes);
  const playlist::ReadResult result = playlist::ReadPlaylist(fuzz::Tool(path));
  FUZZ_CHECK(result.error == playlist::ReadResult::Error::None);

  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n' || c == '\r';
  FUZZ_CHECK(result.entries.size() <= lines);
  FUZZ_CHECK(result.entries.size() <= static_cast<std::size_t>(playlist::kMaxEntries));
  std::vector<playlist::Track> tracks;
  for (const playlist::Entry& entry : result.entries) {
    const std::string file = fuzz::Host(entry.path);
    FUZZ_CHECK(fuzz::PlainPath(file));
    FUZZ_CHECK(fuzz::IsRegularFile(file));
    FUZZ_CHECK(static_cast<std::size_t>(entry.title.size() + entry.performer.size()) <= size);
    tracks.push_back({entry.path, entry.title, entry.performer, 1});
  }

  // Written again in the same kind (PLS or extended M3U), the playlist names the same files
  // with the same texts; the texts go as UTF-8, which holds no lone surrogate.
  const bool pls = name.ends_with(".pls");
  const std::filesystem::path again = root / "lists" / (pls ? "again.pls" : "again.m3u");
  const QString againPath = fuzz::Tool(again);
  FUZZ_CHECK(playlist::WritePlaylist(againPath, tracks).Ok());
  const playlist::ReadResult back = playlist::ReadPlaylist(againPath);
  FUZZ_CHECK(back.entries.size() == tracks.size());

  for (std::size_t i = 0; i < tracks.size(); ++i) {
    FUZZ_CHECK(back.entries[i].path == tracks[i].path);
    FUZZ_CHECK(back.entries[i].title == ThroughUtf8(tracks[i].title));
    FUZZ_CHECK(back.entries[i].performer == (pls ? QString() : ThroughUtf8(tracks[i].performer)));
  }
  // The next input finds the folder as this one did.
  std::filesystem::remove(path);
  std::filesystem::remove(again);
  fuzz::ScratchFolder::Get().CheckNothingEscaped();
  return 0;
}
