// The copy-to-image rules without a drive: the image's format and path, the room it needs,
// the cue sheet's CD-Text and the command line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "command_line.h"
#include "cue_text.h"
#include "framework/sdk/sdk_types.h"
#include "image_plan.h"
#include "recorder/drive_scan.h"
#include "tools_test_support.h"

namespace snapora {
namespace {

using framework::sdk::kImageFormatCueBin;
using framework::sdk::kImageFormatIso;

// Plans are made from facts filled in by hand. The first flag tells a CD from other discs, the
// third whether an ISO image can hold the disc; the last value is the bytes to read, which the
// plan's format and path do not depend on here.
TEST(ImagePlanTest, FormatAndPathFollowTheDisc) {
  const DiscFacts dataCd{true, false, true, 0};
  const DiscFacts audioCd{true, true, false, 0};
  const DiscFacts mixedCd{true, false, false, 0};  // a data track and audio, or Mode 2 Form 2
  const DiscFacts dvd{false, false, true, 0};
  struct Case {
    const char* name;
    DiscFacts facts;
    const char* path;
    PlanStep step;
    const char* written;
    int format;
    bool raw;
  };
  // A disc that cannot become an ISO ends at .bin whatever suffix was typed, but only a typed
  // .iso, in either case of letters, raises the question; .img or no suffix is changed without
  // one. A DVD refused as BIN keeps its path as typed. In "/i.d/m" the dot belongs to the folder,
  // so ".bin" is appended to the name and the folder stays whole.
  const Case cases[] = {
      {"data CD to ISO", dataCd, "/i/a.iso", PlanStep::Ready, "/i/a.iso", kImageFormatIso, false},
      {"data CD to BIN", dataCd, "/i/a.bin", PlanStep::Ready, "/i/a.bin", kImageFormatCueBin, true},
      {"audio to .img", audioCd, "/i/a.img", PlanStep::Ready, "/i/a.bin", kImageFormatCueBin, true},
      {"audio to .ISO", audioCd, "/i/a.ISO", PlanStep::AskBinOnly, "/i/a.bin", kImageFormatCueBin,
       true},
      {"audio, no suffix", audioCd, "/i/a", PlanStep::Ready, "/i/a.bin", kImageFormatCueBin, true},
      {"mixed to .iso", mixedCd, "/i/m.iso", PlanStep::AskBinOnly, "/i/m.bin", kImageFormatCueBin,
       true},
      {"dotted folder", mixedCd, "/i.d/m", PlanStep::Ready, "/i.d/m.bin", kImageFormatCueBin, true},
      {"DVD to ISO", dvd, "/i/d.iso", PlanStep::Ready, "/i/d.iso", kImageFormatIso, false},
      {"DVD to BIN", dvd, "/i/d.BIN", PlanStep::RefuseBin, "/i/d.BIN", kImageFormatCueBin, false},
  };
  for (const Case& c : cases) {
    // Names the case in the message of a check that fails inside the loop.
    SCOPED_TRACE(c.name);
    const ImagePlan plan = PlanImage(QString::fromLatin1(c.path), c.facts);
    EXPECT_EQ(plan.step, c.step);
    EXPECT_EQ(plan.path, QString::fromLatin1(c.written));
    EXPECT_EQ(plan.format, c.format);
    EXPECT_EQ(plan.raw, c.raw);
  }
  // The sheet is named after the path written, not the one typed: a.img becomes a.bin, and its
  // sheet a.cue.
  EXPECT_EQ(PlanImage(QStringLiteral("/i/a.img"), audioCd).CueSheetPath(),
            QStringLiteral("/i/a.cue"));
}

// What the copy reads, which the room is counted for: the recorded part as the engine tells it,
// the whole disc with FullCapacity, and the whole of a disc written in place whose volume the
// engine did not find.
TEST(ImagePlanTest, TheCopyReadsTheRecordedPartOrTheWholeDisc) {
  using framework::sdk::TMediumStatus;
  using framework::sdk::TMediumTypeCode;
  // The sizes are whole byte counts far below the limit up to which a double holds integers
  // exactly, so comparing them with EXPECT_EQ is sound. 1729 sectors are 3,540,992 bytes.
  constexpr double kBDRE = 25025314816.0, kThreeMB = 1729 * 2048.0;
  struct Case {
    const char* name;
    TMediumTypeCode code;
    TMediumStatus status;
    double size, used;
    bool fullCapacity;
    double read;
  };
  // A used size of 0 means two things, and the status decides: the incomplete DVD-RAM is read
  // whole, the empty DVD+RW not at all. The incomplete CD-R has a used size, 102,400,000 bytes,
  // and that is taken as it is.
  const Case cases[] = {
      {"BD-RE holding 3 MB", TMediumTypeCode::mtcBluray_RE, TMediumStatus::mtCompleteDisk, kBDRE,
       kThreeMB, false, kThreeMB},
      {"the same, whole", TMediumTypeCode::mtcBluray_RE, TMediumStatus::mtCompleteDisk, kBDRE,
       kThreeMB, true, kBDRE},
      {"DVD-RAM without a volume", TMediumTypeCode::mtcDVD_RAM, TMediumStatus::mtIncompleteDisk,
       4700307456.0, 0, false, 4700307456.0},
      {"blank DVD+RW", TMediumTypeCode::mtcDVD_PLUS_RW, TMediumStatus::mtEmptyDisk, 4700372992.0, 0,
       false, 0},
      {"CD-R of two sessions", TMediumTypeCode::mtcCD_R, TMediumStatus::mtIncompleteDisk,
       737277952.0, 50000 * 2048.0, false, 50000 * 2048.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is filled in by hand instead of by a scan, with noDisc turned off so that it
    // describes a drive with a disc in it.
    recorder::DiscState disc;
    disc.noDisc = false;
    disc.medium.MediumTypeCode = c.code;
    disc.medium.MediumStatus = c.status;
    disc.medium.MediumSize = c.size;
    disc.medium.MediumUsedSize = c.used;
    EXPECT_EQ(FactsOf(disc, kImageFormatIso, c.fullCapacity).readBytes, c.read);
  }
}

TEST(ImagePlanTest, RoomCountsTheSectorsAsWrittenAndZeroFreeBytesIsNoRoom) {
  // readBytes counts 2048 bytes to a sector even for audio. The image size is worked out again
  // from the sectors: 2,048,000 bytes are 1000 sectors, which take 2,352,000 bytes in a raw image
  // and 2,048,000 in an ISO.
  const DiscFacts audio{true, true, false, 1000 * 2048.0};
  const ImagePlan raw = PlanImage(QStringLiteral("/i/a.bin"), audio);
  EXPECT_EQ(ImageBytes(audio, raw), int64_t{1000} * 2352);
  const DiscFacts data{true, false, true, 1000 * 2048.0};
  EXPECT_EQ(ImageBytes(data, PlanImage(QStringLiteral("/i/a.iso"), data)), int64_t{1000} * 2048);
  // Room for the user data but not for the whole sectors.
  EXPECT_FALSE(Fits(1000 * 2048, ImageBytes(audio, raw)));
  // The free bytes come first, the bytes needed second. 0 and -1 must stay apart: 0 is a known
  // amount and refuses the copy, a negative one is unknown.
  EXPECT_FALSE(Fits(0, 2048)) << "a full disk is no unknown one";
  EXPECT_TRUE(Fits(-1, 2048)) << "a room that cannot be told lets the copy go on";

  QTemporaryDir dir;
  // None of the three folders exists, so TargetFolder climbs to the nearest one that does, the
  // temporary folder. The free space can be told there before the copy has made any folder.
  const QString deep = dir.filePath(QStringLiteral("not/yet/there/a.iso"));
  EXPECT_EQ(TargetFolder(deep), dir.path());
  EXPECT_GT(FreeBytesFor(deep), 0);
}

TEST(ImagePlanTest, ExistingTargetsNameTheFilesTheCopyWrites) {
  QTemporaryDir dir;
  const DiscFacts audio{true, true, false, 0};
  // The typed a.iso is planned as a.bin with a.cue beside it, and those two are the files looked
  // for. Either one counts alone: a.cue is reported while a.bin is still absent.
  const ImagePlan plan = PlanImage(dir.filePath(QStringLiteral("a.iso")), audio);
  toolstest::WriteFile(dir.filePath(QStringLiteral("a.iso")), "old");
  EXPECT_TRUE(ExistingTargets(plan).isEmpty()) << "the ISO path is not the one written";
  toolstest::WriteFile(dir.filePath(QStringLiteral("a.cue")), "old");
  EXPECT_EQ(ExistingTargets(plan), QStringList{dir.filePath(QStringLiteral("a.cue"))});
  toolstest::WriteFile(dir.filePath(QStringLiteral("a.bin")), "old");
  EXPECT_EQ(ExistingTargets(plan).size(), 2);
}

// A sheet with each line the rules treat differently: a data track, audio tracks, and a jump from
// track 02 to 09, so that texts have to be matched by number and not by position. Tests change
// lines by index: 3 and 5 are the audio TRACK lines.
QStringList EngineSheet() {
  return {QStringLiteral("FILE \"a.bin\" BINARY"), QStringLiteral("   TRACK 01 MODE1/2352"),
          QStringLiteral("   INDEX 01 00:00:00"),  QStringLiteral("   TRACK 02 AUDIO"),
          QStringLiteral("   INDEX 01 01:00:00"),  QStringLiteral("   TRACK 09 AUDIO"),
          QStringLiteral("   INDEX 01 02:00:00")};
}

// Values stand between double quotes in a sheet, so a double quote inside one is turned into two
// single quotes. A carriage return and a line feed become one space each, which leaves two spaces
// in "Nine  Lines". The data track gets none of its texts and keeps its indentation, and track 2,
// without a title, gets a PERFORMER line alone, ahead of its INDEX.
TEST(CueTextTest, DiscTextsPrecedeTheFileAndTrackTextsStayInTheirTrack) {
  CueTexts texts;
  texts.title = QStringLiteral("The \"Best\" Of");
  texts.performer = QStringLiteral("Band");
  texts.tracks = {{1, QStringLiteral("Data"), QStringLiteral("X")},
                  {2, {}, QStringLiteral("Solo")},
                  {9, QStringLiteral("Nine\r\nLines"), QStringLiteral("Duo")}};
  const QStringList expected = {
      QStringLiteral("TITLE \"The ''Best'' Of\""), QStringLiteral("PERFORMER \"Band\""),
      QStringLiteral("FILE \"a.bin\" BINARY"),     QStringLiteral("   TRACK 01 MODE1/2352"),
      QStringLiteral("   INDEX 01 00:00:00"),      QStringLiteral("  TRACK 02 AUDIO"),
      QStringLiteral("   PERFORMER \"Solo\""),     QStringLiteral("   INDEX 01 01:00:00"),
      QStringLiteral("  TRACK 09 AUDIO"),          QStringLiteral("   TITLE \"Nine  Lines\""),
      QStringLiteral("   PERFORMER \"Duo\""),      QStringLiteral("   INDEX 01 02:00:00"),
  };
  EXPECT_EQ(CompleteCueSheet(EngineSheet(), texts), expected);

  // With a REM line at the top, the disc's texts go directly before FILE and not to the start of
  // the sheet.
  QStringList withRem = EngineSheet();
  withRem.prepend(QStringLiteral("REM made here"));
  CueTexts performerOnly;
  performerOnly.performer = QStringLiteral("P");
  const QStringList done = CompleteCueSheet(withRem, performerOnly);
  EXPECT_EQ(done.value(1), QStringLiteral("PERFORMER \"P\""));
  EXPECT_EQ(done.value(2), QStringLiteral("FILE \"a.bin\" BINARY"));
}

TEST(CueTextTest, ATrackIsMatchedByItsTwoDigitNumberOnly) {
  CueTexts texts;
  texts.tracks = {{9, QStringLiteral("Nine"), {}}};
  // Only the second line matches track 9, since the number is looked for as "09". The first is
  // passed through unchanged, without a title or new indentation.
  QStringList sheet = {QStringLiteral("TRACK 9 AUDIO"), QStringLiteral("TRACK 09 AUDIO")};
  EXPECT_EQ(CompleteCueSheet(sheet, texts),
            (QStringList{QStringLiteral("TRACK 9 AUDIO"), QStringLiteral("  TRACK 09 AUDIO"),
                         QStringLiteral("   TITLE \"Nine\"")}));
  CueTexts none;
  // Tracks with empty texts are still matched, so both audio TRACK lines go from three spaces to
  // two; the data track's line stays as it was, though track 1 is listed too.
  none.tracks = {{1, {}, {}}, {2, {}, {}}, {9, {}, {}}};
  QStringList reindented = EngineSheet();
  reindented[3] = QStringLiteral("  TRACK 02 AUDIO");
  reindented[5] = QStringLiteral("  TRACK 09 AUDIO");
  EXPECT_EQ(CompleteCueSheet(EngineSheet(), none), reindented)
      << "without CD-Text only the indentation changes";
}

TEST(CueTextTest, TheFileKeepsItsLineEndsAndEncoding) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.cue"));
  // The sheet ends its lines with CR and LF, and the comparison below is made on raw bytes: the
  // added TITLE line must end the same way, no line end may be doubled, and é must be written as
  // the two UTF-8 bytes C3 A9.
  toolstest::WriteFile(path,
                       "FILE \"a.bin\" BINARY\r\n   TRACK 01 AUDIO\r\n   INDEX 01 00:00:00\r\n");
  CueTexts texts;
  texts.title = QStringLiteral("Caf\u00e9");
  texts.tracks = {{1, {}, {}}};
  QString error;
  ASSERT_TRUE(CompleteCueFile(path, texts, error)) << error.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("TITLE \"Caf\xc3\xa9\"\r\nFILE \"a.bin\" BINARY\r\n"
                                       "  TRACK 01 AUDIO\r\n   INDEX 01 00:00:00\r\n"));
  // A sheet that is not there gives false and a filled-in error, not a new file reported as done.
  EXPECT_FALSE(CompleteCueFile(dir.filePath(QStringLiteral("none.cue")), texts, error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(CommandLineTest, TheLetterMustNameADrive) {
  const CommandLine line = CommandLine::Parse(
      {QStringLiteral("E"), QStringLiteral("/i/Disc.iso"), QStringLiteral("-x")});
  EXPECT_EQ(line.image, QStringLiteral("/i/Disc.iso")) << "the path keeps its case";
  EXPECT_TRUE(line.exitAfterJob);
  const QStringList drives = {QStringLiteral("D: QUILLMRE SIMULATED REC"),
                              QStringLiteral("E: QUILLMRE SIMULATED REC")};
  // Slots count from 1, so E, second in the list, is 2, and 0 means that no drive matched. A colon
  // after the letter is accepted, but the letter's case counts: "e" finds nothing.
  EXPECT_EQ(DriveSlotOf(drives, QStringLiteral("E")), 2);
  EXPECT_EQ(DriveSlotOf(drives, QStringLiteral("E:")), 2);
  EXPECT_EQ(DriveSlotOf(drives, QStringLiteral("e")), 0);
  EXPECT_EQ(DriveSlotOf(drives, QStringLiteral("Q")), 0) << "never the first drive instead";
  // An empty letter matches no drive, although every entry begins with an empty string.
  EXPECT_EQ(DriveSlotOf(drives, QString()), 0);
}

}  // namespace
}  // namespace snapora
