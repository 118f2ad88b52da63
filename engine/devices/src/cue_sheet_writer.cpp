#include <algorithm>

#include "core/exception.h"
#include "core/file.h"
#include "core/format.h"
#include "core/local_files.h"
#include "cue_sheet_words.h"
#include "devices/cue_sheet.h"
#include "devices/isrc.h"
#include "vxdata.h"

namespace {

namespace Words = CueSheetWords;

constexpr int32_t kLastNumber = 99;

// The reader knows no escapes: a quoted value ends at the next quote and a line at a line
// break, and its bytes are read back as host text. A value that would not come back as it
// stands is refused, so that every sheet written reads back to the same values.
bool Quotable(std::u16string_view value) {
  return value.find_first_of(u"\"\r\n") == std::u16string_view::npos;
}

void RequireText(std::u16string_view field, const KWideString& value) {
  const KWideString readBack = cue_sheet_words::DecodeText(KWideString::FromHost(value.GetHost()));
  if (!Quotable(value) || readBack != value) throw KException(VX_INVALID_FIELD, field);
}

void RequireFileName(const KWideString& name) {
  if (name.IsEmpty() || !Quotable(name) || KWideString::FromHost(name.GetHost()) != name) {
    throw KException(VX_INVALID_FIELD, name);
  }
}

// mm:ss:ff of the fields as they stand, so that the reader gets the same fields back.
KWideString TimeText(MSFTime time) {
  if (time.minute > kLastNumber || time.second > kLastNumber || time.frame > kLastNumber) {
    throw KException(VX_INVALID_FIELD, u"time");
  }
  return core::Format(u"%2.2d:%2.2d:%2.2d", time.minute, time.second, time.frame);
}

KWideString NumberText(int32_t number) {
  return core::Format(u"%02d", std::clamp(number, 0, kLastNumber));
}

template <typename Enum, size_t N>
std::u16string_view WordOf(const std::array<std::u16string_view, N>& words, Enum value) {
  const auto code = static_cast<size_t>(value);
  if (code >= N) throw KException(VX_INVALID_FIELD, u"type");
  return words[code];
}

class Composer {
 public:
  KWideString Compose(const CueSheet& sheet, const KWideString& comment) {
    if (!DrvLib::IsValidMCN(sheet.catalogue)) throw KException(VX_INVALID_UPC, sheet.catalogue);
    Line({}, Words::kCatalog, sheet.catalogue);
    Quoted({}, Words::kCdTextFile, sheet.cdTextFile);
    Quoted({}, Words::kTitle, sheet.title);
    Quoted({}, Words::kSongwriter, sheet.songwriter);
    Quoted({}, Words::kPerformer, sheet.performer);
    for (const auto& file : sheet.files) AddFile(file);
    Quoted({}, Words::kRem, comment);
    return std::move(text_);
  }

 private:
  void AddFile(const CueSheetFile& file) {
    const KWideString name = ExtractFileName(file.fileName);
    RequireFileName(name);
    Line({}, Words::kFile,
         KWideString(Words::kQuote) + name + Words::kQuote + Words::kBlank +
             WordOf(cue_sheet_words::kFileTypes, file.type));
    int32_t number = 0;
    for (const auto& track : file.tracks) AddTrack(track, ++number);
  }

  void AddTrack(const CueSheetTrack& track, int32_t number) {
    const std::u16string_view in = Words::kIndent;
    Line(in, Words::kTrack,
         NumberText(number) + Words::kBlank + WordOf(cue_sheet_words::kTrackTypes, track.dataType));
    KWideString flags;
    const auto addFlag = [&](bool set, std::u16string_view word) {
      if (!set) return;
      if (!flags.IsEmpty()) flags += Words::kBlank;
      flags += word;
    };
    addFlag(track.dcp, Words::kDcp);
    addFlag(track.fourChannels, Words::kFourChannels);
    addFlag(track.preEmphasis, Words::kPreEmphasis);
    addFlag(track.scms, Words::kScms);
    Line(in, Words::kFlags, flags);
    if (!DrvLib::IsValidISRC(track.isrc)) throw KException(VX_INVALID_ISRC, track.isrc);
    Line(in, Words::kIsrc, track.isrc);
    Quoted(in, Words::kPerformer, track.performer);
    Quoted(in, Words::kSongwriter, track.songwriter);
    Quoted(in, Words::kTitle, track.title);
    if (track.preGap.IsNonZero()) Line(in, Words::kPregap, TimeText(track.preGap));
    if (track.postGap.IsNonZero()) Line(in, Words::kPostgap, TimeText(track.postGap));
    for (const auto& [index, time] : track.indexes) {
      // The reader takes numbers 0-99, each above 1 after the one below it.
      if (index < 0 || index > kLastNumber || (index > 1 && !track.indexes.contains(index - 1))) {
        throw KException(VX_INVALID_FIELD, core::Format(u"INDEX %d", index));
      }
      Line(in, Words::kIndex, NumberText(index) + Words::kBlank + TimeText(time));
    }
  }

  // "KEYWORD value"; no line for an empty value.
  void Line(std::u16string_view indent, std::u16string_view keyword, const KWideString& value) {
    if (value.IsEmpty()) return;
    text_ += indent;
    text_ += keyword;
    text_ += Words::kBlank;
    text_ += value;
    text_ += Words::kLineEnd;
  }
  void Quoted(std::u16string_view indent, std::u16string_view keyword, const KWideString& value) {
    if (value.IsEmpty()) return;
    RequireText(keyword, value);
    Line(indent, keyword, KWideString(Words::kQuote) + value + Words::kQuote);
  }

  KWideString text_;
};

}  // namespace

namespace CueSheetWriter {

void Write(const KWideString& path, const CueSheet& sheet, const KWideString& comment) {
  const KWideString text = Composer().Compose(sheet, comment);
  KStdioFile file(path, KFile::Mode::Create);
  if (!file.IsOpen()) throw KException(VX_NOT_ALLOWED, u"Can't open file.");
  if (!file.WriteText(std::u16string_view(text)) || !file.Close()) {
    throw KException(VX_WRITE_ERROR, path);
  }
}

}  // namespace CueSheetWriter
