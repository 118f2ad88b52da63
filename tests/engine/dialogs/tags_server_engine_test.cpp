// The disc-title dialog over the engine's own lookup, for the audio CD recorded in drive D:,
// against a CDDB server on 127.0.0.1: the answer taken is the engine's to read, every way out
// of a lookup in progress ends it at once, and each failure ends with its code.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/dialogs.h"
#include "cddb_replies.h"
#include "recorded_audio_cd.h"
#include "tags_window.h"

namespace {

using namespace cddbreplies;
using namespace tagswindow;

std::u16string DiscText(int32_t handle, int32_t tag) {
  int32_t length = 0;
  EXPECT_EQ(GetNetworkDiskTagString(handle, tag, nullptr, &length), VX_OK);
  std::vector<vx_char> text(static_cast<size_t>(std::max(length, 1)));
  EXPECT_EQ(GetNetworkDiskTagString(handle, tag, text.data(), &length), VX_OK);
  return text.data();
}
std::u16string TrackText(int32_t handle, int32_t track, int32_t tag) {
  int32_t length = 0;
  EXPECT_EQ(GetNetworkTrackTagString(handle, track, tag, nullptr, &length), VX_OK);
  std::vector<vx_char> text(static_cast<size_t>(std::max(length, 1)));
  EXPECT_EQ(GetNetworkTrackTagString(handle, track, tag, text.data(), &length), VX_OK);
  return text.data();
}

// The four columns of row `index` of the list of matches.
QStringList Row(int index) {
  return robot::OnGui([index] {
    QTreeWidgetItem* row = robot::Control<QTreeWidget>(kWindow, "matches")->topLevelItem(index);
    return row ? QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}
               : QStringList{};
  });
}

class TagsServer : public recorded::RecordedAudioCD {
 protected:
  void SetUp() override {
    recorded::RecordedAudioCD::SetUp();
    ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  }
  void TearDown() override {
    call_.reset();
    server_.reset();
    silent_.reset();
    recorded::RecordedAudioCD::TearDown();
  }

  // Opens the dialog for the burn device, the engine's lookup asking `server` (null: a port
  // where nothing listens).
  void Open(const cddbtest::CddbServer* server) {
    call_.reset();
    call_.emplace(api::DialogsTableFor(SettingsFor(server)), -1);
  }
  void Open() { Open(server_ ? server_->get() : nullptr); }
  int32_t Code() { return call_->Code(); }
  bool WaitFor(const QString& status) { return WaitForStatus(*call_, status); }
  // Waits until the lookup has ended with a failure: the status is no longer that of a step.
  bool WaitForFailure() {
    return robot::WaitFor(
        [] {
          const auto* status = robot::Control<QLabel>(kWindow, "status");
          return status && !status->text().endsWith("please wait...") &&
                 !status->text().startsWith("Initialization");
        },
        call_->call());
  }

  std::unique_ptr<Server> server_;
  std::unique_ptr<cddbtest::CddbServer> silent_;
  std::optional<TagsCall> call_;
};

const QString kSeveral = "Multiple matches.";

TEST_F(TagsServer, OneMatchTakenIsAnAnswerTheEngineKeeps) {
  server_ = std::make_unique<Server>(Rules{kHello, kProto, kDiscId, kOneMatch, kEntry});
  Open();
  ASSERT_TRUE(WaitFor("Single match."));
  EXPECT_EQ(Row(0), (QStringList{"rock", "The Simulated Band", "Quillmere Sessions", "0a04b003"}));
  // The one match is the one chosen.
  ASSERT_TRUE(robot::Click(kWindow, "take"));
  ASSERT_EQ(Code(), VX_OK);
  const int32_t handle = call_->Handle();
  ASSERT_GE(handle, 0);
  EXPECT_EQ(DiscText(handle, VX_NETWORK_TAG_ARTIST), u"The Simulated Band");
  EXPECT_EQ(DiscText(handle, VX_NETWORK_TAG_TITLE), u"Quillmere Sessions");
  EXPECT_EQ(DiscText(handle, VX_NETWORK_TAG_CATEGORY), u"rock");
  EXPECT_EQ(TrackText(handle, 1, VX_NETWORK_TAG_TITLE), u"Opening");
  EXPECT_EQ(TrackText(handle, 2, VX_NETWORK_TAG_ARTIST), u"A Guest");
  EXPECT_EQ(TrackText(handle, 2, VX_NETWORK_TAG_TITLE), u"Middle");
  EXPECT_EQ(TrackText(handle, 3, VX_NETWORK_TAG_TITLE), u"Close \u00e0 la fin");
  EXPECT_EQ(CloseNetworkTagsHandle(handle), VX_OK);
  // The disc asked for is the recorded one; the entry read is the match taken.
  const std::vector<std::string> commands = server_->Commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "cddb read rock 0a04b003"), commands.end());
}

TEST_F(TagsServer, ExitWithMatchesListedAnswersAbortAndStoresNothing) {
  server_ = std::make_unique<Server>(kListsTwo);
  Open();
  ASSERT_TRUE(WaitFor(kSeveral));
  ASSERT_TRUE(robot::Click(kWindow, "exit"));
  EXPECT_EQ(Code(), VX_ABORTED_BY_USER);
  EXPECT_EQ(call_->Handle(), -1);
  // No answer was stored: the first handle is still free.
  EXPECT_EQ(CloseNetworkTagsHandle(0), VX_INVALID_HANDLE);
}

TEST_F(TagsServer, NoMatchAndARefusedConnectionEndWithTheirCodes) {
  server_ = std::make_unique<Server>(Rules{kHello, kProto, kDiscId, kNoMatch});
  Open();
  ASSERT_TRUE(WaitForFailure());
  EXPECT_FALSE(TakeEnabled());
  ASSERT_TRUE(robot::Click(kWindow, "exit"));
  EXPECT_EQ(Code(), VX_TAGS_NO_MATCH);

  server_.reset();
  Open();
  ASSERT_TRUE(WaitForFailure());
  EXPECT_TRUE(Status().startsWith("Error getting matching entries: ")) << Status().toStdString();
  ASSERT_TRUE(robot::Click(kWindow, "exit"));
  EXPECT_EQ(Code(), VX_TAGS_CONNECTION_ERROR);
}

// A server that accepts and then says nothing, for longer than the test may run: only a cancel
// ends the query. Esc ends the dialog, and the next call works as the first.
TEST_F(TagsServer, EscDuringASilentQueryEndsItAndTheNextCallWorks) {
  std::mutex mutex;
  std::condition_variable connected;
  bool silent = false;
  silent_ = std::make_unique<cddbtest::CddbServer>([&](cddbtest::Peer& peer) {
    {
      std::lock_guard lock(mutex);
      silent = true;
    }
    connected.notify_all();
    peer.Silence();
  });
  Open(silent_.get());
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(connected.wait_for(lock, robot::kPatience, [&] { return silent; }));
  }
  ASSERT_TRUE(WaitFor("Getting matching entries, please wait..."));
  EXPECT_FALSE(TakeEnabled());
  ASSERT_TRUE(robot::PressEscape(kWindow));
  EXPECT_EQ(Code(), VX_ABORTED_BY_USER);
  EXPECT_EQ(call_->Handle(), -1);

  server_ = std::make_unique<Server>(kListsTwo);
  Open();
  ASSERT_TRUE(WaitFor(kSeveral));
  EXPECT_EQ(Row(1), (QStringList{"jazz", "Trio", "Late", "0a04b004"}));
  // The first of several is the one chosen.
  ASSERT_TRUE(robot::Click(kWindow, "take"));
  ASSERT_EQ(Code(), VX_OK);
  EXPECT_EQ(DiscText(call_->Handle(), VX_NETWORK_TAG_TITLE), u"Quillmere Sessions");
}

}  // namespace
