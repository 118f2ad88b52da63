/*
 * Checks the cue sheet parser and writer against real files in a test folder. Parser tests put an
 * image of a chosen size beside a sheet, parse the sheet and compare the fields or the error code;
 * the image must exist first, since track lengths come from its size. Writer tests build a sheet
 * in memory, write it, and compare the text or parse it back. Two tables hold one defect per row,
 * for sheets that must be refused on reading and on writing. The last test feeds the parser
 * thousands of cut and damaged copies of a sheet that the writer made.
 */
#include "devices/cue_sheet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "../core/host_folder.h"
#include "core/exception.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

class CueSheets : public HostFolderTest {
 protected:
  // The contents are filler: only the byte count matters, as the tests check lengths derived from
  // it.
  void PutSectors(const std::string& name, size_t bytes) const {
    Put(name, std::string(bytes, 'b'));
  }
  // Each call overwrites the same s.cue, so a sheet must be parsed before the next one is made.
  KWideString Sheet(const std::string& text) const {
    Put("s.cue", text);
    return Host("s.cue");
  }
  // 0 for a sheet that parses, else its code.
  int32_t ParseCode(const std::string& text) const {
    // Only KException is turned into a code. Anything else that is thrown leaves this method and
    // fails the test, which the damaged-copies test at the end relies on.
    try {
      CueSheetParser::ParseFile(Sheet(text));
      return VX_OK;
    } catch (const KException& e) {
      return e.Code();
    }
  }
};

// The length counts sectors from INDEX 01 up to the next track's first index or the end of the
// file, so a stored pre-gap is not in it. The default of 0 is what a parsed track of a WAVE file
// has.
CueSheetTrack Track(CueTrackType type, std::map<int32_t, MSFTime> indexes, int32_t length = 0) {
  CueSheetTrack t(type);
  t.indexes = std::move(indexes);
  t.length = length;
  return t;
}

TEST(CueSheetTrack, SectorSizes) {
  const std::pair<CueTrackType, int32_t> cases[] = {
      {CueTrackType::Audio, 2352},      {CueTrackType::Cdg, 2448},
      {CueTrackType::Mode1_2048, 2048}, {CueTrackType::Mode1_2352, 2352},
      {CueTrackType::Mode2_2336, 2336}, {CueTrackType::Mode2_2352, 2352},
      {CueTrackType::Cdi_2336, 2336},   {CueTrackType::Cdi_2352, 2352}};
  for (const auto& [type, size] : cases) {
    EXPECT_EQ(CueSheetTrack(type).GetSectorSize(), size) << static_cast<int>(type);
  }
}

// INDEX times count sectors from the start of the file, whatever their size. Track 07 has sectors
// 0 to 9, track 2 has 10 to 12, and track 3 stores its pre-gap at 13 and 14 and its sound from 15.
// The file's bytes end after sector 19, so the lengths are 10, 3 and 5.
TEST_F(CueSheets, ReadsEveryKeyword) {
  // 10 sectors of MODE2/2336, then 3 of 2048 and a last track of 5 audio sectors after its
  // stored pre-gap of 2 (INDEX 00).
  PutSectors("my image.bin", 10 * 2336 + 3 * 2048 + (2 + 5) * 2352);
  // One byte is not even one sector, yet the sheet parses: the size of a WAVE file is not measured
  // in sectors, and its track keeps length 0.
  PutSectors("b.wav", 1);
  // The sheet mixes a byte order mark, both kinds of line end, a blank line, lower-case keywords,
  // track numbers out of sequence and INDEX 01 ahead of INDEX 00. None of these may be an error.
  const auto sheet =
      CueSheetParser::ParseFile(Sheet("\xEF\xBB\xBF"
                                      "REM made by hand\r\n"
                                      "CATALOG 0123456789012\r\n"
                                      "  performer \"The  Band\"\r\n"
                                      "TITLE \"Caf\xC3\xA9\"\r\n"
                                      "CDTEXTFILE \"x.cdt\"\r\n"
                                      "FILE \"my image.bin\" binary\r\n"
                                      "  track 07 mode2/2336\r\n"
                                      "    FLAGS DCP pre\r\n"
                                      "    ISRC USRC17607839\r\n"
                                      "    TITLE \"One\"   \r\n"
                                      "    SONGWRITER Two\r\n"
                                      "    PREGAP 00:02:00\r\n"
                                      "    INDEX 01 00:00:00\r\n"
                                      "  TRACK 2 MODE1/2048\n"
                                      "\n"
                                      "    INDEX 01 00:00:10\n"
                                      "  TRACK 3 AUDIO\n"
                                      "    INDEX 01 00:00:15\n"
                                      "    INDEX 00 00:00:13\n"
                                      "    INDEX 02 00:00:16\n"
                                      "    POSTGAP 00:00:05\n"
                                      "FILE b.wav WAVE\n"
                                      "TITLE \"\xE9t\xE9\"\n"  // Windows-1252, not UTF-8
                                      "  TRACK 01 AUDIO\n"
                                      "    INDEX 01 00:00:00\n"));

  CueSheet expected;
  expected.catalogue = u"0123456789012";
  expected.performer = u"The  Band";
  // That TITLE comes after a second FILE line and before its first TRACK, so it belongs to the
  // disc and not to track 3, which was the last one open.
  expected.title = u"\u00E9t\u00E9";  // the last disc-level TITLE wins
  CueSheetTrack one = Track(CueTrackType::Mode2_2336, {{1, {0, 0, 0}}}, 10);
  one.dcp = one.preEmphasis = true;
  one.isrc = u"USRC17607839";
  one.title = u"One";
  one.songwriter = u"Two";
  // PREGAP is minutes, seconds and frames at 75 a second, so this is 150 sectors. They are not
  // stored in the file and leave the length of 10 alone.
  one.preGap = {0, 2, 0};
  CueSheetTrack three =
      Track(CueTrackType::Audio, {{0, {0, 0, 13}}, {1, {0, 0, 15}}, {2, {0, 0, 16}}}, 5);
  three.postGap = {0, 0, 5};
  expected.files = {
      {CueFileType::Binary,
       Host("my image.bin"),
       {one, Track(CueTrackType::Mode1_2048, {{1, {0, 0, 10}}}, 3), three}},
      {CueFileType::Wave, Host("b.wav"), {Track(CueTrackType::Audio, {{1, {0, 0, 0}}})}},
  };
  EXPECT_EQ(sheet, expected);
}

struct BadSheet {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* body;  // after a FILE line for a.bin of 20 sectors of 2352 bytes
  int32_t code;
};

class RefusedSheets : public CueSheets, public ::testing::WithParamInterface<BadSheet> {};

TEST_P(RefusedSheets, GiveTheirCode) {
  PutSectors("a.bin", 20 * 2352);
  // The FILE line comes first, so a row's keywords always act with a file open and no track yet.
  EXPECT_EQ(ParseCode(std::string("FILE a.bin BINARY\n") + GetParam().body), GetParam().code);
}

// Sectors of a.bin run from 0 to 19, so an INDEX 02 at 20 is already outside. Twenty CDG sectors
// need 20 * 2448 = 48960 bytes, but the file has 47040. In TracksDescend track 1 would be 5 - 10 =
// -5 sectors long. Indexes are compared by number and not by line: INDEX 00 at 11 is wrong because
// INDEX 01 is at 10. A one-digit minute gives a different code in INDEX than in PREGAP.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSheets,
    ::testing::Values(
        BadSheet{"UnknownKeyword", "DATAFILE x\n", VX_INVALID_COMMAND},
        BadSheet{"OpenQuote", "TITLE \"abc\n", VX_UNEXPECTED_END_OF_LINE},
        BadSheet{"TrackTokens", "TRACK 01\n", VX_INVALID_COMMAND},
        BadSheet{"TrackType", "TRACK 01 MODE3/2352\n", VX_INVALID_FIELD},
        BadSheet{"FileType", "FILE a.bin OGG\n", VX_INVALID_COMMAND},
        BadSheet{"IndexBeforeTrack", "INDEX 01 00:00:00\n", VX_COMMAND_SEQUENCE_ERROR},
        BadSheet{"FlagsBeforeTrack", "FLAGS DCP\n", VX_COMMAND_SEQUENCE_ERROR},
        BadSheet{"IndexNumber", "TRACK 1 AUDIO\nINDEX 1a 00:00:00\n", VX_INVALID_COMMAND},
        BadSheet{"IndexNumber100", "TRACK 1 AUDIO\nINDEX 100 00:00:00\n", VX_INVALID_COMMAND},
        BadSheet{"IndexShortTime", "TRACK 1 AUDIO\nINDEX 01 0:00:00\n", VX_INVALID_COMMAND},
        BadSheet{"PregapShortTime", "TRACK 1 AUDIO\nPREGAP 0:02:00\n", VX_INVALID_FIELD},
        BadSheet{"IndexTwoBeforeOne", "TRACK 1 AUDIO\nINDEX 02 00:00:00\n", VX_INVALID_FIELD},
        BadSheet{"IndexTwice", "TRACK 1 AUDIO\nINDEX 01 00:00:00\nINDEX 01 00:00:01\n",
                 VX_INVALID_FIELD},
        BadSheet{"UnknownFlag", "TRACK 1 AUDIO\nFLAGS DCP COPY\n", VX_INVALID_COMMAND},
        BadSheet{"Isrc", "TRACK 1 AUDIO\nISRC usrc17607839\n", VX_INVALID_ISRC},
        BadSheet{"Catalog", "CATALOG 012345678901\n", VX_INVALID_UPC},
        // Positions that go back would give a negative length.
        BadSheet{"TracksDescend",
                 "TRACK 1 AUDIO\nINDEX 01 00:00:10\nTRACK 2 AUDIO\nINDEX 01 00:00:05\n",
                 VX_INVALID_FIELD},
        BadSheet{"IndexesDescend", "TRACK 1 AUDIO\nINDEX 01 00:00:10\nINDEX 00 00:00:11\n",
                 VX_INVALID_FIELD},
        BadSheet{"SecondTrackWithoutIndex1",
                 "TRACK 1 AUDIO\nINDEX 01 00:00:10\nTRACK 2 AUDIO\nINDEX 00 00:00:12\n",
                 VX_INVALID_FIELD},
        BadSheet{"LeadInAddress", "TRACK 1 AUDIO\nINDEX 01 95:00:00\n", VX_INVALID_FIELD},
        // Everything lies inside the 20 sectors of the file.
        BadSheet{"TrackBeyondTheFile",
                 "TRACK 1 AUDIO\nINDEX 01 00:00:00\nTRACK 2 AUDIO\nINDEX 01 00:00:21\n",
                 VX_INVALID_FIELD},
        BadSheet{"IndexBeyondTheFile", "TRACK 1 AUDIO\nINDEX 01 00:00:00\nINDEX 02 00:00:20\n",
                 VX_INVALID_FIELD},
        BadSheet{"SectorsLargerThanTheFile",
                 "TRACK 1 CDG\nINDEX 01 00:00:00\nTRACK 2 CDG\n"
                 "INDEX 01 00:00:20\n",
                 VX_INVALID_FIELD}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// INDEX 02 sits on sector 19, the last there is. The length still runs from INDEX 01 to the end,
// 20 sectors, since later indexes do not divide a track.
TEST_F(CueSheets, LastTrackMayEndExactlyAtTheEndOfTheFile) {
  PutSectors("a.bin", 20 * 2352);
  const auto sheet = CueSheetParser::ParseFile(
      Sheet("FILE a.bin BINARY\nTRACK 1 AUDIO\nINDEX 01 00:00:00\nINDEX 02 00:00:19\n"));
  EXPECT_EQ(sheet.files[0].tracks[0].length, 20);
}

// A stored pre-gap (INDEX 00) is its own track's sectors, at its own sector size: the track
// before it ends at that index, and the bytes of one BIN of mixed sizes add up.
TEST_F(CueSheets, AStoredPregapBelongsToTheTrackItPrecedes) {
  // 00:01:25 is sector 100 and 00:03:25 is sector 250. Track 2 starts at byte 100 * 2048, and the
  // 470400 bytes left are 200 audio sectors, 150 of pre-gap and 50 of track. Counting the pre-gap
  // at 2048 bytes a sector would leave 163200 bytes, not a whole number of audio sectors.
  PutSectors("mixed.bin", 100 * 2048 + (150 + 50) * 2352);
  const auto sheet = CueSheetParser::ParseFile(
      Sheet("FILE mixed.bin BINARY\nTRACK 1 MODE1/2048\nINDEX 01 00:00:00\n"
            "TRACK 2 AUDIO\nINDEX 00 00:01:25\nINDEX 01 00:03:25\n"));
  EXPECT_EQ(sheet.files[0].tracks[0].length, 100);
  EXPECT_EQ(sheet.files[0].tracks[1].length, 50);
}

TEST_F(CueSheets, SheetsThatCannotBeRead) {
  // No TRACK follows, so the image is looked for even when no track uses it.
  EXPECT_EQ(ParseCode("FILE none.bin BINARY\n"), VX_BIN_NOT_FOUND);
  fs::create_directories(dir_ / "folder.bin");
  EXPECT_EQ(ParseCode("FILE folder.bin BINARY\n"), VX_BIN_NOT_FOUND);
  // An empty name joined to the sheet's folder would name the folder itself, which is no image.
  EXPECT_EQ(ParseCode("FILE \"\" BINARY\n"), VX_BIN_NOT_FOUND);
  // Here the sheet itself is absent or is a folder, which has a code of its own, apart from that
  // of a lost image.
  for (const char* path : {"missing.cue", "folder.bin"}) {
    try {
      CueSheetParser::ParseFile(Host(path));
      ADD_FAILURE() << path;
    } catch (const KException& e) {
      EXPECT_EQ(e.Code(), VX_FILE_NOT_FOUND) << path;
    }
  }
  // Larger than any cue sheet: refused before it is all in memory.
  EXPECT_EQ(ParseCode(std::string(2 << 20, ' ')), VX_INVALID_FORMAT);
}

TEST_F(CueSheets, FileNamesAreSoughtInTheSheetsFolderOnly) {
  fs::create_directories(dir_ / "cwd");
  fs::create_directories(dir_ / "other");
  const fs::path previous = fs::current_path();
  fs::current_path(dir_ / "cwd");
  // Each file has a different number of sectors, so the length tells which one was opened: 1 for
  // those in the working directory, then 2, 3 and 4.
  std::ofstream(dir_ / "cwd" / "here.bin") << std::string(2352, 'c');
  std::ofstream(dir_ / "cwd" / "both.bin") << std::string(2352, 'c');
  PutSectors("both.bin", 2 * 2352);
  PutSectors("Beside.BIN", 3 * 2352);
  PutSectors("other/far.bin", 4 * 2352);
  const std::string far = (dir_ / "other" / "far.bin").string();

  const int32_t here = ParseCode("FILE here.bin BINARY\n");
  // A first track without any INDEX is accepted and spans the whole file, so its length is the
  // file's sector count.
  const auto fileOf = [&](const std::string& line) {
    const auto sheet = CueSheetParser::ParseFile(Sheet(line + "\nTRACK 1 AUDIO\n"));
    return std::make_pair(sheet.files[0].fileName, sheet.files[0].tracks[0].length);
  };
  const auto both = fileOf("FILE both.bin BINARY");
  // The folder named here does not exist, so the last part of the name is sought beside the sheet.
  // The next line does the same with a Windows path.
  const auto otherFolder = fileOf("FILE \"/elsewhere/Beside.BIN\" BINARY");
  const auto windowsName = fileOf("FILE \"C:\\discs\\beside.bin\" BINARY");
  const auto absolute = fileOf("FILE \"" + far + "\" BINARY");
  const auto relative = fileOf("FILE other/far.bin BINARY");
  // The working directory belongs to the whole process, so it is put back once the last sheet is
  // parsed and before the checks.
  fs::current_path(previous);

  EXPECT_EQ(here, VX_BIN_NOT_FOUND);
  EXPECT_EQ(both, std::make_pair(Host("both.bin"), 2));
  EXPECT_EQ(otherFolder, std::make_pair(Host("Beside.BIN"), 3));
  EXPECT_EQ(windowsName, std::make_pair(Host("Beside.BIN"), 3));  // case ignored
  EXPECT_EQ(absolute, std::make_pair(KWideString::FromHost(far), 4));
  EXPECT_EQ(relative, std::make_pair(Host("other/far.bin"), 4));
}

// A sheet that uses every field the writer writes, with texts that need care.
CueSheet RichSheet(const KWideString& binPath) {
  // The lengths fit an image of 15 sectors: 10 of data, 2 of stored pre-gap and 3 of audio. A test
  // that parses the written sheet must supply exactly that size.
  CueSheet sheet;
  sheet.catalogue = u"4006381333931";
  // The last character takes two UTF-16 units, a valid pair, unlike the lone half that the writer
  // refuses.
  sheet.title = u"  Blanks, \u00E9, \u4E2D\u6587 and \U0001F3B5  ";
  sheet.performer = u"Tab\there";
  sheet.songwriter = u"'single' quotes";
  CueSheetTrack data = Track(CueTrackType::Mode1_2352, {{1, {0, 0, 0}}}, 10);
  data.dcp = data.fourChannels = data.preEmphasis = data.scms = true;
  CueSheetTrack audio =
      Track(CueTrackType::Audio, {{0, {0, 0, 10}}, {1, {0, 0, 12}}, {2, {0, 0, 13}}}, 3);
  audio.isrc = u"GBAYE6700012";
  // A title that looks like a command must stay a title, which its quotes ensure.
  audio.title = u"FILE x.bin BINARY";
  audio.performer = u"P";
  audio.songwriter = u"S";
  audio.preGap = {0, 2, 0};
  // 74 is the highest frame number, as a second has 75.
  audio.postGap = {0, 0, 74};
  sheet.files = {{CueFileType::Binary, binPath, {data, audio}}};
  return sheet;
}

TEST_F(CueSheets, WrittenSheetsReadBackToTheSameValues) {
  // A host name that is not UTF-8 keeps its bytes.
  const std::string name = "disc \xFF image.bin";
  // The writer puts no lengths in the sheet, so the parser works them out again from these 15
  // sectors. With another size the last track's length would differ and the comparison would fail.
  PutSectors(name, 15 * 2352);
  CueSheet sheet = RichSheet(Host(name));
  CueSheetWriter::Write(Host("w.cue"), sheet, u"written \u00E9");
  EXPECT_EQ(CueSheetParser::ParseFile(Host("w.cue")), sheet);
}

TEST_F(CueSheets, WritesTheLinesInOrder) {
  // No such image exists: the writer does not look for it and puts only the last part of the path
  // in the FILE line.
  CueSheet sheet = RichSheet(u"/some/where/a.bin");
  sheet.title = u"T";
  sheet.performer = u"P";
  // An empty text gets no line at all, not an empty pair of quotes.
  sheet.songwriter.Empty();
  sheet.cdTextFile = u"c.cdt";
  CueSheetWriter::Write(Host("w.cue"), sheet, u"note");
  EXPECT_EQ(Get("w.cue"),
            "CATALOG 4006381333931\r\n"
            "CDTEXTFILE \"c.cdt\"\r\n"
            "TITLE \"T\"\r\n"
            "PERFORMER \"P\"\r\n"
            "FILE \"a.bin\" BINARY\r\n"
            "   TRACK 01 MODE1/2352\r\n"
            "   FLAGS DCP 4CH PRE SCMS\r\n"
            "   INDEX 01 00:00:00\r\n"
            "   TRACK 02 AUDIO\r\n"
            "   ISRC GBAYE6700012\r\n"
            "   PERFORMER \"P\"\r\n"
            "   SONGWRITER \"S\"\r\n"
            "   TITLE \"FILE x.bin BINARY\"\r\n"
            "   PREGAP 00:02:00\r\n"
            "   POSTGAP 00:00:74\r\n"
            "   INDEX 00 00:00:10\r\n"
            "   INDEX 01 00:00:12\r\n"
            "   INDEX 02 00:00:13\r\n"
            "REM \"note\"\r\n");
}

TEST_F(CueSheets, TrackWithoutTextsIsItsTrackAndIndexLines) {
  CueSheet sheet;
  sheet.files = {{CueFileType::Wave, u"/x/a.wav", {Track(CueTrackType::Audio, {{1, {1, 2, 3}}})}}};
  // With an empty comment there is no REM line either.
  CueSheetWriter::Write(Host("w.cue"), sheet, u"");
  EXPECT_EQ(Get("w.cue"),
            "FILE \"a.wav\" WAVE\r\n"
            "   TRACK 01 AUDIO\r\n"
            "   INDEX 01 01:02:03\r\n");
}

struct Unwritable {
  const char* name;
  // Puts one defect into a sheet that is otherwise good. Lambdas without captures convert to this
  // plain function pointer.
  void (*spoil)(CueSheet&);
  int32_t code;
};

class UnwritableSheets : public CueSheets, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableSheets, AreRefusedBeforeTheFileIsTouched) {
  CueSheet sheet = RichSheet(u"/x/a.bin");
  GetParam().spoil(sheet);
  try {
    CueSheetWriter::Write(Host("w.cue"), sheet, u"");
    ADD_FAILURE() << "written";
  } catch (const KException& e) {
    EXPECT_EQ(e.Code(), GetParam().code);
  }
  // The writer has to check the whole sheet before it opens the file, or a refused sheet would
  // leave an empty or partial one behind, or destroy an older one.
  EXPECT_FALSE(fs::exists(dir_ / "w.cue"));
}

// The second track of RichSheet, the one with texts, gaps and three indexes; a sheet with fewer
// tracks must not be passed.
CueSheetTrack& Audio(CueSheet& s) { return s.files[0].tracks[1]; }

// A quote would end the quoted text early, and a line feed would turn the rest of a title into a
// command of its own. A path ending in a slash leaves no name for the FILE line. Index 100 does
// not fit two digits, and erasing index 1 leaves 0 and 2 with a hole between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableSheets,
    ::testing::Values(
        Unwritable{"QuoteInTitle", [](CueSheet& s) { s.title = u"say \"hi\""; }, VX_INVALID_FIELD},
        Unwritable{"LineFeedInTrackTitle", [](CueSheet& s) { Audio(s).title = u"a\nTRACK"; },
                   VX_INVALID_FIELD},
        Unwritable{"CarriageReturn", [](CueSheet& s) { s.performer = u"a\rb"; }, VX_INVALID_FIELD},
        Unwritable{"LoneSurrogate", [](CueSheet& s) { s.songwriter = u"a\xDC80"; },
                   VX_INVALID_FIELD},
        Unwritable{"QuoteInFileName", [](CueSheet& s) { s.files[0].fileName = u"/x/a\".bin"; },
                   VX_INVALID_FIELD},
        Unwritable{"NoFileName", [](CueSheet& s) { s.files[0].fileName = u"/x/"; },
                   VX_INVALID_FIELD},
        Unwritable{"Isrc", [](CueSheet& s) { Audio(s).isrc = u"GB-AYE-67-00012"; },
                   VX_INVALID_ISRC},
        Unwritable{"Catalogue", [](CueSheet& s) { s.catalogue = u"40063813339"; }, VX_INVALID_UPC},
        Unwritable{"IndexNumber", [](CueSheet& s) { Audio(s).indexes[100] = {}; },
                   VX_INVALID_FIELD},
        Unwritable{"IndexGap", [](CueSheet& s) { Audio(s).indexes.erase(1); }, VX_INVALID_FIELD},
        Unwritable{"Time",
                   [](CueSheet& s) {
                     // 120 minutes cannot be written in the two digits that a time has for them.
                     Audio(s).preGap = {120, 0, 0};
                   },
                   VX_INVALID_FIELD},
        Unwritable{"TrackType",
                   [](CueSheet& s) { Audio(s).dataType = static_cast<CueTrackType>(8); },
                   VX_INVALID_FIELD}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(CueSheets, WriterReportsAFileItCannotCreate) {
  try {
    // The sheet is good, so the checks pass and the missing folder is the only reason to fail.
    CueSheetWriter::Write(Host("no/folder/w.cue"), RichSheet(u"/x/a.bin"), u"");
    ADD_FAILURE();
  } catch (const KException& e) {
    EXPECT_EQ(e.Code(), VX_NOT_ALLOWED);
  }
}

// Damaged and cut copies of a good sheet give a code or a sheet, never anything else; the
// sanitizer run checks that no byte outside what was read is touched.
TEST_F(CueSheets, HostileSheetsGiveCodes) {
  // Matches RichSheet's 15 sectors, so that copies with harmless damage still parse.
  PutSectors("disc.bin", 15 * 2352);
  CueSheetWriter::Write(Host("good.cue"), RichSheet(Host("disc.bin")), u"comment");
  const std::string good = Get("good.cue");
  // The seed is fixed and the standard defines the generator's output, so a failing round fails
  // again on every run.
  std::mt19937 random(1);
  // Bytes that mean something to the parser: quotes, line ends, blanks, digits, letters of
  // keywords, and two bytes that break UTF-8.
  const std::string alphabet = "\"\n\r \t:0123456789ABCDEFINTRK/\xFF\xC3";
  std::set<int32_t> codes;
  for (int round = 0; round < 3000; ++round) {
    std::string text = good;
    // The first rounds cut the sheet at every length from 0 to one byte short of whole. The later
    // ones keep its length, so the remainders below never divide by zero.
    if (round < static_cast<int>(good.size())) {
      text.resize(static_cast<size_t>(round));
    } else {
      for (int n = 0; n < 4; ++n) {
        // Two draws may hit the same place or put back the byte that was there, so up to four
        // bytes change.
        text[random() % text.size()] = alphabet[random() % alphabet.size()];
      }
    }
    codes.insert(ParseCode(text));
  }
  // The damage reached many checks, and some copies still parse.
  EXPECT_TRUE(codes.contains(VX_OK));
  // VX_OK is one of the six, so at least five different errors must have come up.
  EXPECT_GE(codes.size(), 6u);
}

}  // namespace
