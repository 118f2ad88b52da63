// The engine's cue sheet reader over a sheet in memory and the files it names in a folder of
// its own. Beyond not crashing: only the codes the reader promises; every FILE is a regular
// file, found where the reader looks (as given, or in the sheet's folder); the tracks and
// indexes are bounded by the text; every position of the first BINARY file lies inside it;
// and a sheet whose files all lie in its folder, once written, reads back the same.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/exception.h"
#include "devices/cue_sheet.h"
#include "fuzz_check.h"
#include "pieces.h"
#include "scratch_files.h"
#include "scratch_folder.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

bool PromisedCode(int32_t code) {
  return code == VX_INVALID_FORMAT || CueSheetParser::IsSheetError(code);
}

// The shortest line that adds a track ("TRACK 1 CDG") or a file ("FILE a MP3").
constexpr size_t kShortestTrackLine = 11;
constexpr size_t kShortestFileLine = 10;

// Every index of the first BINARY file names a byte of it, and its last track ends inside it.
void CheckPositionsInside(const CueSheetFile& file) {
  const auto status = fs::status(file.fileName.GetHost());
  FUZZ_CHECK(fs::is_regular_file(status));
  const uint64_t size = fs::file_size(file.fileName.GetHost());
  uint64_t regionBytes = 0;  // where the track's part of the file begins
  int64_t regionStart = 0;   // and its position
  for (size_t i = 0; i < file.tracks.size(); ++i) {
    const CueSheetTrack& track = file.tracks[i];
    FUZZ_CHECK(track.length >= 0);
    FUZZ_CHECK(track.indexes.contains(1));
    const int64_t sectorSize = track.GetSectorSize();
    const int64_t one = track.indexes.at(1).ToFrames();
    const int64_t end = one + track.length;
    FUZZ_CHECK(track.indexes.begin()->second.ToFrames() >= regionStart);
    for (const auto& entry : track.indexes) {
      const int64_t at = entry.second.ToFrames();
      FUZZ_CHECK(at >= regionStart && at <= end);
      // The last track's positions name sectors of the file; only an empty last track has
      // its index 1 (and what coincides with it) at its end.
      if (at == end && i + 1 == file.tracks.size()) FUZZ_CHECK(track.length == 0 && at == one);
    }
    const uint64_t endBytes = regionBytes + uint64_t(end - regionStart) * uint64_t(sectorSize);
    FUZZ_CHECK(endBytes <= size);
    regionBytes = endBytes;
    regionStart = end;
  }
}

bool AllInFolder(const CueSheet& sheet, const fs::path& folder) {
  for (const auto& file : sheet.files) {
    if (fs::path(file.fileName.GetHost()).parent_path() != folder) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& scratch = fuzz::ScratchFolder::Get();
  scratch.Reset();
  const auto pieces = fuzz::SplitPieces({data, size}, 16);
  for (size_t i = 1; i < pieces.size(); ++i) fuzz::WriteNamedPiece(scratch, pieces[i]);
  const std::string_view text(reinterpret_cast<const char*>(pieces[0].data()), pieces[0].size());
  const fs::path& folder = scratch.Path();

  CueSheet sheet;
  try {
    sheet = CueSheetParser::ParseText(text, KWideString::FromHost(folder.string()));
  } catch (const KException& e) {
    FUZZ_CHECK(PromisedCode(e.Code()));
    scratch.CheckNothingEscaped();
    return 0;
  }

  size_t tracks = 0;
  for (const auto& file : sheet.files) {
    // Found as given (a name that climbs out of the folder or a full path is the sheet's to
    // give), else in the sheet's folder.
    const fs::path path = fs::path(file.fileName.GetHost()).lexically_normal();
    FUZZ_CHECK(fs::is_regular_file(path));
    const bool inFolder = path.parent_path().string().starts_with(folder.string());
    FUZZ_CHECK(inFolder || text.find("..") != std::string_view::npos ||
               text.find(file.fileName.GetHost()) != std::string_view::npos);
    for (const auto& track : file.tracks) {
      FUZZ_CHECK(track.indexes.size() <= 100);
      for (const auto& [number, time] : track.indexes) FUZZ_CHECK(number >= 0 && number < 100);
    }
    tracks += file.tracks.size();
  }
  FUZZ_CHECK(tracks * kShortestTrackLine <= text.size() + 1);
  FUZZ_CHECK(sheet.files.size() * kShortestFileLine <= text.size() + 1);
  if (!sheet.files.empty() && sheet.files.front().type == CueFileType::Binary) {
    CheckPositionsInside(sheet.files.front());
  }

  if (AllInFolder(sheet, folder)) {
    const KWideString again = KWideString::FromHost((folder / "written again.cue").string());
    bool written = true;
    try {
      CueSheetWriter::Write(again, sheet, u"");
    } catch (const KException& e) {
      // The writer refuses what would not read back; that is no fault of the reader.
      FUZZ_CHECK(e.Code() == VX_INVALID_FIELD || e.Code() == VX_INVALID_ISRC ||
                 e.Code() == VX_INVALID_UPC);
      written = false;
    }
    if (written) FUZZ_CHECK(CueSheetParser::ParseFile(again) == sheet);
  }
  scratch.CheckNothingEscaped();
  return 0;
}
