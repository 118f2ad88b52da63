// A disc of two sessions burned on a simulated DVD+R: each session the recovery tool shows
// holds what the guest's kernel mounts of it, the recorded sectors mounted from the session's
// first sector.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "disc_fixtures.h"
#include "framework/desktop.h"
#include "framework/tool_context.h"
#include "salvara_window.h"

namespace {

using Listing = std::map<QString, int64_t>;  // path below the root -> size; folders -1

// What the kernel mounts of the session that begins at sector `start` of `recorded`.
Listing Mounted(const QString& recorded, int start, const QString& at) {
  // The folder must exist before mount runs, since mount doesn't create its mount point.
  QDir().mkpath(at);
  // The whole recording is handed over and sbsector names the 2048-byte sector where the session
  // begins. Cutting the session out would break it, because file addresses count from the start of
  // the disc.
  const int mounted =
      QProcess::execute(QStringLiteral("mount"),
                        {QStringLiteral("-t"), QStringLiteral("iso9660"), QStringLiteral("-o"),
                         QStringLiteral("loop,ro,sbsector=%1").arg(start), recorded, at});
  // A failed mount is reported but doesn't stop here: the listing then comes back empty, and the
  // test's checks for empty listings end it.
  EXPECT_EQ(mounted, 0) << "the session at " << start;
  Listing listing;
  QDirIterator it(at, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo entry(it.next());
    // The -1 keeps a folder apart from an empty file, whose size is 0.
    listing[QDir(at).relativeFilePath(entry.filePath())] = entry.isDir() ? -1 : entry.size();
  }
  if (mounted == 0) QProcess::execute(QStringLiteral("umount"), {at});
  return listing;
}

// What the window's browser shows of the folder `path` and of all below it.
void Shown(salvara::SalvaraWindow& window, const QString& path, const QString& prefix,
           Listing& listing) {
  auto& browser = window.Browser();
  EXPECT_TRUE(browser.ShowFolder(path)) << path.toStdString();
  std::vector<discbrowser::DiscEntry> entries;
  // The rows are copied before any folder is entered, because ShowFolder in the recursion refills
  // the same list model. The row that leads to the parent is left out, or the walk would climb
  // back up without end.
  for (int i = 0; i < browser.ListModel().Count(); ++i) {
    if (!browser.ListModel().Row(i).parentRow) entries.push_back(browser.ListModel().Row(i).entry);
  }
  for (const auto& entry : entries) {
    const QString name = prefix + entry.name;
    listing[name] = entry.folder ? -1 : entry.size;
    // The prefix grows with the depth, so an entry "b" in folder "a" is listed as "a/b", the same
    // form that relativeFilePath gives in Mounted.
    if (entry.folder) Shown(window, entry.path, name + QLatin1Char('/'), listing);
  }
}

TEST(SalvaraSessionsTest, EachSessionIsWhatTheKernelMounts) {
  QTemporaryDir scratch;
  ::setenv("APPDATA", scratch.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  toolstest::WriteFile(scratch.filePath(QStringLiteral("one/first.txt")), "first\n");
  toolstest::WriteFile(scratch.filePath(QStringLiteral("two/second.bin")), QByteArray(70000, 's'));
  int starts[2] = {};
  {
    framework::sdk::TYarrowkinSDK sdk;
    ASSERT_FALSE(recorder::ScanDrives(sdk, true).drives.isEmpty());
    sdk.SetBurnDevice(1);
    discfixtures::BurnSession(sdk, scratch.filePath(QStringLiteral("one/first.txt")));
    discfixtures::BurnSession(sdk, scratch.filePath(QStringLiteral("two/second.bin")));
    for (int session = 1; session <= 2; ++session) {
      // Sessions count from 1 and the array from 0, so session 2 goes to starts[1].
      ASSERT_TRUE(sdk.GetSessionInformation(-1, session));
      starts[session - 1] = sdk.SessionInformation().StartLBA;
    }
  }
  const QString recorded = drive + QStringLiteral("/user.img");
  const Listing kernel[] = {Mounted(recorded, starts[0], scratch.filePath(QStringLiteral("s1"))),
                            Mounted(recorded, starts[1], scratch.filePath(QStringLiteral("s2")))};
  ASSERT_FALSE(kernel[0].empty());
  ASSERT_FALSE(kernel[1].empty());
  // If both sessions mounted alike, a window that showed the same session twice would still pass
  // the comparison below.
  EXPECT_NE(kernel[0], kernel[1]);

  framework::ToolContext context(QStringLiteral("salvara"),
                                 std::make_unique<framework::RecordingDesktop>(), scratch.path(),
                                 scratch.filePath(QStringLiteral("appdata/quillmere.ini")));
  salvara::SalvaraWindow window(context);
  QStringList messages;
  window.SetReportSink([&](const QString& text, bool) { messages << text; });
  bool started = false;
  // Connected before show(), so that the signal isn't missed if it comes while the window is being
  // shown.
  QObject::connect(&window, &salvara::SalvaraWindow::StartedUp, [&] { started = true; });
  window.show();
  toolstest::RunUntil([&] { return started; });
  // Two sessions give three entries. The loop below compares entries 1 and 2 with them, which
  // leaves entry 0 out.
  ASSERT_EQ(window.SessionBox().count(), 3) << messages.join(QLatin1Char('\n')).toStdString();
  for (int session = 1; session <= 2; ++session) {
    window.ShowEntry(session);
    Listing shown;
    Shown(window, discbrowser::kRootPath, QString(), shown);
    // Compares paths, kinds and sizes; the bytes of the files aren't read.
    EXPECT_EQ(shown, kernel[session - 1]) << "session " << session;
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
