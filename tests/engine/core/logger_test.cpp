/*
 * Checks what KLogger writes for lines, blocks, levels, formats and hex dumps, and what SaveToFile
 * puts on disk. The plain tests compare Lines(log), where a time shows as "T "; the SaveToFile
 * tests compare bytes or raw UTF-16 units, since nothing may be lost or converted on the way. A
 * KLogBlock closes at the end of its C++ scope, so the inner braces decide how deep a line stands.
 */
#include "core/logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "log_lines.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

TEST(KLogger, LinesCarryTheTimeOutsideBlocksAndTabsInside) {
  KLogger log;
  log.Line(u"outside");
  {
    KLogBlock outer(log, u"Outer");
    log.Line(u"one deep");
    {
      KLogBlock inner(log, u"Inner");
      log.NameValue(u"Errors", 3);
      log.NameValue(u"Frame rate", 25.0);
      log.NameValue(u"Error", u"No error occured");
    }
    log.Line(u"one deep again");
  }
  log.Line(u"after");
  // A title stands at the depth around its block: Outer carries the time, Inner has one tab and
  // its values have two.
  EXPECT_EQ(Lines(log), (LogLines{"T outside", "T Outer", "\tone deep", "\tInner", "\t\tErrors : 3",
                                  "\t\tFrame rate : 25.000000", "\t\tError : No error occured",
                                  "\tone deep again", "T after"}));
}

TEST(KLogger, EntriesBelowTheLevelAreDropped) {
  KLogger log;
  EXPECT_EQ(log.GetLevel(), 1);
  {
    KLogBlock quiet(log, 0, u"Quiet");  // neither written nor counted
    // As the level 0 block was dropped, this line still stands at depth 0 and carries the time
    // instead of a tab.
    log.Line(u"inside a quiet block");
    log.Line(0, u"debug");
    log.Printf(0, u"debug %d", 1);
  }
  // An entry is written when its level is at least that of the log: 0 passes now, and 1 is dropped
  // once the level is 2.
  log.SetLevel(0);
  log.Line(0, u"debug now");
  log.SetLevel(2);
  log.Line(1, u"info");
  EXPECT_EQ(Lines(log), (LogLines{"T inside a quiet block", "T debug now"}));
}

TEST(KLogger, TextFromOutsideIsNeverAFormat) {
  KLogger log;
  // The percent signs in the argument are inserted as they are and not read as conversions of
  // their own.
  log.Printf(u"Burning %ls (%d)", u"100%d %ls.iso", 2);
  log.Line(u"%d%n%s");
  EXPECT_EQ(Lines(log), (LogLines{"T Burning 100%d %ls.iso (2)", "T %d%n%s"}));
}

TEST(KLogger, HexDumpWritesSixteenBytesALineAndTheRestLast) {
  KLogger log;
  std::vector<uint8_t> bytes(20);
  // The first sixteen bytes run 00, 11, up to FF. The next product is 0x110, which the cast cuts
  // to 10, so the second line starts with 10 and holds the remaining four bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 0x11);
  log.HexDump(u"Sense", bytes);
  EXPECT_EQ(Lines(log), (LogLines{"T Sense", "\t00112233445566778899AABBCCDDEEFF", "\t10213243"}));
}

TEST(KLogger, EndBlockClosesOnlyABlockOfThatLevelThatThisThreadOpened) {
  KLogger log;
  log.EndBlock();  // none open: nothing happens
  EXPECT_TRUE(log.BeginBlock(2, u"Two"));
  log.EndBlock(1);  // not the level it was opened with
  log.Line(2, u"still inside");
  // Joining at once fixes the order: the foreign EndBlock has run before the next line is written,
  // and that line must still be indented.
  std::thread([&] { log.EndBlock(2); }).join();  // not the owner
  log.Line(2, u"still inside");
  log.SetLevel(3);  // the block was opened; it closes all the same
  log.EndBlock(2);
  // Without this the level of 3 could hide the closing line, which has to show that the block is
  // gone.
  log.SetLevel(1);
  log.Line(u"outside");
  EXPECT_EQ(Lines(log), (LogLines{"T Two", "\tstill inside", "\tstill inside", "T outside"}));
}

TEST(KLogger, SystemInformationNamesTheKernelProcessorsAndMemory) {
  KLogger log;
  log.WriteSystemInformation();
  const auto lines = Lines(log);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "T System information");
  // Only the shape can be checked, as the values depend on the machine; a leading [1-9] in the
  // counts below rules out zero.
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("\tLinux [^ ]+ [^ ]+"))) << lines[1];
  EXPECT_TRUE(std::regex_match(
      lines[2], std::regex("\tProcessor: [1-9][0-9]* CPU\\(s\\), architecture: [A-Za-z0-9 ]+, "
                           "processor type: [A-Za-z0-9 ]+")))
      << lines[2];
  EXPECT_TRUE(std::regex_match(lines[3], std::regex("\tMemory: [1-9][0-9]* MiB"))) << lines[3];
}

class SaveToFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("log-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  KWideString Path(const std::string& name) const {
    return KWideString::FromHost((dir_ / name).string());
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Builds the expected bytes with shifts, low byte first, so the result does not depend on the
  // host's byte order: U+4E2D becomes 2D 4E.
  static std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
  }

  fs::path dir_;
};

TEST_F(SaveToFile, WritesTheWholeLogAsUtf16LeEachTime) {
  KLogger log;
  log.Line(u"Initializing \u00e9\u4e2d");
  ASSERT_EQ(log.SaveToFile(Path("first.log")), VX_OK);
  log.Line(u"Shutting down");
  ASSERT_EQ(log.SaveToFile(Path("second.log")), VX_OK);
  const std::string first = Read("first.log");
  // The log has only grown since the first save, so the first file must equal the front of the
  // present contents.
  EXPECT_EQ(first, Utf16Le(log.Contents()).substr(0, first.size()));
  EXPECT_EQ(Read("second.log"), Utf16Le(log.Contents()));
  // Two characters and the line end are four units, hence eight bytes.
  EXPECT_EQ(first.substr(first.size() - 8), Utf16Le(u"\u00e9\u4e2d\r\n"));  // no BOM, LE
  EXPECT_LT(first.size(), Read("second.log").size());
}

// Every UTF-16 text comes back unit for unit, surrogates that are no pair among them, however
// long the log grows; a line of two parts reads as one.
TEST_F(SaveToFile, TheLogKeepsEveryUnitOfEveryLine) {
  std::u16string longLine;
  // The literal holds six units: three single ones, a surrogate pair and a lone low surrogate. The
  // loop repeats them 50,000 times.
  for (int i = 0; i < 300000; ++i) longLine += u"a\u00e9\u4e2d\U0001F4BF\xDC80"[i % 6];
  const std::vector<std::u16string> texts = {
      u"plain",     u"Gr\u00f6\u00dfe \u20ac", u"\U0001F4BF disc", u"\xD800x", u"\xDC80\xDCFF",
      u"end\xDBFF", u"\xDC00\xD800\xDFFF",     longLine,           u"",        longLine + longLine};
  KLogger log;
  std::u16string expected;
  {
    KLogBlock block(log, u"Block");  // lines in a block carry no time
    for (const auto& text : texts) {
      log.Line(text);
      expected += u"\t" + text + u"\r\n";
    }
    log.Line(1, u"AddFile : ", u"\xDBFF/x");
    expected += u"\tAddFile : \xDBFF/x\r\n";
  }
  const std::u16string contents = log.Contents();
  // Skips the title line, whose time differs from run to run.
  const size_t first = contents.find(u"\r\n") + 2;
  // Comparing to a bool keeps a failure from printing some 900,000 units.
  EXPECT_EQ(contents.substr(first) == expected, true);
  ASSERT_EQ(log.SaveToFile(Path("units.log")), VX_OK);
  EXPECT_EQ(Read("units.log") == Utf16Le(contents), true);
}

TEST_F(SaveToFile, AFileThatCannotBeCreatedGives139AndKeepsTheLog) {
  KLogger log;
  log.Line(u"kept");
  const std::u16string before = log.Contents();
  // SaveToFile does not create missing folders. Both failures must leave the log intact, so that
  // it can still be saved elsewhere.
  EXPECT_EQ(log.SaveToFile(Path("missing/folder/x.log")), VX_CANNOT_OPEN_FILE);
  EXPECT_EQ(log.SaveToFile(KWideString()), VX_CANNOT_OPEN_FILE);
  EXPECT_EQ(log.Contents(), before);
}

TEST_F(SaveToFile, AWriteThatDoesNotReachTheFileIsReported) {
  KLogger log;
  log.Line(u"line");
  // This device can be opened, so the result differs from that of a file that cannot be created.
  // With a log this short, the error may appear only when buffered data is flushed.
  EXPECT_EQ(log.SaveToFile(u"/dev/full"), VX_BAD_REQUEST);  // every write: no space
}

}  // namespace
