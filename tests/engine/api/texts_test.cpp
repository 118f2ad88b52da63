/*
 * Checks how the text and language calls answer before and after Initialize: their results, the
 * lengths and the exact limits of the caller's buffers. The fixture closes the engine after each
 * test, so WithoutEngine does not depend on which test ran before it in the process. The other two
 * tests start the engine themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "vxdata.h"

namespace {

class TextExports : public ::testing::Test {
 protected:
  void TearDown() override { DeInitialize(); }
};

TEST_F(TextExports, WithoutEngine) {
  vx_char buffer[8] = u"xxxxxxx";
  int32_t length = 8;
  EXPECT_EQ(GetText(2, buffer, &length), VX_NOT_ALLOWED);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(length, 0);
  // With capacity 0 the buffer may not even have a first unit.
  buffer[0] = u'x';
  // length is still 0 from the call above, and that is the capacity passed here.
  EXPECT_EQ(GetText(2, buffer, &length), VX_NOT_ALLOWED);
  EXPECT_EQ(buffer[0], u'x');
  EXPECT_EQ(GetText(2, nullptr, nullptr), VX_NOT_ALLOWED);
  EXPECT_EQ(SetLanguage(u"English", u"/x/y"), VX_NOT_ALLOWED);
  vx_char name[50], path[260];
  EXPECT_EQ(GetLanguage(name, path), VX_NOT_ALLOWED);
}

TEST_F(TextExports, GetTextThroughTheBufferProtocol) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  int32_t length = 0;
  EXPECT_EQ(GetText(VX_INVALID_PATH, nullptr, &length), VX_BUFFER_TOO_SMALL);
  // The reported length is taken without the terminator, hence the extra unit; the '?' fill would
  // show in the comparison if no terminator were written.
  std::u16string text(static_cast<size_t>(length) + 1, u'?');
  int32_t capacity = length + 1;
  EXPECT_EQ(GetText(VX_INVALID_PATH, text.data(), &capacity), VX_OK);
  EXPECT_EQ(std::u16string(text.c_str()), u"An invalid path has been passed in.");
  EXPECT_EQ(GetText(VX_INVALID_PATH, text.data(), nullptr), VX_BAD_PARAMETER);
  // The capacity is both input and output, so it is set afresh.
  capacity = length + 1;
  EXPECT_EQ(GetText(VX_INVALID_PATH, nullptr, &capacity), VX_BAD_PARAMETER);
  EXPECT_EQ(GetText(14, text.data(), &capacity), VX_UNKNOWN_TEXT_ID);
}

TEST_F(TextExports, LanguageNamesAndPathsAreCopiedWholeOrRefused) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  EXPECT_EQ(SetLanguage(nullptr, u"/a"), VX_BAD_PARAMETER);
  EXPECT_EQ(SetLanguage(u"L", nullptr), VX_BAD_PARAMETER);
  struct Case {
    size_t nameUnits;
    size_t pathUnits;
    VxResult result;
  };
  // One unit goes to the terminator: 49 + 1 fills the 50-unit name and 259 + 1 the 260-unit path,
  // while 50 or 260 is one too many.
  for (const Case c : {Case{49, 259, VX_OK}, Case{50, 10, VX_BUFFER_TOO_SMALL},
                       Case{10, 260, VX_BUFFER_TOO_SMALL}}) {
    const std::u16string language(c.nameUnits, u'n');
    const std::u16string file = u"/" + std::u16string(c.pathUnits - 1, u'p');
    ASSERT_EQ(SetLanguage(language.c_str(), file.c_str()), VX_OK);  // a missing full path
    // Room beyond each buffer shows any write past it.
    std::u16string name(60, u'#'), path(270, u'#');
    EXPECT_EQ(GetLanguage(name.data(), path.data()), c.result) << c.nameUnits;
    EXPECT_EQ(name.substr(50), std::u16string(10, u'#'));
    EXPECT_EQ(path.substr(260), std::u16string(10, u'#'));
    // A refusal leaves both strings empty, even the one that would fit, such as the 10-unit path
    // beside a 50-unit name.
    EXPECT_EQ(std::u16string(name.c_str()), c.result == VX_OK ? language : u"");
    EXPECT_EQ(std::u16string(path.c_str()), c.result == VX_OK ? file : u"");
  }
  vx_char name[50], path[260];
  EXPECT_EQ(GetLanguage(nullptr, path), VX_BAD_PARAMETER);
  EXPECT_EQ(GetLanguage(name, nullptr), VX_BAD_PARAMETER);
}

}  // namespace
