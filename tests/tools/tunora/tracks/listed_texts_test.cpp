// A playlist's and a cue sheet's texts reach the tracks that the adding window made of their
// entries, whichever way an entry names its file, and the tags stay where they give none.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "playlist/cue_sheet.h"
#include "playlist/playlist_files.h"
#include "tunora/adding_window.h"
#include "tunora/track_rules.h"

namespace tunora {
namespace {

// Missing folders are made first, because opening a file for writing does not create them. The
// function returns void because ASSERT_TRUE needs that, and a failure leaves only this helper, not
// its caller.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Every audio file is taken, with the tags "Tag artist" and "Tag title".
TrackProbe Taken(const QString& path) {
  // A default probe is neither added nor refused, so the window passes the entry over without a
  // row or a log line. IsAudioFile wants a file that exists, which is why the fixture writes real
  // ones.
  TrackProbe probe;
  if (!IsAudioFile(path)) return probe;
  probe.outcome = TrackProbe::Outcome::kAdded;
  probe.seconds = 60;
  probe.tags = {QStringLiteral("Tag artist"), QStringLiteral("Tag title")};
  return probe;
}

// What the window does with a list it loads: the adding window over its entries, then their
// texts onto the tracks added.
void Load(TrackList& list, const std::vector<ListedTexts>& listed) {
  QStringList paths;
  for (const ListedTexts& entry : listed) paths << entry.path;
  // The row count is taken before adding, so texts go only onto the new rows. Entries that were
  // passed over have no row but are still in the listed texts, so row and entry numbers can drift
  // apart: three entries may give two tracks.
  const int first = list.Count();
  // Taken never refuses a file, so the window closes by itself; a refusal would keep it open and
  // the loop below would not end.
  AddingWindow adding(list, paths, &Taken, AddingOptions{});
  adding.show();
  while (adding.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ApplyListedTexts(list, first, listed);
}

QStringList Texts(const TrackList& list) {
  QStringList texts;
  for (int row = 0; row < list.Count(); ++row) texts << list.At(row).TrackText(row);
  return texts;
}

class ListedTextsTest : public ::testing::Test {
 protected:
  // One byte is enough content, since Taken looks at the name and at whether the file exists, and
  // does not read it.
  ListedTextsTest() {
    for (const char* name : {"music/a.flac", "music/sub/b.mp3", "c.ogg", "music/ünï.wav",
                             "far/d.wav", "music/e.m4a"}) {
      WriteFile(root_.filePath(QString::fromUtf8(name)), "x");
    }
  }
  QString Path(const char* name) const { return root_.filePath(QString::fromUtf8(name)); }
  QTemporaryDir root_;
};

TEST_F(ListedTextsTest, ExtendedM3uEntriesOfEveryFormKeepTheirTexts) {
  // The entries name their files in turn by plain relative path, "./" with CRLF line ends, "../",
  // an encoded file URL and an absolute path. Then "gone.wav" has no file and "e.m4a" has no text
  // line, so seven entries give six rows and the last keeps its tags.
  const QByteArray m3u8 =
      "#EXTM3U\n"
      "#EXTINF:10,Jay-Z - Song - Part 1\na.flac\n"
      "#EXTINF:10,Sub - B\r\n./sub/b.mp3\r\n"
      "#EXTINF:10,Up - C\n../c.ogg\n"
      "#EXTINF:10,Non - ASCII\n" +
      QUrl::fromLocalFile(Path("music/ünï.wav")).toEncoded() +
      "\n"
      "#EXTINF:10,Far - D\n" +
      Path("far/d.wav").toUtf8() +
      "\n"
      "gone.wav\n"
      "e.m4a\n";
  WriteFile(Path("music/list.m3u8"), m3u8);
  const playlist::ReadResult read = playlist::ReadPlaylist(Path("music/list.m3u8"));
  ASSERT_EQ(read.error, playlist::ReadResult::Error::None);
  TrackList list;
  Load(list, TextsOf(read.entries));
  EXPECT_EQ(Texts(list),
            QStringList({"01. Jay-Z - Song - Part 1", "02. Sub - B", "03. Up - C",
                         "04. Non - ASCII", "05. Far - D", "06. Tag artist - Tag title"}));
}

TEST_F(ListedTextsTest, PlsWithoutATitleKeepsTheTagsOne) {
  // Title1 replaces only the title, so the performer still comes from the tags. Title2 belongs to
  // a missing file and must not slip onto sub/b.mp3, which becomes row 2.
  WriteFile(Path("music/list.pls"),
            "[playlist]\r\nNumberOfEntries=3\r\nFile1=a.flac\r\nTitle1=Listed\r\n"
            "File2=missing.wav\r\nTitle2=Gone\r\nFile3=sub/b.mp3\r\n");
  TrackList list;
  Load(list, TextsOf(playlist::ReadPlaylist(Path("music/list.pls")).entries));
  EXPECT_EQ(Texts(list), QStringList({"01. Tag artist - Listed", "02. Tag artist - Tag title"}));
}

TEST_F(ListedTextsTest, CueSheetFilesTakeTheirBlocksLastTexts) {
  // Of the two TITLE lines in track 1 the later one counts. The PERFORMER and TITLE ahead of the
  // first FILE describe the album, so track 2, which has neither, keeps its tags instead of taking
  // those.
  WriteFile(Path("music/disc.cue"),
            "PERFORMER \"Album artist\"\nTITLE \"Album\"\n"
            "FILE \"a.flac\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"First\"\n    TITLE \"Last\"\n"
            "    PERFORMER \"Cue artist\"\n    INDEX 01 00:00:00\n"
            "FILE \"sub/b.mp3\" MP3\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
  const playlist::CueReadResult read = playlist::ReadCueSheet(Path("music/disc.cue"));
  ASSERT_EQ(read.error, playlist::ReadResult::Error::None);
  TrackList list;
  Load(list, TextsOf(read.sheet));
  EXPECT_EQ(Texts(list), QStringList({"01. Cue artist - Last", "02. Tag artist - Tag title"}));
  EXPECT_EQ(read.sheet.album.title, QStringLiteral("Album"));
}

}  // namespace
}  // namespace tunora
