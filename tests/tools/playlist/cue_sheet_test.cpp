// Cue sheets: keywords as whole words in any case, quoted and unquoted values, each text at its
// level, FILE paths beside the sheet, and the bounds on what a hostile sheet costs.
#include "playlist/cue_sheet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "framework/host_paths.h"

namespace playlist {
namespace {

using namespace std::string_literals;

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the
// bytes are on disk before a reader opens the file. An existing file is replaced, and a failed
// write goes unreported.
void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// root/music/{a.wav, b.flac, space name.wav, été.wav, folder/} and the sheets in root/cues.
class CueSheetTest : public ::testing::Test {
 protected:
  // Parents come before children in the folder list because mkdir makes one level at a time. A
  // fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    root_ = framework::ToHostPath(scratch_.path()).toStdString();
    for (const char* folder : {"/music", "/music/folder", "/cues"})
      ASSERT_EQ(::mkdir((root_ + folder).c_str(), 0755), 0);
    // One byte is content enough: these tests resolve names and never need real audio.
    for (const char* file :
         {"/music/a.wav", "/music/b.flac", "/music/space name.wav", "/music/\xC3\xA9t\xC3\xA9.wav"})
      Put(root_ + file, "x");
  }

  // Sheets go one level below the root, so a sheet's "../music/" leads to the files that SetUp
  // made.
  CueReadResult Read(const std::string& name, const std::string& bytes) {
    Put(root_ + "/cues/" + name, bytes);
    return ReadCueSheet(Path("/cues/" + name));
  }
  // Takes host bytes rather than a QString, so a name spelled in UTF-8 bytes passes through the
  // same conversion as the scratch root.
  QString Path(const std::string& below) const {
    return framework::FromHostPath(QByteArray::fromStdString(root_ + below));
  }

  // Deletes the whole tree when the fixture is destroyed, after each test.
  QTemporaryDir scratch_;
  std::string root_;
};

TEST_F(CueSheetTest, EachTextBelongsToItsLevel) {
  // SUBTITLE and TITLEX stand beside TITLE to catch matching by part of a word. The blocks of
  // gone.wav and the folder carry texts of their own, which would show up in a neighbouring file
  // if a skipped block leaked.
  const CueReadResult read = Read("album.cue",
                                  "REM GENRE \"Hip Hop\"\r\n"
                                  "REM DATE 2001\r\n"
                                  "catalog 0123456789012\r\n"
                                  "Performer \"The Band\"\r\n"
                                  "TITLE Live at Home\r\n"
                                  "SUBTITLE \"not a title\"\r\n"
                                  "TITLEX nothing\r\n"
                                  "SONGWRITER \"Writer, A.\"\r\n"
                                  "FILE \"../music/a.wav\" WAVE\r\n"
                                  "  TITLE \"File A\"\r\n"
                                  "  TRACK 01 AUDIO\r\n"
                                  "    title \"Jay-Z - Intro\"\r\n"
                                  "    PERFORMER Jay-Z\r\n"
                                  "    isrc USABC0100001\r\n"
                                  "    INDEX 00 00:00:00\r\n"
                                  "    INDEX 01 00:02:10\r\n"
                                  "  TRACK 02 AUDIO\r\n"
                                  "    TITLE \"Second \"\r\n"
                                  "    SONGWRITER \"The \"Best\" One\"\r\n"
                                  "    INDEX 01 03:01:74\r\n"
                                  "    INDEX 02 03:60:00\r\n"
                                  "    INDEX 03 1:02:75\r\n"
                                  "FILE \"../music/gone.wav\" WAVE\r\n"
                                  "  TRACK 03 AUDIO\r\n"
                                  "    TITLE \"Gone\"\r\n"
                                  "FILE ../music/folder BINARY\r\n"
                                  "  PERFORMER \"Folder\"\r\n"
                                  "FILE ../music/space name.wav WAVE\r\n"
                                  "  TRACK 04 AUDIO\r\n"
                                  "    PERFORMER \"\"\r\n"
                                  "file \"" +
                                      root_ +
                                      "/music/b.flac\"\r\n"
                                      "  PERFORMER \"unterminated\r\n");
  ASSERT_EQ(read.error, ReadResult::Error::None);
  const CueSheet& sheet = read.sheet;
  EXPECT_EQ(sheet.album.performer, QStringLiteral("The Band"));
  EXPECT_EQ(sheet.album.title, QStringLiteral("Live at Home"));
  EXPECT_EQ(sheet.album.songWriter, QStringLiteral("Writer, A."));
  EXPECT_EQ(sheet.catalog, QStringLiteral("0123456789012"));
  // Remarks keep the order of the sheet, and the value loses its quotes.
  const std::vector<std::pair<QString, QString>> remarks = {
      {QStringLiteral("GENRE"), QStringLiteral("Hip Hop")},
      {QStringLiteral("DATE"), QStringLiteral("2001")}};
  EXPECT_EQ(sheet.remarks, remarks);

  // The missing file and the folder are left out with everything of their blocks.
  ASSERT_EQ(sheet.files.size(), 3u);
  const CueFile& a = sheet.files[0];
  EXPECT_EQ(a.path, Path("/music/a.wav"));
  EXPECT_EQ(a.type, QStringLiteral("WAVE"));
  EXPECT_EQ(a.texts.title, QStringLiteral("File A"));
  // The last title given anywhere in the file's block, here track 2's, with the space inside the
  // quotes kept. The later "Gone" belongs to a skipped block and does not replace it.
  EXPECT_EQ(a.lastTitle, QStringLiteral("Second "));
  // Track 2 names no performer, so the one from track 1 still stands.
  EXPECT_EQ(a.lastPerformer, QStringLiteral("Jay-Z"));
  ASSERT_EQ(a.tracks.size(), 2u);
  EXPECT_EQ(a.tracks[0].number, 1);
  EXPECT_EQ(a.tracks[0].type, QStringLiteral("AUDIO"));
  EXPECT_EQ(a.tracks[0].texts.title, QStringLiteral("Jay-Z - Intro"));
  EXPECT_EQ(a.tracks[0].texts.performer, QStringLiteral("Jay-Z"));
  EXPECT_EQ(a.tracks[0].isrc, QStringLiteral("USABC0100001"));
  ASSERT_EQ(a.tracks[0].indexes.size(), 2u);
  EXPECT_EQ(a.tracks[0].indexes[1].number, 1);
  // A second has 75 frames, so 00:02:10 is 160 frames. INDEX 00 is kept too, which puts INDEX 01
  // in the second place.
  EXPECT_EQ(a.tracks[0].indexes[1].frames, 2 * 75 + 10);
  // Times past 59 seconds or 74 frames are no times.
  // A quote inside a quoted value is the value's own: it runs to the line's last quote.
  EXPECT_EQ(a.tracks[1].texts.songWriter, QStringLiteral("The \"Best\" One"));
  ASSERT_EQ(a.tracks[1].indexes.size(), 1u);
  // 74 is the highest frame allowed: 03:01:74 gives 181 * 75 + 74 = 13649, one short of 03:02:00.
  EXPECT_EQ(a.tracks[1].indexes[0].frames, (3 * 60 + 1) * 75 + 74);

  // Skipped files take no slot, so the fifth-from-top order of the sheet does not matter: this
  // block directly follows a.wav.
  const CueFile& spaced = sheet.files[1];
  EXPECT_EQ(spaced.path, Path("/music/space name.wav"));
  // Without quotes the last word is the type and everything before it, space included, is the
  // path.
  EXPECT_EQ(spaced.type, QStringLiteral("WAVE"));
  EXPECT_EQ(spaced.lastPerformer, QString());  // an empty text is none
  EXPECT_EQ(spaced.lastTitle, QString());

  const CueFile& absolute = sheet.files[2];
  EXPECT_EQ(absolute.path, Path("/music/b.flac"));
  // Nothing follows the closing quote, so there is no type.
  EXPECT_EQ(absolute.type, QString());
  // With no closing quote the value runs to the end of the line, without the line break.
  EXPECT_EQ(absolute.lastPerformer, QStringLiteral("unterminated"));
}

// However the sheet is encoded, the same names come out of it.
TEST_F(CueSheetTest, TextIsDecodedAsThePlaylistsAre) {
  // In ansi.cue the lone E9 bytes are not valid UTF-8, so they must be read as a single-byte
  // encoding. The UTF-16 case needs the s suffix, since a plain literal would end at its first
  // NUL.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"utf8.cue", "TITLE \"Caf\xC3\xA9\"\nFILE \"../music/\xC3\xA9t\xC3\xA9.wav\" WAVE\n"},
      {"mark.cue", "\xEF\xBB\xBFTITLE \"Caf\xC3\xA9\"\nFILE \"../music/\xC3\xA9t\xC3\xA9.wav\"\n"},
      {"ansi.cue", "TITLE \"Caf\xE9\"\r\nFILE \"../music/\xE9t\xE9.wav\" WAVE\r\n"},
      {"le.cue",
       "\xFF\xFET\0I\0T\0L\0E\0 \0C\0a\0f\0\xE9\0\n\0F\0I\0L\0E\0 \0"
       "\"\0.\0.\0/\0m\0u\0s\0i\0c\0/\0\xE9\0t\0\xE9\0.\0w\0a\0v\0\"\0"s},
      {"windows.cue", "TITLE Caf\xC3\xA9\r\nFILE \"..\\music\\\xC3\xA9t\xC3\xA9.wav\" WAVE\r\n"},
  };
  for (const auto& c : cases) {
    const CueReadResult read = Read(c.name, c.bytes);
    EXPECT_EQ(read.sheet.album.title, QStringLiteral("Caf\u00e9")) << c.name;
    ASSERT_EQ(read.sheet.files.size(), 1u) << c.name;
    EXPECT_EQ(read.sheet.files[0].path, Path("/music/\xC3\xA9t\xC3\xA9.wav")) << c.name;
  }
}

TEST_F(CueSheetTest, HostileSheetsAreBounded) {
  std::string many;
  // The loop runs to kMaxCueFiles inclusive, so the sheet holds one block more than may be kept.
  for (int i = 0; i <= kMaxCueFiles; ++i) many += "FILE ../music/a.wav WAVE\nTRACK 01 AUDIO\n";
  const CueReadResult files = Read("many.cue", many);
  EXPECT_EQ(files.sheet.files.size(), static_cast<size_t>(kMaxCueFiles));
  size_t tracks = 0;
  for (const CueFile& file : files.sheet.files) tracks += file.tracks.size();
  // Each block offers one track, so this sum can be reached only while kMaxCueTracks is at most
  // kMaxCueFiles + 1.
  EXPECT_EQ(tracks, static_cast<size_t>(kMaxCueTracks));

  std::string indexes = "FILE ../music/a.wav WAVE\nTRACK 01 AUDIO\n";
  for (int i = 0; i < 1000; ++i) indexes += "INDEX 01 00:00:00\n";
  // Repeated index numbers are not merged: of 1000 equal lines the first hundred entries fill the
  // track.
  EXPECT_EQ(Read("indexes.cue", indexes).sheet.files[0].tracks[0].indexes.size(), 100u);

  // Track and index lines before any FILE, bare keywords and junk read without harm.
  std::string junk = "TRACK 01 AUDIO\nINDEX 01 00:00:00\nISRC X\nFILE\nTITLE\nREM\n\"\n";
  // 7919 is odd, so the product runs through all 256 byte values every 256 steps, sixteen times in
  // all and the same on each run.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) % 256);
  const CueReadResult harmless = Read("junk.cue", junk);
  EXPECT_EQ(harmless.error, ReadResult::Error::None);
  EXPECT_TRUE(harmless.sheet.files.empty());

  const std::string huge = root_ + "/cues/huge.cue";
  Put(huge, "FILE ../music/a.wav WAVE\n");
  // Growing the file by truncate leaves a hole, so one byte past the bound costs almost no disk
  // space.
  ASSERT_EQ(::truncate(huge.c_str(), kMaxCueBytes + 1), 0);
  EXPECT_EQ(ReadCueSheet(Path("/cues/huge.cue")).error, ReadResult::Error::TooLarge);
  EXPECT_EQ(ReadCueSheet(Path("/cues/gone.cue")).error, ReadResult::Error::Missing);
  // A folder exists but is no sheet, and reports the same error as an absent file.
  EXPECT_EQ(ReadCueSheet(Path("/music/folder")).error, ReadResult::Error::Missing);
}

}  // namespace
}  // namespace playlist
