// The image job over the real engine and its image recorder: the image is made and read back
// by another reader, priorities order the files, a refused start ends the job at once, and a
// cancel ends it through the engine.
#include "image_job.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/desktop.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "tools_test_support.h"

namespace imagent {
namespace {

using framework::LogKind;
using namespace framework::sdk;

// The wait has no time limit, so a long read is never cut short. A program that cannot be started
// leaves the output empty, and the caller's check of the text then fails. Standard error is not
// returned.
QString Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(-1);
  return QString::fromUtf8(process.readAllStandardOutput());
}

class ImageJobTest : public ::testing::Test {
 protected:
  // The runner and the job hold callbacks into the fixture: the runner can abort the engine, and
  // the job's log lines land in lines_, with errors kept a second time in errors_ so that tests
  // can count them alone.
  ImageJobTest()
      : runner_(desktop_, [this] { sdk_.Abort(); }),
        job_(sdk_, runner_, desktop_, [this](const QString& line, LogKind kind) {
          lines_ << line;
          if (kind == LogKind::Error) errors_ << line;
        }) {
    sdk_.SetImageDevice(true);
    sdk_.SetActive(true);
    sdk_.SetBurnDevice(1);
    runner_.Attach(sdk_);
    // The result is noted in flags because Ended may come inside a call or later from the event
    // loop. Tests of the first kind read ended_ directly, the others wait on it with RunUntil.
    QObject::connect(&job_, &ImageJob::Ended, [this](bool ok) {
      ended_ = true;
      succeeded_ = ok;
    });
    toolstest::WriteFile(Source("a.txt"), "first");
    toolstest::WriteFile(Source("b.txt"), "second");
  }

  QString Source(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  // With autoISO off, isoFileSystem is what decides the format, which the first test sees as "ISO
  // Level 3 + Joliet". The file count is fixed at 2, whatever a test adds.
  ImageRequest Request(ImageFileSystem fileSystem) const {
    ImageRequest r;
    r.fileSystem = fileSystem;
    r.settings.autoISO = false;
    r.settings.isoFileSystem = 1;
    r.settings.keepAwake = true;
    r.label = QStringLiteral("JOBTEST");
    r.target = dir_.filePath(QStringLiteral("out.iso"));
    r.caption = QStringLiteral("Imagent - Quillmere Stratelle");
    r.files = 2;
    return r;
  }

  // The priority is set by the path inside the image, "\b.txt" for b.txt, so the file has to be
  // added first. A failed ASSERT leaves this helper but not the test that called it.
  void Add(const char* name, int priority) {
    ASSERT_TRUE(sdk_.AddFile(Source(name), QStringLiteral("\\"), QString(), false,
                             TSavePath::spDontSavePath));
    ASSERT_TRUE(sdk_.SetFileUserParam(QStringLiteral("\\") + QString::fromLatin1(name), priority));
  }

  // Members are built in this order and destroyed in reverse: the drives and the folder exist
  // before the engine, and the engine, runner and desktop outlive the job that refers to them.
  toolstest::SimulatedDrives drives_;
  QTemporaryDir dir_;
  framework::RecordingDesktop desktop_;
  TYarrowkinSDK sdk_;
  framework::JobRunner runner_;
  ImageJob job_;
  QStringList lines_, errors_;
  bool ended_ = false, succeeded_ = false;
};

TEST_F(ImageJobTest, MakesTheImageWithHigherPrioritiesFirst) {
  sdk_.SetOnCompareFilesForArrangement(HigherPriorityFirst);
  const ImageRequest request = Request(ImageFileSystem::ISO);
  // The target already exists, so the checks below pass only if the job replaces the old content.
  toolstest::WriteFile(request.target, "an old image");
  ASSERT_TRUE(job_.Begin(request));
  EXPECT_EQ(job_.MaxNameLength(), 64);
  // a.txt is added first and also sorts first by name, so finding b.txt in front can come only
  // from its priority of 100 against 0.
  Add("a.txt", 0);
  Add("b.txt", 100);
  ASSERT_TRUE(sdk_.Prepare()) << sdk_.LastErrorText().toStdString();
  job_.Prepared(false, 0);
  toolstest::RunUntil([&] { return ended_; });
  EXPECT_TRUE(succeeded_) << lines_.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_EQ(lines_.mid(0, 3),
            QStringList({request.caption, request.target, QStringLiteral("ISO Level 3 + Joliet")}));
  EXPECT_TRUE(lines_.filter(QStringLiteral("Build process completed successfully")).size() == 1);
  EXPECT_TRUE(lines_.filter(QStringLiteral("Anti-sleep mode activated")).size() == 1);
  EXPECT_FALSE(desktop_.Awake());

  // The other reader finds the label, the Joliet names and b.txt before a.txt on the disc.
  const QString info = Output(QStringLiteral("isoinfo"),
                              {QStringLiteral("-d"), QStringLiteral("-i"), request.target});
  EXPECT_TRUE(info.contains(QStringLiteral("Volume id: JOBTEST"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("Joliet"))) << info.toStdString();
  const QString listing =
      Output(QStringLiteral("isoinfo"),
             {QStringLiteral("-J"), QStringLiteral("-l"), QStringLiteral("-i"), request.target});
  // Captures the start block and the name from a listing line: "[     30 00]  b.txt" gives 30 for
  // b.txt.
  const QRegularExpression extent(QStringLiteral("\\[\\s*(\\d+)\\s+\\d+\\]\\s+(\\S+)"));
  std::map<QString, int> lba;
  for (auto it = extent.globalMatch(listing); it.hasNext();) {
    const auto m = it.next();
    lba[m.captured(2)] = m.captured(1).toInt();
  }
  // This must stop the test when a name is missing, as the lookups below would insert it with
  // block 0 and compare that.
  ASSERT_TRUE(lba.count(QStringLiteral("a.txt")) && lba.count(QStringLiteral("b.txt")))
      << listing.toStdString();
  EXPECT_LT(lba[QStringLiteral("b.txt")], lba[QStringLiteral("a.txt")]);
}

TEST_F(ImageJobTest, ARefusedStartEndsTheJobAtOnce) {
  // Nothing laid out: the engine refuses the write, and no event would ever come.
  ASSERT_TRUE(job_.Begin(Request(ImageFileSystem::UDF)));
  job_.Prepared(false, 0);
  toolstest::RunUntil([&] { return ended_; });
  EXPECT_FALSE(succeeded_);
  // Asserted, not expected, because the next line reads the first element.
  ASSERT_EQ(errors_.size(), 1) << lines_.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(errors_[0].contains(QStringLiteral("Build process failed (")));
  EXPECT_FALSE(job_.Running());
}

TEST_F(ImageJobTest, PreparationEndsAndEngineReasons) {
  ASSERT_TRUE(job_.Begin(Request(ImageFileSystem::ISO)));
  // The first argument reports a cancelled preparation. The job ends inside this call, so ended_
  // is read with no event loop run.
  job_.Prepared(true, 0);
  ASSERT_TRUE(ended_);
  EXPECT_FALSE(succeeded_);
  EXPECT_TRUE(errors_.last().endsWith(QStringLiteral("Operation cancelled by user")));
  EXPECT_FALSE(runner_.Busy());

  EXPECT_TRUE(ImageJob::PrepareFailureReason(172, {}).startsWith(
      QStringLiteral("ISO file system cannot handle any file with size more than 2GB")));
  EXPECT_EQ(ImageJob::PrepareFailureReason(145, {}),
            QStringLiteral("There is not enough space on the disc"));
  // A code with no text of its own is shown as the number followed by the engine's detail.
  EXPECT_EQ(ImageJob::PrepareFailureReason(9, QStringLiteral("bad folder")),
            QStringLiteral("9 bad folder"));
}

TEST_F(ImageJobTest, BootSettingsThatAreNoNumbersEndTheJobBeforeItStarts) {
  ImageRequest request = Request(ImageFileSystem::ISO);
  request.mode = ImageMode::Boot;
  request.settings.autoBoot = false;
  request.settings.segment = QStringLiteral("x");
  // A refused Begin both returns false and sends Ended, so a caller has to expect the signal
  // before the return value.
  EXPECT_FALSE(job_.Begin(request));
  EXPECT_TRUE(ended_);
  EXPECT_FALSE(succeeded_);
  EXPECT_EQ(errors_.size(), 1);
}

TEST_F(ImageJobTest, ACancelEndsTheWriteThroughTheEngine) {
  // Large enough that the write is still running when the cancel comes.
  QFile big(Source("big.bin"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // 256 << 20 is 268,435,456 bytes. Setting the length avoids writing the content from here.
  ASSERT_TRUE(big.resize(int64_t{256} << 20));
  big.close();
  ASSERT_TRUE(job_.Begin(Request(ImageFileSystem::UDF)));
  ASSERT_TRUE(sdk_.AddFile(Source("big.bin"), QStringLiteral("\\"), QString(), false,
                           TSavePath::spDontSavePath));
  ASSERT_TRUE(sdk_.Prepare()) << sdk_.LastErrorText().toStdString();
  job_.Prepared(false, 0);
  EXPECT_TRUE(job_.Running());
  job_.Cancel();
  toolstest::RunUntil([&] { return ended_; });
  EXPECT_FALSE(job_.Running());
  EXPECT_FALSE(runner_.Busy());
  EXPECT_TRUE(errors_.first().endsWith(QStringLiteral("Cancelling")));
  // Stopped in time, the engine says so; a write that beat the cancel made a whole image.
  if (!succeeded_) {
    EXPECT_TRUE(errors_.last().contains(QStringLiteral("Build process failed (")));
  }
}

}  // namespace
}  // namespace imagent
