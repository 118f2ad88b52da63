// The disc database client over a server whose bytes are the input: a query for a disc, then
// a read of the first match (or of a fixed entry when the query found none), each over a
// connection of its own, as a lookup runs. The input's pieces are what comes over the wire,
// one piece for each wait of the client, whatever replies they hold or cut. The first byte
// chooses whether the last piece is sent again and again until it is over the reply cap (1).
//
// Beyond not crashing: every reply handed on is whole and below the cap, and the replies are
// the bytes that came, in order; every command is one line, whatever a server put in the
// names it gave; a lookup that fails changes nothing of the caller's; the matches and the
// entry's texts are bounded by the reply they came from.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devices/freedb_client.h"
#include "entry_bounds.h"
#include "fuzz_check.h"
#include "pieces.h"

namespace {

// What the server sends, for every connection of one input.
struct Wire {
  std::vector<std::string> pieces;
  size_t next = 0;
  std::string lastReply;  // the last reply handed on, on any connection
};
Wire* gWire = nullptr;

bool IsWhole(std::string_view reply) {
  const size_t firstEnd = reply.find('\n');
  if (firstEnd == std::string_view::npos) return false;
  const bool multiLine = firstEnd >= 3 && reply[1] == '1';
  if (!multiLine) return firstEnd + 1 == reply.size();
  return reply.ends_with("\n.\n") || reply.ends_with("\n.\r\n");
}

class FuzzServer final : public IFreeDBServer {
 public:
  void Connect(const std::string&, uint16_t) override {
    FUZZ_CHECK(!connected_);
    connected_ = true;
  }
  bool IsConnected() const override { return connected_; }
  void Send(const KWideString& text) override {
    FUZZ_CHECK(connected_);
    const std::u16string_view line = text;
    FUZZ_CHECK(line.ends_with(u'\n'));
    FUZZ_CHECK(line.find_first_of(u"\r\n") == line.size() - 1);
  }
  KWideString Receive() override {
    FUZZ_CHECK(connected_);
    for (;;) {
      if (const auto reply = TakeFreeDBReply(pending_)) {
        FUZZ_CHECK(reply->size() < kMaxFreeDBReply);
        FUZZ_CHECK(IsWhole(*reply));
        FUZZ_CHECK(received_.compare(taken_, reply->size(), *reply) == 0);
        taken_ += reply->size();
        gWire->lastReply = *reply;
        return KWideString::FromUTF8(*reply);
      }
      if (gWire->next == gWire->pieces.size()) throw FDBException(FreeDBCode::ConnectionClosed);
      const std::string& piece = gWire->pieces[gWire->next++];
      pending_ += piece;
      received_ += piece;
    }
  }
  void Disconnect() override {
    FUZZ_CHECK(connected_);
    connected_ = false;
  }

 private:
  bool connected_ = false;
  std::string pending_;
  std::string received_;  // every byte of this connection
  size_t taken_ = 0;      // of them, those handed on as replies
};

NetworkTagProvider& Client() {
  static NetworkTagProvider client(
      FreeDBSettings{}, [](std::chrono::milliseconds, const platform::net::CancelToken&) {
        return std::make_unique<FuzzServer>();
      });
  return client;
}

// A line of a reply's text ends at a CR or an LF, as the client reads it.
size_t Lines(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Choices choices({data, size});
  const bool flood = choices.Byte() == 1;
  Wire wire;
  for (const auto piece : fuzz::SplitPieces(choices.Rest())) {
    wire.pieces.emplace_back(reinterpret_cast<const char*>(piece.data()), piece.size());
  }
  if (flood && !wire.pieces.back().empty()) {
    std::string& last = wire.pieces.back();
    const std::string once = last;
    last.reserve(kMaxFreeDBReply + 2 * once.size());
    while (last.size() <= kMaxFreeDBReply) last += once;
  }
  gWire = &wire;

  const std::vector<int32_t> offsets = {150, 13650, 27150};
  std::vector<NetworkMatchInfo> matches(1);
  matches[0].Title = u"the caller's";
  bool inexact = false;
  const int32_t queried = Client().Query(offsets, 500, matches, &inexact);
  if (queried == 0) {
    FUZZ_CHECK(!matches.empty());
    FUZZ_CHECK(matches.size() <= Lines(wire.lastReply));
  } else {
    FUZZ_CHECK(matches.size() == 1 && matches[0].Title == u"the caller's");
  }

  NetworkDiscTags tags;
  tags.Title = u"the caller's";
  const KWideString category = queried == 0 ? matches[0].Category : KWideString(u"rock");
  const KWideString discId = queried == 0 ? matches[0].DiscID : KWideString(u"1a02a203");
  const int32_t read = Client().Read(category, discId, tags);
  if (read == 0) {
    FUZZ_CHECK(wire.lastReply.starts_with("210"));
    fuzz::CheckEntryBounded(tags, fuzz::Length(KWideString::FromUTF8(wire.lastReply)));
  } else {
    FUZZ_CHECK(tags.Title == u"the caller's" && tags.Tracks.empty());
  }
  gWire = nullptr;
  return 0;
}
