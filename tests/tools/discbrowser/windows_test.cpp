// The extraction, verify and checksum windows over a disc in a simulated drive: what they show
// during and after a run, a failed one above all.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include "discbrowser/checksum_window.h"
#include "discbrowser/extract_window.h"
#include "discbrowser/verify_window.h"
#include "framework/desktop.h"
#include "session_fixture.h"

namespace discbrowser {
namespace {

using discbrowsertest::DiscTree;
using toolstest::RunUntil;

// Answers in place of dialogs, so no question or error box holds up a run: an overwrite is
// declined and an error is dropped, which leaves the window itself as the place where the tests
// look for a failure.
class NoQuestions : public ExtractQuestions {
 public:
  Answer AskOverwrite(QWidget*, const QString&) override { return Answer::No; }
  void ShowError(QWidget*, const QString&) override {}
};

// Takes the first push button found, and the window must have one: findChild gives null when there
// is none, and the result is used unchecked.
QString ButtonText(QDialog& window) { return window.findChild<QPushButton*>()->text(); }

TEST(ExtractWindowTest, AFailedRunStaysWithTheFileInRedAndAGoodOneCloses) {
  DiscTree disc(true);
  QTemporaryDir out;
  NoQuestions questions;
  // Declared ahead of the window's block, so it outlives the window that is handed it.
  framework::RecordingDesktop desktop;
  {
    ExtractWindow window(disc.sdk, questions);
    window.SetDesktop(desktop);
    bool ended = false;
    // Connected before Begin, so that an end reported early is not missed.
    QObject::connect(&window.Run(), &Extraction::Finished, [&] { ended = true; });
    window.Begin(out.path(),
                 {DiscTree::Row(QStringLiteral("\\readme.txt")),
                  DiscTree::Row(QStringLiteral("\\data"), true, true)},
                 false);
    window.show();
    RunUntil([&] { return ended; });
    EXPECT_TRUE(window.Failed());
    EXPECT_TRUE(window.isVisible());
    const QString log = window.findChild<QTextEdit*>()->toPlainText();
    // The log has the path of the file that failed inside the chosen folder, not just the folder's
    // row; the file that came out well is absent.
    EXPECT_TRUE(log.contains(QStringLiteral("\\data\\b.bin"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("readme.txt")));
    EXPECT_EQ(ButtonText(window), QStringLiteral("Close"));
    // Of the two rows one came out whole: half the run, the failed row's bar empty, and the
    // taskbar entry in its error state there.
    const auto bars = window.findChildren<QProgressBar*>();
    // Stops the test here on any other count, since both bars are indexed below.
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[0]->value(), 0);
    EXPECT_EQ(bars[1]->value(), bars[1]->maximum() / 2);
    // Keeps only the taskbar calls, in order: the run starts at 0 and ends at 1 of 2 rows, hence
    // 50.
    const QStringList taskbar = desktop.Calls().filter(QStringLiteral("Taskbar "));
    ASSERT_FALSE(taskbar.isEmpty());
    EXPECT_EQ(taskbar.first(), QStringLiteral("Taskbar normal 0"));
    EXPECT_EQ(taskbar.last(), QStringLiteral("Taskbar error 50"));
    window.reject();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(desktop.Calls().last(), QStringLiteral("Taskbar none 0"));
  }
  ExtractWindow window(disc.sdk, questions);
  window.Begin(out.path(), {DiscTree::Row(QStringLiteral("\\.hidden"))}, true);
  window.show();
  // This wait is on the window closing by itself, so show() has to come first: a window not yet
  // visible would end the wait at once.
  RunUntil([&] { return !window.isVisible(); });
  EXPECT_FALSE(window.Failed());
  EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST(VerifyWindowTest, EscapeCancelsTheCheckAndClosesOnlyOnceItEnded) {
  DiscTree disc(true);
  VerifyWindow window(disc.sdk);
  bool ended = false;
  QObject::connect(&window.Run(), &VerifyRun::Finished, [&] { ended = true; });
  window.Begin({DiscTree::Row(QStringLiteral("\\readme.txt")),
                DiscTree::Row(QStringLiteral("\\data"), true, true)});
  window.show();
  RunUntil([&] { return ended; });
  QStringList labels;
  // The labels are searched by their text, so their order and names do not matter.
  for (const QLabel* label : window.findChildren<QLabel*>()) labels.append(label->text());
  EXPECT_TRUE(labels.contains(QStringLiteral("Errors: 1"))) << labels.join(u'|').toStdString();
  EXPECT_TRUE(labels.contains(QStringLiteral("Done.")));
  EXPECT_EQ(ButtonText(window), QStringLiteral("OK"));
  // With the run over, reject closes the window directly, unlike during a run as below.
  window.reject();
  EXPECT_FALSE(window.isVisible());

  VerifyWindow cancelled(disc.sdk);
  // The flag is still true from the first window; left so, the next wait would return before the
  // check had run.
  ended = false;
  QObject::connect(&cancelled.Run(), &VerifyRun::Finished, [&] { ended = true; });
  // Rejecting from the row's own start signal places the cancel inside the run without depending
  // on timing.
  QObject::connect(&cancelled.Run().Queue(), &RowJobQueue::RowStarted, [&] { cancelled.reject(); });
  cancelled.Begin({DiscTree::Row(QStringLiteral("\\data"), true, true)});
  cancelled.show();
  RunUntil([&] { return ended; });
  // The reject during the run only cancelled it: the window is still up after the end, with the
  // same button text as after a full check.
  EXPECT_TRUE(cancelled.isVisible());
  EXPECT_TRUE(cancelled.Run().Cancelled());
  EXPECT_EQ(ButtonText(cancelled), QStringLiteral("OK"));
}

TEST(ChecksumWindowTest, ShowsTheDigestTwiceOrWhyThereIsNone) {
  QTemporaryDir folder;
  const QString image = folder.filePath(QStringLiteral("disc.iso"));
  toolstest::WriteFile(image, QByteArray(5000, 'q'));
  QProcess md5sum;
  md5sum.start(QStringLiteral("md5sum"), {image});
  ASSERT_TRUE(md5sum.waitForFinished(-1));
  // An MD5 digest is 128 bits, so 32 hex digits; md5sum prints the file name after them, which is
  // cut off here.
  const QString expected = QString::fromLatin1(md5sum.readAllStandardOutput().left(32));
  // The second path is never created. Computed is awaited for both, so it has to be sent on
  // failure too.
  for (const QString& path : {image, folder.filePath(QStringLiteral("gone.iso"))}) {
    ChecksumWindow window(path);
    bool computed = false;
    QObject::connect(&window, &ChecksumWindow::Computed, [&] { computed = true; });
    window.show();
    RunUntil([&] { return computed; });
    if (path == image) {
      EXPECT_EQ(window.Upper(), expected.toUpper());
      EXPECT_EQ(window.Lower(), expected);
      EXPECT_EQ(window.Error(), QString());
    } else {
      EXPECT_EQ(window.Upper(), QString());
      EXPECT_FALSE(window.Error().isEmpty());
    }
  }
}

}  // namespace
}  // namespace discbrowser
