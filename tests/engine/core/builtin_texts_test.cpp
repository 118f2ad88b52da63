/*
 * Checks the built-in message table as a whole: the number of texts in each code range, a few
 * single codes, and that the texts use only known placeholders.
 */
#include "core/builtin_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/texts.h"

namespace {

TEST(BuiltinTexts, EveryGroupIsComplete) {
  // First code of each group and its number of texts.
  const std::map<int32_t, int> expected = {{0, 29},  {101, 82}, {200, 270}, {490, 9},
                                           {600, 9}, {700, 88}, {800, 7}};
  std::map<int32_t, int> counted;
  for (const auto& entry : core::BuiltinTexts()) {
    // Finds the first group that starts after the code; the one before it owns the code. Code 434
    // finds 490 and so counts for 200.
    auto group = expected.upper_bound(entry.code);
    ASSERT_NE(group, expected.begin()) << entry.code;
    ++counted[std::prev(group)->first];
    EXPECT_FALSE(entry.text.empty()) << entry.code;
  }
  EXPECT_EQ(counted, expected);
  EXPECT_EQ(core::BuiltinTexts().size(), 494u);
  EXPECT_FALSE(core::FindBuiltinText(125));
  EXPECT_FALSE(core::FindBuiltinText(809));
  EXPECT_EQ(core::FindBuiltinText(434), u"llegal mode for this track");
}

TEST(BuiltinTexts, PlaceholdersAreOnesTheFormatterFills) {
  const std::set<std::u16string_view> known = {u"%ls", u"%d", u"%s", u"%f"};
  for (const auto& entry : core::BuiltinTexts()) {
    for (const auto placeholder : core::Placeholders(entry.text)) {
      EXPECT_TRUE(known.contains(placeholder)) << entry.code;
    }
  }
  // A doubled percent sign is no placeholder, and a width stays part of the one it belongs to.
  EXPECT_EQ(core::Placeholders(u"%ls at %fX, 100%% %04d"),
            (std::vector<std::u16string_view>{u"%ls", u"%f", u"%04d"}));
}

}  // namespace
