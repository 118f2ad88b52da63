// The tools' cue sheets, read for the audio files they name and their texts, beside a few files
// of each kind. Beyond not crashing: every FILE kept is an existing regular file named by a plain
// absolute path; files, tracks and indexes are bounded by the sheet's lines and by the reader's
// limits; every index is a time the sheet could spell; and the sheet the tools write for the
// files beside it, one track each, reads back as what it was written of.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host_files.h"
#include "playlist/cue_sheet.h"
#include "playlist/cue_writer.h"
#include "scratch_folder.h"

namespace {

// 9999:59:74, the largest MM:SS:FF the reader takes.
constexpr int64_t kMaxFrames = (int64_t{9999} * 60 + 59) * 75 + 74;

std::size_t Size(const playlist::CueTexts& texts) {
  return static_cast<std::size_t>(texts.title.size() + texts.performer.size() +
                                  texts.songWriter.size());
}

// A text as a sheet the writer made gives it back.
QString Quoted(const QString& text) {
  if (text.isEmpty()) return {};
  const QString quoted = playlist::QuotedValue(text);
  return quoted.mid(1, quoted.size() - 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::HostFiles();
  const auto path = fuzz::ScratchFolder::Get().Write("lists/sheet.cue", std::span(data, size));
  const playlist::CueReadResult result = playlist::ReadCueSheet(fuzz::Tool(path));
  FUZZ_CHECK(result.error == playlist::ReadResult::Error::None);
  const playlist::CueSheet& sheet = result.sheet;

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n' || c == '\r';
  FUZZ_CHECK(sheet.files.size() <= static_cast<std::size_t>(playlist::kMaxCueFiles));
  std::size_t items = sheet.files.size() + sheet.remarks.size();
  std::size_t tracks = 0;
  std::size_t texts = Size(sheet.album) + static_cast<std::size_t>(sheet.catalog.size());
  for (const auto& [key, value] : sheet.remarks) {
    texts += static_cast<std::size_t>(key.size() + value.size());
  }
  for (const playlist::CueFile& file : sheet.files) {
    const std::string host = fuzz::Host(file.path);
    FUZZ_CHECK(fuzz::PlainPath(host));
    FUZZ_CHECK(fuzz::IsRegularFile(host));
    texts += Size(file.texts);
    FUZZ_CHECK(static_cast<std::size_t>(file.lastTitle.size() + file.lastPerformer.size() +
                                        file.type.size()) <= size);
    tracks += file.tracks.size();
    for (const playlist::CueTrack& track : file.tracks) {
      texts += Size(track.texts) + static_cast<std::size_t>(track.isrc.size() + track.type.size());
      FUZZ_CHECK(track.indexes.size() <= 100);
      items += 1 + track.indexes.size();
      for (const playlist::CueIndex& index : track.indexes) {
        FUZZ_CHECK(index.number >= 0 && index.number <= 99);
        FUZZ_CHECK(index.frames >= 0 && index.frames <= kMaxFrames);
      }
    }
  }
  FUZZ_CHECK(tracks <= static_cast<std::size_t>(playlist::kMaxCueTracks));
  FUZZ_CHECK(items <= lines);
  // Keys are compared in capitals, and a capital may take three characters ("ß" is "SS").
  FUZZ_CHECK(texts <= 3 * size);

  // The files beside the sheet saved as one track each, with the texts read: the sheet written
  // for them reads back as those files, tracks and texts, each text as the writer quotes it.
  const QString folder = fuzz::Tool(fuzz::HostFiles() / "lists");
  std::vector<playlist::CueTrackFile> saved;
  std::vector<QString> paths;
  for (const playlist::CueFile& file : sheet.files) {
    const QString name = file.path.mid(folder.size() + 1);
    if (!file.path.startsWith(folder + u'/') || name.contains(u'/') ||
        !playlist::CueCanNameFile(name) || saved.size() == 99) {
      continue;
    }
    const int number = static_cast<int>(saved.size()) + 1;
    saved.push_back({number, name, QStringLiteral("WAVE"), file.lastTitle, file.lastPerformer});
    paths.push_back(file.path);
  }
  const QString title = sheet.album.title;
  const QString performer = sheet.album.performer;
  const QStringList written = playlist::TrackFilesCueSheet(title, performer, saved);
  const playlist::CueSheet back = playlist::ParseCueSheet(written.join(u'\n'), folder);
  FUZZ_CHECK(back.album.title == Quoted(title));
  FUZZ_CHECK(back.album.performer == Quoted(performer));
  FUZZ_CHECK(back.files.size() == saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const playlist::CueFile& file = back.files[i];
    FUZZ_CHECK(file.path == paths[i]);
    FUZZ_CHECK(file.tracks.size() == 1 && file.tracks[0].number == saved[i].number);
    FUZZ_CHECK(file.tracks[0].indexes.size() == 1 && file.tracks[0].indexes[0].frames == 0);
    FUZZ_CHECK(file.tracks[0].texts.title == Quoted(saved[i].title));
    FUZZ_CHECK(file.tracks[0].texts.performer == Quoted(saved[i].performer));
  }
  fuzz::ScratchFolder::Get().CheckNothingEscaped();
  return 0;
}
