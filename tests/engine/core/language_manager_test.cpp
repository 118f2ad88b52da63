/*
 * Checks how LanguageManager finds the text for a code: a registered callback is asked first, then
 * the selected language file, then the built-in table. The fixture owns one manager and a scratch
 * folder; the tests write small language files there, select them with SetLanguage and read the
 * result back, mostly through Ask. Formatting is checked apart, because a text from a file or a
 * callback serves as a format only when its conversions agree with the built-in ones.
 */
#include "core/language_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/texts.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

class Texts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes that run side by side out of
    // each other's folder.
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
    // The size call passes no buffer and a length of 0 and gets the count of units without the
    // terminator. The copy call needs one unit more: for "No medium" 9 comes back and 10 is
    // passed.
    int32_t length = 0;
    EXPECT_EQ(texts_.GetText(code, nullptr, &length), VX_BUFFER_TOO_SMALL) << code;
    std::u16string buffer(static_cast<size_t>(length) + 1, u'?');
    int32_t capacity = length + 1;
    EXPECT_EQ(texts_.GetText(code, buffer.data(), &capacity), VX_OK) << code;
    EXPECT_EQ(capacity, length);
    // Drops the terminator's place, so that the result compares equal to the plain text.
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
  // Here n is 35. A capacity of 35 is refused because the terminator needs a 36th unit; 36 is
  // enough and 35 is reported. A negative capacity counts as too small. A null buffer with a
  // capacity that would do is a bad parameter, and then the length keeps its 36.
  for (const Case c :
       {Case{0, false, VX_BUFFER_TOO_SMALL, n, false}, Case{n, true, VX_BUFFER_TOO_SMALL, n, false},
        Case{n + 1, true, VX_OK, n, true}, Case{n + 50, true, VX_OK, n, true},
        Case{-1, true, VX_BUFFER_TOO_SMALL, n, false},
        Case{n + 1, false, VX_BAD_PARAMETER, n + 1, false}}) {
    // The filler shows whether a refused call wrote anything, and 60 spare units keep the largest
    // stated capacity, n + 50, inside the real buffer.
    std::u16string buffer(static_cast<size_t>(n) + 60, u'#');
    int32_t length = c.capacity;
    // VX_BAD_PARAMETER has two roles here: it is the code whose text is asked for and, in the last
    // case, also the expected result.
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
  // None of these codes has a built-in text. The caller's length and buffer must stay as they
  // were, and the overload that returns a string answers with an empty one.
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
  // This overload hands out the raw text, with its conversion still unfilled.
  EXPECT_EQ(texts_.GetText(139),
            u"Could not open file \"%ls\" (file may be in use by other software.)");
}

TEST_F(Texts, LanguageFileOverridesTheTable) {
  // Code 2 stands in both sections, so the test shows that only the selected one counts. The bytes
  // C3 BC are UTF-8 for U+00FC, which the text for code 7 has to contain after decoding.
  const auto file = Write("de.lng",
                          "[English]\nID_0002 = Falscher Parameter\nID_0003 = #####\n"
                          "ID_0004 =\nID_0014 = Vierzehn\nID_0007 = Ung\xC3\xBCltig\n"
                          "[German]\nID_0002 = Anders\n");
  ASSERT_EQ(texts_.SetLanguage(u"English", file), VX_OK);
  EXPECT_EQ(Ask(2), u"Falscher Parameter");
  EXPECT_EQ(Ask(3), u"Bad request");               // "#####"
  EXPECT_EQ(Ask(4), u"A general error occured.");  // empty value
  EXPECT_EQ(Ask(14), u"Vierzehn");                 // no built-in text
  EXPECT_EQ(Ask(7), u"Ung\u00FCltig");
  EXPECT_EQ(Ask(8), u"An invalid source path has been passed in.");
  // Section names count case.
  ASSERT_EQ(texts_.SetLanguage(u"english", file), VX_OK);
  // Selecting a name that has no section still succeeds; the file then gives no text and the
  // built-in one shows.
  EXPECT_EQ(Ask(2), u"A bad parameter has been passed in.");
}

// However many language files are read, the texts of the last one alone are held: a text that
// only a file read before gave is the built-in one again, and switching the file off, by a
// reset or a failed selection, lets its texts go.
TEST_F(Texts, OnlyTheLastFilesTextsAreHeld) {
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    const std::string content =
        "[L]\nID_0001 = one " + n + "\n[X" + n + "]\nID_0001 = a\nID_0002 = b\n";
    ASSERT_EQ(texts_.SetLanguage(u"L", Write("f" + n, content)), VX_OK);
  }
  // Three are held, not one: the entry of [L] and both of [X99], so sections that are not selected
  // count too. If earlier files were kept, the 100 rounds would add up to far more.
  EXPECT_EQ(texts_.HeldTextCount(), 3u);
  EXPECT_EQ(Ask(1), u"one 99");

  ASSERT_EQ(texts_.SetLanguage(u"L", Write("one", "[L]\nID_0001 = one\nID_0002 = two\n")), VX_OK);
  ASSERT_EQ(texts_.SetLanguage(u"L", Write("two", "[L]\nID_0002 = zwei\n")), VX_OK);
  // The second file has no entry for code 1, so the "one" of the file before it must not show
  // through.
  EXPECT_EQ(Ask(1), u"Not allowed");
  EXPECT_EQ(Ask(2), u"zwei");
  EXPECT_EQ(texts_.HeldTextCount(), 1u);

  texts_.Reset();
  EXPECT_EQ(texts_.HeldTextCount(), 0u);
  EXPECT_EQ(Ask(2), u"A bad parameter has been passed in.");
  // Both start out filled, so that the checks below prove GetLanguage overwrites them.
  KWideString name = u"x", path = u"x";
  texts_.GetLanguage(name, path);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_TRUE(path.IsEmpty());
  // An empty file gives no texts: those of the file before it stay gone.
  ASSERT_EQ(texts_.SetLanguage(u"L", Write("three", "")), VX_OK);
  EXPECT_EQ(Ask(2), u"A bad parameter has been passed in.");

  ASSERT_EQ(texts_.SetLanguage(u"L", Write("four", "[L]\nID_0002 = vier\n")), VX_OK);
  EXPECT_EQ(texts_.SetLanguage(u"L", u""), VX_INVALID_PATH);
  // The refused selection has also dropped the text of the file that was active before it.
  EXPECT_EQ(texts_.HeldTextCount(), 0u);
}

TEST_F(Texts, SetLanguageResolvesAndRefusesFiles) {
  const auto file = Write("here.lng", "[L]\nID_0001 = hier\n");
  // The working directory belongs to the whole process, so it is put back after the loop.
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  struct Case {
    std::u16string file;
    int32_t result;
    std::u16string path;  // empty: the language file is off
  };
  // A bare name is looked up in the working directory: it comes back as a full path, or is refused
  // when the file is missing. A name with a folder part is kept as given, and the absolute one is
  // accepted even though no such file exists.
  const Case cases[] = {
      {u"here.lng", VX_OK, file},
      {u"missing.lng", VX_INVALID_PATH, u""},
      {u"", VX_INVALID_PATH, u""},
      {u"./here.lng", VX_OK, u"./here.lng"},
      {(dir_ / "missing.lng").u16string(), VX_OK, (dir_ / "missing.lng").u16string()},
  };
  for (const Case& c : cases) {
    // Every case starts from a working file, so an empty path afterwards shows that the refused
    // selection switched it off. The new name is stored even then.
    ASSERT_EQ(texts_.SetLanguage(u"L", u"here.lng"), VX_OK);
    EXPECT_EQ(texts_.SetLanguage(u"Name", c.file), c.result)
        << std::string(c.file.begin(), c.file.end());
    KWideString name, path;
    texts_.GetLanguage(name, path);
    EXPECT_EQ(name, u"Name");
    EXPECT_EQ(path.str(), c.path);
  }
  fs::current_path(previous);
  // Off, or reading a file without the entry: the built-in text.
  EXPECT_EQ(Ask(1), u"Not allowed");
}

// Steers Callback and records what it saw. With the initial answer the callback declines; with
// VX_OK it delivers `text`; setting `texts` makes it look up the same code from inside.
struct CallbackLog {
  LanguageManager* texts = nullptr;
  int calls = 0;
  int32_t answer = VX_UNKNOWN_TEXT_ID;
  std::u16string text;
  std::u16string nested;  // what a GetText from inside the callback answered
};

VxResult Callback(int32_t code, vx_char* buffer, int32_t* length, void* userData) {
  auto& log = *static_cast<CallbackLog*>(userData);
  ++log.calls;
  // The nested lookup comes before the answer is chosen, so it also runs when the callback
  // declines.
  if (log.texts) log.nested = log.texts->GetText(code).str();
  if (log.answer != VX_OK) return log.answer;
  return core::CopyText(log.text, buffer, length);
}

TEST_F(Texts, CallbackComesFirstUnlessItDeclines) {
  ASSERT_EQ(texts_.SetLanguage(u"L", Write("l", "[L]\nID_0002 = file\n")), VX_OK);
  CallbackLog log;
  texts_.SetGetTextEventCallback(Callback, &log);
  EXPECT_EQ(Ask(2), u"file");
  EXPECT_GT(log.calls, 0);

  log.answer = VX_OK;
  log.text = u"callback";
  EXPECT_EQ(Ask(2), u"callback");
  // No table or file has a text for 999, yet the callback can supply one.
  EXPECT_EQ(Ask(999), u"callback");

  log.answer = VX_GENERAL_ERROR;  // any answer but 25 is final
  int32_t length = 100;
  char16_t buffer[100];
  EXPECT_EQ(texts_.GetText(2, buffer, &length), VX_GENERAL_ERROR);
  // LookupText passes over the callback, so the file's text is found although GetText has just
  // failed for the same code.
  EXPECT_EQ(texts_.LookupText(2, buffer, &length), VX_OK);
  EXPECT_EQ(std::u16string(buffer), u"file");

  texts_.Reset();
  log.calls = 0;
  EXPECT_EQ(Ask(2), u"A bad parameter has been passed in.");
  // Reset has removed the callback as well as the file's texts.
  EXPECT_EQ(log.calls, 0);
}

TEST_F(Texts, ACallbackAskingForTextsIsNotAskedAgain) {
  CallbackLog log;
  log.texts = &texts_;
  texts_.SetGetTextEventCallback(Callback, &log);
  // The callback calls GetText itself here. That inner lookup has to skip the callback and answer
  // from the table, or the two would call each other without end.
  EXPECT_EQ(texts_.GetText(23), u"No medium");
  EXPECT_EQ(log.nested, u"No medium");
  EXPECT_EQ(log.calls, 2);  // size and copy, each once: no recursion
}

TEST_F(Texts, OnlyBuiltinTextsAreFormats) {
  EXPECT_EQ(texts_.FormatText(VX_CANNOT_OPEN_FILE, u"/tmp/a"),
            u"Could not open file \"/tmp/a\" (file may be in use by other software.)");
  EXPECT_EQ(texts_.FormatText(VX_TEXT_STARTING_ERASE, u"CD-RW", 4.0),
            u"Starting erase process on CD-RW at 4.000000X");

  // The same conversions in the same order are filled; anything else is taken literally.
  ASSERT_EQ(
      texts_.SetLanguage(u"L", Write("l",
                                     "[L]\nID_0139 = Datei \"%ls\" offen? 100%%\n"
                                     "ID_0601 = %ls %d\nID_0146 = %s %n %d %x\nID_0001 = 50%%\n")),
      VX_OK);
  // The file's text has the one %ls of the built-in text, so it is filled in, and %% becomes a
  // single percent sign.
  EXPECT_EQ(texts_.FormatText(VX_CANNOT_OPEN_FILE, u"/tmp/a"), u"Datei \"/tmp/a\" offen? 100%");
  // Two strings are passed, so a %d in second place would read the wrong kind of argument. The
  // text is returned with its conversions untouched.
  EXPECT_EQ(texts_.FormatText(VX_TEXT_STARTING_WRITE, u"a", u"b"), u"%ls %d");
  EXPECT_EQ(texts_.FormatText(VX_TOO_MANY_DIRECTORIES, 5), u"%s %n %d %x");
  // Neither text has a conversion, which counts as a match, so the file's text is still formatted
  // and 50%% turns into 50%.
  EXPECT_EQ(texts_.FormatText(VX_NOT_ALLOWED), u"50%");

  CallbackLog log;
  log.answer = VX_OK;
  log.text = u"%ls%ls%ls%d";
  texts_.SetGetTextEventCallback(Callback, &log);
  // Callback texts undergo the same check: four conversions for one argument stay literal, while
  // the single %ls below is filled.
  EXPECT_EQ(texts_.FormatText(VX_CANNOT_OPEN_FILE, u"x"), u"%ls%ls%ls%d");
  log.text = u"[%ls]";
  EXPECT_EQ(texts_.FormatText(VX_CANNOT_OPEN_FILE, u"x"), u"[x]");
}

}  // namespace
