#include "core/config_container.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Serialize(const KConfigContainer& container) {
  uint64_t size = 0;
  EXPECT_FALSE(container.SerializeToBuffer(nullptr, size));
  Bytes buffer(size, 0xAA);
  EXPECT_TRUE(container.SerializeToBuffer(buffer.data(), size));
  EXPECT_EQ(size, buffer.size());
  return buffer;
}

TEST(ConfigBuffer, EmptyAndOneEntryLayouts) {
  KConfigContainer container;
  Bytes expected(16, 0xFF);
  expected.resize(32, 0);
  EXPECT_EQ(Serialize(container), expected);

  container.SetValue("a", "bc");
  expected = Bytes(16, 0xFF);
  for (const uint64_t field : {2u, 3u}) {
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<uint8_t>(field >> (8 * i)));
  }
  for (const char b : std::string("a\0bc\0", 5)) expected.push_back(static_cast<uint8_t>(b));
  expected.resize(expected.size() + 16, 0);
  ASSERT_EQ(expected.size(), 53u);
  EXPECT_EQ(Serialize(container), expected);
}

TEST(ConfigBuffer, TooSmallAnswersSizeZero) {
  KConfigContainer container;
  container.SetValue("key", "value");
  Bytes buffer(40, 0xAA);
  uint64_t size = buffer.size();
  EXPECT_FALSE(container.SerializeToBuffer(buffer.data(), size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buffer, Bytes(40, 0xAA));
}

TEST(ConfigBuffer, RoundTripKeepsEveryEntryInKeyOrder) {
  KConfigContainer source;
  source.SetValue("b", "");
  source.SetValue("B", "upper");
  source.SetValue("ab", "x=y");
  source.SetValue("a", std::string("\xC3\xA4\xE2\x80\x93", 5));
  KConfigContainer copy;
  copy.SetValue("stale", "gone");
  ASSERT_TRUE(copy.LoadFromBuffer(Serialize(source)));
  EXPECT_EQ(copy.Entries(), source.Entries());
  std::vector<std::string> keys;
  for (const auto& entry : copy.Entries()) keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b"}));
}

TEST(ConfigBuffer, RefusedBuffersChangeNothing) {
  KConfigContainer source;
  source.SetValue("key", "value");
  const Bytes good = Serialize(source);

  Bytes badSignature = good;
  badSignature[15] = 0xFE;
  Bytes truncated(good.begin(), good.end() - 16);  // no end marker
  Bytes oversizedField = good;
  oversizedField[16] = 0xFF;  // key length far beyond the buffer
  Bytes unterminatedKey = good;
  unterminatedKey[32 + 3] = 'X';  // the key's NUL

  for (const Bytes* refused : {&badSignature, &truncated, &oversizedField, &unterminatedKey}) {
    KConfigContainer target;
    target.SetValue("old", "kept");
    EXPECT_FALSE(target.LoadFromBuffer(*refused));
    EXPECT_EQ(target.Entries(), (KConfigContainer::Map{{"old", "kept"}}));
  }
}

class ConfigText : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            ("config-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
  }
  void TearDown() override { fs::remove(path_); }

  bool Read(const std::string& content) {
    std::ofstream(path_, std::ios::binary) << content;
    return ReadConfigText(container_, path_.string());
  }

  fs::path path_;
  KConfigContainer container_;
};

TEST_F(ConfigText, Lines) {
  struct Case {
    const char* content;
    bool complete;
    KConfigContainer::Map entries;
  };
  const Case cases[] = {
      {"key=value", true, {{".key", "value"}}},
      {" \t key \t=\t value \t\n", true, {{".key", "value"}}},
      {"key = value # note\n", true, {{".key", "value"}}},
      {"\xEF\xBB\xBFkey = value\n", true, {{".key", "value"}}},
      {"key = value\r\nnext = two\r\n", true, {{".key", "value"}, {".next", "two"}}},
      {"a = b = c", true, {{".a", "b = c"}}},
      {"= rest", true, {{".", "rest"}}},
      {"empty =", true, {{".empty", ""}}},
      {"[English]\nID_0007 = Invalid path # note\nTitle = A \\# B\n",
       true,
       {{"English.ID_0007", "Invalid path"}, {"English.Title", "A # B"}}},
      {"x = a\\\\#b", true, {{".x", "a\\#b"}}},
      {"x = a\\##b", true, {{".x", "a#"}}},
      {"[Sect\nk=v", true, {{"Sec.k", "v"}}},
      {"[ spaced name ] trailing\nk=v", true, {{" spaced name .k", "v"}}},
      {"[]\nk=v", true, {{".k", "v"}}},
      {"k = first\nk = second", true, {{".k", "second"}}},
      {"# comment\n\n   \n\t\t\n \t \nk=v", true, {{".k", "v"}}},
      {"k=v\nno equals here\nlost=yes", false, {{".k", "v"}}},
      // Not UTF-8: read as Windows-1252, stored as UTF-8.
      {"k = caf\xE9 \x96 x", true, {{".k", "caf\xC3\xA9 \xE2\x80\x93 x"}}},
  };
  for (const Case& c : cases) {
    container_.Clear();
    EXPECT_EQ(Read(c.content), c.complete) << c.content;
    EXPECT_EQ(container_.Entries(), c.entries) << c.content;
  }
}

TEST_F(ConfigText, LongLinesStayWhole) {
  const std::string value(3000, 'v');
  EXPECT_TRUE(Read("long = " + value + "\nafter = 1\n"));
  EXPECT_EQ(container_.Entries(), (KConfigContainer::Map{{".after", "1"}, {".long", value}}));
}

TEST_F(ConfigText, ASecondFileKeepsTheFirstFilesOtherEntries) {
  ASSERT_TRUE(Read("[S]\na = 1\nb = 2\n"));
  ASSERT_TRUE(Read("[S]\nb = two\nc = 3\n"));
  EXPECT_EQ(container_.Entries(),
            (KConfigContainer::Map{{"S.a", "1"}, {"S.b", "two"}, {"S.c", "3"}}));
}

TEST_F(ConfigText, MissingFileIsFalseAndChangesNothing) {
  container_.SetValue("old", "kept");
  EXPECT_FALSE(ReadConfigText(container_, (path_.string() + ".missing")));
  EXPECT_EQ(container_.Entries(), (KConfigContainer::Map{{"old", "kept"}}));
}

}  // namespace
