// The session source over the real engine and a simulated drive: a disc's session read whole
// on a worker, a disc without one said so, a damaged folder marked, and the handle closed on
// Close, on eject and when the disc changes.
#include "discbrowser/session_source.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "disc_images.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "tools/recorder/disc_fixtures.h"
#include "tools_test_support.h"

namespace discbrowser {
namespace {

using framework::sdk::TYarrowkinSDK;

// The disc address of the directory of the first-level folder `name`, as isoinfo lists it.
int DirectoryAddress(const QString& iso, const QString& name) {
  QProcess lister;
  lister.start(QStringLiteral("isoinfo"), {QStringLiteral("-l"), QStringLiteral("-i"), iso});
  EXPECT_TRUE(lister.waitForFinished(-1));
  const QString listing = QString::fromUtf8(lister.readAllStandardOutput());
  const QRegularExpression entry(QStringLiteral("\\[\\s*(\\d+) 02\\]\\s+%1\\s").arg(name));
  const QRegularExpressionMatch match = entry.match(listing);
  EXPECT_TRUE(match.hasMatch()) << listing.toStdString();
  return match.captured(1).toInt();
}

class SessionSourceTest : public ::testing::Test {
 protected:
  // A drive holding a closed DVD-ROM of a Rock Ridge tree made by an independent tool.
  void PutDisc(const QString& faults = {}) {
    QTemporaryDir tree;
    toolstest::WriteFile(tree.filePath(QStringLiteral("readme.txt")), "hello\n");
    toolstest::WriteFile(tree.filePath(QStringLiteral("data/block.bin")),
                         discimages::Pattern(1, 40, discimages::kUserBytes));
    iso_ = drive_ + QStringLiteral("/disc.iso");
    QProcess maker;
    maker.start(QStringLiteral("genisoimage"),
                {QStringLiteral("-quiet"), QStringLiteral("-R"), QStringLiteral("-V"),
                 QStringLiteral("LABEL"), QStringLiteral("-o"), iso_, tree.path()});
    ASSERT_TRUE(maker.waitForFinished(-1));
    ASSERT_EQ(maker.exitCode(), 0);
    QString ini = QStringLiteral("[disc]\ntype = dvd-rom\nimage = disc.iso\n");
    if (!faults.isEmpty()) ini += QStringLiteral("[faults]\n") + faults + QLatin1Char('\n');
    toolstest::WriteFile(drive_ + QStringLiteral("/drive.ini"), ini.toUtf8());
  }

  void Start() {
    sdk_.SetActive(true);
    ASSERT_TRUE(sdk_.Active());
    ASSERT_TRUE(sdk_.GetDevices());
    ASSERT_EQ(sdk_.DeviceCount(), 1);
    sdk_.SetReadDevice(1);
    ASSERT_EQ(sdk_.LastError(), 0) << sdk_.LastErrorText().toStdString();
  }

  SessionOpenResult Open(SessionSource& source, int session = 1) {
    std::optional<SessionOpenResult> result;
    const auto opened = QObject::connect(&source, &SessionSource::Opened,
                                         [&result](const SessionOpenResult& r) { result = r; });
    EXPECT_TRUE(source.Open(session));
    EXPECT_FALSE(source.Open(session));  // one reading at a time
    toolstest::RunUntil([&result] { return result.has_value(); });
    QObject::disconnect(opened);
    EXPECT_FALSE(source.Busy());
    return *result;
  }

  // The component's own session is closed: it can list nothing.
  bool HandleOpen() {
    std::vector<framework::sdk::TFileEntry> entries;
    return sdk_.LoadDirectory(kRootPath, entries);
  }

  toolstest::SimulatedDrives drives_;
  QString drive_ = drives_.Add(QStringLiteral("a"), QStringLiteral("none"));
  QString iso_;
  TYarrowkinSDK sdk_;
};

TEST_F(SessionSourceTest, ReadsTheSessionWholeAndClosesItsHandleOnClose) {
  PutDisc();
  Start();
  SessionSource source(sdk_);
  bool closed = false;
  QObject::connect(&source, &SessionSource::Closed, [&closed] { closed = true; });
  const SessionOpenResult result = Open(source);
  ASSERT_TRUE(result.opened) << result.errorText.toStdString();
  EXPECT_TRUE(source.IsOpen());
  EXPECT_EQ(source.VolumeLabel(), QStringLiteral("LABEL"));
  const DiscFolder* root = source.Tree().Folder(kRootPath);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->entries.size(), 2u);
  EXPECT_EQ(root->entries[0].path, QStringLiteral("\\data"));
  EXPECT_TRUE(root->entries[0].folder);
  EXPECT_EQ(root->entries[0].size, 40 * discimages::kUserBytes);
  const DiscFolder* data = source.Tree().Folder(QStringLiteral("\\data"));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->entries.size(), 1u);
  EXPECT_EQ(data->entries[0].path, QStringLiteral("\\data\\block.bin"));
  EXPECT_TRUE(HandleOpen());

  source.Close();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(source.IsOpen());
  EXPECT_TRUE(source.Tree().Empty());
  EXPECT_FALSE(HandleOpen());
}

TEST_F(SessionSourceTest, EjectAndADiscChangeCloseTheHandle) {
  PutDisc();
  Start();
  SessionSource source(sdk_);
  ASSERT_TRUE(Open(source).opened);
  ASSERT_TRUE(HandleOpen());
  source.DiscChanged();
  EXPECT_FALSE(source.IsOpen());
  EXPECT_FALSE(HandleOpen());

  ASSERT_TRUE(Open(source).opened);
  EXPECT_TRUE(source.Eject(1));
  EXPECT_FALSE(source.IsOpen());
  EXPECT_FALSE(HandleOpen());

  // A source that goes while its reading is still to be handed over closes what it opened.
  ASSERT_TRUE(sdk_.CloseDevice(1));
  {
    SessionSource leaving(sdk_);
    ASSERT_TRUE(leaving.Open(1));
  }
  EXPECT_FALSE(HandleOpen());
}

// A disc of two sessions, each burned with a file of its own: each session shows its own tree.
TEST_F(SessionSourceTest, EachSessionOfTheDiscShowsItsOwnTree) {
  toolstest::WriteFile(drive_ + QStringLiteral("/drive.ini"), "[disc]\ntype = dvd+r\n");
  QTemporaryDir files;
  toolstest::WriteFile(files.filePath(QStringLiteral("one.txt")), "one\n");
  toolstest::WriteFile(files.filePath(QStringLiteral("two.txt")), "two\n");
  Start();
  sdk_.SetBurnDevice(1);
  discfixtures::BurnSession(sdk_, files.filePath(QStringLiteral("one.txt")));
  discfixtures::BurnSession(sdk_, files.filePath(QStringLiteral("two.txt")));
  SessionSource source(sdk_);
  for (int session : {1, 2}) {
    SCOPED_TRACE(session);
    const SessionOpenResult result = Open(source, session);
    ASSERT_TRUE(result.opened) << result.errorText.toStdString();
    EXPECT_EQ(source.Session(), session);
    QStringList names;
    for (const DiscEntry& entry : source.Tree().Folder(kRootPath)->entries) names << entry.name;
    // The second session was burned from a project of its own file alone.
    EXPECT_EQ(names,
              QStringList{session == 1 ? QStringLiteral("one.txt") : QStringLiteral("two.txt")});
  }
}

// No disc, a blank one, and a disc whose folder lies on unreadable sectors (the engine reads a
// session's whole tree when it opens it): each says why, with nothing shown as if empty.
TEST_F(SessionSourceTest, ASessionThatCannotBeOpenedSaysWhy) {
  for (const char* disc : {"none", "blank", "damaged", "junk"}) {
    SCOPED_TRACE(disc);
    if (QLatin1String(disc) == QLatin1String("blank")) {
      toolstest::WriteFile(drive_ + QStringLiteral("/drive.ini"), "[disc]\ntype = dvd+r\n");
    } else if (QLatin1String(disc) == QLatin1String("junk")) {
      // Bytes that hold no file system at all, under an image's name.
      toolstest::WriteFile(drive_ + QStringLiteral("/junk.iso"),
                           discimages::Pattern(0, 64, discimages::kUserBytes));
      toolstest::WriteFile(drive_ + QStringLiteral("/drive.ini"),
                           "[disc]\ntype = dvd-rom\nimage = junk.iso\n");
    } else if (QLatin1String(disc) == QLatin1String("damaged")) {
      // The root's directory: nothing of the tree reads.
      PutDisc();
      PutDisc(QStringLiteral("unreadable = %1").arg(DirectoryAddress(iso_, QStringLiteral("\\."))));
    }
    Start();
    {
      SessionSource source(sdk_);
      const SessionOpenResult result = Open(source);
      EXPECT_FALSE(result.opened);
      EXPECT_NE(result.code, 0);
      EXPECT_FALSE(result.errorText.isEmpty());
      EXPECT_FALSE(source.IsOpen());
      EXPECT_TRUE(source.Tree().Empty());
    }
    sdk_.SetActive(false);
  }
}

// A folder whose directory does not read leaves the rest of the session to read: the session
// opens, and the folder is marked as one that cannot be read.
TEST_F(SessionSourceTest, AFolderThatDoesNotReadIsMarkedAndTheRestReads) {
  PutDisc();
  PutDisc(QStringLiteral("unreadable = %1").arg(DirectoryAddress(iso_, QStringLiteral("DATA"))));
  Start();
  SessionSource source(sdk_);
  const SessionOpenResult result = Open(source);
  ASSERT_TRUE(result.opened) << result.errorText.toStdString();
  const DiscFolder* root = source.Tree().Folder(kRootPath);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->readable);
  ASSERT_EQ(root->entries.size(), 2u);
  EXPECT_EQ(root->entries[1].path, QStringLiteral("\\readme.txt"));
  const DiscFolder* data = source.Tree().Folder(QStringLiteral("\\data"));
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->readable);
  EXPECT_TRUE(data->entries.empty());
}

}  // namespace
}  // namespace discbrowser
