#pragma once
// What a CDDB server of the tests answers for the audio CD recorded in drive D: (two matches,
// the first of them that disc's entry), and the settings that point the engine's lookup at it.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cddb_server.h"
#include "devices/freedb_client.h"

namespace cddbreplies {

using cddbtest::Peer;
using Rules = std::vector<Peer::Rule>;

inline constexpr const char* kBanner = "201 test CDDBP server v1.5PL3 ready\r\n";
inline const Peer::Rule kHello{"cddb hello ", "200 Hello and welcome.\r\n"};
inline const Peer::Rule kProto{"proto ", "201 OK, CDDB protocol level now: 6\r\n"};
inline const Peer::Rule kDiscId{"discid ", "200 Disc ID is 0a04b003\r\n"};
inline const Peer::Rule kTwoMatches{"cddb query ",
                                    "211 Found inexact matches, list follows\r\n"
                                    "rock 0a04b003 The Simulated Band / Quillmere Sessions\r\n"
                                    "jazz 0a04b004 Trio / Late\r\n"
                                    ".\r\n"};
inline const Peer::Rule kOneMatch{"cddb query ",
                                  "200 rock 0a04b003 The Simulated Band / Quillmere Sessions\r\n"};
inline const Peer::Rule kNoMatch{"cddb query ", "202 No match found.\r\n"};
inline const Peer::Rule kEntry{"cddb read rock 0a04b003",
                               "210 rock 0a04b003 CD database entry follows\r\n"
                               "# xmcd\r\n"
                               "# Track frame offsets:\r\n"
                               "#\t150\r\n"
                               "#\t600\r\n"
                               "#\t1050\r\n"
                               "# Disc length: 18 seconds\r\n"
                               "DISCID=0a04b003\r\n"
                               "DTITLE=The Simulated Band / Quillmere Sessions\r\n"
                               "DYEAR=2026\r\n"
                               "TTITLE0=Opening\r\n"
                               "TTITLE1=A Guest / Middle\r\n"
                               "TTITLE2=Close \xc3\xa0 la fin\r\n"
                               ".\r\n"};
inline const Rules kListsTwo{kHello, kProto, kDiscId, kTwoMatches, kEntry};

// A server on 127.0.0.1 that greets, then answers every command by `rules`.
class Server {
 public:
  explicit Server(Rules rules)
      : server_(std::make_unique<cddbtest::CddbServer>(
            cddbtest::Answering(std::move(rules), log_, kBanner))) {}
  const cddbtest::CddbServer* get() const { return server_.get(); }
  // Every command the server was sent, once it has stopped and its connections have ended.
  std::vector<std::string> Commands() {
    server_.reset();
    return log_.Lines();
  }

 private:
  // Declared first, so that it outlives the connections that write to it.
  cddbtest::CommandLog log_;
  std::unique_ptr<cddbtest::CddbServer> server_;
};

// The lookup's settings for `server` (none: a port where nothing listens).
inline FreeDBSettings SettingsFor(const cddbtest::CddbServer* server) {
  FreeDBSettings settings;
  settings.serverHost = "127.0.0.1";
  settings.port = server ? server->port() : cddbtest::ClosedPort();
  // Longer than a test may run: only a cancel ends a silent query in time.
  settings.timeout = std::chrono::hours(1);
  return settings;
}

}  // namespace cddbreplies
