// The services that the engine's dialog module reaches through its table besides the exports:
// texts filled by the engine's rules, a log line, and the disc-title lookup of the audio CD
// recorded in drive D: against a CDDB server on 127.0.0.1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <latch>
#include <string>
#include <vector>

#include "api/dialogs.h"
#include "engine/devices/cddb_server.h"
#include "platform/text.h"
#include "recorded_audio_cd.h"
#include "vxdata.h"

namespace {

using cddbtest::CddbServer;
using cddbtest::Peer;
using namespace recorded;

constexpr const char* kBanner = "201 test CDDBP server ready\r\n";
const std::vector<Peer::Rule> kGreeting = {
    {"cddb hello ", "200 Hello and welcome.\r\n"},
    {"proto ", "201 OK, CDDB protocol level now: 6\r\n"},
    {"discid ", "200 Disc ID is 0a04b003\r\n"},
};
constexpr const char* kOneMatch = "200 rock 0a04b003 The Simulated Band / Quillmere Sessions\r\n";
constexpr const char* kEntry =
    "210 rock 0a04b003 CD database entry follows (until terminating `.')\r\n"
    "# xmcd\r\n"
    "#\r\n"
    "# Track frame offsets:\r\n"
    "#\t150\r\n"
    "#\t600\r\n"
    "#\t1050\r\n"
    "#\r\n"
    "DISCID=0a04b003\r\n"
    "DTITLE=The Simulated Band / Quillmere Sessions\r\n"
    "DYEAR=2026\r\n"
    "TTITLE0=Opening\r\n"
    "TTITLE1=A Guest / Second\r\n"
    "TTITLE2=Close\r\n"
    ".\r\n";

std::u16string Text(const vx_char* text) { return text; }

class DialogServices : public RecordedAudioCD {
 protected:
  // A server that greets, then answers by `rules`; every command is kept.
  void Serve(std::vector<Peer::Rule> rules) {
    rules.insert(rules.begin(), kGreeting.begin(), kGreeting.end());
    server_ = std::make_unique<CddbServer>(cddbtest::Answering(std::move(rules), log_, kBanner));
  }
  VxDialogsTable Table() const {
    FreeDBSettings settings;
    settings.serverHost = "127.0.0.1";
    settings.port = server_ ? server_->port() : cddbtest::ClosedPort();
    // A cancel that did not reach its wait would leave the test waiting for an hour.
    settings.timeout = std::chrono::hours(1);
    return api::DialogsTableFor(settings);
  }
  // A session of `table` with the disc of drive D: as its query; null when a step failed.
  static VxLookupSession* OpenForDriveD(const VxDialogsTable& table) {
    VxLookupSession* session = nullptr;
    VxLookupError error{};
    if (table.LookupOpen(&session, &error) != VX_OK) return nullptr;
    if (SetBurnDevice(u"D:") != VX_OK || table.LookupSetDisc(session, -1, &error) != VX_OK) {
      table.LookupClose(session);
      return nullptr;
    }
    return session;
  }
  std::vector<std::string> Commands() {
    server_.reset();
    return log_.Lines();
  }

  cddbtest::CommandLog log_;  // the server's connections write to it, so it goes first
  std::unique_ptr<CddbServer> server_;
};

std::u16string Formatted(const VxDialogsTable& table, int32_t id, const vx_char* argument,
                         int32_t number) {
  int32_t length = 0;
  EXPECT_EQ(table.FormatText(id, argument, number, nullptr, &length), VX_BUFFER_TOO_SMALL);
  std::vector<vx_char> text(static_cast<size_t>(length) + 1, u'x');
  ++length;
  EXPECT_EQ(table.FormatText(id, argument, number, text.data(), &length), VX_OK);
  return text.data();
}

VxResult ConversionsOfTheirOwn(int32_t code, vx_char* buffer, int32_t* length, void*) {
  if (code != 713) return VX_UNKNOWN_TEXT_ID;
  static const std::u16string kText = u"%d of %d failed";
  const int32_t capacity = *length;
  *length = static_cast<int32_t>(kText.size());
  if (!buffer || capacity <= *length) return VX_BUFFER_TOO_SMALL;
  std::copy(kText.begin(), kText.end(), buffer);
  buffer[kText.size()] = u'\0';
  return VX_OK;
}

TEST_F(DialogServices, TextsAreFilledByTheEngineRulesAndTheLogGetsItsLine) {
  const VxDialogsTable table = Table();
  EXPECT_EQ(Formatted(table, 713, nullptr, 3), u"Process completed with 3 error(s).");
  EXPECT_EQ(Formatted(table, 714, u"/a/b.wav", 0), u"Verifying file /a/b.wav ...");
  EXPECT_EQ(Formatted(table, 720, u"Connection was closed.", 0),
            u"Error getting matching entries: Connection was closed.");
  EXPECT_EQ(Formatted(table, 726, nullptr, 0), u"Error getting selected entry: ");
  // A text from outside is never a format: its own conversions are given as they stand, and
  // the argument of a text without conversions changes nothing.
  EXPECT_EQ(Formatted(table, 710, u"%n", 7), u"max.");
  EXPECT_EQ(Formatted(table, 716, u"%d%n%s", 0), u"Error creating tag provider: %d%n%s");
  ASSERT_EQ(SetGetTextEventCallback(&ConversionsOfTheirOwn, nullptr), VX_OK);
  EXPECT_EQ(Formatted(table, 713, nullptr, 3), u"%d of %d failed");
  ASSERT_EQ(SetGetTextEventCallback(nullptr, nullptr), VX_OK);

  int32_t length = 0;
  EXPECT_EQ(table.FormatText(999999, nullptr, 0, nullptr, &length), VX_UNKNOWN_TEXT_ID);
  EXPECT_EQ(table.FormatText(713, nullptr, 0, nullptr, nullptr), VX_BAD_PARAMETER);

  table.LogNameValue(u"Internet tagging", u"No matches found for this disc.");
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("dialog-services-" + std::to_string(::getpid()));
  ASSERT_EQ(SaveLogToFile(log.u16string().c_str()), VX_OK);
  std::ifstream in(log, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(log);
  const std::u16string saved(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
  EXPECT_NE(saved.find(u"Internet tagging : No matches found for this disc.\r\n"),
            std::u16string::npos)
      << platform::text::Utf16ToUtf8(saved);

  // Without an engine: no text, no line, no failure.
  ASSERT_EQ(DeInitialize(), VX_OK);
  EXPECT_EQ(table.FormatText(713, nullptr, 3, nullptr, &length), VX_NOT_ALLOWED);
  table.LogNameValue(u"Internet tagging", u"gone");
}

TEST_F(DialogServices, TheRecordedDiscIsLookedUpReadAndKeptUnderAHandle) {
  Serve({{"cddb query ", kOneMatch}, {"cddb read rock 0a04b003", kEntry}});
  const VxDialogsTable table = Table();
  VxLookupSession* session = OpenForDriveD(table);
  ASSERT_TRUE(session);
  VxLookupError error{};
  int32_t count = -1;
  ASSERT_EQ(table.LookupQuery(session, &count, &error), VX_OK);
  ASSERT_EQ(count, 1);
  VxLookupMatch match{};
  ASSERT_EQ(table.LookupMatch(session, 0, &match), VX_OK);
  EXPECT_EQ(Text(match.category), u"rock");
  EXPECT_EQ(Text(match.artist), kPerformer);
  EXPECT_EQ(Text(match.title), kAlbum);
  EXPECT_EQ(Text(match.discId), u"0a04b003");
  EXPECT_EQ(table.LookupMatch(session, 1, &match), VX_BAD_PARAMETER);
  int32_t handle = -1;
  EXPECT_EQ(table.LookupRead(session, 1, &handle, &error), VX_BAD_PARAMETER);
  ASSERT_EQ(table.LookupRead(session, 0, &handle, &error), VX_OK)
      << platform::text::Utf16ToUtf8(error.text);
  table.LookupClose(session);

  vx_char text[64];
  int32_t length = 64;
  ASSERT_EQ(GetNetworkDiskTagString(handle, VX_NETWORK_TAG_ARTIST, text, &length), VX_OK);
  EXPECT_EQ(Text(text), kPerformer);
  length = 64;
  ASSERT_EQ(GetNetworkTrackTagString(handle, 2, VX_NETWORK_TAG_ARTIST, text, &length), VX_OK);
  EXPECT_EQ(Text(text), u"A Guest");
  length = 64;
  ASSERT_EQ(GetNetworkTrackTagString(handle, 3, VX_NETWORK_TAG_TITLE, text, &length), VX_OK);
  EXPECT_EQ(Text(text), u"Close");
  EXPECT_EQ(CloseNetworkTagsHandle(handle), VX_OK);
  // The query was the disc's table of contents: its three tracks and its length.
  const std::vector<std::string> commands = Commands();
  const int32_t seconds = (LeadOut() + kPreGap) / 75;
  EXPECT_EQ(commands[3], "cddb query 0a04b003 3 150 600 1050 " + std::to_string(seconds));
}

TEST_F(DialogServices, EachFailedStepTellsItsKind) {
  const VxDialogsTable table = Table();  // nothing listens
  VxLookupSession* session = nullptr;
  VxLookupError error{};
  ASSERT_EQ(table.LookupOpen(&session, &error), VX_OK);
  int32_t count = -1;
  // No disc asked for, no disc in the drive, a drive that is not there: no request (1).
  EXPECT_NE(table.LookupQuery(session, &count, &error), VX_OK);
  EXPECT_EQ(error.kind, 1);
  ASSERT_EQ(SetBurnDevice(u"E:"), VX_OK);
  error = {};
  EXPECT_EQ(table.LookupSetDisc(session, -1, &error), VX_NO_MEDIUM);
  EXPECT_EQ(error.kind, 1);
  EXPECT_NE(Text(error.text), u"");
  error = {};
  EXPECT_EQ(table.LookupSetDisc(session, 7, &error), VX_BAD_REQUEST);
  EXPECT_EQ(error.kind, 1);

  // A server that cannot be reached: the connection (2).
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(table.LookupSetDisc(session, -1, &error), VX_OK);
  error = {};
  EXPECT_NE(table.LookupQuery(session, &count, &error), VX_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(error.kind, 2);
  EXPECT_EQ(Text(error.text), u"Attempt to connect failed. Please, check your connection.");
  table.LookupClose(session);

  // A server that knows no such disc: no match (4); one that garbles its reply: the server (3).
  for (const auto& [reply, kind] :
       {std::pair{"202 No match for disc ID 0a04b003.\r\n", 4}, std::pair{"299 What?\r\n", 3}}) {
    Serve({{"cddb query ", reply}});
    const VxDialogsTable served = Table();
    session = OpenForDriveD(served);
    ASSERT_TRUE(session);
    error = {};
    EXPECT_NE(served.LookupQuery(session, &count, &error), VX_OK) << reply;
    EXPECT_EQ(error.kind, kind) << reply;
    served.LookupClose(session);
    server_.reset();
  }
}

TEST_F(DialogServices, ACancelEndsTheQueryAtOnceAndAReadNeedsTheEngine) {
  std::latch asked(1);
  // Every step of the dialogue answered but the query, which gets silence.
  std::vector<Peer::Rule> rules = kGreeting;
  rules.push_back({"cddb read ", kEntry});
  server_ = std::make_unique<CddbServer>([&, rules](Peer& peer) {
    peer.Send(kBanner);
    while (const std::optional<std::string> line = peer.ReadLine()) {
      if (line->starts_with("cddb query")) {
        asked.count_down();
        peer.Silence();
        return;
      }
      for (const Peer::Rule& rule : rules)
        if (line->starts_with(rule.prefix)) peer.Send(rule.reply);
    }
  });
  const VxDialogsTable table = Table();
  VxLookupSession* session = OpenForDriveD(table);
  ASSERT_TRUE(session);
  VxLookupError error{};
  auto query = std::async(std::launch::async, [&] {
    int32_t count = -1;
    VxLookupError failed{};
    const VxResult result = table.LookupQuery(session, &count, &failed);
    return std::pair{result, failed.kind};
  });
  asked.wait();
  table.LookupCancel(session);
  const auto [result, kind] = query.get();
  EXPECT_EQ(result, VX_ABORTED_BY_USER);
  EXPECT_EQ(kind, VX_LOOKUP_CANCELLED);
  table.LookupCancel(session);
  error = {};
  EXPECT_EQ(table.LookupSetDisc(session, -1, &error), VX_ABORTED_BY_USER);
  EXPECT_EQ(error.kind, VX_LOOKUP_CANCELLED);
  table.LookupClose(session);
  server_.reset();

  // A read whose answer no engine could keep is not made: an internal failure, never one of
  // the disc or the database.
  Serve({{"cddb query ", kOneMatch}, {"cddb read ", kEntry}});
  const VxDialogsTable served = Table();
  session = OpenForDriveD(served);
  ASSERT_TRUE(session);
  int32_t count = 0;
  ASSERT_EQ(served.LookupQuery(session, &count, &error), VX_OK);
  ASSERT_EQ(DeInitialize(), VX_OK);
  error = {};
  error.kind = 77;
  int32_t handle = -1;
  EXPECT_EQ(served.LookupRead(session, 0, &handle, &error), VX_NOT_ALLOWED);
  EXPECT_EQ(error.kind, 5);
  EXPECT_EQ(handle, -1);
  served.LookupClose(session);
  // Only the query and no read reached the server.
  const std::vector<std::string> commands = Commands();
  EXPECT_TRUE(commands.back().starts_with("cddb query ")) << commands.back();
}

}  // namespace
