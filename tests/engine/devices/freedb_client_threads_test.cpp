// The online disc database client against a CDDB server on 127.0.0.1 that splits its replies
// across writes, lists several matches, sends garbage, short replies and negative track
// numbers, keeps forgetting the handshake, or says nothing at all; and lookups cancelled from
// another thread while they wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cddb_server.h"
#include "devices/freedb_client.h"
#include "platform/clock.h"

namespace {

using cddbtest::CddbServer;
using cddbtest::Peer;
using Rules = std::vector<Peer::Rule>;

// A 201 greeting is accepted like any other working banner: the lookups that succeed below start
// from this one, while 432, 433 and 434 end them.
constexpr const char* kBanner =
    "201 test CDDBP server v1.5PL3 ready at Tue Dec 29 12:00:00 2026\r\n";
// Each rule pairs the start of a command with the reply to it. Tests put these three before the
// rule they are about, so that the lookup gets past the handshake and the disc id.
const Peer::Rule kHello{"cddb hello ", "200 Hello and welcome PravikUser@locahostname.\r\n"};
const Peer::Rule kProto{"proto ", "201 OK, CDDB protocol level now: 6\r\n"};
// This id is deliberately not the one the usual CDDB sum gives for the offsets below. The starts
// at 2, 182 and 362 seconds have digit sums 2 + 11 + 11 = 24 (0x18), and 500 - 2 = 498 is 0x1f2,
// so that sum would be 1801f203. A query carrying 1a02a203 therefore took its id from the server.
const Peer::Rule kDiscId{"discid ", "200 Disc ID is 1a02a203\r\n"};

// Three tracks, 2 seconds, 3:00 and 6:00 in, the lead-out at 8:20.
const std::vector<int32_t> kOffsets = {150, 13650, 27150};
constexpr int32_t kSeconds = 500;

// Code 211 marks the list as inexact and the lone dot ends it. The last line has no " / ", so its
// whole text becomes the title and the artist stays empty.
constexpr const char* kMatches =
    "211 Found inexact matches, list follows (until terminating `.')\r\n"
    "rock 1a02a203 The Simulated Band / Quillmere Sessions\r\n"
    "jazz 1a02a204 Trio / Late\r\n"
    "misc 1a02a205 A title without an artist\r\n"
    ".\r\n";

// The entry mixes the forms a parser must accept: offsets after a tab or a space, two ids in
// DISCID, a title continued under a repeated key, empty values and backslash escapes. The C++
// literal doubles each backslash, so "\\n" here is the two characters backslash and n on the wire.
constexpr const char* kEntry =
    "210 rock 1a02a203 CD database entry follows (until terminating `.')\r\n"
    "# xmcd\r\n"
    "#\r\n"
    "# Track frame offsets:\r\n"
    "#\t150\r\n"
    "#\t13650\r\n"
    "# 27150\r\n"
    "#\r\n"
    "# Disc length: 500 seconds\r\n"
    "#\r\n"
    "# Revision: 7\r\n"
    "# Submitted via: ExampleTagger 2.1\r\n"
    "#\r\n"
    "DISCID=1a02a203,1a02a299\r\n"
    "DTITLE=The Simulated Band / Quillmere Sessions\r\n"
    "DYEAR=2026\r\n"
    "DGENRE=Art Rock\r\n"
    "TTITLE0=Opening\r\n"
    "TTITLE1=A Guest / Second \\\"Take\\\"\r\n"
    "TTITLE2=Close \xc3\xa0 la\r\n"
    "TTITLE2=fin\r\n"
    "EXTD=Line one\\nLine two \\\\n stays\r\n"
    "EXTT0=\\tTabbed\r\n"
    "EXTT1=\r\n"
    "EXTT2=\r\n"
    "PLAYORDER=\r\n"
    ".\r\n";

// Each lookup helper builds its own provider, so no handshake or cancelled state passes from one
// lookup to the next. The server can be replaced within a test, because the port is read anew
// whenever Settings() is called.
class FreeDBClient : public ::testing::Test {
 protected:
  // A server whose connections all follow `script`.
  void Start(CddbServer::Script script) {
    // The new server is constructed before the old one is destroyed. A provider made earlier keeps
    // the port it was given, so tests that switch servers make a new provider.
    server_ = std::make_unique<CddbServer>(std::move(script));
  }
  // A server that greets with `banner`, then answers every command by `rules`.
  void Serve(Rules rules, size_t piece = 7, std::string banner = kBanner) {
    // Small pieces make the client put lines together from several reads; the table of failing
    // replies passes 1 << 20 instead.
    Start(cddbtest::Answering(std::move(rules), log_, std::move(banner), piece));
  }

  FreeDBSettings Settings() const {
    FreeDBSettings settings;
    settings.serverHost = "127.0.0.1";
    // With no server running, the port is one that refuses connections, which lets a test reach
    // the unreachable case simply by resetting server_.
    settings.port = server_ ? server_->port() : cddbtest::ClosedPort();
    return settings;
  }

  int32_t Query(std::vector<NetworkMatchInfo>& matches, bool* inexact = nullptr) {
    // The provider lives for this one call, so every call makes a fresh connection and starts with
    // the hello.
    NetworkTagProvider provider(Settings());
    return provider.Query(kOffsets, kSeconds, matches, inexact);
  }
  int32_t Query() {
    std::vector<NetworkMatchInfo> matches;
    return Query(matches);
  }
  int32_t Read(NetworkDiscTags& tags) {
    NetworkTagProvider provider(Settings());
    return provider.Read(u"rock", u"1a02a203", tags);
  }
  int32_t Read() {
    NetworkDiscTags tags;
    return Read(tags);
  }

  // Every command the server was sent, once its connections have ended.
  std::vector<std::string> Commands() {
    // Destroying the server first means no connection can still be adding lines when the log is
    // read. Afterwards lookups through Settings() find nobody listening until Start or Serve is
    // called again.
    server_.reset();
    return log_.Lines();
  }

  cddbtest::CommandLog log_;
  // Its connections add to the commands, so it goes first.
  std::unique_ptr<CddbServer> server_;
};

TEST_F(FreeDBClient, AQueryOfSplitRepliesListsEveryMatchInOrder) {
  Serve({kHello, kProto, kDiscId, {"cddb query ", kMatches}}, 5);
  std::vector<NetworkMatchInfo> matches;
  bool inexact = false;
  ASSERT_EQ(Query(matches, &inexact), 0);
  EXPECT_TRUE(inexact);
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].Category, u"rock");
  EXPECT_EQ(matches[0].DiscID, u"1a02a203");
  EXPECT_EQ(matches[0].Artist, u"The Simulated Band");
  EXPECT_EQ(matches[0].Title, u"Quillmere Sessions");
  EXPECT_EQ(matches[1].Artist, u"Trio");
  EXPECT_EQ(matches[2].Artist, u"");
  EXPECT_EQ(matches[2].Title, u"A title without an artist");
  // The client names itself as the settings say, and takes the disc id from the server.
  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            "cddb hello PravikUser locahostname PravikFreeDB 1.0",
                            "proto 6",
                            "discid 3 150 13650 27150 500",
                            "cddb query 1a02a203 3 150 13650 27150 500",
                        }));
}

// Code 200 carries its single match on the reply line itself, while 210 is followed by a list
// ended by a dot. Neither counts as inexact.
TEST_F(FreeDBClient, OneExactMatchAndSeveralExactOnes) {
  Serve({kHello,
         kProto,
         kDiscId,
         {"cddb query ", "200 rock 1a02a203 The Simulated Band / Quillmere Sessions\r\n"}});
  std::vector<NetworkMatchInfo> matches;
  // Starts as true so that the check below proves the query writes false, rather than leaving the
  // flag alone.
  bool inexact = true;
  ASSERT_EQ(Query(matches, &inexact), 0);
  EXPECT_FALSE(inexact);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].Title, u"Quillmere Sessions");

  Serve({kHello,
         kProto,
         kDiscId,
         {"cddb query ",
          "210 Found exact matches\r\nrock 1a02a203 A / B\r\nblues 1a02a203 C / D\r\n.\r\n"}});
  // Emptied so that the count of two below comes from the second reply alone.
  matches.clear();
  ASSERT_EQ(Query(matches, &inexact), 0);
  EXPECT_FALSE(inexact);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[1].Category, u"blues");
  EXPECT_EQ(matches[1].Title, u"D");
}

TEST_F(FreeDBClient, AReadOfAnEntryInPiecesFillsEveryTag) {
  Serve({kHello, kProto, {"cddb read rock 1a02a203", kEntry}}, 3);
  NetworkDiscTags tags;
  ASSERT_EQ(Read(tags), 0);
  EXPECT_EQ(tags.Category, u"rock");
  EXPECT_EQ(tags.DiscID, u"1a02a203");
  EXPECT_EQ(tags.Artist, u"The Simulated Band");
  EXPECT_EQ(tags.Title, u"Quillmere Sessions");
  EXPECT_EQ(tags.DiskLength, 500);
  EXPECT_EQ(tags.Revision, 7);
  EXPECT_EQ(tags.Year, 2026);
  EXPECT_EQ(tags.Genre, u"Art Rock");
  EXPECT_EQ(tags.SubmittedVia, u"ExampleTagger 2.1");
  // Escapes are decoded in one pass from the left: backslash n becomes a line break, while a
  // doubled backslash becomes one backslash and leaves the n after it as a letter. Replacing "\n"
  // first would wrongly break the second line too.
  EXPECT_EQ(tags.ExtendedInfo, u"Line one\nLine two \\n stays");
  ASSERT_EQ(tags.Tracks.size(), 3u);
  EXPECT_EQ(tags.Tracks[0].FrameOffset, 150);
  EXPECT_EQ(tags.Tracks[2].FrameOffset, 27150);
  // "Opening" holds no " / ", so the track takes the artist of the disc; track 1 names its own
  // guest before the slash.
  EXPECT_EQ(tags.Tracks[0].Artist, u"The Simulated Band");
  EXPECT_EQ(tags.Tracks[0].Title, u"Opening");
  EXPECT_EQ(tags.Tracks[0].ExtendedInfo, u"\tTabbed");
  EXPECT_EQ(tags.Tracks[1].Artist, u"A Guest");
  // A backslash before a quote is no known escape, so both characters stay in the title.
  EXPECT_EQ(tags.Tracks[1].Title, u"Second \\\"Take\\\"");
  // A title over two lines joins them; the text is UTF-8.
  EXPECT_EQ(tags.Tracks[2].Title, u"Close \u00e0 la fin");
  // A read sends no discid command: the category and id come from the caller, so the entry is
  // asked for right after the handshake.
  EXPECT_EQ(Commands(), (std::vector<std::string>{
                            "cddb hello PravikUser locahostname PravikFreeDB 1.0",
                            "proto 6",
                            "cddb read rock 1a02a203",
                        }));
}

TEST_F(FreeDBClient, EveryRefusalAndEveryGarbledReplyEndsWithItsCode) {
  // Sized so that "2", this filler and the line end make 1 + 1048573 + 2 = 1048576 bytes, exactly
  // 1 MiB. A reply of that size is already refused with 18, as is the longer one that never ends
  // its line.
  const std::string big(1048576 - 3, 'x');
  // Each row answers the earlier steps well, so the failure lands on the step it names. The same
  // server code can mean different things by step: 401 gives 5 for the disc id but 29 for a read.
  // A track number must fall within the offsets listed: with one offset only track 0 exists, so
  // TTITLE1 fails like TTITLE-1.
  const struct {
    const char* name;
    Rules rules;
    bool read;  // the read, else the query
    int32_t code;
    // Rows that leave the banner out get the working one; only the banner rows set it.
    const char* banner = kBanner;
  } cases[] = {
      // The handshake.
      {"banner without a code", {}, false, 4, "Welcome\r\n"},
      {"banner short", {}, false, 4, "2\n"},
      {"banner refuses", {}, false, 19, "432 No connections allowed: permission denied.\r\n"},
      {"banner full",
       {},
       false,
       21,
       "433 No connections allowed: X users allowed, Y currently active.\r\n"},
      {"banner busy", {}, false, 20, "434 No connections allowed: system load too high.\r\n"},
      {"hello refused", {{"cddb hello", "431 No.\r\n"}}, false, 15},
      {"hello garbled", {{"cddb hello", "hello\r\n"}}, false, 4},
      {"hello short", {{"cddb hello", "20\r\n"}}, false, 4},
      {"hello unexpected", {{"cddb hello", "201 Hm.\r\n"}}, false, 5},
      {"no level 6", {kHello, {"proto", "501 Illegal protocol level.\r\n"}}, false, 22},
      {"server error anywhere", {kHello, {"proto", "402 Server error.\r\n"}}, false, 7},
      {"CGI error", {kHello, kProto, {"discid", "408 CGI environment error.\r\n"}}, false, 6},
      {"syntax error", {kHello, kProto, {"discid", "500 Command syntax error.\r\n"}}, false, 8},
      {"server time-out", {kHello, kProto, {"discid", "530 Server timeout.\r\n"}}, false, 9},
      // The disc id.
      {"disc id refused", {kHello, kProto, {"discid", "401 No.\r\n"}}, false, 5},
      {"disc id short", {kHello, kProto, {"discid", "200 1a02\r\n"}}, false, 5},
      {"disc id bare", {kHello, kProto, {"discid", "200\r\n"}}, false, 5},
      {"disc id not hex", {kHello, kProto, {"discid", "200 Disc ID is 1a02a2 3\r\n"}}, false, 5},
      // The query.
      {"no match", {kHello, kProto, kDiscId, {"cddb query", "202 No match.\r\n"}}, false, 26},
      {"corrupt", {kHello, kProto, kDiscId, {"cddb query", "403 Corrupt.\r\n"}}, false, 24},
      {"query garbled", {kHello, kProto, kDiscId, {"cddb query", "#$%^\r\n"}}, false, 4},
      {"one match, bare", {kHello, kProto, kDiscId, {"cddb query", "200\r\n"}}, false, 5},
      {"one match, one word", {kHello, kProto, kDiscId, {"cddb query", "200 rock\r\n"}}, false, 5},
      {"a match line of garbage",
       {kHello,
        kProto,
        kDiscId,
        {"cddb query", "211 close\r\nrock 1a02a203 A / B\r\ngarbage\r\n.\r\n"}},
       false,
       5},
      {"an empty list", {kHello, kProto, kDiscId, {"cddb query", "210 exact\r\n.\r\n"}}, false, 26},
      {"query unexpected", {kHello, kProto, kDiscId, {"cddb query", "230 Bye.\r\n"}}, false, 5},
      // The read.
      {"not found", {kHello, kProto, {"cddb read", "401 Not found.\r\n"}}, true, 29},
      {"read unexpected", {kHello, kProto, {"cddb read", "200 Hm.\r\n"}}, true, 5},
      {"negative track",
       {kHello,
        kProto,
        {"cddb read",
         "210 rock 1a02a203\r\n# Track frame offsets:\r\n#\t150\r\nTTITLE-1=X\r\n.\r\n"}},
       true,
       5},
      {"track past the offsets",
       {kHello,
        kProto,
        {"cddb read",
         "210 rock 1a02a203\r\n# Track frame offsets:\r\n#\t150\r\nTTITLE1=X\r\n.\r\n"}},
       true,
       5},
      {"track of no number",
       {kHello, kProto, {"cddb read", "210 rock x\r\nEXTT=X\r\n.\r\n"}},
       true,
       5},
      {"track without equals",
       {kHello, kProto, {"cddb read", "210 rock x\r\nTTITLE0\r\n.\r\n"}},
       true,
       5},
      {"year of letters",
       {kHello, kProto, {"cddb read", "210 rock x\r\nDYEAR=MMXXVI\r\n.\r\n"}},
       true,
       5},
      {"length of letters",
       {kHello, kProto, {"cddb read", "210 rock x\r\n# Disc length: long\r\n.\r\n"}},
       true,
       5},
      {"length bare",
       {kHello, kProto, {"cddb read", "210 rock x\r\n# Disc length:\r\n.\r\n"}},
       true,
       5},
      {"reply of the cap", {kHello, kProto, {"cddb read", "2" + big + "\r\n"}}, true, 18},
      {"reply past the cap without an end",
       {kHello, kProto, {"cddb read", "210" + big + big}},
       true,
       18},
  };
  for (const auto& c : cases) {
    Serve(c.rules, 1 << 20, c.banner);
    // The row's name is printed on a mismatch, and EXPECT lets the remaining rows run.
    EXPECT_EQ(c.read ? Read() : Query(), c.code) << c.name;
  }
}

TEST_F(FreeDBClient, AServerThatClosesOrCannotBeReachedIsAConnectionFailure) {
  // Closed in the middle of a reply.
  Start([](Peer& peer) {
    peer.Send(kBanner);
    peer.ReadLine();
    // The code 200 has arrived but the line has no end, so the client must not take it for a
    // finished hello; it reports 17 when the connection closes.
    peer.Send("200 Hel");
  });
  EXPECT_EQ(Query(), 17);
  // From here Settings() picks a closed port, so the failure moves from a lost connection, 17, to
  // one never made, 15.
  server_.reset();
  EXPECT_EQ(Query(), 15);  // nobody listens
}

TEST_F(FreeDBClient, AForgottenHandshakeIsGreetedOnceMoreAndNotForEver) {
  // Once: the hello again, then the query again from its disc id.
  std::atomic<int> forgotten = 0;
  // The counter is raised on a server thread and read by the test, hence the atomic. The first
  // query gets 409 and the second a match, so a count of 2 shows one retry and no more.
  Start([&forgotten](Peer& peer) {
    peer.Send(kBanner);
    while (const std::optional<std::string> line = peer.ReadLine()) {
      if (line->starts_with("cddb hello")) peer.Send(kHello.reply);
      if (line->starts_with("proto")) peer.Send(kProto.reply);
      if (line->starts_with("discid")) peer.Send(kDiscId.reply);
      if (line->starts_with("cddb query"))
        peer.Send(forgotten++ == 0 ? "409 No handshake.\r\n" : "200 rock 1a02a203 A / B\r\n");
    }
  });
  std::vector<NetworkMatchInfo> matches;
  ASSERT_EQ(Query(matches), 0);
  EXPECT_EQ(forgotten, 2);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].Title, u"B");

  // Always: the lookup ends instead of greeting for ever.
  Serve({kHello, kProto, kDiscId, {"cddb query", "409 No handshake.\r\n"}});
  // A second 409 is no longer answered with a new handshake but ends the lookup as an unexpected
  // reply, code 5.
  EXPECT_EQ(Query(), 5);
  std::vector<std::string> commands = Commands();
  // The two hellos are both from this server: the script before it writes nothing to log_. The
  // later count looks for "cddb read", which no query sends, so earlier lookups cannot add to it.
  EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                          [](const std::string& c) { return c.starts_with("cddb hello"); }),
            2);
  Serve({kHello, kProto, {"cddb read", "409 No handshake.\r\n"}});
  EXPECT_EQ(Read(), 5);
  commands = Commands();
  EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                          [](const std::string& c) { return c.starts_with("cddb read"); }),
            2);

  // A hello refused the second time is a connection error.
  std::atomic<int> hellos = 0;
  // The first hello is accepted, the read is answered with 409, and the hello that follows is
  // refused. That gives 14, where a refusal of the very first hello gives 15.
  Start([&hellos](Peer& peer) {
    peer.Send(kBanner);
    while (const std::optional<std::string> line = peer.ReadLine()) {
      if (line->starts_with("cddb hello")) peer.Send(hellos++ == 0 ? kHello.reply : "431 No.\r\n");
      if (line->starts_with("proto")) peer.Send(kProto.reply);
      if (line->starts_with("cddb read")) peer.Send("409 No handshake.\r\n");
    }
  });
  EXPECT_EQ(Read(), 14);
}

TEST_F(FreeDBClient, ASilentServerEndsTheLookupAtItsTimeOut) {
  // Declared before the ScopedClock that refers to it, so the fake clock is destroyed only after
  // it has been uninstalled.
  platform::FakeClock clock;
  platform::ScopedClock installed(clock);
  // Nothing at all after the connection; then a reply that never ends.
  Start([](Peer& peer) { peer.Silence(); });
  EXPECT_EQ(Query(), 9);
  Start([](Peer& peer) {
    peer.Send(kBanner);
    peer.ReadLine();
    // An unfinished line again, but this time the connection stays open: the result is 9, the code
    // that a server's own 530 reply also gives.
    peer.Send("200 Hello and");
    peer.Silence();
  });
  EXPECT_EQ(Read(), 9);
}

TEST_F(FreeDBClient, TheTagProviderListsMatchesAndReadsTheChosenOne) {
  Serve({kHello, kProto, kDiscId, {"cddb query ", kMatches}, {"cddb read jazz 1a02a204", kEntry}});
  const auto provider = CreateFreeDBTagProvider(Settings());
  ASSERT_TRUE(provider);
  // These positions lack the 150 frames of lead-in that CDDB offsets include. Adding them gives
  // 150, 13650 and 27150, and the lead-out at 37350 + 150 = 37500 frames is 500 seconds at 75
  // frames a second, as the discid command below shows.
  const auto param = MakeTOCMatchParam({0, 13500, 27000, 37350});
  ASSERT_TRUE(param);
  std::vector<std::unique_ptr<IMatch>> matches;
  ASSERT_TRUE(provider->Query(*param, matches));
  EXPECT_EQ(provider->GetLastError().GetCode(), 0);
  ASSERT_EQ(matches.size(), 3u);
  NetworkDiscTags tags;
  // The second match is chosen so that the read command has to use its category and id, jazz
  // 1a02a204, and not those of the first.
  ASSERT_TRUE(provider->Read(*matches[1], tags));
  EXPECT_EQ(tags.Title, u"Quillmere Sessions");
  // This also stops the server. The query with a foreign parameter below still gives 13 and not a
  // connection error, so it is turned down before any connecting.
  const std::vector<std::string> commands = Commands();
  EXPECT_EQ(commands[2], "discid 3 150 13650 27150 500");
  EXPECT_EQ(commands.back(), "cddb read jazz 1a02a204");

  // A parameter or match of another kind is an internal error; a failing lookup keeps its code.
  class OtherParam final : public IMatchParam {};
  EXPECT_FALSE(provider->Query(OtherParam(), matches));
  EXPECT_EQ(provider->GetLastError().GetCode(), 13);
  Serve({kHello, kProto, kDiscId, {"cddb query", "202 No match.\r\n"}});
  const auto other = CreateFreeDBTagProvider(Settings());
  EXPECT_FALSE(other->Query(*param, matches));
  EXPECT_EQ(other->GetLastError().GetCode(), 26);
  EXPECT_EQ(other->GetLastError().GetClass(), 4);
  EXPECT_EQ(other->GetLastError().GetText(), u"No matches found for this disc.");
  // The failures above are reported through each provider's GetLastError(); this separate function
  // still has nothing to return.
  EXPECT_EQ(GetLastFreeDBError(), nullptr);
}

// Whether a connection to 127.0.0.1:`port` is still being made (SYN sent, no answer).
bool ConnectingTo(uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  char remote[32];
  std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, peer, state;
    fields >> slot >> local >> peer >> state;
    // State 02 is SYN_SENT. An established connection to the same port, such as the filler in the
    // last test, has another state and is passed over.
    if (peer == remote && state == "02") return true;
  }
  return false;
}

TEST_F(FreeDBClient, ACancelEndsTheLookupWaitingForASilentServerAndEveryLaterOne) {
  std::latch greeted(1);
  // The banner, then silence after the hello: the client waits for its reply.
  Start([&](Peer& peer) {
    peer.Send(kBanner);
    // Reading the hello before counting down proves that the client has connected and sent its
    // command, so the cancel cannot arrive before the connection exists.
    peer.ReadLine();
    greeted.count_down();
    peer.Silence();
  });
  FreeDBSettings settings = Settings();
  // A cancel that did not reach the wait would leave the test waiting for an hour.
  settings.timeout = std::chrono::hours(1);
  NetworkTagProvider provider(settings);
  // The lookup blocks its own thread, leaving this one free to cancel. The lambda uses the
  // provider by reference, so the result is collected before the provider goes out of scope.
  auto query = std::async(std::launch::async, [&] {
    std::vector<NetworkMatchInfo> matches;
    return provider.Query(kOffsets, kSeconds, matches, nullptr);
  });
  greeted.wait();
  provider.Cancel();
  EXPECT_EQ(query.get(), static_cast<int32_t>(FreeDBCode::Cancelled));
  // A cancelled provider connects no more; a second cancel changes nothing.
  provider.Cancel();
  NetworkDiscTags tags;
  EXPECT_EQ(provider.Read(u"rock", u"1a02a203", tags), static_cast<int32_t>(FreeDBCode::Cancelled));
  // Still the one connection of the query: the read after the cancel returned its code without
  // reaching the server.
  EXPECT_EQ(server_->connections(), 1);
  EXPECT_EQ(FreeDBError(31).GetText(), u"Cancelled by user.");
}

TEST_F(FreeDBClient, ACancelEndsAConnectionThatIsStillBeingMade) {
  // A listener whose queue the first connection fills and which never takes one: the next
  // connection stays at its first step.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so the system picks a free one at bind, and getsockname reads it back for
  // both the filler and the client.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // With a backlog of 0, Linux still queues one finished connection. The filler takes that place,
  // and further connection attempts get no answer while accept is never called.
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t size = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  const uint16_t port = ntohs(address.sin_port);
  const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  FreeDBSettings settings;
  settings.serverHost = "127.0.0.1";
  settings.port = port;
  settings.timeout = std::chrono::hours(1);
  const auto provider = CreateFreeDBTagProvider(settings);
  ASSERT_TRUE(provider);
  const auto param = MakeTOCMatchParam({0, 13500, 27000, 37350});
  auto query = std::async(std::launch::async, [&] {
    std::vector<std::unique_ptr<IMatch>> matches;
    return provider->Query(*param, matches);
  });
  while (!ConnectingTo(port)) std::this_thread::yield();
  // Called only once the socket table shows the attempt under way, so it is the pending connect
  // that has to be interrupted and not a lookup that has yet to begin.
  provider->Cancel();
  EXPECT_FALSE(query.get());
  // Read after query.get(), when the other thread has finished and can no longer change the error.
  EXPECT_EQ(provider->GetLastError().GetCode(), static_cast<int32_t>(FreeDBCode::Cancelled));
  ::close(filler);
  ::close(listener);
}

}  // namespace
