/*
 * Turns a medium's session range into what the window shows before a session is opened.
 * ListSessions reads the sizes through a callback into a DiscSessions value, and the box entries,
 * overview rows and listing failure are then built from that value without touching the disc
 * again. The kind decided by KindOf steers each of these steps, and only a data disc yields
 * session entries or rows. The wording comes from OverviewWords, whose defaults a text table can
 * replace through AddTo.
 */
#include "session_overview.h"

#include <QLocale>

#include "framework/language.h"

namespace salvara {
namespace {

using framework::sdk::TExtendedMediumType;

constexpr uint64_t kSectorBytes = 2048;
QString Grouped(uint64_t value) { return QLocale().toString(static_cast<qulonglong>(value)); }

// Only `text` comes from the word table, the rest is fixed: session 2 with code 5 gives "<text> 2
// (error 5).".
QString WithCode(const QString& text, int session, int code) {
  return text + QLatin1Char(' ') + QString::number(session) + QStringLiteral(" (error ") +
         QString::number(code) + QStringLiteral(").");
}

}  // namespace

void OverviewWords::AddTo(framework::TextTable& texts) {
  // Each setter holds a reference to its field, so this object must stay alive and in place for as
  // long as a setter may be called.
  const auto into = [](QString& field) { return [&field](const QString& t) { field = t; }; };
  texts.Add(QStringLiteral("Captions3"), QStringLiteral("NoDisc"), noDisc, into(noDisc))
      .Add(QStringLiteral("v2.3.0"), QStringLiteral("Session"), session, into(session))
      .Add(QStringLiteral("v3.1.2"), QStringLiteral("DiscSession"), discSession, into(discSession))
      .Add(QStringLiteral("Strings2"), QStringLiteral("Bytes"), units.bytes, into(units.bytes))
      .Add(QStringLiteral("Strings2"), QStringLiteral("KB"), units.kb, into(units.kb))
      .Add(QStringLiteral("Strings2"), QStringLiteral("MB"), units.mb, into(units.mb))
      .Add(QStringLiteral("Strings2"), QStringLiteral("GB"), units.gb, into(units.gb))
      .Add(QStringLiteral("Strings"), QStringLiteral("Selected"), units.selected,
           into(units.selected))
      .Add(QStringLiteral("Strings"), QStringLiteral("Files"), units.files, into(units.files))
      .Add(QStringLiteral("Strings"), QStringLiteral("Folders"), units.folders, into(units.folders))
      .Add(QStringLiteral("Salvara"), QStringLiteral("NoSessionInfo"), noSessionInfo,
           into(noSessionInfo))
      .Add(QStringLiteral("Salvara"), QStringLiteral("NoSession"), noSession, into(noSession));
}

DiscKind KindOf(const framework::sdk::TMediumInfo& medium, bool noDisc) {
  // Tested first, so `medium` is not looked at when there is no disc.
  if (noDisc) return DiscKind::NoDisc;
  return medium.ExtendedMediumType == TExtendedMediumType::emtCD_Audio ? DiscKind::AudioCd
                                                                       : DiscKind::Data;
}

DiscSessions ListSessions(const framework::sdk::TMediumInfo& medium, bool noDisc,
                          const SessionSizeReader& readSize) {
  DiscSessions disc;
  disc.kind = KindOf(medium, noDisc);
  // A data disc without sessions keeps its kind and reports no failure, so the box still gets its
  // overview entry.
  if (disc.kind != DiscKind::Data || medium.LastSession <= 0) return disc;
  for (int i = medium.FirstSession; i <= medium.LastSession; ++i) {
    const SessionSize size = readSize(i);
    // With sessions 1 to 3 and 2 unreadable, session 1 stays listed, failedSession is 2 and
    // session 3 is never asked for.
    if (!size.read) {
      disc.failedSession = i;
      disc.failedCode = size.code;
      break;
    }
    // The product is 64-bit: 2,097,152 sectors already make 4,294,967,296 bytes, one more than 32
    // bits can hold.
    disc.sessions.push_back({i, uint64_t{size.sectors} * kSectorBytes});
  }
  return disc;
}

QStringList SessionBoxEntries(const DiscSessions& disc, const QString& discType,
                              const OverviewWords& words) {
  switch (disc.kind) {
    case DiscKind::NoDisc:
      return {words.noDisc};
    case DiscKind::AudioCd:
      return {QStringLiteral("Audio CD")};
    case DiscKind::Data:
      break;
  }
  // Entry k is disc.sessions[k - 1], which is session number k only when the medium's first
  // session is 1.
  QStringList entries{discType};
  for (const SessionEntry& s : disc.sessions) {
    entries << QLatin1Char(' ') + words.session + QLatin1Char(' ') + QString::number(s.number) +
                   QStringLiteral(" (") +
                   compilation::SizeInUnits(static_cast<int64_t>(s.bytes), words.units) +
                   QLatin1Char(')');
  }
  return entries;
}

std::vector<OverviewRow> OverviewRows(const DiscSessions& disc, const OverviewWords& words) {
  std::vector<OverviewRow> rows;
  if (disc.kind != DiscKind::Data) return rows;
  for (const SessionEntry& s : disc.sessions) {
    // The size is given twice: grouped by the locale for reading, and as bare digits, such as
    // 1048576 for 512 sectors.
    rows.push_back({s.number, words.session + QLatin1Char(' ') + QString::number(s.number),
                    Grouped(s.bytes), words.discSession, QStringLiteral("-"),
                    QString::number(s.bytes)});
  }
  return rows;
}

QString ListingFailure(const DiscSessions& disc, const OverviewWords& words) {
  // The session number decides, not failedCode.
  if (disc.failedSession == 0) return {};
  return WithCode(words.noSessionInfo, disc.failedSession, disc.failedCode);
}

QString OpeningFailure(int session, int code, const OverviewWords& words) {
  return WithCode(words.noSession, session, code);
}

}  // namespace salvara
