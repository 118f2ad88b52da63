#pragma once
// What the cue sheet reader and writer share: the words of the file and track types by code,
// and the one rule by which a token's bytes become text.
#include <array>
#include <string_view>

#include "core/name_tables.h"
#include "core/wide_string.h"
#include "devices/cue_sheet.h"
#include "platform/text.h"

namespace cue_sheet_words {

// By CueFileType.
inline constexpr std::array<std::u16string_view, 5> kFileTypes = {
    CueSheetWords::kBinary, CueSheetWords::kMotorola, CueSheetWords::kAiff, CueSheetWords::kWave,
    CueSheetWords::kMp3};

// By CueTrackType.
inline constexpr std::array<std::u16string_view, 8> kTrackTypes = {
    CueSheetWords::kAudio,      CueSheetWords::kCdg,        CueSheetWords::kMode1_2048,
    CueSheetWords::kMode1_2352, CueSheetWords::kMode2_2336, CueSheetWords::kMode2_2352,
    CueSheetWords::kCdi_2336,   CueSheetWords::kCdi_2352};

// A sheet is read as host text, so that the bytes of a FILE name survive as they are. Any
// other token is text: UTF-8, or Windows-1252 when its bytes are not UTF-8.
inline KWideString DecodeText(const KWideString& hostToken) {
  const std::string bytes = hostToken.GetHost();
  return platform::text::IsValidUtf8(bytes) ? hostToken : KWideString::FromAnsi(bytes);
}

}  // namespace cue_sheet_words
