#pragma once
// Constant names that several parts of the engine share: medium kinds, the words of cue
// sheets, the folders of video CDs, and the characters that disc name builders replace.
// All are compile-time constants; nothing here is built at run time or needs a lock.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/wide_string.h"

namespace DrvLib::MediumType {

// Names by engine medium code, 0 to 27.
inline constexpr std::array<std::u16string_view, 28> kNames = {
    u"UNKNOWN",     u"CD-ROM",
    u"CD-R",        u"CD-RW",
    u"DVD-ROM",     u"DVD-R",
    u"DVD-RAM",     u"DVD-RW Restricted Overwrite",
    u"DVD-RW",      u"DVD-RW Sequential Recording",
    u"DVD+RW",      u"DVD+R",
    u"DDCD-ROM",    u"DDCD-R",
    u"DDCD-RW",     u"DVD+R DL",
    u"DVD+RW DL",   u"DVD-R DL",
    u"BD-R",        u"BD-RE",
    u"BD-ROM",      u"BD-R RRM",
    u"HD DVD-R",    u"HD DVD-RW",
    u"HD DVD-ROM",  u"HD DVD-RAM",
    u"HD DVD-R DL", u"HD DVD-RW DL"};

// The name of a medium code; KException VX_GENERAL_ERROR for a code outside the table.
KWideString GetName(int32_t code);

}  // namespace DrvLib::MediumType

// The words that cue sheets are written with.
namespace CueSheetWords {

// Line keywords.
inline constexpr std::u16string_view kCatalog = u"CATALOG";
inline constexpr std::u16string_view kCdTextFile = u"CDTEXTFILE";
inline constexpr std::u16string_view kFile = u"FILE";
inline constexpr std::u16string_view kTrack = u"TRACK";
inline constexpr std::u16string_view kIndex = u"INDEX";
inline constexpr std::u16string_view kFlags = u"FLAGS";
inline constexpr std::u16string_view kIsrc = u"ISRC";
inline constexpr std::u16string_view kPerformer = u"PERFORMER";
inline constexpr std::u16string_view kSongwriter = u"SONGWRITER";
inline constexpr std::u16string_view kTitle = u"TITLE";
inline constexpr std::u16string_view kPregap = u"PREGAP";
inline constexpr std::u16string_view kPostgap = u"POSTGAP";
inline constexpr std::u16string_view kRem = u"REM";
// File types.
inline constexpr std::u16string_view kBinary = u"BINARY";
inline constexpr std::u16string_view kMotorola = u"MOTOROLA";
inline constexpr std::u16string_view kAiff = u"AIFF";
inline constexpr std::u16string_view kWave = u"WAVE";
inline constexpr std::u16string_view kMp3 = u"MP3";
// Track types.
inline constexpr std::u16string_view kAudio = u"AUDIO";
inline constexpr std::u16string_view kCdg = u"CDG";
inline constexpr std::u16string_view kMode1_2048 = u"MODE1/2048";
inline constexpr std::u16string_view kMode1_2352 = u"MODE1/2352";
inline constexpr std::u16string_view kMode2_2336 = u"MODE2/2336";
inline constexpr std::u16string_view kMode2_2352 = u"MODE2/2352";
inline constexpr std::u16string_view kCdi_2336 = u"CDI/2336";
inline constexpr std::u16string_view kCdi_2352 = u"CDI/2352";
// Flags.
inline constexpr std::u16string_view kDcp = u"DCP";
inline constexpr std::u16string_view kFourChannels = u"4CH";
inline constexpr std::u16string_view kPreEmphasis = u"PRE";
inline constexpr std::u16string_view kScms = u"SCMS";
// Punctuation. Lines inside a FILE or TRACK are indented by three blanks, not a tab.
inline constexpr std::u16string_view kQuote = u"\"";
inline constexpr std::u16string_view kLineEnd = u"\r\n";
inline constexpr std::u16string_view kBlank = u" ";
inline constexpr std::u16string_view kIndent = u"   ";

}  // namespace CueSheetWords

// Folder and file names of super video CD and video CD layouts.
namespace SuperVideoCdNames {
inline constexpr std::u16string_view kExt = u"EXT";
inline constexpr std::u16string_view kMpeg2 = u"MPEG2";
inline constexpr std::u16string_view kSvcd = u"SVCD";
inline constexpr std::u16string_view kSegment = u"SEGMENT";
}  // namespace SuperVideoCdNames

namespace VideoCdNames {
inline constexpr std::u16string_view kExt = u"EXT";
inline constexpr std::u16string_view kMpegAv = u"MPEGAV";
inline constexpr std::u16string_view kVcd = u"VCD";
inline constexpr std::u16string_view kCdi = u"CDI";
inline constexpr std::u16string_view kSegment = u"SEGMENT";
}  // namespace VideoCdNames

namespace FileSys {
// Characters that the Joliet and Rock Ridge name builders replace.
inline constexpr std::u16string_view kJolietReplacedChars = u"*/:;?\\";
// Characters that the UDF name builder replaces.
inline constexpr std::u16string_view kUdfReplacedChars = u"\\/:*?\"<>|";
}  // namespace FileSys
