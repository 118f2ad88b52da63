#pragma once
// The client of online disc databases that speak the CDDB protocol over TCP: it lists the
// entries that match a disc's table of contents and reads one entry into a NetworkDiscTags.
// Every lookup opens a connection of its own, greets the server, runs its command and ends the
// connection before it returns. Replies are read to their end marker, within a time-out and
// a size cap, and parsed as hostile text: nothing a server sends reads out of range. A lookup
// can be cancelled from another thread: its connection's waits end at once.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/wide_string.h"
#include "devices/freedb_connection.h"
#include "devices/network_tags.h"
#include "platform/socket.h"

// The client's error codes; FreeDBError gives their texts and classes.
enum class FreeDBCode : int32_t {
  Ok = 0,
  NoConnection = 1,
  SendFailed = 2,
  ReceiveFailed = 3,
  NoReplyCode = 4,
  IllegalReply = 5,
  CgiError = 6,
  ServerError = 7,
  SyntaxError = 8,
  Timeout = 9,
  SocketsStartFailed = 10,
  DnsFailed = 11,
  HostNotFound = 12,
  InternalError = 13,
  ConnectionError = 14,
  ConnectFailed = 15,
  AlreadyConnected = 16,
  ConnectionClosed = 17,
  ReplyTooBig = 18,
  PermissionDenied = 19,
  LoadTooHigh = 20,
  TooManyUsers = 21,
  NoProtocolLevel6 = 22,
  DiscIdFailed = 23,
  CorruptEntry = 24,
  SocketsShutdownFailed = 25,
  NoMatch = 26,
  Unimplemented = 27,
  CloseFailed = 28,
  EntryNotFound = 29,
  ReadFailed = 30,
  Cancelled = 31,
};

// What kind of failure a code is.
enum class FreeDBErrorClass : int32_t {
  Success = 0,
  Connection = 2,
  Server = 3,
  NoMatch = 4,
  Internal = 5,
};

class IDBError {
 public:
  virtual ~IDBError() = default;
  virtual int32_t GetClass() const = 0;
  virtual int32_t GetCode() const = 0;
  virtual KWideString GetText() const = 0;
  virtual std::unique_ptr<IDBError> Clone() const = 0;
};

// Any code the table does not know is "Unknown error." of class 5.
class FreeDBError final : public IDBError {
 public:
  explicit FreeDBError(int32_t code = 0) : code_(code) {}
  int32_t GetClass() const override;
  int32_t GetCode() const override { return code_; }
  KWideString GetText() const override;
  std::unique_ptr<IDBError> Clone() const override { return std::make_unique<FreeDBError>(code_); }

 private:
  int32_t code_;
};

// Thrown inside the client with its code; caught where a lookup ends.
class FDBException {
 public:
  explicit FDBException(FreeDBCode code) : code_(code) {}
  FreeDBCode Code() const { return code_; }

 private:
  FreeDBCode code_;
};

// The disc a query looks for.
class IMatchParam {
 public:
  virtual ~IMatchParam() = default;
};

// From the table of contents: each track's start and the lead-out, in frames from 00:00:00.
class CDTOCMatchParam final : public IMatchParam {
 public:
  std::vector<int32_t> Offsets;
  int32_t TotalSeconds = 0;
  int32_t LeadOut = 0;
};

// The parameter of the TOC addresses that a drive gives (tracks, then the lead-out): null for
// fewer than two addresses.
std::unique_ptr<CDTOCMatchParam> MakeTOCMatchParam(const std::vector<uint32_t>& addresses);

class IMatch {
 public:
  virtual ~IMatch() = default;
  virtual NetworkMatchInfo GetInfo() const = 0;
};

class FreeDBMatch final : public IMatch {
 public:
  explicit FreeDBMatch(NetworkMatchInfo info) : info_(std::move(info)) {}
  NetworkMatchInfo GetInfo() const override { return info_; }

 private:
  NetworkMatchInfo info_;
};

// Where the client connects and how it names itself to the server. The identification is a
// fixed name, never the user's or the machine's.
struct FreeDBSettings {
  std::string serverHost;  // the build's setting
  uint16_t port = 8880;
  KWideString userName = u"PravikUser";
  KWideString hostName = u"locahostname";
  KWideString clientName = u"PravikFreeDB";
  KWideString clientVersion = u"1.0";
  // How long the connection and each reply may take.
  std::chrono::milliseconds timeout{30'000};
};
FreeDBSettings DefaultFreeDBSettings();

// The protocol dialogue, each call over a connection of its own.
class IFreeDBCoreTagProvider {
 public:
  virtual ~IFreeDBCoreTagProvider() = default;
  // The entries that match; `inexact` says whether the server found only close ones.
  virtual int32_t Query(const std::vector<int32_t>& offsets, int32_t totalSeconds,
                        std::vector<NetworkMatchInfo>& matches, bool* inexact) = 0;
  virtual int32_t Read(const KWideString& category, const KWideString& discId,
                       NetworkDiscTags& tags) = 0;
  // Ends the lookup in progress on another thread with FreeDBCode::Cancelled, and every later
  // one. Any thread, any number of times.
  virtual void Cancel() = 0;
};

class NetworkTagProvider final : public IFreeDBCoreTagProvider {
 public:
  // Throws std::system_error when the system cannot make its cancel token.
  explicit NetworkTagProvider(FreeDBSettings settings);
  // Each lookup over a connection that `connect` makes in place of a TCP one.
  NetworkTagProvider(FreeDBSettings settings, FreeDBServerFactory connect)
      : settings_(std::move(settings)), connect_(std::move(connect)) {}
  int32_t Query(const std::vector<int32_t>& offsets, int32_t totalSeconds,
                std::vector<NetworkMatchInfo>& matches, bool* inexact) override;
  int32_t Read(const KWideString& category, const KWideString& discId,
               NetworkDiscTags& tags) override;
  void Cancel() override { cancel_.Cancel(); }

 private:
  FreeDBSettings settings_;
  FreeDBServerFactory connect_;
  platform::net::CancelToken cancel_;
};

class ITagProvider {
 public:
  virtual ~ITagProvider() = default;
  virtual bool Query(const IMatchParam& param, std::vector<std::unique_ptr<IMatch>>& matches) = 0;
  virtual bool Read(const IMatch& match, NetworkDiscTags& tags) = 0;
  // The code of the last Query or Read, 0 after a success.
  virtual const IDBError& GetLastError() const = 0;
  // Ends the Query or Read in progress on another thread, and every later one, with
  // FreeDBCode::Cancelled. Any thread, any number of times.
  virtual void Cancel() = 0;
};

class FreeDBTagProvider final : public ITagProvider {
 public:
  explicit FreeDBTagProvider(std::unique_ptr<IFreeDBCoreTagProvider> core)
      : core_(std::move(core)) {}
  bool Query(const IMatchParam& param, std::vector<std::unique_ptr<IMatch>>& matches) override;
  bool Read(const IMatch& match, NetworkDiscTags& tags) override;
  const IDBError& GetLastError() const override { return lastError_; }
  void Cancel() override {
    if (core_) core_->Cancel();
  }

 private:
  bool Fail(FreeDBCode code);

  std::unique_ptr<IFreeDBCoreTagProvider> core_;
  FreeDBError lastError_;
};

// A client with `settings`: null when it cannot be made, the reason then kept for
// GetLastFreeDBError.
std::unique_ptr<FreeDBTagProvider> CreateFreeDBTagProvider(
    const FreeDBSettings& settings = DefaultFreeDBSettings());
// The reason of the last creation that failed, or null.
std::unique_ptr<IDBError> GetLastFreeDBError();
