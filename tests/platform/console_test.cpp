// Which bytes from a terminal are the Esc key: a cursor key or Alt with a key also begins with
// ESC, and must not stop a burn.
#include "platform/console.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleTest, EscapeIsALoneEscNotTheStartOfAKeySequence) {
  const struct {
    std::string_view chunk;
    bool escape;
  } cases[] = {
      {"\x1b", true},
      {"a\x1b", true},
      {"\x1b\x1b[A", true},
      {"\x1b[A", false},
      {"\x1bOP", false},
      {"\x1b"
       "b",
       false},
      {"\n", false},
      {"", false},
      {"x\x1b[Bq", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::console::HoldsEscape(c.chunk), c.escape) << testing::PrintToString(c.chunk);
  }
}

}  // namespace
