// The image extraction tool run as a script runs it, `extrava IMAGE FOLDER -X`, on images that
// other programs made: what it extracts is what another reader takes out of the same image, a
// name that is taken already is left alone and fails the run, and so does a cut image.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "disc_images.h"
#include "program_run.h"
#include "tools_test_support.h"

namespace extrava {
namespace {

using toolstest::WriteFile;

constexpr int kRunMs = 120000;

// Every entry below `folder` by its path: a file's bytes, or "/" for a folder.
std::map<QString, QByteArray> TreeOf(const QString& folder) {
  std::map<QString, QByteArray> tree;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = QDir(folder).relativeFilePath(path);
    if (it.fileInfo().isDir()) {
      tree[relative] = "/";
    } else {
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      tree[relative] = file.readAll();
    }
  }
  return tree;
}

void RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  ASSERT_TRUE(process.waitForFinished(kRunMs));
  ASSERT_EQ(process.exitCode(), 0)
      << program.toStdString() << ": " << process.readAllStandardError().toStdString();
}

// A small tree with a folder, an empty folder, a name with a blank and a file of many sectors.
void MakeSource(const QString& source) {
  WriteFile(source + "/readme.txt", "An image taken apart.\n");
  WriteFile(source + "/docs/two words.txt", "with a blank\n");
  WriteFile(source + "/docs/deep/block.bin", discimages::Pattern(1, 300, 2048));
  QDir().mkpath(source + "/empty");
}

class ExtravaProgramTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  toolstest::ProgramRun Extrava(const QStringList& arguments) {
    return toolstest::RunProgram(QStringLiteral("extrava"), arguments, dir_.path(), kRunMs);
  }
  QTemporaryDir dir_;
};

TEST_F(ExtravaProgramTest, EveryImageExtractsAsAnotherReaderExtractsIt) {
  const QString source = Path("source");
  MakeSource(source);
  const struct {
    const char* name;
    std::function<void(const QString& image)> make;
  } makers[] = {
      {"xorriso",
       [&](const QString& image) {
         RunTool("xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", image, source});
       }},
      {"genisoimage-udf",
       [&](const QString& image) {
         RunTool("genisoimage", {"-quiet", "-udf", "-o", image, source});
       }},
      // An empty UDF volume: nothing comes out of it, and the run says that it extracted nothing.
      {"mkudffs",
       [&](const QString& image) {
         QFile file(image);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         ASSERT_TRUE(file.resize(int64_t{8} << 20));
         file.close();
         RunTool("mkudffs", {"--media-type=hd", "-b", "2048", image});
       }},
  };
  for (const auto& maker : makers) {
    SCOPED_TRACE(maker.name);
    const QString image = Path(QString::fromLatin1(maker.name) + ".iso");
    maker.make(image);
    const QString theirs = Path(QString::fromLatin1(maker.name) + "-7zz");
    RunTool("7zz", {"x", "-y", "-o" + theirs, image});
    const QString ours = Path(QString::fromLatin1(maker.name) + "-out");
    const auto run = Extrava({image, ours, "-X"});
    const auto expected = TreeOf(theirs);
    EXPECT_EQ(TreeOf(ours), expected);
    EXPECT_EQ(run.code, expected.empty() ? 1 : 0) << run.err.toStdString();
  }
}

TEST_F(ExtravaProgramTest, ATakenNameIsLeftAsItWasAndFailsTheRun) {
  const QString source = Path("source");
  MakeSource(source);
  const QString image = Path("disc.iso");
  RunTool("xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", image, source});
  const QString out = Path("out");
  WriteFile(out + "/readme.txt", "mine\n");

  const auto run = Extrava({image, out, "-X"});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains("readme.txt")) << run.err.toStdString();
  QFile kept(out + "/readme.txt");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "mine\n");
  // The rest is extracted all the same.
  EXPECT_TRUE(QFileInfo(out + "/docs/deep/block.bin").isFile());
}

TEST_F(ExtravaProgramTest, ACutImageOrAMissingOneFailsWithoutWaiting) {
  const QString source = Path("source");
  MakeSource(source);
  const QString image = Path("disc.iso");
  RunTool("xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", image, source});
  // Cut inside the big file's sectors: its directory is there, its bytes are not.
  QFile cut(image);
  ASSERT_TRUE(cut.resize(cut.size() - 200 * 2048));

  const auto cutRun = Extrava({image, Path("out"), "-X"});
  EXPECT_EQ(cutRun.code, 1);
  EXPECT_TRUE(cutRun.err.contains("block.bin")) << cutRun.err.toStdString();
  EXPECT_EQ(Extrava({Path("none.iso"), Path("out2"), "-X"}).code, 1);
  // An image that cannot be read is tried twice, and the run ends all the same.
  WriteFile(Path("empty.iso"), {});
  EXPECT_EQ(Extrava({Path("empty.iso"), Path("out4"), "-X"}).code, 1);
  // A cue sheet whose BIN is not there.
  WriteFile(Path("lost.cue"),
            "FILE \"lost.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
  const auto lost = Extrava({Path("lost.cue"), Path("out3"), "-X"});
  EXPECT_EQ(lost.code, 1);
  EXPECT_TRUE(lost.err.contains("lost.bin")) << lost.err.toStdString();
  // No image or no folder given: nothing to wait for either.
  for (const QStringList& line :
       {QStringList{image, "", "-X"}, QStringList{"", Path("out5"), "-X"}}) {
    SCOPED_TRACE(line.join(' ').toStdString());
    const auto run = Extrava(line);
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(run.err.trimmed().isEmpty());
  }
}

}  // namespace
}  // namespace extrava
