/*
 * Fakes a disc lookup session whose answers a test scripts and whose calls it counts. Reset stores
 * a script in the one shared State, and Table hands out functions that read and update that State
 * under its mutex. The session pointer given by Open is only the address of that State, and the
 * later calls ignore it. One condition variable serves both directions: it tells a waiting test
 * that something was recorded, and it wakes a silent Query once Cancel has run.
 */
#pragma once
// The table of plain functions (fake_table.h) with what the disc-title dialog calls beyond it:
// texts formatted as "<id>:argument", a log that is kept, and a lookup that follows a script of
// the test's.
// A query can be made silent: it then waits until the session is cancelled, as a socket that
// is shut wakes its wait.
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "fake_table.h"
#include "vxdialogs_table.h"

namespace fakelookup {

struct Script {
  int32_t openKind = 0;  // non-zero: Open fails so
  bool discFails = false;
  int32_t queryKind = 0;  // non-zero: the query fails so
  // Takes precedence over queryKind and matches: such a query can end only by cancellation.
  bool silentQuery = false;
  std::vector<VxLookupMatch> matches{};
  int readFailures = 0;  // reads that fail (kind 3) before one succeeds
};

struct State {
  std::mutex mutex;
  std::condition_variable changed;
  Script script;
  // Set when a silent query reaches its wait and cleared only by Reset, so it stays true after the
  // query has returned.
  bool queryWaiting = false;
  // Sticky until Reset: a session opened after a Cancel is answered as cancelled too.
  bool cancelled = false;
  int opened = 0;
  int closed = 0;
  std::vector<int32_t> reads;
  std::vector<std::pair<QString, QString>> log;
};

inline State& The() {
  static State state;
  return state;
}

// Call it only once a silent query has returned. That query waits for `cancelled`, which is
// cleared here, so one that had not yet woken would go back to waiting.
inline void Reset(Script script) {
  State& s = The();
  std::lock_guard lock(s.mutex);
  s.script = std::move(script);
  s.queryWaiting = s.cancelled = false;
  s.opened = s.closed = 0;
  s.reads.clear();
  s.log.clear();
}

// Waits until `ready` holds for the state; false after a minute.
template <typename Ready>
bool WaitFor(Ready ready) {
  State& s = The();
  std::unique_lock lock(s.mutex);
  // `ready` runs with the mutex held, so it must read the state passed to it; calling a function
  // here that locks again would deadlock.
  return s.changed.wait_for(lock, std::chrono::minutes(1), [&] { return ready(s); });
}

inline void Fill(VxLookupError* error, int32_t kind, const char16_t* text) {
  error->kind = kind;
  std::char_traits<char16_t>::copy(error->text, text, std::char_traits<char16_t>::length(text) + 1);
}

// The text as the fake engine gives it, with ":argument" after it when there is one.
inline VxResult FormatText(int32_t id, const vx_char* argument, int32_t, vx_char* buffer,
                           int32_t* length) {
  // The first call passes no buffer and only learns the length; the second needs room for the
  // terminator as well. For "<7>" the size is 3 and the capacity 4.
  int32_t size = 0;
  faketable::detail::GetText(id, nullptr, &size);
  std::u16string text(static_cast<size_t>(size) + 1, u'\0');
  int32_t capacity = size + 1;
  faketable::detail::GetText(id, text.data(), &capacity);
  text.resize(static_cast<size_t>(size));
  if (argument && *argument) text += u":" + std::u16string(argument);
  const auto needed = static_cast<int32_t>(text.size());
  // The length reported leaves out the terminator: "<7>:ab" needs 6, so a capacity of 6 is refused
  // and 7 is enough.
  if (!buffer || *length <= needed) {
    *length = needed;
    return VX_BUFFER_TOO_SMALL;
  }
  text.copy(buffer, text.size());
  buffer[needed] = u'\0';
  *length = needed;
  return VX_OK;
}
inline void LogNameValue(const vx_char* name, const vx_char* value) {
  State& s = The();
  std::lock_guard lock(s.mutex);
  s.log.emplace_back(QString::fromUtf16(name), QString::fromUtf16(value));
  s.changed.notify_all();
}

inline VxResult Open(VxLookupSession** session, VxLookupError* error) {
  State& s = The();
  std::lock_guard lock(s.mutex);
  // Counted before the script is consulted, so failed opens are included, and `closed` need not
  // match.
  ++s.opened;
  s.changed.notify_all();
  if (s.script.openKind != 0) {
    Fill(error, s.script.openKind, u"no provider");
    return VX_GENERAL_ERROR;
  }
  *session = reinterpret_cast<VxLookupSession*>(&s);
  return VX_OK;
}
inline VxResult SetDisc(VxLookupSession*, int32_t, VxLookupError* error) {
  State& s = The();
  std::lock_guard lock(s.mutex);
  if (s.cancelled) return Fill(error, VX_LOOKUP_CANCELLED, u"cancelled"), VX_GENERAL_ERROR;
  if (s.script.discFails) return Fill(error, 1, u"no audio disc"), VX_GENERAL_ERROR;
  return VX_OK;
}
inline VxResult Query(VxLookupSession*, int32_t* count, VxLookupError* error) {
  State& s = The();
  std::unique_lock lock(s.mutex);
  if (s.script.silentQuery) {
    s.queryWaiting = true;
    s.changed.notify_all();
    // The wait releases the mutex, which lets Cancel take it. There is no timeout here.
    s.changed.wait(lock, [&] { return s.cancelled; });
  }
  if (s.cancelled) return Fill(error, VX_LOOKUP_CANCELLED, u"cancelled"), VX_GENERAL_ERROR;
  if (s.script.queryKind != 0) {
    Fill(error, s.script.queryKind, u"refused");
    return VX_GENERAL_ERROR;
  }
  *count = static_cast<int32_t>(s.script.matches.size());
  return VX_OK;
}
inline VxResult Match(VxLookupSession*, int32_t index, VxLookupMatch* match) {
  State& s = The();
  std::lock_guard lock(s.mutex);
  if (index < 0 || index >= static_cast<int32_t>(s.script.matches.size())) return VX_BAD_PARAMETER;
  *match = s.script.matches[static_cast<size_t>(index)];
  return VX_OK;
}
inline VxResult Read(VxLookupSession*, int32_t index, int32_t* handle, VxLookupError* error) {
  State& s = The();
  std::lock_guard lock(s.mutex);
  // Recorded before any failure, so refused and cancelled attempts appear too. With readFailures
  // at 2, three reads of index 0 record 0, 0, 0 and only the third yields a handle, 100.
  s.reads.push_back(index);
  s.changed.notify_all();
  if (s.cancelled) return Fill(error, VX_LOOKUP_CANCELLED, u"cancelled"), VX_GENERAL_ERROR;
  if (s.script.readFailures > 0) {
    --s.script.readFailures;
    Fill(error, 3, u"entry gone");
    return VX_GENERAL_ERROR;
  }
  *handle = 100 + index;
  return VX_OK;
}
inline void Cancel(VxLookupSession*) {
  State& s = The();
  std::lock_guard lock(s.mutex);
  s.cancelled = true;
  s.changed.notify_all();
}
inline void Close(VxLookupSession*) {
  State& s = The();
  std::lock_guard lock(s.mutex);
  ++s.closed;
  s.changed.notify_all();
}

inline VxDialogsTable Table() {
  // Starts from the plain table, so its callbacks and recorder functions keep working beside the
  // lookup.
  VxDialogsTable table = faketable::Table();
  table.FormatText = &FormatText;
  table.LogNameValue = &LogNameValue;
  table.LookupOpen = &Open;
  table.LookupSetDisc = &SetDisc;
  table.LookupQuery = &Query;
  table.LookupMatch = &Match;
  table.LookupRead = &Read;
  table.LookupCancel = &Cancel;
  table.LookupClose = &Close;
  return table;
}

inline VxLookupMatch MatchOf(const char16_t* category, const char16_t* artist,
                             const char16_t* title, const char16_t* discId) {
  VxLookupMatch match{};
  auto put = [](vx_char* to, const char16_t* text) {
    std::char_traits<char16_t>::copy(to, text, std::char_traits<char16_t>::length(text) + 1);
  };
  put(match.category, category);
  put(match.artist, artist);
  put(match.title, title);
  put(match.discId, discId);
  return match;
}

}  // namespace fakelookup
