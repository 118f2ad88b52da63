// The track list's rules beyond its model: the selection, the clipboard text, dropped and
// pasted names, and the texts that playlists and cue sheets give the tracks they added.
#include "tunora/track_rules.h"

#include <gtest/gtest.h>

namespace tunora {
namespace {

// The path is the name under /music/, which is how the listed entries further down find a track.
// Title and performer stay empty unless a test sets them.
Track Make(const QString& name, int seconds) {
  Track track;
  track.name = name;
  track.sourcePath = QStringLiteral("/music/") + name;
  track.seconds = seconds;
  track.pause = 2;
  return track;
}

TrackList& Fill(TrackList& list, int count) {
  // The lengths differ, 230, 231, 232 and so on, so a wrong row shows up in the play time.
  for (int i = 0; i < count; ++i) {
    list.Append(Make(QStringLiteral("t%1.wav").arg(i), 230 + i));
  }
  return list;
}

TEST(TrackSelection, SummaryCountsTracksAndTheirPlayTime) {
  TrackList list;
  Fill(list, 3);
  EXPECT_EQ(SelectionSummary(list, {}), QString());
  // 230 + 231 = 461 seconds, which is 7 minutes 41. The blank at the end is part of the text.
  EXPECT_EQ(SelectionSummary(list, {0, 1}), QStringLiteral("Selected: 2 tracks, 07:41 "));
  EXPECT_EQ(SelectionSummary(list, {2}), QStringLiteral("Selected: 1 track, 03:52 "));
  // A row named twice counts once and row 7 is beyond the three tracks, which leaves the 232
  // seconds of row 2.
  EXPECT_EQ(SelectionSummary(list, {2, 2, 7}), QStringLiteral("Selected: 1 track, 03:52 "));
}

TEST(TrackSelection, UpAndDownStopAtTheEnds) {
  struct Case {
    int count;
    std::vector<int> selected;
    bool any, up, down;
  };
  // The first row cannot go up and the last cannot go down, so selecting all three allows neither.
  // A row outside the list, such as 5 of 3, counts as no selection.
  const Case cases[] = {
      {3, {}, false, false, false},       {3, {0}, true, false, true},
      {3, {1}, true, true, true},         {3, {2}, true, true, false},
      {3, {0, 1, 2}, true, false, false}, {1, {0}, true, false, false},
      {3, {5}, false, false, false},
  };
  for (const Case& c : cases) {
    const TrackCommands commands = CommandsFor(c.count, c.selected);
    EXPECT_EQ(commands.anySelected, c.any);
    EXPECT_EQ(commands.up, c.up);
    EXPECT_EQ(commands.down, c.down);
  }
}

TEST(TrackClipboard, ArrangerAndComposerOnlyWhenBothAreGiven) {
  TrackList list;
  Fill(list, 3);
  Track track = list.At(0);
  track.arranger = QStringLiteral("Arr");
  track.composer = QStringLiteral("Comp");
  list.SetTrack(0, track);
  track = list.At(1);
  // With only one of the two texts set, the line falls back to the track's name.
  track.arranger = QStringLiteral("Only");
  list.SetTrack(1, track);
  EXPECT_EQ(TrackListText(list), QStringLiteral("01. Arr-Comp\n02. t1.wav\n03. t2.wav"));
}

TEST(TrackDrops, PlaylistCueSheetOrTracks) {
  using Kind = DropPlan::Kind;
  struct Case {
    QStringList names;
    bool pasted;
    Kind kind;
    QString list;
    int tracks;
  };
  const QString m3u = QStringLiteral("/a/list.M3U");
  const QString cue = QStringLiteral("/a/disc.Cue");
  const QString wav = QStringLiteral("/a/x.wav");
  // The same playlist and audio file give plain tracks when dropped but open the playlist when
  // pasted. A cue sheet in first place wins both ways; dropped in second place it does not. Where
  // a list is chosen, the names beside it are not passed on as tracks, hence the 0.
  const Case cases[] = {
      {{m3u}, false, Kind::kPlaylist, m3u, 0},
      {{QStringLiteral("/a/l.pls")}, false, Kind::kPlaylist, QStringLiteral("/a/l.pls"), 0},
      // A playlist dropped beside an audio file is no audio file: the adding window skips it.
      {{m3u, wav}, false, Kind::kTracks, {}, 2},
      {{m3u, wav}, true, Kind::kPlaylist, m3u, 0},
      {{cue, wav}, false, Kind::kCueSheet, cue, 0},
      {{cue, wav}, true, Kind::kCueSheet, cue, 0},
      {{wav, cue}, false, Kind::kTracks, {}, 2},
      {{}, true, Kind::kTracks, {}, 0},
  };
  for (const Case& c : cases) {
    const DropPlan plan = c.pasted ? PlanPasted(c.names) : PlanDropped(c.names);
    EXPECT_EQ(plan.kind, c.kind) << c.names.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(plan.list, c.list);
    EXPECT_EQ(plan.tracks.size(), c.tracks);
  }
}

TEST(TrackListedTexts, ReachTheAddedTracksAndKeepTagsWhereTheListHasNone) {
  TrackList list;
  list.Append(Make(QStringLiteral("before.wav"), 10));  // in the list before: untouched
  Track tagged = Make(QStringLiteral("a.wav"), 10);
  tagged.title = QStringLiteral("Tag title");
  tagged.performer = QStringLiteral("Tag artist");
  list.Append(tagged);
  // b.wav was listed but could not be added; c.wav is listed twice.
  list.Append(Make(QStringLiteral("c.wav"), 10));
  list.Append(Make(QStringLiteral("c.wav"), 10));
  const std::vector<ListedTexts> listed = {
      {QStringLiteral("/music/a.wav"), {}, QStringLiteral("Jay-Z")},
      {QStringLiteral("/music/before.wav"), QStringLiteral("Wrong"), {}},
      {QStringLiteral("/music/b.wav"), QStringLiteral("B"), {}},
      {QStringLiteral("/music/c.wav"), QStringLiteral("First"), {}},
      {QStringLiteral("/music/c.wav"), QStringLiteral("Second"), QStringLiteral("P")},
  };
  // The 1 is the row of the first added track, so the entry for before.wav changes nothing
  // although row 0 has that path.
  ApplyListedTexts(list, 1, listed);
  EXPECT_EQ(list.At(0).title, QString());
  EXPECT_EQ(list.At(1).title, QStringLiteral("Tag title"));
  EXPECT_EQ(list.At(1).performer, QStringLiteral("Jay-Z"));
  // Entries with the same path are used up in order: the first c.wav goes to row 2, the second to
  // row 3, and its performer must not reach row 2.
  EXPECT_EQ(list.At(2).title, QStringLiteral("First"));
  EXPECT_EQ(list.At(2).performer, QString());
  EXPECT_EQ(list.At(3).title, QStringLiteral("Second"));
  EXPECT_EQ(list.At(3).performer, QStringLiteral("P"));
  EXPECT_EQ(list.At(3).TrackText(3), QStringLiteral("04. P - Second"));

  // A cue sheet's file without a TITLE keeps the tag's title.
  playlist::CueSheet sheet;
  sheet.files.push_back({});
  sheet.files.back().path = QStringLiteral("/music/a.wav");
  // This becomes the performer of the file's track and replaces the one the earlier list gave it.
  sheet.files.back().lastPerformer = QStringLiteral("Cue artist");
  ApplyListedTexts(list, 1, TextsOf(sheet));
  EXPECT_EQ(list.At(1).title, QStringLiteral("Tag title"));
  EXPECT_EQ(list.At(1).performer, QStringLiteral("Cue artist"));
}

}  // namespace
}  // namespace tunora
