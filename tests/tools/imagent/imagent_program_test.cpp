// The program run as a script runs it: "imagent TYPE SOURCE IMAGE -X" makes the image and
// exits 0, and other readers confirm it; a refusal or a failure exits 1 with its reason on
// standard error and destroys nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "program_run.h"
#include "tools_test_support.h"

namespace {

using Outcome = toolstest::ProgramRun;
using toolstest::Output;

class ImagentProgramTest : public ::testing::Test {
 protected:
  ImagentProgramTest() {
    toolstest::WriteFile(Data("readme.txt"), "read me\n");
    toolstest::WriteFile(Data("docs/notes.txt"), QByteArray(5000, 'n'));
    QDir().mkpath(dir_.filePath(QStringLiteral("appdata")));
    QDir().mkpath(dir_.filePath(QStringLiteral("drives")));
  }

  QString Data(const char* name) const {
    return dir_.filePath(QStringLiteral("data/") + QString::fromLatin1(name));
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  // The shared settings of the run, in its own settings folder.
  void Settings(const QByteArray& lines) {
    toolstest::WriteFile(Path("appdata/Quillmere/Quillmere/quillmere.ini"),
                         "[Quillmere]\n" + lines);
  }

  Outcome Imagent(const QStringList& arguments) {
    return toolstest::RunProgram(QStringLiteral("imagent"), arguments, dir_.path(), 120000);
  }

  QTemporaryDir dir_;
};

TEST_F(ImagentProgramTest, IsoOfAFoldersEntries) {
  const QString image = Path("entries.iso");
  const Outcome run = Imagent({QStringLiteral("ISO"), Data("*"), image, QStringLiteral("-X")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QString listing =
      Output(QStringLiteral("xorriso"),
             {QStringLiteral("-indev"), image, QStringLiteral("-find"), QStringLiteral("/"),
              QStringLiteral("-type"), QStringLiteral("f")});
  EXPECT_TRUE(listing.contains(QStringLiteral("/README.TXT"), Qt::CaseInsensitive))
      << listing.toStdString();
  EXPECT_TRUE(listing.contains(QStringLiteral("/DOCS/NOTES.TXT"), Qt::CaseInsensitive));
  // The volume label is the template's, as Make would have set it.
  const QString info =
      Output(QStringLiteral("isoinfo"), {QStringLiteral("-d"), QStringLiteral("-i"), image});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Volume id: \\d{4}_\\d{8}\\n"))))
      << info.toStdString();
  const QString sevenZip = Output(QStringLiteral("7zz"), {QStringLiteral("l"), image});
  EXPECT_TRUE(sevenZip.contains(QStringLiteral("5000")));
  // The log of the run was saved, although "SaveLog" was not asked for.
  EXPECT_TRUE(QFile::exists(Path("appdata/Quillmere/Quillmere/log.txt")));
}

TEST_F(ImagentProgramTest, UdfOfAFolder) {
  const QString image = Path("folder.iso");
  const Outcome run = Imagent({QStringLiteral("udf"), Data(""), image, QStringLiteral("-x")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QString info = Output(QStringLiteral("udfinfo"), {image});
  EXPECT_TRUE(info.contains(QStringLiteral("udfrev=2.01"))) << info.toStdString();
  const QString listing = Output(QStringLiteral("7zz"), {QStringLiteral("l"), image});
  EXPECT_TRUE(listing.contains(QStringLiteral("data/docs/notes.txt"))) << listing.toStdString();
}

TEST_F(ImagentProgramTest, BootImageWithItsElToritoEntry) {
  // A floppy image of 1.44 MB with a boot sector's signature.
  QByteArray floppy(1474560, '\0');
  floppy[510] = '\x55';
  floppy[511] = '\xAA';
  toolstest::WriteFile(Path("floppy.img"), floppy);
  Settings("BootImage=" + Path("floppy.img").toUtf8() + "\n");
  const QString image = Path("boot.iso");
  const Outcome run = Imagent({QStringLiteral("BOOT"), Data("*"), image, QStringLiteral("-X")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QString report = Output(QStringLiteral("xorriso"),
                                {QStringLiteral("-indev"), image,
                                 QStringLiteral("-report_el_torito"), QStringLiteral("plain")});
  // One bootable x86 entry: 1.44 MB floppy emulation, load segment 0x7C0, one sector.
  const QRegularExpression entry(QStringLiteral(
      "El Torito boot img :\\s+1\\s+BIOS\\s+y\\s+fd1\\.4\\s+0x07c0\\s+0x00\\s+1\\s"));
  EXPECT_TRUE(report.contains(entry)) << report.toStdString();
  const QString info =
      Output(QStringLiteral("isoinfo"), {QStringLiteral("-d"), QStringLiteral("-i"), image});
  EXPECT_TRUE(info.contains(QStringLiteral("El Torito"))) << info.toStdString();
}

TEST_F(ImagentProgramTest, RefusalsExitOneAndKeepTheSources) {
  const QByteArray before = "read me\n";
  struct Case {
    const char* what;
    QStringList arguments;
  };
  Settings("BootImage=\n");
  toolstest::WriteFile(Path("appdata/Quillmere/Quillmere/templist.tmp"),
                       Data("readme.txt").toUtf8() + "\n" + Data("missing.txt").toUtf8() + "\n");
  QDir().mkpath(Path("empty"));
  const Case cases[] = {
      // An unquoted "data/*": the shell hands over the entries.
      {"surplus",
       {QStringLiteral("ISO"), Data("docs"), Data("readme.txt"), Path("x.iso"),
        QStringLiteral("-X")}},
      {"target is a source",
       {QStringLiteral("ISO"), Data("*"), Data("readme.txt"), QStringLiteral("-X")}},
      {"no boot image", {QStringLiteral("BOOT"), Data("*"), Path("b.iso"), QStringLiteral("-X")}},
      {"nothing to add",
       {QStringLiteral("ISO"), Path("empty/*"), Path("e.iso"), QStringLiteral("-X")}},
      // The list names one file that is there and one that is not: no image of a part.
      {"a source that is not there",
       {QStringLiteral("UDF"), QStringLiteral("templist.tmp"), Path("m.iso"),
        QStringLiteral("-X")}},
  };
  for (const Case& c : cases) {
    const Outcome run = Imagent(c.arguments);
    EXPECT_EQ(run.code, 1) << c.what;
    EXPECT_FALSE(run.err.trimmed().isEmpty()) << c.what;
    QFile readme(Data("readme.txt"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly)) << c.what;
    EXPECT_EQ(readme.readAll(), before) << c.what;
  }
  for (const char* image : {"x.iso", "b.iso", "e.iso", "m.iso"}) {
    EXPECT_FALSE(QFile::exists(Path(image))) << image;
  }
}

}  // namespace
