// The track list's rules: numbering, totals against the three disc sizes, moving and sorting.
#include "tunora/track_list.h"

#include <gtest/gtest.h>

namespace tunora {
namespace {

Track Make(const QString& name, int seconds, int pause = 0) {
  Track track;
  track.name = name;
  track.sourcePath = QStringLiteral("/music/") + name;
  track.seconds = seconds;
  track.pause = pause;
  return track;
}

QStringList Names(const TrackList& list) {
  QStringList names;
  for (const Track& track : list.Tracks()) names << track.name;
  return names;
}

TEST(TrackTexts, NumberPerformerAndTitle) {
  Track track = Make(QStringLiteral("a.wav"), 205);
  EXPECT_EQ(track.LengthText(), QStringLiteral("03:25"));
  EXPECT_EQ(track.TrackText(2), QStringLiteral("03"));
  track.title = QStringLiteral("Song");
  EXPECT_EQ(track.TrackText(2), QStringLiteral("03. Song"));
  track.performer = QStringLiteral("Band");
  EXPECT_EQ(track.TrackText(2), QStringLiteral("03. Band - Song"));
  EXPECT_EQ(FormatTime(3730), QStringLiteral("62:10"));
  EXPECT_EQ(FormatTime(6000), QStringLiteral("100:00"));
}

TEST(TrackTotals, FitAgainstTheDiscSizes) {
  struct Case {
    std::vector<int> seconds;
    int pause;
    int item;
    int total, free, percent;
  };
  const Case cases[] = {
      {{240, 240, 240}, 2, 1, 726, 4074, 15},  // 12:06, 67 minutes available
      {{4800}, 0, 1, 4800, 0, 100},            // exactly full: red, 0 minutes required
      {{4799}, 0, 1, 4799, 1, 99},
      {{4500}, 0, 0, 4500, -60, 100},  // 74 minutes: 1 minute required
      {{4500}, 0, 7, 4500, 300, 93},   // no item: 80 minutes
  };
  for (const Case& c : cases) {
    std::vector<Track> tracks;
    for (int s : c.seconds) tracks.push_back(Make(QStringLiteral("x.wav"), s, c.pause));
    const Totals totals = ComputeTotals(tracks, c.item);
    EXPECT_EQ(totals.totalSeconds, c.total);
    EXPECT_EQ(totals.freeSeconds, c.free);
    EXPECT_EQ(totals.percent, c.percent);
  }
  EXPECT_EQ(FormatMinutes(4074), QStringLiteral("67"));
}

TEST(TrackMoves, UpDownAndDragKeepTheirBounds) {
  TrackList list;
  for (const char* name : {"a", "b", "c", "d"}) list.Append(Make(QString::fromLatin1(name), 1));
  EXPECT_EQ(list.MoveUp({0, 2}), (std::vector<int>{0, 2}));  // the first row cannot go up
  EXPECT_EQ(Names(list), QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(list.MoveUp({1, 3}), (std::vector<int>{0, 2}));
  EXPECT_EQ(Names(list), QStringList({"b", "a", "d", "c"}));
  EXPECT_EQ(list.MoveDown({1, 3}), (std::vector<int>{1, 3}));  // the last row cannot go down
  EXPECT_EQ(list.MoveDown({0, 1}), (std::vector<int>{1, 2}));
  EXPECT_EQ(Names(list), QStringList({"d", "b", "a", "c"}));
  // Two rows dragged below a later one move once each, in order.
  EXPECT_EQ(list.MoveBefore({0, 1}, 4), (std::vector<int>{2, 3}));
  EXPECT_EQ(Names(list), QStringList({"a", "c", "d", "b"}));
  // Dropped on a row that is itself dragged: the rows stay where they are, none is lost.
  EXPECT_EQ(list.MoveBefore({1, 2}, 1), (std::vector<int>{1, 2}));
  EXPECT_EQ(Names(list), QStringList({"a", "c", "d", "b"}));
  EXPECT_EQ(list.MoveBefore({3}, 0), (std::vector<int>{0}));
  EXPECT_EQ(Names(list), QStringList({"b", "a", "c", "d"}));
}

TEST(TrackSort, ByNameOrLengthAndTwiceDescending) {
  TrackList list;
  list.Append(Make(QStringLiteral("b.wav"), 30));
  list.Append(Make(QStringLiteral("A.wav"), 10));
  list.Append(Make(QStringLiteral("c.wav"), 20));
  list.SortBy(TrackList::kTrackColumn);
  EXPECT_EQ(Names(list), QStringList({"b.wav", "A.wav", "c.wav"}));
  // The selected rows are followed to where the sort puts them.
  EXPECT_EQ(list.SortBy(TrackList::kLengthColumn, {0, 2}), (std::vector<int>{1, 2}));
  EXPECT_EQ(Names(list), QStringList({"A.wav", "c.wav", "b.wav"}));
  list.SortBy(TrackList::kLengthColumn);
  EXPECT_EQ(Names(list), QStringList({"b.wav", "c.wav", "A.wav"}));
  list.SortBy(TrackList::kSourceColumn);
  EXPECT_EQ(Names(list), QStringList({"A.wav", "b.wav", "c.wav"}));
  EXPECT_EQ(list.data(list.index(0, TrackList::kTrackColumn), Qt::DisplayRole).toString(),
            QStringLiteral("01"));
  // The first click on any column sorts ascending, the title's too.
  TrackList fresh;
  fresh.Append(Make(QStringLiteral("b.wav"), 1));
  fresh.Append(Make(QStringLiteral("a.wav"), 1));
  fresh.SortBy(TrackList::kTitleColumn);
  EXPECT_EQ(Names(fresh), QStringList({"a.wav", "b.wav"}));
}

}  // namespace
}  // namespace tunora
