/*
 * Checks that the generator turns any sequence of wanted names into names that fit a naming rule
 * and never repeat. Each generator remembers what it has given out, so the answers depend on the
 * order of the calls, and files and folders draw on the same memory. The first tests pin exact
 * results, and the later ones check many names against the rule with Obeys.
 */
#include "core/unique_name_generator.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/utf16.h"

namespace {

using FileSys::NamingRule;
using FileSys::UniqueNameGenerator;

// The three numbers are the longest base, the longest extension and the longest whole name with
// its dot, so 8 + 1 + 3 gives 12 here.
constexpr NamingRule kLevel1File{8, 3, 12};
constexpr NamingRule kLevel1Folder{8, 0, 8};
constexpr NamingRule kLevel2File{31, 31, 32};
constexpr NamingRule kJoliet{64, 64, 64};
constexpr NamingRule kUDF{127, 127, 127};
constexpr NamingRule kLongFolder{207, 0, 207};

// Widens byte by byte, which is right for ASCII only.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Within the rule and well-formed UTF-16.
::testing::AssertionResult Obeys(const KWideString& name, const NamingRule& rule) {
  const std::u16string& s = name.str();
  // The last dot separates the extension, so in "A_B.C" the base has 3 units and the extension 1.
  // Without a dot the whole name is the base.
  const size_t dot = s.rfind(u'.');
  const size_t base = dot == std::u16string::npos ? s.size() : dot;
  const size_t extension = dot == std::u16string::npos ? 0 : s.size() - dot - 1;
  if (static_cast<int64_t>(base) > rule.maxBase ||
      static_cast<int64_t>(extension) > rule.maxExtension ||
      static_cast<int64_t>(s.size()) > rule.maxTotal) {
    return ::testing::AssertionFailure() << name.GetUTF8() << " breaks the rule";
  }
  for (size_t i = 0; i < s.size(); ++i) {
    // A whole pair is stepped over as one character. Any surrogate met outside a pair is then half
    // of one that was cut.
    if (core::IsPairAt(s, i)) {
      ++i;
    } else if (core::IsHighSurrogate(s[i]) || core::IsLowSurrogate(s[i])) {
      return ::testing::AssertionFailure() << "a pair was split at " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(UniqueNameGenerator, ShortNamesCountPerStem) {
  UniqueNameGenerator names(kLevel1File, kLevel1Folder);
  // The steps build on each other. "LONGFILENAME.TEXT" shortens to the taken "LONGFILE.TEX", so
  // its stem is cut to 6 and numbered from 0. "LONGFI2.TEX" is then asked for directly, which
  // makes the count skip from 1 to 3. Dots before the last become underscores.
  const std::vector<std::pair<std::u16string_view, std::u16string_view>> steps = {
      {u"LONGFILE.TEX", u"LONGFILE.TEX"},
      {u"LONGFILENAME.TEXT", u"LONGFI0.TEX"},
      {u"LONGFILENAME.TEXT", u"LONGFI1.TEX"},
      {u"README.HTML", u"README.HTM"},
      {u"README.HTM", u"README0.HTM"},
      {u"README.HTMX", u"README1.HTM"},
      {u"LONGFI2.TEX", u"LONGFI2.TEX"},
      {u"LONGFILENAME.TEXT", u"LONGFI3.TEX"},
      {u"A.B.C", u"A_B.C"},
      {u"A.B.C", u"A_B0.C"},
  };
  for (const auto& [name, expected] : steps) {
    EXPECT_EQ(names.MakeFileName(name).str(), expected) << KWideString(name).GetUTF8();
  }
  // The folder rule allows no extension, so what follows the dot is dropped and both names meet at
  // "MY".
  EXPECT_EQ(names.MakeDirectoryName(u"MY.FOLDER"), u"MY");
  EXPECT_EQ(names.MakeDirectoryName(u"MY.OTHER"), u"MY0");
  EXPECT_FALSE(names.IsUnused(u"MY0"));
  // Names are compared with their case, so the lower-case form counts as free.
  EXPECT_TRUE(names.IsUnused(u"my0"));
}

TEST(UniqueNameGenerator, LongRulesNeverRepeat) {
  UniqueNameGenerator names(kJoliet, kJoliet);
  EXPECT_EQ(names.MakeFileName(u"a.txt"), u"a.txt");
  EXPECT_EQ(names.MakeFileName(u"a.txt"), u"a_1.txt");
  EXPECT_EQ(names.MakeFileName(u"a.txt"), u"a_2.txt");
  // "a_1.txt" was already made for a second "a.txt", so asking for it by name counts as a repeat
  // and gets a number of its own.
  EXPECT_EQ(names.MakeFileName(u"a_1.txt"), u"a_1_1.txt");
  const std::u16string longName(70, u'x');
  const KWideString first = names.MakeFileName(longName);
  const KWideString second = names.MakeFileName(longName);
  EXPECT_EQ(first.str(), std::u16string(64, u'x'));
  EXPECT_NE(first, second);
  EXPECT_TRUE(Obeys(second, kJoliet));
}

TEST(UniqueNameGenerator, LongExtensionsShortenThemselves) {
  struct Case {
    // When the extension alone would fill the name, one character of the base is kept and the
    // extension gets the rest: 1 + 1 + 62 is 64 for kJoliet. An empty base stays empty, so kUDF
    // leaves 126 after the dot.
    NamingRule rule;
    std::u16string name;
    std::u16string expected;
  } cases[] = {
      {kJoliet, u"name." + std::u16string(100, u'e'), u"n." + std::u16string(62, u'e')},
      {kLevel2File, u"report." + std::u16string(40, u'e'), u"r." + std::u16string(30, u'e')},
      {kLevel2File, Ascii(std::string(40, 'b') + ".txt"), Ascii(std::string(27, 'b') + ".txt")},
      {kUDF, u"." + std::u16string(200, u'e'), u"." + std::u16string(126, u'e')},
  };
  for (const auto& c : cases) {
    UniqueNameGenerator names(c.rule, c.rule);
    const KWideString made = names.MakeFileName(c.name);
    EXPECT_EQ(made.str(), c.expected);
    // The same name again needs a number as well, which must also find its room within the limits.
    EXPECT_TRUE(Obeys(names.MakeFileName(c.name), c.rule));
  }
}

TEST(UniqueNameGenerator, CutsKeepSurrogatePairsWhole) {
  // Pairs placed so that every cut position falls on a pair somewhere.
  std::u16string emoji;
  for (int i = 0; i < 80; ++i) emoji += u"\U0001F600";
  // Each emoji takes two units, so the leading "a" moves the pairs from even to odd positions and
  // a cut that is harmless in one name would split a pair in the other.
  const std::u16string names[] = {emoji, u"a" + emoji, emoji + u"." + emoji, u"a." + emoji,
                                  emoji + u".txt"};
  for (const NamingRule& rule : {kLevel2File, kJoliet, kUDF, kLongFolder}) {
    UniqueNameGenerator generator(rule, rule);
    for (const auto& name : names) {
      // Twelve rounds bring the number to two digits, which makes the suffix longer and moves the
      // cut once more.
      for (int repeat = 0; repeat < 12; ++repeat) {
        EXPECT_TRUE(Obeys(generator.MakeFileName(name), rule)) << rule.maxBase;
      }
    }
  }
}

TEST(UniqueNameGenerator, ManySimilarNamesStayUniqueAndWithinTheRule) {
  const NamingRule rules[] = {kLevel1File, kLevel1Folder, kLevel2File, kJoliet, kUDF, kLongFolder};
  for (const NamingRule& rule : rules) {
    UniqueNameGenerator generator(rule, rule);
    // Holds file and folder names together, so a folder may not repeat the name of a file either.
    std::unordered_set<std::u16string> seen;
    for (int i = 0; i < 50000; ++i) {
      // Names that agree far beyond every limit, identical ones, and ones that look like the
      // numbered forms the generator makes.
      std::string name;
      switch (i % 4) {
        case 0:
          // 250 equal characters exceed even the 207 of kLongFolder, so the number that tells
          // these names apart is cut off and the generator must supply its own.
          name = std::string(250, 'N') + std::to_string(i) + ".extension";
          break;
        case 1:
          name = "same.txt";
          break;
        case 2:
          name = "LONGFI" + std::to_string(i % 10) + ".TEX";
          break;
        default:
          name = "same_" + std::to_string(i % 97) + ".txt";
      }
      // Even rounds, which are cases 0 and 2, ask for files, and odd rounds ask for folders.
      const KWideString made =
          i % 2 ? generator.MakeDirectoryName(Ascii(name)) : generator.MakeFileName(Ascii(name));
      ASSERT_TRUE(Obeys(made, rule)) << rule.maxBase << " " << i;
      ASSERT_TRUE(seen.insert(made.str()).second) << made.GetUTF8() << " given twice";
      ASSERT_FALSE(generator.IsUnused(made));
    }
    // Every name given stays taken, however many were kept after it.
    for (const std::u16string& name : seen) ASSERT_FALSE(generator.IsUnused(name));
  }
}

}  // namespace
