#pragma once
// What the recovery tool shows of a disc before a session is opened: the session box (the disc
// overview, then one entry per session) and the overview's rows. A session whose information
// cannot be read ends the listing there and is told once; the sessions read before it stay
// listed, so that a damaged disc never sends the tool back to read it again and again.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "compilation/size_rules.h"
#include "framework/sdk/sdk_types.h"

namespace framework {
class TextTable;
}

namespace salvara {

// The words of the session box, the overview and its failure.
struct OverviewWords {
  QString noDisc = QStringLiteral("No disc");
  QString session = QStringLiteral("Session");
  QString discSession = QStringLiteral("Disc session");
  compilation::Words units;  // the sizes' unit words, as the browser's texts give them
  QString noSessionInfo = QStringLiteral("Unable to read the information of session");
  QString noSession = QStringLiteral("Unable to open session");

  // The words above but the units in a window's table.
  void AddTo(framework::TextTable& texts);
};

struct SessionEntry {
  int number = 0;
  uint64_t bytes = 0;  // sectors x 2048
};

// The medium as the recovery tool sees it.
enum class DiscKind { NoDisc, AudioCd, Data };

struct DiscSessions {
  DiscKind kind = DiscKind::NoDisc;
  std::vector<SessionEntry> sessions;  // in the disc's order, up to the first that failed
  int failedSession = 0;               // that session's number; 0 when every one was read
  int failedCode = 0;                  // the engine's code for it
};

// The size of one session in 2048-byte sectors, or the engine's code when it cannot be read.
struct SessionSize {
  bool read = false;
  uint32_t sectors = 0;
  int code = 0;
};
using SessionSizeReader = std::function<SessionSize(int session)>;

// What the medium `medium` is to the recovery tool (none when `noDisc`).
DiscKind KindOf(const framework::sdk::TMediumInfo& medium, bool noDisc);

// Reads the sessions of the medium `medium` (none when `noDisc`); on a worker.
DiscSessions ListSessions(const framework::sdk::TMediumInfo& medium, bool noDisc,
                          const SessionSizeReader& readSize);

// The session box: entry 0 the overview under `discType`, then " Session i (size)"; "No disc"
// or "Audio CD" alone when nothing can be listed.
QStringList SessionBoxEntries(const DiscSessions& disc, const QString& discType,
                              const OverviewWords& words);

// One overview row: caption, size "#,0", type, date "-" and the size as a plain number.
struct OverviewRow {
  int session = 0;  // the session the row stands for, whatever order the rows are sorted in
  QString caption, size, type, date, bytes;
};
std::vector<OverviewRow> OverviewRows(const DiscSessions& disc, const OverviewWords& words);

// The one message of a session whose information could not be read; empty when none failed.
QString ListingFailure(const DiscSessions& disc, const OverviewWords& words);
// The message of a session that could not be opened.
QString OpeningFailure(int session, int code, const OverviewWords& words);

}  // namespace salvara
