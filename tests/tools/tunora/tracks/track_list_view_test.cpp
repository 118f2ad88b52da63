// The track list's view: dragging rows reorders them by the list's rule and keeps them
// selected, a column title sorts with the selection kept, Enter reports the row, and files from
// a file manager are handed on.
#include "tunora/track_list_view.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace tunora {
namespace {

// The using-declaration makes DropRow callable from the tests.
class View : public TrackListView {
 public:
  using TrackListView::DropRow;
};

class TrackListViewTest : public ::testing::Test {
 protected:
  // Ten is subtracted before each assignment, so a.wav to d.wav last 30, 20, 10 and 0 seconds.
  // Name order is thus the reverse of length order, and a sort by length visibly moves every row.
  TrackListViewTest() {
    int seconds = 40;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
      Track track;
      track.name = QString::fromLatin1(name);
      track.sourcePath = QStringLiteral("/music/") + track.name;
      track.seconds = seconds -= 10;
      list_.Append(track);
    }
    view_.SetList(&list_);
    view_.resize(500, 300);
    view_.show();
  }
  QStringList Names() const {
    QStringList names;
    for (const Track& track : list_.Tracks()) names << track.name;
    return names;
  }

  // The view is given this list's address. Members are destroyed in reverse order, so the list
  // must stay declared first to outlive the view.
  TrackList list_;
  View view_;
};

TEST_F(TrackListViewTest, DraggedRowsMoveOnceAndStaySelected) {
  QSignalSpy selection(&view_, &TrackListView::SelectionChanged);
  view_.SelectRows({0, 1});
  // Emitting the signal stands in for a mouse drag. The 3 counts rows as they are before the move:
  // a.wav and b.wav go in front of d.wav and end up in rows 1 and 2.
  emit view_.RowsDropped(3);
  EXPECT_EQ(Names(), QStringList({"c.wav", "a.wav", "b.wav", "d.wav"}));
  EXPECT_EQ(view_.SelectedRows(), (std::vector<int>{1, 2}));
  // Dropped on a selected row: the rows stay, none is lost.
  emit view_.RowsDropped(2);
  EXPECT_EQ(Names(), QStringList({"c.wav", "a.wav", "b.wav", "d.wav"}));
  EXPECT_EQ(view_.SelectedRows(), (std::vector<int>{1, 2}));
  // Below the last row: to the end.
  const QRect last = view_.visualRect(list_.index(3, 0));
  // A point on a row gives that row's number. One below the last row gives 4, the row count, which
  // as a target means the end of the list.
  EXPECT_EQ(view_.DropRow(last.center()), 3);
  const int below = view_.DropRow(last.bottomLeft() + QPoint(5, 40));
  EXPECT_EQ(below, 4);
  emit view_.RowsDropped(below);
  EXPECT_EQ(Names(), QStringList({"c.wav", "d.wav", "a.wav", "b.wav"}));
  EXPECT_EQ(view_.SelectedRows(), (std::vector<int>{2, 3}));
  EXPECT_GT(selection.count(), 0);
}

TEST_F(TrackListViewTest, ColumnTitlesSortAndTheSelectionFollows) {
  view_.SelectRows({0});  // a.wav, the longest
  QHeaderView* header = view_.header();
  // The header's viewport receives the mouse, so the click goes there, 5 pixels inside the
  // column's left edge.
  const auto click = [header](int column) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  };
  // Ascending length turns the list round, and the selected a.wav goes from row 0 to row 3.
  click(TrackList::kLengthColumn);
  EXPECT_EQ(Names(), QStringList({"d.wav", "c.wav", "b.wav", "a.wav"}));
  EXPECT_EQ(view_.SelectedRows(), (std::vector<int>{3}));
  // The track number is only the position, so this title changes no order and the first row still
  // reads "01".
  click(TrackList::kTrackColumn);
  EXPECT_EQ(Names(), QStringList({"d.wav", "c.wav", "b.wav", "a.wav"}));
  EXPECT_EQ(list_.data(list_.index(0, TrackList::kTrackColumn), Qt::DisplayRole).toString(),
            QStringLiteral("01"));
}

TEST_F(TrackListViewTest, EnterReportsTheRowAndFilesFromOutsideAreHandedOn) {
  QSignalSpy opened(&view_, &TrackListView::Opened);
  view_.SelectRows({2});
  view_.setFocus();
  QTest::keyClick(&view_, Qt::Key_Return);
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.at(0).at(0).toInt(), 2);

  QSignalSpy dropped(&view_, &TrackListView::FilesDropped);
  QMimeData mime;
  // Only the local file is handed on, as a plain path; the web address is left out.
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/new.flac")),
                QUrl(QStringLiteral("https://example.invalid/x.mp3"))});
  // The events keep only a pointer to the MIME data, which must therefore live until both are
  // sent. They go to the viewport, where an item view receives its drops.
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view_.viewport(), &enter);
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view_.viewport(), &drop);
  ASSERT_EQ(dropped.count(), 1);
  EXPECT_EQ(dropped.at(0).at(0).toStringList(), QStringList({"/music/new.flac"}));
  EXPECT_EQ(list_.Count(), 4);  // the window decides what they are
}

}  // namespace
}  // namespace tunora
