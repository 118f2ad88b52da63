// The session box and the overview from what the engine tells of a disc's sessions, with a
// session whose information cannot be read.
#include "session_overview.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <map>

namespace salvara {
namespace {

using framework::sdk::TExtendedMediumType;
using framework::sdk::TMediumInfo;

// The session numbers run from first to last, both included; 0 for both stands for a disc without
// a session.
TMediumInfo Medium(int first, int last, TExtendedMediumType type = TExtendedMediumType::emtCD_ROM) {
  TMediumInfo medium;
  medium.FirstSession = first;
  medium.LastSession = last;
  medium.ExtendedMediumType = type;
  return medium;
}

// Sessions by number with their sectors; a missing one fails with code 28.
SessionSizeReader Sizes(std::map<int, uint32_t> sizes, std::vector<int>* asked = nullptr) {
  // The map is copied into the reader, but `asked` is only pointed to and must outlive it. The
  // number is noted before the lookup, so a session that fails is recorded too.
  return [sizes, asked](int session) {
    if (asked) asked->push_back(session);
    const auto it = sizes.find(session);
    if (it == sizes.end()) return SessionSize{false, 0, 28};
    return SessionSize{true, it->second, 0};
  };
}

class SessionOverviewTest : public ::testing::Test {
 protected:
  // The default locale belongs to the whole process. The expected sizes group their digits with
  // commas, as in 734,003,200, so it is fixed here and set to the system's again afterwards.
  SessionOverviewTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~SessionOverviewTest() override { QLocale::setDefault(QLocale::system()); }
  OverviewWords words_;
};

TEST_F(SessionOverviewTest, TheBoxListsTheOverviewAndEachSession) {
  // Sizes are given in sectors of 2048 bytes: 341 of them are 698,368 bytes or 682 KB, and 358,400
  // are 734,003,200 bytes or 700 MB.
  const auto disc = ListSessions(Medium(1, 2), false, Sizes({{1, 341}, {2, 358400}}));
  EXPECT_EQ(SessionBoxEntries(disc, QStringLiteral("DVD+R"), words_),
            (QStringList{QStringLiteral("DVD+R"), QStringLiteral(" Session 1 (682 KB)"),
                         QStringLiteral(" Session 2 (700 MB)")}));
  const auto rows = OverviewRows(disc, words_);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].session, 2);
  EXPECT_EQ(rows[1].caption, QStringLiteral("Session 2"));
  EXPECT_EQ(rows[1].size, QStringLiteral("734,003,200"));
  EXPECT_EQ(rows[1].type, QStringLiteral("Disc session"));
  EXPECT_EQ(rows[1].date, QStringLiteral("-"));
  // The same count as the size column, without grouping and independent of the locale's
  // separators.
  EXPECT_EQ(rows[1].bytes, QStringLiteral("734003200"));
  EXPECT_EQ(ListingFailure(disc, words_), QString());
}

TEST_F(SessionOverviewTest, NothingToListGivesOneEntryAndNoRows) {
  struct Case {
    const char* what;
    TMediumInfo medium;
    bool noDisc;
    QStringList entries;
  };
  const Case cases[] = {
      {"no disc", Medium(1, 1), true, {QStringLiteral("No disc")}},
      {"audio CD",
       Medium(1, 1, TExtendedMediumType::emtCD_Audio),
       false,
       {QStringLiteral("Audio CD")}},
      {"no session", Medium(0, 0), false, {QStringLiteral("BD-R")}},
  };
  for (const Case& c : cases) {
    std::vector<int> asked;
    // The reader could answer for session 1, and two of the media claim to have one. An empty
    // `asked` therefore shows that the listing was settled from the medium and the no-disc flag
    // before any session was read.
    const auto disc = ListSessions(c.medium, c.noDisc, Sizes({{1, 10}}, &asked));
    EXPECT_EQ(SessionBoxEntries(disc, QStringLiteral("BD-R"), words_), c.entries) << c.what;
    EXPECT_TRUE(OverviewRows(disc, words_).empty()) << c.what;
    EXPECT_TRUE(asked.empty()) << c.what;
  }
}

TEST_F(SessionOverviewTest, AnUnreadableSessionEndsTheListingAndIsToldOnce) {
  std::vector<int> asked;
  // Session 2 is absent from the map and fails with code 28, while 3 and 4 would answer. Only
  // session 1 is kept.
  const auto disc = ListSessions(Medium(1, 4), false, Sizes({{1, 16}, {3, 16}, {4, 16}}, &asked));
  // The sessions after it are not asked for: a damaged disc answers slowly.
  EXPECT_EQ(asked, (std::vector<int>{1, 2}));
  ASSERT_EQ(disc.sessions.size(), 1u);
  EXPECT_EQ(disc.failedSession, 2);
  // The disc's own entry and session 1; the failed session gets neither an entry nor a row and
  // appears only in the failure text.
  EXPECT_EQ(SessionBoxEntries(disc, QStringLiteral("CD-R"), words_).size(), 2);
  EXPECT_EQ(OverviewRows(disc, words_).size(), 1u);
  EXPECT_EQ(ListingFailure(disc, words_),
            QStringLiteral("Unable to read the information of session 2 (error 28)."));
}

}  // namespace
}  // namespace salvara
