/*
 * Holds the decisions around the track list that need no widget: what a selection summary says,
 * which commands are open, whether dropped or pasted names are a list or tracks, and how listed
 * texts reach tracks already added. TextsOf() brings playlists and cue sheets into the one form
 * that ApplyListedTexts() takes. That function alone changes the list, through SetTrack().
 */
#include "tunora/track_rules.h"

#include <QFileInfo>
#include <algorithm>
#include <set>

namespace tunora {
namespace {

QString TwoDigits(int number) { return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')); }

bool HasSuffix(const QString& name, const char* suffix) {
  return QFileInfo(name).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool IsPlaylist(const QString& name) { return playlist::FormatOf(name).has_value(); }
bool IsCueSheet(const QString& name) { return HasSuffix(name, "cue"); }

// With playlistAlone, as for a drop, a playlist counts only when it is the single name; a paste
// takes it whenever it comes first and leaves the other names out. A cue sheet needs only to come
// first in both cases.
DropPlan Plan(const QStringList& names, bool playlistAlone) {
  DropPlan plan;
  if (names.isEmpty()) return plan;
  const bool playlistFirst =
      playlistAlone ? names.size() == 1 && IsPlaylist(names.first()) : IsPlaylist(names.first());
  if (playlistFirst) {
    plan.kind = DropPlan::Kind::kPlaylist;
    plan.list = names.first();
  } else if (IsCueSheet(names.first())) {
    plan.kind = DropPlan::Kind::kCueSheet;
    plan.list = names.first();
  } else {
    plan.tracks = names;
  }
  return plan;
}

}  // namespace

QString SelectionSummary(const TrackList& list, const std::vector<int>& selected,
                         const SelectionWords& words) {
  // The set counts a row once however often it is given. Tracks of 200 and 250 seconds add up to
  // 07:30; pauses are not included.
  const std::set<int> rows(selected.begin(), selected.end());
  int count = 0;
  int seconds = 0;
  for (int row : rows) {
    if (row < 0 || row >= list.Count()) continue;
    ++count;
    seconds += list.At(row).seconds;
  }
  if (count == 0) return {};
  return words.selected + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') +
         (count == 1 ? words.track : words.tracks) + QStringLiteral(", ") + FormatTime(seconds) +
         QLatin1Char(' ');
}

TrackCommands CommandsFor(int count, const std::vector<int>& selected) {
  TrackCommands commands;
  std::set<int> rows;
  for (int row : selected) {
    if (row >= 0 && row < count) rows.insert(row);
  }
  if (rows.empty()) return commands;
  commands.anySelected = true;
  // These are the limits MoveUp() and MoveDown() keep: rows 0 and 2 of three can go neither way.
  commands.up = *rows.begin() > 0;
  commands.down = *rows.rbegin() < count - 1;
  return commands;
}

QString TrackListText(const TrackList& list) {
  QStringList lines;
  for (int row = 0; row < list.Count(); ++row) {
    const Track& track = list.At(row);
    const QString what = !track.arranger.isEmpty() && !track.composer.isEmpty()
                             ? track.arranger + QLatin1Char('-') + track.composer
                             : track.name;
    lines << TwoDigits(row + 1) + QStringLiteral(". ") + what;
  }
  return lines.join(QLatin1Char('\n'));
}

DropPlan PlanDropped(const QStringList& names) { return Plan(names, true); }
DropPlan PlanPasted(const QStringList& names) { return Plan(names, false); }

std::vector<ListedTexts> TextsOf(const std::vector<playlist::Entry>& entries) {
  std::vector<ListedTexts> listed;
  listed.reserve(entries.size());
  for (const playlist::Entry& entry : entries) {
    listed.push_back({entry.path, entry.title, entry.performer});
  }
  return listed;
}

std::vector<ListedTexts> TextsOf(const playlist::CueSheet& sheet) {
  std::vector<ListedTexts> listed;
  listed.reserve(sheet.files.size());
  for (const playlist::CueFile& file : sheet.files) {
    listed.push_back({file.path, file.lastTitle, file.lastPerformer});
  }
  return listed;
}

void ApplyListedTexts(TrackList& list, int firstAdded, const std::vector<ListedTexts>& listed) {
  size_t next = 0;  // the first listed entry not yet matched: the rows follow the list's order
  for (int row = std::max(firstAdded, 0); row < list.Count(); ++row) {
    Track track = list.At(row);
    // The search starts behind the last match, so a file listed twice gets each entry's own texts:
    // with a, b, a listed and a, a added, the rows take entries 0 and 2.
    size_t match = next;
    while (match < listed.size() && listed[match].path != track.sourcePath) ++match;
    // A track that is not listed leaves next where it was, so the tracks after it can still find
    // their entries.
    if (match == listed.size()) continue;
    next = match + 1;
    // An empty listed text keeps what the track already has.
    if (!listed[match].title.isEmpty()) track.title = listed[match].title;
    if (!listed[match].performer.isEmpty()) track.performer = listed[match].performer;
    list.SetTrack(row, track);
  }
}

}  // namespace tunora
