// The CDDB dialogue: the server's banner, "cddb hello", "proto 6", then "discid" and
// "cddb query", or "cddb read", each over a connection of its own.
#include "devices/freedb_client.h"

#include <array>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "core/format.h"
#include "devices/xmcd_entry.h"
#include "platform/socket.h"

#ifndef QUILLMERE_CDDB_HOST
// Used only where the build has not named a server itself.
#define QUILLMERE_CDDB_HOST ""
#endif

namespace {

using platform::net::NetError;
using platform::net::TcpConnection;

// ---- Codes --------------------------------------------------------------------------------

struct CodeEntry {
  const char16_t* text;
  FreeDBErrorClass kind;
};
// Indexed by the numeric value of FreeDBCode, so the order of the entries matters: a line put in
// the middle would shift the text and class of every code after it.
constexpr std::array<CodeEntry, 32> kCodes = {{
    {u"Ok.", FreeDBErrorClass::Success},
    {u"No connection was established.", FreeDBErrorClass::Connection},
    {u"Fail during sending command to server.", FreeDBErrorClass::Connection},
    {u"Fail receiving answer from server.", FreeDBErrorClass::Server},
    {u"Server have send answer without code.", FreeDBErrorClass::Server},
    {u"Server have send illegal answer.", FreeDBErrorClass::Server},
    {u"CGI error.", FreeDBErrorClass::Server},
    {u"Server internal error.", FreeDBErrorClass::Server},
    {u"Command syntax error. Please, send a report to developers.", FreeDBErrorClass::Internal},
    {u"Timeuot reached.", FreeDBErrorClass::Internal},
    {u"Error starting sockets library.", FreeDBErrorClass::Internal},
    {u"DNS name lookup failed.", FreeDBErrorClass::Connection},
    {u"Server host not found.", FreeDBErrorClass::Connection},
    {u"Internal error. Please send a report to developers.", FreeDBErrorClass::Internal},
    {u"Connection error. Check your connection and try again.", FreeDBErrorClass::Connection},
    {u"Attempt to connect failed. Please, check your connection.", FreeDBErrorClass::Connection},
    {u"Allready connected when trying to connect.", FreeDBErrorClass::Internal},
    {u"Connection was closed.", FreeDBErrorClass::Connection},
    {u"Very big answer received from server. Looks like an error.", FreeDBErrorClass::Server},
    {u"Permission denied.", FreeDBErrorClass::Internal},
    {u"Server load too high. Try to reconnect later, please.", FreeDBErrorClass::Connection},
    {u"Too many users. Try to reconnect later, please.", FreeDBErrorClass::Connection},
    {u"Current FreeDB server does not support CDDB v6 protocol.", FreeDBErrorClass::Server},
    {u"Failed to request disc id from server.", FreeDBErrorClass::Server},
    {u"Corrupted database entry was queried.", FreeDBErrorClass::Server},
    {u"Error shutting down sockets library.", FreeDBErrorClass::Internal},
    {u"No matches found for this disc.", FreeDBErrorClass::NoMatch},
    {u"Unimplemented feature wac called.", FreeDBErrorClass::Server},
    {u"Failed to close connection.", FreeDBErrorClass::Internal},
    {u"Given entry was not found.", FreeDBErrorClass::Server},
    {u"Failed to read an entry.", FreeDBErrorClass::Server},
    {u"Cancelled by user.", FreeDBErrorClass::Server},
}};

const CodeEntry* Entry(int32_t code) {
  // Codes 0 to 31 have an entry; anything else gives null, for which FreeDBError has a class and
  // text of its own.
  return code >= 0 && static_cast<size_t>(code) < kCodes.size() ? &kCodes[code] : nullptr;
}

// Errors travel as exceptions up to Session, which turns them into codes. Because this never
// returns, switch cases that end in it need no break.
[[noreturn]] void Fail(FreeDBCode code) { throw FDBException(code); }

// ---- Reply codes --------------------------------------------------------------------------

// The codes of the protocol that the dialogue tells apart.
enum ReplyCode : int32_t {
  kOk = 200,                // command done; also one exact match
  kOkReadOnly = 201,        // banner of a server that takes no submissions; protocol level set
  kNoMatch = 202,           //
  kFound = 210,             // several exact matches; an entry follows
  kInexact = 211,           // close matches follow
  kEntryNotFound = 401,     //
  kServerError = 402,       //
  kCorruptEntry = 403,      //
  kCgiError = 408,          //
  kNoHandshake = 409,       //
  kHelloRefused = 431,      //
  kPermissionDenied = 432,  //
  kTooManyUsers = 433,      //
  kLoadTooHigh = 434,       //
  kSyntaxError = 500,       //
  kIllegalLevel = 501,      //
  kLevelAlreadySet = 502,   //
  kTimeout = 530,           //
};

// A reply whose code's middle digit is 1 goes on until a line of a single ".".
bool IsMultiLine(std::string_view firstLine) {
  // "210 Found" goes on and "200 Ok" does not. A line too short to hold a code counts as a single
  // line, so Receive gets to refuse it.
  return firstLine.size() >= 3 && firstLine[1] == '1';
}

// Where the reply at the start of `bytes` ends (one past its last byte), or none while it has
// not come whole.
std::optional<size_t> ReplyEnd(std::string_view bytes) {
  // For "200 ok\r\n" the line feed is at index 7 and the result is 8.
  const size_t firstEnd = bytes.find('\n');
  if (firstEnd == std::string_view::npos) return std::nullopt;
  if (!IsMultiLine(bytes.substr(0, firstEnd))) return firstEnd + 1;
  // In "210 x\n.\n" the search starts at index 6, finds the line "." that ends at index 7 and
  // returns 8.
  for (size_t at = firstEnd + 1;;) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = bytes.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The whole line must be a dot; one that merely starts or ends with a dot belongs to the
    // entry.
    if (line == ".") return end + 1;
    at = end + 1;
  }
}

// ---- The connection -----------------------------------------------------------------------

// A reply may come in any number of pieces; none may take longer than the time-out.
class SocketServer final : public IFreeDBServer {
 public:
  SocketServer(std::chrono::milliseconds timeout, const platform::net::CancelToken& cancel)
      : timeout_(timeout), cancel_(cancel) {}
  ~SocketServer() override {
    // Covers a dialogue cut short by an exception, where Disconnect was not reached. The outcome
    // is ignored, as a destructor must not throw.
    if (connection_) connection_->Shutdown();
  }

  void Connect(const std::string& host, uint16_t port) override {
    // A second connection would replace the first one while its unread bytes were still in
    // pending_.
    if (connection_) Fail(FreeDBCode::AlreadyConnected);
    NetError error = NetError::None;
    connection_ = TcpConnection::Connect(host, port, Deadline(), error, &cancel_);
    if (!connection_) Fail(ConnectFailure(error));
  }

  bool IsConnected() const override { return connection_ != nullptr; }

  // Needs an open connection, as connection_ is used unchecked; FreeDBProtocol asks IsConnected
  // before each call.
  void Send(const KWideString& text) override {
    const std::string bytes = text.GetUTF8();
    const NetError error = connection_->SendAll(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), Deadline());
    // A time-out and a cancel keep their own codes, so the user is told which it was; every other
    // error becomes SendFailed.
    if (error == NetError::Timeout) Fail(FreeDBCode::Timeout);
    if (error == NetError::Cancelled) Fail(FreeDBCode::Cancelled);
    if (error != NetError::None) Fail(FreeDBCode::SendFailed);
  }

  KWideString Receive() override {
    // Taken once, before the loop, so a server that sends a few bytes at a time cannot stretch the
    // wait beyond one time-out per reply.
    const platform::TimePoint deadline = Deadline();
    std::array<uint8_t, 65536> chunk;
    for (;;) {
      // The buffer is looked at before the socket. An earlier receive may already have brought
      // this reply, and waiting for more bytes would then run into the time-out.
      if (const std::optional<std::string> reply = TakeFreeDBReply(pending_)) {
        return KWideString::FromUTF8(*reply);
      }
      NetError error = NetError::None;
      const size_t n = connection_->Receive(chunk, deadline, error);
      switch (error) {
        case NetError::None:
          // Only the n bytes received are added; the rest of the chunk is old or unset.
          pending_.append(reinterpret_cast<const char*>(chunk.data()), n);
          break;
        case NetError::Timeout:
          Fail(FreeDBCode::Timeout);
        case NetError::Closed:
          Fail(FreeDBCode::ConnectionClosed);
        case NetError::Cancelled:
          Fail(FreeDBCode::Cancelled);
        default:
          Fail(FreeDBCode::ConnectionError);
      }
    }
  }

  // Needs an open connection, like Send and Receive.
  void Disconnect() override {
    const bool down = connection_->Shutdown();
    // Dropped before the failure is reported, so IsConnected is false afterwards in either case.
    connection_.reset();
    if (!down) Fail(FreeDBCode::SocketsShutdownFailed);
  }

 private:
  // Keeps a failed name lookup, an unknown host and a refused connection apart, since each has its
  // own message.
  static FreeDBCode ConnectFailure(NetError error) {
    switch (error) {
      case NetError::HostNotFound:
        return FreeDBCode::HostNotFound;
      case NetError::ResolverBusy:
      case NetError::ResolverFailed:
        return FreeDBCode::DnsFailed;
      case NetError::SocketFailed:
        return FreeDBCode::ConnectionError;
      case NetError::ConnectFailed:
        return FreeDBCode::ConnectFailed;
      case NetError::Timeout:
        return FreeDBCode::Timeout;
      case NetError::Cancelled:
        return FreeDBCode::Cancelled;
      default:
        return FreeDBCode::InternalError;
    }
  }

  // Counted from the moment of the call, so connecting, each send and each reply get the full
  // time-out.
  platform::TimePoint Deadline() const { return platform::GetClock().Now() + timeout_; }

  const std::chrono::milliseconds timeout_;
  // Held by reference: the token must outlive this object.
  const platform::net::CancelToken& cancel_;
  std::unique_ptr<TcpConnection> connection_;
  std::string pending_;  // what has come beyond the replies taken
};

// ---- The commands -------------------------------------------------------------------------

struct Reply {
  int32_t code = 0;
  KWideString text;  // the whole reply, line ends included
};

class FreeDBProtocol {
 public:
  FreeDBProtocol(IFreeDBServer& server, const FreeDBSettings& settings)
      : server_(server), settings_(settings) {
    // The server must be connected before the protocol object is made; this class never connects
    // by itself.
    if (!server_.IsConnected()) Fail(FreeDBCode::NoConnection);
  }

  void Greet() {
    // The server speaks first, so nothing is sent here. If this step were left out, the banner
    // would be taken for the reply to the hello and every later reply would be one step behind.
    const Reply reply = Receive();
    switch (reply.code) {
      case kOk:
      case kOkReadOnly:
        return;
      case kPermissionDenied:
        Fail(FreeDBCode::PermissionDenied);
      case kTooManyUsers:
        Fail(FreeDBCode::TooManyUsers);
      case kLoadTooHigh:
        Fail(FreeDBCode::LoadTooHigh);
      default:
        Fail(FreeDBCode::IllegalReply);
    }
  }

  // `refused`: what a refused hello gives.
  void Hello(FreeDBCode refused) {
    const Reply reply = Command(core::Format(
        u"cddb hello %ls %ls %ls %ls\n", settings_.userName.GetWide(), settings_.hostName.GetWide(),
        settings_.clientName.GetWide(), settings_.clientVersion.GetWide()));
    if (reply.code == kOk) return;
    // Session passes ConnectFailed as `refused` and WithHandshake passes ConnectionError, so the
    // code tells a refusal at the start from one in mid-dialogue.
    Fail(reply.code == kHelloRefused ? refused : FreeDBCode::IllegalReply);
  }

  void SetProtocolLevel() {
    // Level 6 is the one that uses UTF-8, which SocketServer::Receive decodes.
    const Reply reply = Command(u"proto 6\n");
    // A server that is already at this level answers 502, which is as good as success.
    if (reply.code == kOk || reply.code == kOkReadOnly || reply.code == kLevelAlreadySet) return;
    Fail(reply.code == kIllegalLevel ? FreeDBCode::NoProtocolLevel6 : FreeDBCode::IllegalReply);
  }

  // False when the server knows no match.
  bool Query(const std::vector<int32_t>& offsets, int32_t totalSeconds,
             std::vector<NetworkMatchInfo>& matches, bool& inexact) {
    inexact = false;
    const KWideString toc = TocText(offsets, totalSeconds);
    // The disc id is asked for inside the lambda, so after a renewed handshake both "discid" and
    // the query are sent again.
    const Reply reply =
        WithHandshake([&] { return Command(u"cddb query " + DiscId(toc) + toc + u"\n"); });
    switch (reply.code) {
      case kOk:
        // A single exact match stands on the status line itself, after the code and its space; no
        // list follows.
        matches.push_back(Readers::ParseMatchLine(FirstLine(reply.text)));
        return true;
      case kInexact:
        inexact = true;
        [[fallthrough]];
      case kFound:
        // Both codes bring the same kind of list; only the flag set above differs.
        matches = MatchList(reply.text);
        return true;
      case kNoMatch:
        // No match is an ordinary outcome here, not an exception, so Session still disconnects in
        // the normal way.
        return false;
      case kCorruptEntry:
        Fail(FreeDBCode::CorruptEntry);
      default:
        Fail(FreeDBCode::IllegalReply);
    }
  }

  void Read(const KWideString& category, const KWideString& discId, NetworkDiscTags& tags) {
    const Reply reply =
        WithHandshake([&] { return Command(u"cddb read " + category + u" " + discId + u"\n"); });
    switch (reply.code) {
      case kFound:
        // The parser gets the whole reply, status line and end marker included.
        Readers::ParseEntry(reply.text, tags);
        return;
      case kEntryNotFound:
        Fail(FreeDBCode::EntryNotFound);
      default:
        Fail(FreeDBCode::IllegalReply);
    }
  }

 private:
  static KWideString TocText(const std::vector<int32_t>& offsets, int32_t totalSeconds) {
    // Offsets 150 and 18000 with 240 seconds give " 2 150 18000 240". The leading space lets the
    // text follow a command word or the disc id directly.
    KWideString text = core::Format(u" %d", static_cast<int64_t>(offsets.size()));
    for (const int32_t offset : offsets) text += core::Format(u" %d", offset);
    return text + core::Format(u" %d", totalSeconds);
  }

  // The server's disc id for the table of contents: the last word of its reply's first line,
  // eight hexadecimal digits.
  KWideString DiscId(const KWideString& toc) {
    const Reply reply = Command(u"discid" + toc + u"\n");
    if (reply.code != kOk) Fail(FreeDBCode::IllegalReply);
    constexpr size_t kIdLength = 8;
    // Nothing is skipped, so the line still holds its code; hence the 4 in the length check for
    // the code and its space.
    const std::u16string_view line = FirstLine(reply.text, 0);
    if (line.size() < 4 + kIdLength) Fail(FreeDBCode::IllegalReply);
    const std::u16string_view id = line.substr(line.size() - kIdLength);
    // The id becomes part of the next command, so anything but hexadecimal digits is refused
    // before it is sent.
    for (const char16_t c : id) {
      const bool hex =
          (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
      if (!hex) Fail(FreeDBCode::IllegalReply);
    }
    return KWideString(id);
  }

  // The first line of a reply, from `skip` characters on (the code and its space).
  static std::u16string_view FirstLine(const KWideString& text, size_t skip = 4) {
    // The result is a view into `text`, so the reply must stay alive for as long as the line is
    // used.
    const std::u16string_view all = text;
    // A reply with nothing after the code is refused here, before substr.
    if (all.size() <= skip) Fail(FreeDBCode::IllegalReply);
    const std::vector<std::u16string_view> lines = Readers::SplitLines(all.substr(skip));
    if (lines.empty()) Fail(FreeDBCode::IllegalReply);
    return lines.front();
  }

  // The match lines after the status line, up to the first empty one (the end marker).
  static std::vector<NetworkMatchInfo> MatchList(const KWideString& text) {
    std::vector<std::u16string_view> lines = Readers::SplitLines(text);
    // The last line is taken to be the end marker and blanked, so that "." is not parsed as a
    // match.
    if (!lines.empty()) lines.back() = std::u16string_view();
    std::vector<NetworkMatchInfo> matches;
    // Starts at 1 to pass over the status line. The lines status, A, B and "." give the matches A
    // and B.
    for (size_t i = 1; i < lines.size() && !lines[i].empty(); ++i)
      matches.push_back(Readers::ParseMatchLine(lines[i]));
    return matches;
  }

  // Runs `ask` (a command and its reply). A server that has forgotten the handshake is
  // greeted once more (a refused hello is then a connection error) and asked again; forgetting
  // it a second time is an illegal answer, so that no server keeps the client greeting for ever.
  template <typename Ask>
  Reply WithHandshake(Ask ask) {
    // `ask` may run twice, so it must build its command anew and leave nothing behind from the
    // first run.
    Reply reply = ask();
    if (reply.code != kNoHandshake) return reply;
    Hello(FreeDBCode::ConnectionError);
    reply = ask();
    if (reply.code == kNoHandshake) Fail(FreeDBCode::IllegalReply);
    return reply;
  }

  Reply Command(const KWideString& text) {
    if (!server_.IsConnected()) Fail(FreeDBCode::NoConnection);
    // One command, one reply: the next command must wait until this reply has been taken, or
    // replies would be matched to the wrong commands. The text must bring its own line feed, which
    // ends the command.
    server_.Send(text);
    return Receive();
  }

  // The reply's code, where it is one the dialogue never expects at any step, ends it.
  Reply Receive() {
    if (!server_.IsConnected()) Fail(FreeDBCode::NoConnection);
    Reply reply{0, server_.Receive()};
    const std::u16string_view text = reply.text;
    // Fewer than three characters cannot hold a code.
    if (text.size() < 3) Fail(FreeDBCode::NoReplyCode);
    for (size_t i = 0; i < 3; ++i) {
      if (text[i] < u'0' || text[i] > u'9') Fail(FreeDBCode::NoReplyCode);
      // For "210" the code grows from 2 to 21 to 210.
      reply.code = reply.code * 10 + (text[i] - u'0');
    }
    switch (reply.code) {
      case kServerError:
        Fail(FreeDBCode::ServerError);
      case kCgiError:
        Fail(FreeDBCode::CgiError);
      case kSyntaxError:
        Fail(FreeDBCode::SyntaxError);
      case kTimeout:
        Fail(FreeDBCode::Timeout);
      default:
        // The remaining codes are left to the caller, among them 409, which WithHandshake has to
        // see.
        return reply;
    }
  }

  // Both are references: the server and the settings must outlive the protocol object, as they do
  // in Session.
  IFreeDBServer& server_;
  const FreeDBSettings& settings_;
};

// One lookup over a connection of `connect`: connect, greet, `work`, disconnect; its code.
// `cancel` ends it at any wait.
template <typename Work>
int32_t Session(const FreeDBSettings& settings, const FreeDBServerFactory& connect,
                const platform::net::CancelToken& cancel, Work work) {
  // No exception leaves this function. When one is thrown, `server` is destroyed on the way out,
  // and the destructor of SocketServer shuts the connection down.
  try {
    const std::unique_ptr<IFreeDBServer> server = connect(settings.timeout, cancel);
    if (!server) Fail(FreeDBCode::NoConnection);
    server->Connect(settings.serverHost, settings.port);
    FreeDBProtocol protocol(*server, settings);
    // The order is fixed by the protocol: banner, hello, level, and only then the commands of
    // `work`.
    protocol.Greet();
    protocol.Hello(FreeDBCode::ConnectFailed);
    protocol.SetProtocolLevel();
    work(protocol);
    // A failed disconnect makes the whole lookup fail, even though `work` has finished; callers
    // therefore take over results only when the code is 0.
    server->Disconnect();
    return static_cast<int32_t>(FreeDBCode::Ok);
  } catch (const FDBException& e) {
    return static_cast<int32_t>(e.Code());
  } catch (...) {
    // Anything else that is thrown, such as a lack of memory, becomes an internal error.
    return static_cast<int32_t>(FreeDBCode::InternalError);
  }
}

std::mutex gCreationErrorLock;
// Kept outside any provider because a failed creation leaves no object to ask. It stays until the
// next failed creation replaces it.
std::unique_ptr<IDBError> gCreationError;  // guarded by gCreationErrorLock

}  // namespace

// ---- Replies ------------------------------------------------------------------------------

std::optional<std::string> TakeFreeDBReply(std::string& pending) {
  const std::optional<size_t> end = ReplyEnd(pending);
  if (!end) {
    // Without this limit a server that never ends its reply would make the buffer grow until the
    // time-out.
    if (pending.size() >= kMaxFreeDBReply) Fail(FreeDBCode::ReplyTooBig);
    return std::nullopt;
  }
  // The same limit holds for a reply that has come whole, so the outcome does not depend on how it
  // was split into pieces.
  if (*end >= kMaxFreeDBReply) Fail(FreeDBCode::ReplyTooBig);
  std::string reply = pending.substr(0, *end);
  // Only this reply is removed; bytes after it are the start of the next one and stay for the next
  // call.
  pending.erase(0, *end);
  return reply;
}

// ---- Errors -------------------------------------------------------------------------------

int32_t FreeDBError::GetClass() const {
  const CodeEntry* entry = Entry(code_);
  // A code without an entry is classed as internal.
  return static_cast<int32_t>(entry ? entry->kind : FreeDBErrorClass::Internal);
}

KWideString FreeDBError::GetText() const {
  const CodeEntry* entry = Entry(code_);
  return entry ? KWideString(entry->text) : KWideString(u"Unknown error.");
}

// ---- Match parameters ---------------------------------------------------------------------

std::unique_ptr<CDTOCMatchParam> MakeTOCMatchParam(const std::vector<uint32_t>& addresses) {
  // The last address is the lead-out, so the shortest list is one track and the lead-out. Anything
  // shorter gives null.
  if (addresses.size() < 2) return nullptr;
  // Addresses count from 00:02:00; the database counts frames from 00:00:00.
  constexpr int64_t kPreGap = 150;
  constexpr int64_t kFramesPerSecond = 75;
  const auto frames = [](uint32_t address) {
    // The address is read as signed, so one before the start of the program area works too:
    // 0xFFFFFF6A is -150 and becomes frame 0.
    return static_cast<int32_t>(static_cast<int64_t>(static_cast<int32_t>(address)) + kPreGap);
  };
  auto param = std::make_unique<CDTOCMatchParam>();
  // Stops one short of the end to leave out the lead-out. Addresses 0, 17850 and 35850 give the
  // offsets 150 and 18000, a lead-out of 36000 and 480 seconds.
  for (size_t i = 0; i + 1 < addresses.size(); ++i) param->Offsets.push_back(frames(addresses[i]));
  param->LeadOut = frames(addresses.back());
  // Whole seconds only: the division drops any frames left over.
  param->TotalSeconds = static_cast<int32_t>(param->LeadOut / kFramesPerSecond);
  return param;
}

// ---- Providers ----------------------------------------------------------------------------

NetworkTagProvider::NetworkTagProvider(FreeDBSettings settings)
    : NetworkTagProvider(std::move(settings), [](std::chrono::milliseconds timeout,
                                                 const platform::net::CancelToken& cancel) {
        // Only the object is made here; Session opens the connection, so building a provider needs
        // no network.
        return std::make_unique<SocketServer>(timeout, cancel);
      }) {}

FreeDBSettings DefaultFreeDBSettings() {
  FreeDBSettings settings;
  settings.serverHost = QUILLMERE_CDDB_HOST;
  return settings;
}

int32_t NetworkTagProvider::Query(const std::vector<int32_t>& offsets, int32_t totalSeconds,
                                  std::vector<NetworkMatchInfo>& matches, bool* inexact) {
  bool close = false;
  bool found = false;
  // Results are gathered here first, so a lookup that fails halfway leaves the caller's list as it
  // was.
  std::vector<NetworkMatchInfo> listed;
  const int32_t code = Session(settings_, connect_, cancel_, [&](FreeDBProtocol& protocol) {
    found = protocol.Query(offsets, totalSeconds, listed, close);
  });
  // Written on failure too, so the caller's flag does not keep an old value; it is true only after
  // reply 211.
  if (inexact) *inexact = close;
  if (code != 0) return code;
  // A dialogue without errors can still end with no match, or with a list that holds no lines;
  // both give NoMatch.
  if (!found || listed.empty()) return static_cast<int32_t>(FreeDBCode::NoMatch);
  matches = std::move(listed);
  return 0;
}

int32_t NetworkTagProvider::Read(const KWideString& category, const KWideString& discId,
                                 NetworkDiscTags& tags) {
  NetworkDiscTags read;
  const int32_t code = Session(settings_, connect_, cancel_, [&](FreeDBProtocol& protocol) {
    protocol.Read(category, discId, read);
  });
  // The tags are handed over only on success, so a failed read leaves the caller's as they were.
  if (code == 0) tags = std::move(read);
  return code;
}

// Unlike the free function of the same name, which it hides inside this class, this one records
// the code and returns false instead of throwing, so callers can return its result directly.
bool FreeDBTagProvider::Fail(FreeDBCode code) {
  lastError_ = FreeDBError(static_cast<int32_t>(code));
  return false;
}

bool FreeDBTagProvider::Query(const IMatchParam& param,
                              std::vector<std::unique_ptr<IMatch>>& matches) {
  // Parameters of another kind give null and end in an internal error before any connection is
  // made.
  const auto* toc = dynamic_cast<const CDTOCMatchParam*>(&param);
  if (!core_ || !toc) return Fail(FreeDBCode::InternalError);
  std::vector<NetworkMatchInfo> found;
  bool inexact = false;
  // Any code but 0 enters the branch; 0 is Ok.
  if (const int32_t code = core_->Query(toc->Offsets, toc->TotalSeconds, found, &inexact)) {
    lastError_ = FreeDBError(code);
    return false;
  }
  if (found.empty()) return Fail(FreeDBCode::NoMatch);
  // Reached only on success: after a failure the caller still has its earlier matches.
  matches.clear();
  for (NetworkMatchInfo& info : found) matches.push_back(std::make_unique<FreeDBMatch>(info));
  // Clears the error of an earlier lookup, which would otherwise still be reported.
  lastError_ = FreeDBError(0);
  return true;
}

bool FreeDBTagProvider::Read(const IMatch& match, NetworkDiscTags& tags) {
  const auto* entry = dynamic_cast<const FreeDBMatch*>(&match);
  if (!core_ || !entry) return Fail(FreeDBCode::InternalError);
  // Category and disc id together name an entry; both come from the match that Query returned.
  const NetworkMatchInfo info = entry->GetInfo();
  // Stored on success as well, as code 0, so the return value and the last error cannot disagree.
  lastError_ = FreeDBError(core_->Read(info.Category, info.DiscID, tags));
  return lastError_.GetCode() == 0;
}

std::unique_ptr<FreeDBTagProvider> CreateFreeDBTagProvider(const FreeDBSettings& settings) {
  try {
    return std::make_unique<FreeDBTagProvider>(std::make_unique<NetworkTagProvider>(settings));
  } catch (...) {
    // Nothing but memory can fail here: the connection is made by each lookup.
    std::lock_guard guard(gCreationErrorLock);
    gCreationError = std::make_unique<FreeDBError>(static_cast<int32_t>(FreeDBCode::InternalError));
    return nullptr;
  }
}

std::unique_ptr<IDBError> GetLastFreeDBError() {
  std::lock_guard guard(gCreationErrorLock);
  // The caller gets a copy of its own, made under the lock, so a later failure in another thread
  // cannot destroy it. Null means that no creation has failed so far.
  return gCreationError ? gCreationError->Clone() : nullptr;
}
