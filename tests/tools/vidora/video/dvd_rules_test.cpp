// The rules of a DVD-Video conversion without a window: the titles and their outputs, the
// module's settings of each standard, the authoring description byte for byte, the progress
// texts and the clean-up of the conversion folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "vidora/dvd_steps.h"

namespace {

using namespace vidora;
namespace video = platform::video;

// Paths count from 1, so Numbered(0) is an empty list and Numbered(99) ends with "/v/99.mkv".
// Nothing creates these files: the titles must come from the path texts alone.
QStringList Numbered(int count) {
  QStringList sources;
  for (int i = 1; i <= count; ++i) sources << QStringLiteral("/v/%1.mkv").arg(i);
  return sources;
}

// An output takes its number from the place in the list, not from the source's name, so the two
// files called x.mp4 become dvd1 and dvd3 and cannot overwrite each other.
TEST(DvdTitles, NumberTheOutputsAndRefuseMoreThanADiscHolds) {
  QString reason;
  const auto three = MakeTitles({"/a/x.mp4", "/b/y & z.avi", "/c/x.mp4"}, "/tmp/f", &reason);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].source, "/a/x.mp4");
  EXPECT_EQ(three[0].output, "/tmp/f/dvd1.mpg");
  EXPECT_EQ(three[1].output, "/tmp/f/dvd2.mpg");
  EXPECT_EQ(three[2].output, "/tmp/f/dvd3.mpg");
  // This folder ends in a slash and the one above does not; both must give one slash before the
  // name. 99 is the largest count accepted.
  EXPECT_EQ(MakeTitles(Numbered(99), "/tmp/f/", &reason).back().output, "/tmp/f/dvd99.mpg");

  const struct {
    int count;
    const char* reason;
  } refused[] = {{0, "No video files."}, {100, "at most 99 titles"}, {250, "at most 99 titles"}};
  for (const auto& c : refused) {
    // Cleared so that the reason of the case before cannot satisfy this one.
    reason.clear();
    EXPECT_TRUE(MakeTitles(Numbered(c.count), "/tmp/f", &reason).empty()) << c.count;
    EXPECT_TRUE(reason.contains(c.reason)) << reason.toStdString();
  }
}

TEST(DvdTitles, EachStandardGivesItsSettings) {
  // 0 to 3 run through both standards, wide before narrow. Any number outside that range, tested
  // here just above and just below it, falls back to the settings of 0.
  const struct {
    int standard;
    video::Standard tv;
    video::Aspect aspect;
  } cases[] = {
      {0, video::Standard::Pal, video::Aspect::Wide},
      {1, video::Standard::Pal, video::Aspect::Narrow},
      {2, video::Standard::Ntsc, video::Aspect::Wide},
      {3, video::Standard::Ntsc, video::Aspect::Narrow},
      {4, video::Standard::Pal, video::Aspect::Wide},
      {-1, video::Standard::Pal, video::Aspect::Wide},
  };
  for (const auto& c : cases) {
    const auto settings = VideoSettings(c.standard);
    EXPECT_EQ(settings.standard, static_cast<int32_t>(c.tv)) << c.standard;
    EXPECT_EQ(settings.aspect, static_cast<int32_t>(c.aspect)) << c.standard;
    EXPECT_EQ(IsPal(c.standard), c.tv == video::Standard::Pal) << c.standard;
  }
}

TEST(DvdAuthorXml, IsTheLayoutWithEscapedPaths) {
  // The blank second path is dropped and the third is trimmed before the titles are numbered. The
  // jump therefore goes to title 2, the next one kept, and not to 3, its place in the list. The
  // destination gains a closing slash when it has none.
  const QByteArray two =
      DvdAuthorXml("/tmp/a&b/\"q'<x>", {"/tmp/a&b/dvd1.mpg", "  ", " /tmp/a&b/dvd3.mpg "});
  EXPECT_EQ(two.toStdString(),
            "\xEF\xBB\xBF"
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<dvdauthor dest=\"/tmp/a&amp;b/&quot;q&apos;&lt;x&gt;/\">\r\n"
            "  <titleset>\r\n"
            "    <titles>\r\n"
            "      <pgc>\r\n"
            "        <vob file=\"/tmp/a&amp;b/dvd1.mpg\"/>\r\n"
            "        <post>jump title 2;</post>\r\n"
            "      </pgc>\r\n"
            "      <pgc>\r\n"
            "        <vob file=\"/tmp/a&amp;b/dvd3.mpg\"/>\r\n"
            "      </pgc>\r\n"
            "    </titles>\r\n"
            "  </titleset>\r\n"
            "</dvdauthor>\r\n");
  // A single title is also the last one, and the last has no jump after it.
  const QByteArray one = DvdAuthorXml("/d/", {"/d/dvd1.mpg"});
  EXPECT_TRUE(one.contains("<vob file=\"/d/dvd1.mpg\"/>\r\n      </pgc>")) << one.toStdString();
  EXPECT_FALSE(one.contains("post"));
  // Escaping does not recognise text that is already escaped, so a path must pass through it
  // exactly once.
  EXPECT_EQ(XmlEscape("&amp;"), "&amp;amp;");

  QTemporaryDir folder;
  const QString xml = folder.filePath("dvd.xml");
  QString reason;
  // A list of blanks counts as an empty one, and both are refused before the file is created.
  for (const QStringList& none : {QStringList{}, QStringList{"", " \t"}}) {
    EXPECT_FALSE(WriteDvdAuthorXml(xml, folder.path(), none, &reason));
    EXPECT_EQ(reason, "No video files.");
    EXPECT_FALSE(QFile::exists(xml));
  }
  ASSERT_TRUE(WriteDvdAuthorXml(xml, folder.path(), {"/d/dvd1.mpg"}, &reason));
  QFile written(xml);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Opened without the Text flag, so the CRLF line ends are compared as stored.
  EXPECT_EQ(written.readAll(), DvdAuthorXml(folder.path(), {"/d/dvd1.mpg"}));
}

TEST(DvdProgressTexts, SizeAndRemainingTime) {
  // The thousands separators in the expected texts come from the default locale, which the whole
  // process shares; the last line sets the C locale again for later tests.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Up to 1048576 bytes the text counts in KB (1048576 / 1024 = 1,024); one byte more switches to
  // the given unit with two decimals.
  const struct {
    qint64 bytes;
    const char* text;
  } sizes[] = {{0, "0 KB"},
               {1048576, "1,024 KB"},
               {1048577, "1.00 MB"},
               {5 * 1048576 + 1048576 / 2, "5.50 MB"},
               {1536LL * 1048576, "1,536.00 MB"}};
  for (const auto& c : sizes) EXPECT_EQ(WrittenSizeText(c.bytes, "MB"), c.text) << c.bytes;
  // Whole megabytes are rounded, not cut: 1.5 becomes 2. The LL below is needed because 1048576 *
  // 2500 does not fit in a 32-bit int.
  EXPECT_EQ(MegabytesText(1048576 * 3 / 2), "2");
  EXPECT_EQ(MegabytesText(1048576LL * 2500), "2,500");

  // Up to 5 seconds there is no estimate yet. After that the rest is seconds * (100 - percent) /
  // percent, so 10 s at 25 % leaves 10 * 75 / 25 = 30 s. At 0 % that would divide by zero, hence
  // "N/A".
  const struct {
    int seconds, percent;
    const char* text;
  } remaining[] = {{0, 0, "calculation..."}, {5, 50, "calculation..."}, {6, 0, "N/A"},
                   {6, 50, "00:00:06"},      {10, 25, "00:00:30"},      {3600, 50, "01:00:00"},
                   {20, 100, "00:00:00"}};
  for (const auto& c : remaining) {
    EXPECT_EQ(RemainingText(c.seconds, c.percent, "calculation"), c.text)
        << c.seconds << " s at " << c.percent << " %";
  }
  QLocale::setDefault(QLocale::c());
}

TEST(DvdFolder, EmptiedBeforeAConversionAndItsStreamsRemovedAfter) {
  QTemporaryDir root;
  const QString folder = root.filePath("DVDVIDEO/");
  const auto put = [](const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
  };
  ASSERT_TRUE(QDir().mkpath(folder + "VIDEO_TS"));
  ASSERT_TRUE(QDir().mkpath(folder + "AUDIO_TS"));
  // dvd2.MPG shows that the suffix matches in either case, dvd3.mpg.txt that it must be the last
  // one.
  for (const char* name : {"dvd1.mpg", "dvd2.MPG", "dvd.xml", ".hidden", "dvd3.mpg.txt"})
    put(folder + name);
  for (const char* name : {"VIDEO_TS.IFO", "VTS_01_1.VOB"}) put(folder + "VIDEO_TS/" + name);
  put(root.filePath("beside.mpg"));

  RemoveConvertedFiles(folder);
  // entryList sorts by name without regard to case, which puts AUDIO_TS before dvd.xml and
  // VIDEO_TS last. Without QDir::Hidden a lost .hidden would go unnoticed.
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{".hidden", "AUDIO_TS", "dvd.xml", "dvd3.mpg.txt", "VIDEO_TS"}));
  EXPECT_TRUE(QFile::exists(folder + "VIDEO_TS/VTS_01_1.VOB"));

  EXPECT_TRUE(EmptyDvdFolder(folder));
  EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  EXPECT_TRUE(QFile::exists(root.filePath("beside.mpg")));
  // A folder that does not exist counts as emptied, so a first conversion does not fail here.
  EXPECT_TRUE(EmptyDvdFolder(root.filePath("none/")));
}

}  // namespace
