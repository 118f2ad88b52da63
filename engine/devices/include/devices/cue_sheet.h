#pragma once
// Cue sheets: the text files that describe the tracks of a BIN (or WAVE, MP3) file. The
// engine reads them to burn a cue sheet compilation and to open BIN images, and writes them
// beside the BIN files it produces. File names are host paths (KWideString::FromHost form).
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "core/msf_time.h"
#include "core/wide_string.h"

enum class CueFileType : int32_t { Binary = 0, Motorola = 1, Aiff = 2, Wave = 3, Mp3 = 4 };

enum class CueTrackType : int32_t {
  Audio = 0,
  Cdg = 1,
  Mode1_2048 = 2,
  Mode1_2352 = 3,
  Mode2_2336 = 4,
  Mode2_2352 = 5,
  Cdi_2336 = 6,
  Cdi_2352 = 7,
};

struct CueSheetTrack {
  explicit CueSheetTrack(CueTrackType type) : dataType(type) {}

  // Bytes per sector in the file: 2352 for AUDIO and the raw types, 2448 for CDG (with its
  // sub-channel), 2336 for MODE2/2336 and CDI/2336, 2048 for MODE1/2048.
  int32_t GetSectorSize() const;

  bool dcp = false;           // digital copy permitted
  bool fourChannels = false;  // 4CH
  bool preEmphasis = false;   // PRE
  bool scms = false;          // serial copy management
  CueTrackType dataType;
  // Sectors; the parser fills it for the tracks of a first FILE of type BINARY only.
  int32_t length = 0;
  // Index number (0-99) to its position in the file.
  std::map<int32_t, MSFTime> indexes;
  KWideString isrc;
  KWideString performer;
  KWideString songwriter;
  KWideString title;
  MSFTime preGap;  // 00:00:00: none
  MSFTime postGap;

  friend bool operator==(const CueSheetTrack&, const CueSheetTrack&) = default;
};

struct CueSheetFile {
  CueFileType type = CueFileType::Binary;
  // A full host path after parsing; the writer writes its last component.
  KWideString fileName;
  std::vector<CueSheetTrack> tracks;

  friend bool operator==(const CueSheetFile&, const CueSheetFile&) = default;
};

struct CueSheet {
  void Clear() { *this = CueSheet(); }

  KWideString catalogue;   // CATALOG
  KWideString cdTextFile;  // written as CDTEXTFILE; never filled by the parser
  KWideString title;       // the disc-level texts
  KWideString songwriter;
  KWideString performer;
  std::vector<CueSheetFile> files;

  friend bool operator==(const CueSheet&, const CueSheet&) = default;
};

// The cue sheet beside an image file: its name with the extension ".cue" in place of its own
// (added when it has none).
KWideString CueSheetPathFor(const KWideString& imagePath);

namespace CueSheetParser {

// Reads the sheet at a host path. FILE names are resolved against the sheet's folder only;
// the result names each file by its full path. Throws KException with the code of the first
// error: VX_FILE_NOT_FOUND (the sheet cannot be read), VX_INVALID_FORMAT (larger than any cue
// sheet), VX_UNEXPECTED_END_OF_LINE (a quote is not closed), VX_INVALID_COMMAND (an unknown
// keyword or word, a wrong number of tokens, a bad INDEX number or time), VX_INVALID_FIELD
// (an unknown TRACK type, INDEX numbers out of order or repeated, positions that go back or
// lie beyond the end of the BIN file, a bad PREGAP or POSTGAP time),
// VX_COMMAND_SEQUENCE_ERROR (a track command before FILE and TRACK), VX_BIN_NOT_FOUND,
// VX_INVALID_UPC, VX_INVALID_ISRC.
CueSheet ParseFile(const KWideString& path);
// Whether `code` is one that says what is wrong in a sheet: every code above but
// VX_INVALID_FORMAT, which says that the file is no cue sheet at all.
bool IsSheetError(int32_t code);
// ParseFile for the bytes of a sheet that lies in `folder` (a host path; FILE names are
// resolved there), with the same codes but for VX_FILE_NOT_FOUND.
CueSheet ParseText(std::string_view bytes, const KWideString& folder);

}  // namespace CueSheetParser

namespace CueSheetWriter {

// Writes the whole sheet, with `comment` as a REM line. A value that would not read back as
// it stands (a double quote or a line break in a text, an invalid ISRC, catalogue number,
// index number or time) is refused with KException (VX_INVALID_FIELD, VX_INVALID_ISRC,
// VX_INVALID_UPC) before the file is touched. VX_NOT_ALLOWED when the file cannot be
// created, VX_WRITE_ERROR when writing it fails.
void Write(const KWideString& path, const CueSheet& sheet, const KWideString& comment);

}  // namespace CueSheetWriter
