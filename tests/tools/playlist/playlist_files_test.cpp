// Playlist files: every layout and encoding that we read resolves to the same regular files,
// relative to the playlist's own folder; what is written reads back; hostile files are bounded.
#include "playlist/playlist_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "framework/host_paths.h"
#include "support/scratch.h"

namespace playlist {
namespace {

using namespace std::string_literals;

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Host(const QString& path) { return framework::ToHostPath(path).toStdString(); }

// root/music/{a.mp3, space name.mp3, sub/b.mp3, folder/c.mp3}, root/lists/{été.mp3, café.mp3,
// raw\xFF.mp3, a pipe, the link deep to music/sub} and the playlists in root/lists. The current
// folder is root, so that an entry resolved against it instead of the playlist's folder would be
// found.
class PlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    scratch_.setAutoRemove(false);
    root_ = Host(scratch_.path());
    for (const char* folder : {"/music", "/music/sub", "/music/folder", "/lists", "/lists/music"})
      ASSERT_EQ(::mkdir((root_ + folder).c_str(), 0755), 0);
    for (const char* file :
         {"/music/a.mp3", "/music/space name.mp3", "/music/sub/b.mp3", "/music/folder/c.mp3",
          "/lists/\xC3\xA9t\xC3\xA9.mp3", "/lists/caf\xC3\xA9.mp3", "/lists/raw\xFF.mp3"})
      Put(root_ + file, "x");
    ASSERT_EQ(::symlink((root_ + "/music/sub").c_str(), (root_ + "/lists/deep").c_str()), 0);
    ASSERT_EQ(::mkfifo((root_ + "/lists/pipe.mp3").c_str(), 0644), 0);
    previous_ = QDir::currentPath();
    QDir::setCurrent(scratch_.path());
  }
  void TearDown() override {
    QDir::setCurrent(previous_);
    testsupport::RemoveTree(root_);  // the pipe too
  }

  // Writes `bytes` as lists/`name` ("{root}" stands for the scratch folder) and reads it.
  ReadResult Read(const std::string& name, std::string bytes) {
    for (size_t at; (at = bytes.find("{root}")) != std::string::npos;) bytes.replace(at, 6, root_);
    Put(root_ + "/lists/" + name, bytes);
    return ReadPlaylist(
        framework::FromHostPath(QByteArray::fromStdString(root_ + "/lists/" + name)));
  }
  std::vector<std::string> Paths(const ReadResult& result) {
    std::vector<std::string> paths;
    for (const Entry& entry : result.entries) {
      const std::string path = Host(entry.path);
      paths.push_back(path.starts_with(root_) ? path.substr(root_.size()) : path);
    }
    return paths;
  }

  QTemporaryDir scratch_;
  std::string root_;
  QString previous_;
};

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> expected;  // below the scratch folder
};

TEST_F(PlaylistTest, EntriesResolveToRegularFilesBesideThePlaylist) {
  const std::vector<Case> cases = {
      // NumberOfEntries lies high: only the keys present count, in index order, keys and
      // section name case ignored; other sections and Length keys are not entries.
      {"lying.pls",
       "[Other]\r\nFile1=../music/sub/b.mp3\r\n[playlist]\r\nNumberOfEntries=99999999999\r\n"
       "file3={root}/music/sub/b.mp3\r\nFile1=../music/a.mp3\r\nTitle1=A\r\nLength1=3\r\n"
       "File2=missing.mp3\r\nFILE1=../music/folder/c.mp3\r\nFile01=../music/a.mp3\r\n",
       {"/music/a.mp3", "/music/sub/b.mp3"}},
      // NumberOfEntries lies low: entries past it are not read.
      {"short.pls",
       "[playlist]\nFile1=../music/a.mp3\nFile2=../music/sub/b.mp3\nNumberOfEntries=1\n",
       {"/music/a.mp3"}},
      {"none.pls", "[playlist]\nFile1=../music/a.mp3\n", {}},
      // Two billion entries declared, two given: those two, read as fast as any other.
      {"billions.pls",
       "[playlist]\nNumberOfEntries=2000000000\nFile1=../music/a.mp3\nFile2=../music/sub/b.mp3\n",
       {"/music/a.mp3", "/music/sub/b.mp3"}},
      // Extended M3U with CR LF and blank lines; "./", "../", "\" separators, absolute paths
      // and repeats are taken; "music/a.mp3" exists only below the current folder. ".." is
      // tidied away unless a link makes it lead elsewhere.
      {"mixed.m3u",
       "#EXTM3U\r\n#EXTINF:215,Artist - Title\r\n../music/a.mp3\r\n\r\n   \r\nmusic/a.mp3\r\n"
       "./\xC3\xA9t\xC3\xA9.mp3\r\n..\\music\\sub\\b.mp3\r\n{root}/music/a.mp3\r\n"
       "{root}/music/../music/./a.mp3\r\ndeep/../a.mp3\r\n",
       {"/music/a.mp3", "/lists/\xC3\xA9t\xC3\xA9.mp3", "/music/sub/b.mp3", "/music/a.mp3",
        "/music/a.mp3", "/lists/deep/../a.mp3"}},
      // Folders, pipes, devices and missing files are no entries; nor are NUL-bearing lines.
      {"things.m3u",
       "../music/folder\n../music\nmusic\npipe.mp3\n/dev/null\ngone.mp3\n../music/a.mp3\0x\n"
       "../music/a.mp3/\n"s,
       {}},
      // UTF-8 without a mark: an M3U8 always, an M3U when it is valid UTF-8; a non-ASCII first
      // letter is a name like any other. Invalid bytes of an M3U8 name the file they spell.
      {"utf8.m3u8",
       "\xC3\xA9t\xC3\xA9.mp3\ncaf\xC3\xA9.mp3\nraw\xFF.mp3\n",
       {"/lists/\xC3\xA9t\xC3\xA9.mp3", "/lists/caf\xC3\xA9.mp3", "/lists/raw\xFF.mp3"}},
      {"utf8.m3u", "\xC3\xA9t\xC3\xA9.mp3\n", {"/lists/\xC3\xA9t\xC3\xA9.mp3"}},
      // Not UTF-8: Windows-1252.
      {"ansi.m3u",
       "caf\xE9.mp3\r\n\xE9t\xE9.mp3\r\n",
       {"/lists/caf\xC3\xA9.mp3", "/lists/\xC3\xA9t\xC3\xA9.mp3"}},
      {"ansi.pls",
       "[playlist]\r\nNumberOfEntries=1\r\nFile1=caf\xE9.mp3\r\n",
       {"/lists/caf\xC3\xA9.mp3"}},
      // Byte-order marks.
      {"mark.m3u8", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9.mp3\n", {"/lists/\xC3\xA9t\xC3\xA9.mp3"}},
      {"mark.m3u", "\xEF\xBB\xBF#EXTM3U\ncaf\xC3\xA9.mp3\n", {"/lists/caf\xC3\xA9.mp3"}},
      {"le.m3u",
       "\xFF\xFE\xE9\0t\0\xE9\0.\0m\0p\0\x33\0\r\0\n\0"s,
       {"/lists/\xC3\xA9t\xC3\xA9.mp3"}},
      {"be.m3u8", "\xFE\xFF\0c\0a\0f\0\xE9\0.\0m\0p\0\x33"s, {"/lists/caf\xC3\xA9.mp3"}},
      // Local file URLs, percent-decoded; other hosts and other schemes are skipped.
      {"urls.m3u",
       "file://{root}/music/space%20name.mp3\nFILE://localhost{root}/music/a.mp3\n"
       "file:{root}/music/sub/b.mp3\nfile://elsewhere{root}/music/a.mp3\n"
       "http://example.com/a.mp3\nsmb://host/share/a.mp3\nfile://{root}/music/a.mp3%00x\n"
       "file://{root}/music/folder\n",
       {"/music/space name.mp3", "/music/a.mp3", "/music/sub/b.mp3"}},
  };
  for (const Case& c : cases) {
    const ReadResult result = Read(c.name, c.bytes);
    EXPECT_EQ(result.error, ReadResult::Error::None) << c.name;
    EXPECT_FALSE(result.truncated) << c.name;
    EXPECT_EQ(Paths(result), c.expected) << c.name;
  }
}

TEST_F(PlaylistTest, TitlesAndPerformersComeWithTheirEntries) {
  const ReadResult pls = Read("t.pls",
                              "[playlist]\nNumberOfEntries=3\nFile1=../music/a.mp3\nTitle1=One\n"
                              "File2=gone.mp3\nTitle2=Gone\nFile3=../music/sub/b.mp3\n");
  ASSERT_EQ(pls.entries.size(), 2u);
  EXPECT_EQ(pls.entries[0].title, QStringLiteral("One"));
  EXPECT_EQ(pls.entries[1].title, QString());

  // The information line belongs to the entry after it, taken or not, and to no other.
  const ReadResult m3u = Read("t.m3u",
                              "#EXTM3U\n#EXTINF:1,Jay-Z - Intro - Live\n../music/a.mp3\n"
                              "#EXTINF:2, - Alone\n../music/a.mp3\n#EXTINF:3,A-B\n"
                              "../music/a.mp3\n#EXTINF:4,Gone\ngone.mp3\n../music/a.mp3\n"
                              "#EXTINF:5,No dash\n#EXTVLCOPT:x\n../music/a.mp3\n");
  const std::vector<std::pair<QString, QString>> expected = {
      {"Jay-Z", "Intro - Live"}, {"", "Alone"}, {"A", "B"}, {"", ""}, {"", "No dash"}};
  ASSERT_EQ(m3u.entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m3u.entries[i].performer, expected[i].first) << i;
    EXPECT_EQ(m3u.entries[i].title, expected[i].second) << i;
  }
}

// A PLS as Python's INI reader sees it: per entry its file, title and length, one a line.
QStringList ReadByConfigParser(const QString& path) {
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import configparser, sys\n"
                               "p = configparser.ConfigParser(interpolation=None)\n"
                               "p.read(sys.argv[1], encoding='utf-8')\n"
                               "s = p['playlist']\n"
                               "for i in range(1, int(s['NumberOfEntries']) + 1):\n"
                               "  for k in ('File', 'Title', 'Length'):\n"
                               "    sys.stdout.buffer.write((s[k + str(i)] + '\\n').encode())\n"),
                path});
  python.waitForFinished(-1);
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(PlaylistTest, WhatIsWrittenReadsBack) {
  const QString music = scratch_.filePath(QStringLiteral("music"));
  const std::vector<Track> tracks = {
      {music + QStringLiteral("/a.mp3"), QStringLiteral("Intro - Live"), QStringLiteral("Jay-Z"),
       215},
      {music + QStringLiteral("/space name.mp3"), QStringLiteral("Two\r\nlines"), QString(), 7},
      {scratch_.filePath(QStringLiteral("lists/\u00e9t\u00e9.mp3")),
       QStringLiteral("\u00c9t\u00e9"), QStringLiteral("Caf\u00e9"), 0},
  };
  for (const char* name : {"out.pls", "out.PLS", "out.m3u", "out.M3U8", "out.txt"}) {
    const QString path = scratch_.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(WritePlaylist(path, tracks).Ok()) << name;
    const bool pls = QString::fromLatin1(name).endsWith(u".pls", Qt::CaseInsensitive);
    std::ifstream in(Host(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, pls ? 12 : 9), pls ? "[playlist]\r\n" : "#EXTM3U\r\n") << name;
    EXPECT_TRUE(bytes.ends_with("\r\n")) << name;
    const ReadResult back = ReadPlaylist(path);
    ASSERT_EQ(back.entries.size(), tracks.size()) << name;
    if (pls) {
      QStringList expected;
      for (const Track& track : tracks) {
        expected << track.path << QString(track.title).replace(u'\r', u' ').replace(u'\n', u' ')
                 << QString::number(track.seconds);
      }
      EXPECT_EQ(ReadByConfigParser(path), expected) << name;
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
      EXPECT_EQ(back.entries[i].path, tracks[i].path) << name;
      EXPECT_EQ(back.entries[i].title,
                QString(tracks[i].title).replace(u'\r', u' ').replace(u'\n', u' '))
          << name;
      EXPECT_EQ(back.entries[i].performer, pls ? QString() : tracks[i].performer) << name;
    }
  }
  // The exact forms: an empty PLS, and an M3U entry without a performer.
  const QString empty = scratch_.filePath(QStringLiteral("empty.pls"));
  ASSERT_TRUE(WritePlaylist(empty, {}).Ok());
  std::ifstream emptyIn(Host(empty), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(emptyIn)), {}),
            "[playlist]\r\nNumberOfEntries=0\r\n");
  const QString one = scratch_.filePath(QStringLiteral("one.m3u"));
  ASSERT_TRUE(WritePlaylist(one, {{QStringLiteral("/x/a.mp3"), QStringLiteral("T"), {}, 9}}).Ok());
  std::ifstream oneIn(Host(one), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(oneIn)), {}),
            "#EXTM3U\r\n#EXTINF:9, - T\r\n/x/a.mp3\r\n");
}

// A file name that is not UTF-8 is written as its bytes: the playlist still reads as UTF-8,
// that name and the other names beyond ASCII found again.
TEST_F(PlaylistTest, ANameThatIsNotUtf8ReadsBack) {
  const std::vector<Track> tracks = {
      {framework::FromHostPath(QByteArray::fromStdString(root_ + "/lists/raw\xFF.mp3")),
       QStringLiteral("Raw"), QString(), 1},
      {scratch_.filePath(QStringLiteral("lists/\u00e9t\u00e9.mp3")),
       QStringLiteral("\u00c9t\u00e9"), QStringLiteral("Caf\u00e9"), 2},
  };
  for (const char* name : {"raw.pls", "raw.m3u"}) {
    const QString path = scratch_.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(WritePlaylist(path, tracks).Ok()) << name;
    const ReadResult back = ReadPlaylist(path);
    EXPECT_EQ(Paths(back),
              (std::vector<std::string>{"/lists/raw\xFF.mp3", "/lists/\xC3\xA9t\xC3\xA9.mp3"}))
        << name;
    ASSERT_EQ(back.entries.size(), 2u) << name;
    EXPECT_EQ(back.entries[1].title, tracks[1].title) << name;
  }
}

TEST_F(PlaylistTest, AFailedSaveLeavesTheOldFileWhole) {
  const QString path = scratch_.filePath(QStringLiteral("keep.m3u"));
  Put(Host(path), "old");
  const WriteResult broken =
      WritePlaylist(path, {{QStringLiteral("/x/a\n/etc/passwd"), QString(), QString(), 1}});
  EXPECT_EQ(broken.error, WriteResult::Error::LineBreakInPath);
  EXPECT_EQ(WritePlaylist(scratch_.filePath(QStringLiteral("none/x.m3u")), {}).error,
            WriteResult::Error::CannotWrite);
  std::ifstream in(Host(path), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "old");
  EXPECT_EQ(QDir(scratch_.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.m3u")});
}

TEST_F(PlaylistTest, HostileFilesAreBounded) {
  std::string lines;
  for (int i = 0; i <= kMaxEntries; ++i) lines += "../music/a.mp3\n";
  const ReadResult many = Read("many.m3u", lines);
  EXPECT_EQ(many.entries.size(), static_cast<size_t>(kMaxEntries));
  EXPECT_TRUE(many.truncated);

  std::string keys = "[playlist]\nNumberOfEntries=2000000000\n";
  for (int i = 1; i <= kMaxEntries + 1; ++i)
    keys += "File" + std::to_string(i) + "=../music/a.mp3\n";
  const ReadResult pls = Read("many.pls", keys);
  EXPECT_EQ(pls.entries.size(), static_cast<size_t>(kMaxEntries));
  EXPECT_TRUE(pls.truncated);

  // Exactly the bound is no truncation.
  lines.resize(lines.size() - std::string("../music/a.mp3\n").size());
  EXPECT_FALSE(Read("bound.m3u", lines).truncated);

  // Larger than any playlist: not read at all (a sparse file, so nothing is written).
  const std::string huge = root_ + "/lists/huge.m3u";
  Put(huge, "../music/a.mp3\n");
  ASSERT_EQ(::truncate(huge.c_str(), kMaxFileBytes + 1), 0);
  EXPECT_EQ(ReadPlaylist(framework::FromHostPath(QByteArray::fromStdString(huge))).error,
            ReadResult::Error::TooLarge);
  EXPECT_EQ(Read("../music", "").error, ReadResult::Error::Missing);
  EXPECT_EQ(ReadPlaylist(scratch_.filePath(QStringLiteral("gone.m3u"))).error,
            ReadResult::Error::Missing);

  // Bytes of every value, odd lengths of UTF-16 and broken sections read without harm.
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) % 256);
  EXPECT_TRUE(Read("junk.m3u", junk).entries.empty());
  EXPECT_TRUE(Read("junk.pls", "[playlist\n=\nFile=\nFile-1=x\nFile9999999999999999999=x\n" + junk)
                  .entries.empty());
  EXPECT_TRUE(Read("odd.m3u8", "\xFF\xFE\x61"s).entries.empty());
}

TEST(PlaylistFormatTest, TheExtensionNamesTheFormat) {
  EXPECT_EQ(FormatOf(QStringLiteral("/a/b.PLS")), Format::Pls);
  EXPECT_EQ(FormatOf(QStringLiteral("b.m3u")), Format::M3u);
  EXPECT_EQ(FormatOf(QStringLiteral("b.M3u8")), Format::M3u8);
  EXPECT_EQ(FormatOf(QStringLiteral("b.cue")), std::nullopt);
  EXPECT_EQ(FormatOf(QStringLiteral("pls")), std::nullopt);
  EXPECT_EQ(FormatOf(QStringLiteral("x.pls/b")), std::nullopt);
}

}  // namespace
}  // namespace playlist
