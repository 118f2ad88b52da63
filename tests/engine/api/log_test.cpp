/*
 * Saves the engine's log to files and checks both the answers of SaveLogToFile and the text
 * written. Saved turns a file back into UTF-8 with the times masked, so that logs from different
 * moments can be compared as plain strings. The log goes on across DeInitialize and Initialize in
 * one process, so a test may find entries of earlier ones ahead of its own.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "platform/text.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

class LogExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("log-export-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    DeInitialize();
    fs::remove_all(dir_);
  }
  std::u16string Path(const std::string& name) const { return (dir_ / name).u16string(); }

  // The saved log as UTF-8 text, each line's time replaced by "T".
  std::string Saved(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::u16string text;
    // Units are stored low byte first: 0D 00 becomes U+000D. The casts to uint8_t matter where
    // char is signed, as a low byte of 0x80 or more would otherwise set the upper bits too.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                    static_cast<uint8_t>(bytes[i + 1]) << 8);
    }
    // Group 1 puts back the newline that the match consumed. Only a time at the start of a line is
    // masked, so digits inside a message stay comparable.
    static const std::regex kTime("(^|\n)[0-2][0-9]:[0-5][0-9]:[0-5][0-9] ");
    return std::regex_replace(platform::text::Utf16ToUtf8(text), kTime, "$1T ");
  }

  fs::path dir_;
};

TEST_F(LogExport, AnswersWithoutEngineAndForBadPaths) {
  EXPECT_EQ(SaveLogToFile(Path("a.log").c_str()), VX_NOT_ALLOWED);
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  EXPECT_EQ(SaveLogToFile(nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(SaveLogToFile(Path("no/such/folder/a.log").c_str()), VX_CANNOT_OPEN_FILE);
  // A failed save must not create the missing folders on its way.
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(LogExport, TheLogTellsTheLifecycleAndOutlivesTheEngine) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  ASSERT_EQ(SaveLogToFile(Path("first.log").c_str()), VX_OK);
  const std::string first = Saved("first.log");
  // Anchored at the end only, because entries of earlier tests in the same process may come first.
  static const std::regex kStart(
      "T Initializing\r\nT System information\r\n\tLinux [^\r]+\r\n\tProcessor: [^\r]+\r\n"
      "\tMemory: [^\r]+\r\nT Devices found: 0\r\n$");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(first, match, kStart)) << first;

  ASSERT_EQ(DeInitialize(), VX_OK);
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  ASSERT_EQ(SaveLogToFile(Path("second.log").c_str()), VX_OK);
  const std::string second = Saved("second.log");
  // An ASSERT, since substr below throws when the second log is shorter than the first.
  ASSERT_TRUE(second.starts_with(first));
  EXPECT_TRUE(second.substr(first.size()).starts_with("T Shutting down\r\nT Initializing\r\n"))
      << second.substr(first.size());
}

}  // namespace
