#include "core/language_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

class Texts : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("texts-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::u16string Write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).u16string();
  }

  // The text through the buffer protocol, as a caller asks for it: size, then copy.
  std::u16string Ask(int32_t code) {
    int32_t length = 0;
    EXPECT_EQ(texts_.GetText(code, nullptr, &length), VX_BUFFER_TOO_SMALL) << code;
    std::u16string buffer(static_cast<size_t>(length) + 1, u'?');
    int32_t capacity = length + 1;
    EXPECT_EQ(texts_.GetText(code, buffer.data(), &capacity), VX_OK) << code;
    EXPECT_EQ(capacity, length);
    buffer.pop_back();
    return buffer;
  }

  fs::path dir_;
  LanguageManager texts_;
};

TEST_F(Texts, BufferProtocol) {
  const std::u16string text = u"A bad parameter has been passed in.";
  const auto n = static_cast<int32_t>(text.size());
  struct Case {
    int32_t capacity;
    bool withBuffer;
    int32_t result;
    int32_t lengthAfter;
    bool copied;
  };
  for (const Case c :
       {Case{0, false, VX_BUFFER_TOO_SMALL, n, false}, Case{n, true, VX_BUFFER_TOO_SMALL, n, false},
        Case{n + 1, true, VX_OK, n, true}, Case{n + 50, true, VX_OK, n, true},
        Case{-1, true, VX_BUFFER_TOO_SMALL, n, false},
        Case{n + 1, false, VX_BAD_PARAMETER, n + 1, false}}) {
    std::u16string buffer(static_cast<size_t>(n) + 60, u'#');
    int32_t length = c.capacity;
    EXPECT_EQ(texts_.GetText(VX_BAD_PARAMETER, c.withBuffer ? buffer.data() : nullptr, &length),
              c.result)
        << c.capacity;
    EXPECT_EQ(length, c.lengthAfter) << c.capacity;
    if (c.copied) {
      EXPECT_EQ(std::u16string(buffer.c_str()), text);
    } else {
      EXPECT_EQ(buffer[0], u'#') << c.capacity;
    }
  }
  EXPECT_EQ(texts_.GetText(VX_BAD_PARAMETER, nullptr, nullptr), VX_BAD_PARAMETER);
}

TEST_F(Texts, UnknownCodeLeavesTheLengthAlone) {
  for (const int32_t code : {14, 125, 999, -1}) {
    int32_t length = 17;
    char16_t buffer[32] = u"x";
    EXPECT_EQ(texts_.GetText(code, buffer, &length), VX_UNKNOWN_TEXT_ID) << code;
    EXPECT_EQ(length, 17);
    EXPECT_EQ(buffer[0], u'x');
    EXPECT_TRUE(texts_.GetText(code).IsEmpty());
  }
}

TEST_F(Texts, BuiltinTextsAsWritten) {
  EXPECT_EQ(Ask(0), u"No error occured");
  EXPECT_EQ(Ask(6), u"Invalid device ID or device is not a CD  or DVD drive.");
  EXPECT_EQ(Ask(463), u"Warning \u2013 background pre-scan detected medium error");
  EXPECT_EQ(Ask(474), u"RDZ is full ");
  EXPECT_EQ(Ask(808), u"This feature is not allowed fot this project type.");
  EXPECT_EQ(texts_.GetText(139),
            u"Could not open file \"%ls\" (file may be in use by other software.)");
}

}  // namespace
