#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "core/exception.h"
#include "core/file.h"
#include "core/local_files.h"
#include "core/numbers.h"
#include "cue_sheet_words.h"
#include "devices/cue_sheet.h"
#include "devices/isrc.h"
#include "vxdata.h"

namespace {

using Tokens = std::vector<KWideString>;
namespace Words = CueSheetWords;

// A sheet of 99 tracks with every text is a few tens of KiB; anything much larger is not a
// cue sheet, and reading it whole must not cost unbounded memory.
constexpr size_t kMaxSheetBytes = 1 << 20;
constexpr int32_t kIndexLimit = 100;

std::string ReadSheet(const KWideString& path) {
  KFile file(path, KFile::Mode::Read);
  if (!file.IsOpen()) throw KException(VX_FILE_NOT_FOUND, path);
  std::string bytes;
  std::array<uint8_t, 64 * 1024> chunk;
  for (;;) {
    const auto n = file.Read(chunk);
    if (!n) throw KException(VX_FILE_NOT_FOUND, path);
    if (*n == 0) return bytes;
    if (bytes.size() + *n > kMaxSheetBytes) throw KException(VX_INVALID_FORMAT, path);
    bytes.append(chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(*n));
  }
}

std::u16string_view TrimLeft(std::u16string_view s) {
  while (!s.empty() && platform::text::IsSpace(s.front())) s.remove_prefix(1);
  return s;
}

// Tokens from the front of a trimmed line: a quoted token runs to the next quote (no
// escapes), any other to the next blank.
Tokens Tokenize(std::u16string_view line) {
  Tokens tokens;
  while (!line.empty()) {
    if (line.front() == u'"') {
      const auto close = line.find(u'"', 1);
      if (close == std::u16string_view::npos) throw KException(VX_UNEXPECTED_END_OF_LINE);
      tokens.emplace_back(line.substr(1, close - 1));
      line.remove_prefix(close + 1);
    } else {
      const auto blank = std::min(line.find(u' '), line.size());
      tokens.emplace_back(line.substr(0, blank));
      line.remove_prefix(blank);
    }
    line = TrimLeft(line);
  }
  return tokens;
}

// mm:ss:ff, exactly two digits each.
std::optional<MSFTime> ParseTime(std::u16string_view token) {
  if (token.size() != 8 || token[2] != u':' || token[5] != u':') return std::nullopt;
  std::array<uint8_t, 3> fields{};
  for (size_t i = 0; i < 3; ++i) {
    const char16_t tens = token[3 * i];
    const char16_t ones = token[3 * i + 1];
    if (tens < u'0' || tens > u'9' || ones < u'0' || ones > u'9') return std::nullopt;
    fields[i] = static_cast<uint8_t>((tens - u'0') * 10 + (ones - u'0'));
  }
  return MSFTime(fields[0], fields[1], fields[2]);
}

bool IsRegularFile(const KWideString& path) {
  const auto status = StatFile(path);
  return status && status->kind == platform::files::Kind::File;
}

KWideString LastComponent(const KWideString& name) {
  // Sheets made on other systems name files with "\".
  const int slash = std::max(name.ReverseFind(u'/'), name.ReverseFind(u'\\'));
  return name.Mid(slash + 1);
}

class Parser {
 public:
  explicit Parser(KWideString folder) : folder_(std::move(folder)) {}

  CueSheet Parse(std::string_view bytes) {
    size_t start = 0;
    bool first = true;
    while (start < bytes.size()) {
      const size_t end = std::min(bytes.find('\n', start), bytes.size());
      KWideString line = KWideString::FromHost(bytes.substr(start, end - start));
      start = end + 1;
      if (first && line.StartsWith(u"\uFEFF")) line.Delete(0);
      first = false;
      line.Trim();
      if (!line.IsEmpty()) Dispatch(Tokenize(line));
    }
    for (auto& file : sheet_.files) CheckPositionsAscend(file);
    if (!sheet_.files.empty() && sheet_.files.front().type == CueFileType::Binary) {
      SetTrackLengths(sheet_.files.front());
    }
    return std::move(sheet_);
  }

 private:
  using Handler = void (Parser::*)(const Tokens&);
  struct Keyword {
    std::u16string_view word;
    Handler handler;
  };

  void Dispatch(const Tokens& tokens) {
    static constexpr std::array<Keyword, 13> kKeywords = {{
        {Words::kFile, &Parser::OnFile},
        {Words::kTrack, &Parser::OnTrack},
        {Words::kIndex, &Parser::OnIndex},
        {Words::kRem, &Parser::OnIgnored},
        {Words::kFlags, &Parser::OnFlags},
        {Words::kTitle, &Parser::OnTitle},
        {Words::kPerformer, &Parser::OnPerformer},
        {Words::kSongwriter, &Parser::OnSongwriter},
        {Words::kIsrc, &Parser::OnIsrc},
        {Words::kPregap, &Parser::OnPregap},
        {Words::kPostgap, &Parser::OnPostgap},
        {Words::kCatalog, &Parser::OnCatalog},
        {Words::kCdTextFile, &Parser::OnIgnored},
    }};
    const KWideString keyword = tokens.front().ToUpper();
    for (const auto& entry : kKeywords) {
      if (keyword.str() == entry.word) return (this->*entry.handler)(tokens);
    }
    throw KException(VX_INVALID_COMMAND, cue_sheet_words::DecodeText(tokens.front()));
  }

  static void RequireCount(const Tokens& tokens, size_t count) {
    if (tokens.size() != count) throw KException(VX_INVALID_COMMAND, tokens.front());
  }

  CueSheetTrack* LastTrack() {
    if (sheet_.files.empty() || sheet_.files.back().tracks.empty()) return nullptr;
    return &sheet_.files.back().tracks.back();
  }
  CueSheetTrack& NeedTrack(const Tokens& tokens) {
    CueSheetTrack* track = LastTrack();
    if (!track) throw KException(VX_COMMAND_SEQUENCE_ERROR, tokens.front());
    return *track;
  }

  void OnIgnored(const Tokens&) {}

  void OnFile(const Tokens& tokens) {
    RequireCount(tokens, 3);
    CueSheetFile file;
    file.fileName = Resolve(tokens[1]);
    const KWideString type = tokens[2].ToUpper();
    const auto& types = cue_sheet_words::kFileTypes;
    const auto found = std::find(types.begin(), types.end(), std::u16string_view(type));
    if (found == types.end()) throw KException(VX_INVALID_COMMAND, tokens[2]);
    file.type = static_cast<CueFileType>(found - types.begin());
    sheet_.files.push_back(std::move(file));
  }

  // A relative name is sought in the sheet's folder, never in the current one; then the
  // name's last component there, then that component ignoring case.
  KWideString Resolve(const KWideString& name) const {
    const KWideString given = name.StartsWith(u"/") ? name : folder_ + name;
    if (IsRegularFile(given)) return given;
    const KWideString component = LastComponent(name);
    const KWideString beside = folder_ + component;
    if (!component.IsEmpty() && IsRegularFile(beside)) return beside;
    if (!component.IsEmpty()) {
      for (const auto& entry : ListFiles(folder_ + u"*").value_or(std::vector<KWideString>{})) {
        if (ExtractFileName(entry).CompareNoCase(component) == 0 && IsRegularFile(entry)) {
          return entry;
        }
      }
    }
    throw KException(VX_BIN_NOT_FOUND, name);
  }

  void OnTrack(const Tokens& tokens) {
    RequireCount(tokens, 3);
    const KWideString type = tokens[2].ToUpper();
    const auto& types = cue_sheet_words::kTrackTypes;
    const auto found = std::find(types.begin(), types.end(), std::u16string_view(type));
    if (found == types.end()) throw KException(VX_INVALID_FIELD, tokens[2]);
    if (sheet_.files.empty()) throw KException(VX_COMMAND_SEQUENCE_ERROR, tokens.front());
    sheet_.files.back().tracks.emplace_back(static_cast<CueTrackType>(found - types.begin()));
  }

  void OnIndex(const Tokens& tokens) {
    RequireCount(tokens, 3);
    const auto number = ParseDigits(tokens[1], kIndexLimit);
    if (!number) throw KException(VX_INVALID_COMMAND, tokens[1]);
    const auto time = ParseTime(tokens[2]);
    if (!time) throw KException(VX_INVALID_COMMAND, tokens[2]);
    auto& indexes = NeedTrack(tokens).indexes;
    if (indexes.contains(*number) || (*number > 1 && !indexes.contains(*number - 1))) {
      throw KException(VX_INVALID_FIELD, tokens[1]);
    }
    indexes[*number] = *time;
  }

  void OnFlags(const Tokens& tokens) {
    if (tokens.size() < 2) throw KException(VX_INVALID_COMMAND, tokens.front());
    CueSheetTrack& track = NeedTrack(tokens);
    static constexpr std::array<std::pair<std::u16string_view, bool CueSheetTrack::*>, 4> kFlags = {
        {
            {Words::kDcp, &CueSheetTrack::dcp},
            {Words::kFourChannels, &CueSheetTrack::fourChannels},
            {Words::kPreEmphasis, &CueSheetTrack::preEmphasis},
            {Words::kScms, &CueSheetTrack::scms},
        }};
    for (const auto& [word, flag] : kFlags) track.*flag = false;
    for (size_t i = 1; i < tokens.size(); ++i) {
      const KWideString word = tokens[i].ToUpper();
      const auto found = std::find_if(kFlags.begin(), kFlags.end(),
                                      [&](const auto& entry) { return word.str() == entry.first; });
      if (found == kFlags.end()) throw KException(VX_INVALID_COMMAND, tokens[i]);
      track.*(found->second) = true;
    }
  }

  void OnIsrc(const Tokens& tokens) {
    RequireCount(tokens, 2);
    CueSheetTrack& track = NeedTrack(tokens);
    const KWideString isrc = cue_sheet_words::DecodeText(tokens[1]);
    if (!DrvLib::IsValidISRC(isrc)) throw KException(VX_INVALID_ISRC, isrc);
    track.isrc = isrc;
  }

  // A text of the last track of the last FILE, else of the disc.
  void SetText(const Tokens& tokens, KWideString CueSheetTrack::*trackText,
               KWideString CueSheet::*discText) {
    RequireCount(tokens, 2);
    CueSheetTrack* track = LastTrack();
    (track ? track->*trackText : sheet_.*discText) = cue_sheet_words::DecodeText(tokens[1]);
  }
  void OnTitle(const Tokens& t) { SetText(t, &CueSheetTrack::title, &CueSheet::title); }
  void OnPerformer(const Tokens& t) { SetText(t, &CueSheetTrack::performer, &CueSheet::performer); }
  void OnSongwriter(const Tokens& t) {
    SetText(t, &CueSheetTrack::songwriter, &CueSheet::songwriter);
  }

  void SetGap(const Tokens& tokens, MSFTime CueSheetTrack::*gap) {
    RequireCount(tokens, 2);
    const auto time = ParseTime(tokens[1]);
    if (!time) throw KException(VX_INVALID_FIELD, tokens[1]);
    NeedTrack(tokens).*gap = *time;
  }
  void OnPregap(const Tokens& t) { SetGap(t, &CueSheetTrack::preGap); }
  void OnPostgap(const Tokens& t) { SetGap(t, &CueSheetTrack::postGap); }

  void OnCatalog(const Tokens& tokens) {
    RequireCount(tokens, 2);
    const KWideString catalogue = cue_sheet_words::DecodeText(tokens[1]);
    if (!DrvLib::IsValidMCN(catalogue)) throw KException(VX_INVALID_UPC, catalogue);
    sheet_.catalogue = catalogue;
  }

  // Positions are offsets in their file: taken track by track and index by index they may
  // not go back, or a track would get a negative length. A lead-in address (minute 90 and
  // up) counts as negative and is refused too.
  static void CheckPositionsAscend(const CueSheetFile& file) {
    int32_t previous = 0;
    for (const auto& track : file.tracks) {
      for (const auto& [number, time] : track.indexes) {
        const int32_t frames = time.ToFrames();
        if (frames < previous) throw KException(VX_INVALID_FIELD, FramesToMSFString(frames));
        previous = frames;
      }
    }
  }

  // Each track's sectors, of its own size, run in the file from its first index (its index 0
  // part, the stored pre-gap, when it has one; the start of the file for the first track) to
  // the next track's first index. Its length counts the sectors from its index 1 on, so that
  // a stored pre-gap is the track's own, at its own sector size, and never the previous
  // track's. The last track runs to the end of the file, which must hold every position that
  // the sheet names.
  static void SetTrackLengths(CueSheetFile& file) {
    if (file.tracks.empty()) return;
    for (auto& track : file.tracks) track.indexes.try_emplace(1, MSFTime());
    CheckPositionsAscend(file);
    const auto indexOne = [](const CueSheetTrack& t) { return t.indexes.at(1).ToFrames(); };
    const auto firstIndex = [](const CueSheetTrack& t) {
      return t.indexes.begin()->second.ToFrames();
    };
    int64_t usedBytes = 0;
    int32_t regionStart = 0;
    for (size_t i = 0; i + 1 < file.tracks.size(); ++i) {
      auto& track = file.tracks[i];
      const int32_t next = firstIndex(file.tracks[i + 1]);
      track.length = next - indexOne(track);
      usedBytes += int64_t{next - regionStart} * track.GetSectorSize();
      regionStart = next;
    }
    const auto status = StatFile(file.fileName);
    if (!status) throw KException(VX_BIN_NOT_FOUND, file.fileName);
    auto& last = file.tracks.back();
    const int64_t restBytes = static_cast<int64_t>(status->size) - usedBytes -
                              int64_t{indexOne(last) - regionStart} * last.GetSectorSize();
    const int64_t length = restBytes / last.GetSectorSize();
    // The last index must name a sector of the file (index 1 of an empty track aside).
    const int64_t lastIndexOffset = last.indexes.rbegin()->second.ToFrames() - indexOne(last);
    if (restBytes < 0 || length > INT32_MAX || (lastIndexOffset > 0 && lastIndexOffset >= length)) {
      throw KException(VX_INVALID_FIELD, file.fileName);
    }
    last.length = static_cast<int32_t>(length);
  }

  KWideString folder_;
  CueSheet sheet_;
};

}  // namespace

namespace CueSheetParser {

CueSheet ParseFile(const KWideString& path) {
  return Parser(ExtractFilePath(path)).Parse(ReadSheet(path));
}

bool IsSheetError(int32_t code) {
  switch (code) {
    case VX_FILE_NOT_FOUND:
    case VX_UNEXPECTED_END_OF_LINE:
    case VX_INVALID_COMMAND:
    case VX_INVALID_FIELD:
    case VX_COMMAND_SEQUENCE_ERROR:
    case VX_BIN_NOT_FOUND:
    case VX_INVALID_UPC:
    case VX_INVALID_ISRC:
      return true;
    default:
      return false;
  }
}

CueSheet ParseText(std::string_view bytes, const KWideString& folder) {
  if (bytes.size() > kMaxSheetBytes) throw KException(VX_INVALID_FORMAT);
  KWideString base = folder;
  if (!base.IsEmpty() && !base.EndsWith(u"/")) base += u"/";
  return Parser(std::move(base)).Parse(bytes);
}

}  // namespace CueSheetParser
