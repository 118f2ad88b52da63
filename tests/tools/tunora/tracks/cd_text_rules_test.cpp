// The ISRC and catalogue number rules that the editor and the burn share.
#include "tunora/cd_text_rules.h"

#include <gtest/gtest.h>

namespace tunora {
namespace {

TEST(CdTextRules, IsrcStates) {
  struct Case {
    const char* isrc;
    CodeState state;
  };
  const Case cases[] = {
      {"", CodeState::kNone},
      {"USRC17607839", CodeState::kValid},
      {"GB0A10000001", CodeState::kValid},     // owner mixes digits and letters
      {"DE12399000017", CodeState::kInvalid},  // 13 characters
      {"US", CodeState::kIncomplete},
      {"USRC1760783", CodeState::kIncomplete},
      {"usrc17607839", CodeState::kInvalid},  // lower case: normalise first
      {"1SRC17607839", CodeState::kInvalid},  // the country is letters
      {"USR-17607839", CodeState::kInvalid},
      {"USRC1A607839", CodeState::kInvalid},  // year and designation are digits
      {"USRC1760783X", CodeState::kInvalid},
      {"US RC1760783", CodeState::kInvalid},
      {"ÜSRC17607839", CodeState::kInvalid},  // letters A to Z only
  };
  for (const Case& c : cases) {
    const QString isrc = QString::fromUtf8(c.isrc);
    EXPECT_EQ(CheckIsrc(isrc), c.state) << c.isrc;
    EXPECT_EQ(IsrcFits(isrc), c.state == CodeState::kNone || c.state == CodeState::kValid);
  }
  EXPECT_EQ(NormalIsrc(QStringLiteral("usrc17607839")), QStringLiteral("USRC17607839"));
  EXPECT_EQ(CheckIsrc(NormalIsrc(QStringLiteral("gb0a10000001"))), CodeState::kValid);
}

TEST(CdTextRules, McnStates) {
  struct Case {
    const char* mcn;
    CodeState state;
  };
  const Case cases[] = {
      {"", CodeState::kNone},
      {"0724384960650", CodeState::kValid},
      {"072438496065", CodeState::kIncomplete},
      {"07243849606501", CodeState::kInvalid},
      {"072438496065A", CodeState::kInvalid},
      {" 724384960650", CodeState::kInvalid},
  };
  for (const Case& c : cases) {
    const QString mcn = QString::fromUtf8(c.mcn);
    EXPECT_EQ(CheckMcn(mcn), c.state) << c.mcn;
    EXPECT_EQ(McnFits(mcn), c.state == CodeState::kNone || c.state == CodeState::kValid);
  }
}

}  // namespace
}  // namespace tunora
