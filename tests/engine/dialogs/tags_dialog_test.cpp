// The disc-title dialog over a table of plain functions: its rules as a table, then the window
// driven on the module's GUI thread while the call waits on a thread of the test's.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <optional>

#include "dialogs/dialogs.h"
#include "dialogs/tags_state.h"
#include "fake_lookup.h"
#include "tags_window.h"

namespace {

using dialogs::LookupReport;
using dialogs::LookupStep;
using dialogs::TagsState;
using Kind = LookupReport::Kind;
using namespace tagswindow;
using namespace robot;

LookupReport Failed(LookupStep step, int32_t kind, const char* text = "why") {
  return LookupReport::Failure(step, kind, text);
}
LookupReport Listed(int rows) {
  return LookupReport::List(std::vector<dialogs::LookupRow>(static_cast<size_t>(rows)));
}

TEST(TagsRules, EachKindHasItsCode) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, VX_OK},
      {1, VX_TAGS_REQUEST_ERROR},
      {2, VX_TAGS_CONNECTION_ERROR},
      {3, VX_TAGS_SERVER_ERROR},
      {4, VX_TAGS_NO_MATCH},
      {5, VX_TAGS_INTERNAL_ERROR},
      {99, VX_TAGS_INTERNAL_ERROR},
      {VX_LOOKUP_CANCELLED, VX_ABORTED_BY_USER},
  };
  for (const auto& [kind, code] : cases) EXPECT_EQ(dialogs::LookupResultCode(kind), code) << kind;
}

// A lookup that ends early keeps its failure's code for the exit; the status tells the step.
TEST(TagsRules, AFailureThatEndsTheLookupIsTheAnswer) {
  struct Case {
    LookupReport report;
    TagsState::Status status;
    int32_t code;
    bool logged;
  };
  const Case cases[] = {
      {Failed(LookupStep::Session, 2, "down"), {dialogs::kTagsProviderFailed, "down"}, 178, false},
      // The disc's step is a request error whatever kind the engine gave.
      {Failed(LookupStep::Disc, 3), {dialogs::kTagsDiscFailed, {}}, 177, false},
      {Failed(LookupStep::Query, 2, "refused"), {dialogs::kTagsQueryFailed, "refused"}, 178, true},
      {Failed(LookupStep::Query, 3), {dialogs::kTagsQueryFailed, "why"}, 179, true},
      // A failure that names no kind is still no success.
      {Failed(LookupStep::Query, 0), {dialogs::kTagsQueryFailed, "why"}, 181, true},
      {Listed(0), {VX_TAGS_NO_MATCH, {}}, VX_TAGS_NO_MATCH, false},
      // A cancel is the dialog's own end: the user's abort, nothing shown.
      {Failed(LookupStep::Query, VX_LOOKUP_CANCELLED), {}, VX_ABORTED_BY_USER, false},
      {Listed(1), {dialogs::kTagsOneMatch, {}}, VX_ABORTED_BY_USER, false},
      {Listed(3), {dialogs::kTagsMatches, {}}, VX_ABORTED_BY_USER, false},
  };
  for (const Case& c : cases) {
    TagsState state;
    EXPECT_EQ(state.Follow(c.report), c.logged);
    EXPECT_EQ(state.status(), c.status) << c.status.id;
    EXPECT_EQ(state.code(), c.code) << c.status.id;
    EXPECT_FALSE(state.done());
  }
}

TEST(TagsRules, TakingAnEntry) {
  TagsState state;
  EXPECT_FALSE(state.canTake());
  EXPECT_FALSE(state.Take(-1));
  EXPECT_EQ(state.status().id, dialogs::kTagsChooseEntry);
  EXPECT_FALSE(state.Take(0));
  EXPECT_EQ(state.status().id, dialogs::kTagsNoEntry);

  state.Follow(Listed(2));
  EXPECT_TRUE(state.canTake());
  EXPECT_FALSE(state.Take(2));
  EXPECT_EQ(state.status().id, dialogs::kTagsChooseEntry);
  ASSERT_TRUE(state.Take(1));
  EXPECT_EQ(state.status().id, dialogs::kTagsReadingEntry);
  // One read at a time.
  EXPECT_FALSE(state.canTake());
  EXPECT_FALSE(state.Take(0));

  // A failed read leaves the dialog open, its answer unchanged, for another try.
  EXPECT_TRUE(state.Follow(Failed(LookupStep::Read, 3, "gone")));
  EXPECT_EQ(state.status(), (TagsState::Status{dialogs::kTagsReadFailed, "gone"}));
  EXPECT_EQ(state.code(), VX_ABORTED_BY_USER);
  EXPECT_TRUE(state.canTake());

  ASSERT_TRUE(state.Take(0));
  state.Follow(LookupReport::Answer(9));
  EXPECT_TRUE(state.done());
  EXPECT_EQ(state.code(), VX_OK);
  EXPECT_EQ(state.handle(), 9);
  EXPECT_FALSE(state.canTake());
}

// ---- The window ----------------------------------------------------------------------------

class TagsDialog : public ::testing::Test {
 protected:
  // Opens the dialog for `script`; returns once the lookup has begun, so that the GUI thread
  // exists.
  void Open(fakelookup::Script script) {
    faketable::Reset();
    fakelookup::Reset(std::move(script));
    call_.reset();
    call_.emplace(table_, -2);
    ASSERT_TRUE(fakelookup::WaitFor([](auto& s) { return s.opened > 0; }));
  }
  int32_t Code() { return call_->Code(); }
  int32_t Handle() const { return call_->Handle(); }

  const VxDialogsTable table_ = fakelookup::Table();
  std::optional<TagsCall> call_;
};

const VxLookupMatch kBand = fakelookup::MatchOf(u"rock", u"The Band", u"Sessions", u"1a02a203");
const VxLookupMatch kTrio = fakelookup::MatchOf(u"jazz", u"Trio", u"Late", u"1a02a204");

TEST_F(TagsDialog, OneMatchIsChosenAndTakenWithItsHandle) {
  Open({.matches = {kBand}});
  ASSERT_TRUE(WaitForStatus(*call_, "<722>"));
  const QStringList shown = OnGui([] {
    auto* list = Control<QTreeWidget>(kWindow, "matches");
    QStringList texts;
    for (int i = 0; i < list->columnCount(); ++i) texts << list->headerItem()->text(i);
    QTreeWidgetItem* row = list->topLevelItem(0);
    for (int i = 0; i < list->columnCount(); ++i) texts << row->text(i);
    texts << QString::number(list->topLevelItemCount()) << QString::number(row->isSelected())
          << Window(kWindow)->windowTitle()
          // Without its Alt letter.
          << Control<QPushButton>(kWindow, "exit")->text().remove('&')
          << Control<QLabel>(kWindow, "statusLabel")->text();
    return texts;
  });
  EXPECT_EQ(shown, (QStringList{"<786>", "<787>", "<788>", "<789>", "rock", "The Band", "Sessions",
                                "1a02a203", "1", "1", "<785>", "<737>", "<790>"}));
  ASSERT_TRUE(TakeEnabled());
  ASSERT_TRUE(Click(kWindow, "take"));
  EXPECT_EQ(Code(), VX_OK);
  EXPECT_EQ(Handle(), 100);
  EXPECT_EQ(fakelookup::The().closed, 1);
}

// Exit, Esc and the close box all cancel the silent query, join the worker and answer 138; the
// next call works as the first.
TEST_F(TagsDialog, EveryWayOutCancelsTheQueryAndAnswersAbort) {
  const std::pair<const char*, bool (*)()> ways[] = {
      {"Exit", [] { return Click(kWindow, "exit"); }},
      {"Esc", [] { return PressEscape(kWindow); }},
      {"close box", [] { return Close(kWindow); }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    Open({.silentQuery = true, .matches = {kBand}});
    ASSERT_TRUE(fakelookup::WaitFor([](auto& s) { return s.queryWaiting; }));
    ASSERT_TRUE(WaitForStatus(*call_, "<719>"));
    ASSERT_TRUE(leave());
    EXPECT_EQ(Code(), VX_ABORTED_BY_USER);
    EXPECT_EQ(Handle(), -1);
    {
      fakelookup::State& s = fakelookup::The();
      std::lock_guard lock(s.mutex);
      EXPECT_TRUE(s.cancelled);
      // The worker had ended and closed its session before the call returned.
      EXPECT_EQ(s.closed, 1);
      EXPECT_TRUE(s.log.empty());
    }
    EXPECT_FALSE(OnGui([] { return Window(kWindow) != nullptr; }));
  }
  Open({.matches = {kBand, kTrio}});
  ASSERT_TRUE(WaitForStatus(*call_, "<721>"));
  ASSERT_TRUE(Click(kWindow, "take"));
  EXPECT_EQ(Code(), VX_OK);
  EXPECT_EQ(Handle(), 100);
}

// A lookup that ends early shows why, never waits, and Exit answers its code.
TEST_F(TagsDialog, AFailedStepIsShownAndIsTheAnswer) {
  struct Case {
    fakelookup::Script script;
    QString status;
    int32_t code;
    bool logged;
  };
  const Case cases[] = {
      {{.openKind = 2}, "<716>:no provider", VX_TAGS_CONNECTION_ERROR, false},
      {{.discFails = true}, "<718>", VX_TAGS_REQUEST_ERROR, false},
      {{.queryKind = 2}, "<720>:refused", VX_TAGS_CONNECTION_ERROR, true},
      {{.queryKind = 3}, "<720>:refused", VX_TAGS_SERVER_ERROR, true},
      {{.queryKind = 4}, "<720>:refused", VX_TAGS_NO_MATCH, true},
      {{.queryKind = 8}, "<720>:refused", VX_TAGS_INTERNAL_ERROR, true},
      {{}, "<180>", VX_TAGS_NO_MATCH, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status.toStdString());
    Open(c.script);
    ASSERT_TRUE(WaitForStatus(*call_, c.status));
    EXPECT_FALSE(TakeEnabled());
    ASSERT_TRUE(Click(kWindow, "exit"));
    EXPECT_EQ(Code(), c.code);
    fakelookup::State& s = fakelookup::The();
    std::lock_guard lock(s.mutex);
    using Line = std::pair<QString, QString>;
    const std::vector<Line> expected =
        c.logged ? std::vector<Line>{{"Internet tagging", c.status}} : std::vector<Line>{};
    EXPECT_EQ(s.log, expected);
  }
}

TEST_F(TagsDialog, AFailedReadKeepsTheDialogOpenForAnotherTry) {
  Open({.matches = {kBand, kTrio}, .readFailures = 1});
  ASSERT_TRUE(WaitForStatus(*call_, "<721>"));
  // None chosen: nothing is read.
  OnGui([] { Control<QTreeWidget>(kWindow, "matches")->clearSelection(); });
  ASSERT_TRUE(Click(kWindow, "take"));
  EXPECT_EQ(Status(), "<723>");
  OnGui([] {
    auto* list = Control<QTreeWidget>(kWindow, "matches");
    list->setCurrentItem(list->topLevelItem(1));
  });
  ASSERT_TRUE(Click(kWindow, "take"));
  ASSERT_TRUE(WaitForStatus(*call_, "<726>:entry gone"));
  ASSERT_TRUE(TakeEnabled());
  ASSERT_TRUE(Click(kWindow, "take"));
  EXPECT_EQ(Code(), VX_OK);
  EXPECT_EQ(Handle(), 101);
  fakelookup::State& s = fakelookup::The();
  std::lock_guard lock(s.mutex);
  EXPECT_EQ(s.reads, (std::vector<int32_t>{1, 1}));
  using Line = std::pair<QString, QString>;
  EXPECT_EQ(s.log, (std::vector<Line>{{"Internet tagging", "<726>:entry gone"}}));
}

}  // namespace
