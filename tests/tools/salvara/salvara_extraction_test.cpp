// What the recovery tool takes off a disc: a whole tree made by an independent tool, the file
// with unreadable sectors named alone and the run failed, the rest whole; a session that
// cannot be opened told once; a cancelled folder picker extracting nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QToolButton>

#include "disc_images.h"
#include "discbrowser/browser_view.h"
#include "discbrowser/extract_window.h"
#include "discbrowser/verify_window.h"
#include "salvara_fixture.h"

namespace salvara {
namespace {

using discbrowser::ExtractQuestions;
using toolstest::RunUntil;
using toolstest::WriteFile;

constexpr int kSector = 2048;

// Answers every question No and keeps what it was asked and shown.
class KeptQuestions : public ExtractQuestions {
 public:
  Answer AskOverwrite(QWidget*, const QString& text) override {
    asked << text;
    return Answer::No;
  }
  void ShowError(QWidget*, const QString& text) override { errors << text; }
  QStringList asked, errors;
};

class SalvaraExtractionTest : public SalvaraTest {
 protected:
  SalvaraExtractionTest() {
    out_ = dir_.filePath(QStringLiteral("out"));
    QDir().mkpath(out_);
  }

  // Session 1 shown, and the window's extraction run to its end without a screen's modal loop.
  std::unique_ptr<SalvaraWindow> StartOnSession() {
    auto window = Start();
    window->SetFolderPicker([this](const QString&) { return picked_; });
    window->SetExtractQuestions(questions_);
    window->SetDialogRunner([this](QDialog& dialog) {
      if (auto* verify = dynamic_cast<discbrowser::VerifyWindow*>(&dialog)) {
        bool ended = false;
        QObject::connect(&verify->Run(), &discbrowser::VerifyRun::Finished,
                         [this, &ended](bool failed) {
                           verifyFailed_ = failed;
                           ended = true;
                         });
        dialog.show();
        RunUntil([&] { return ended; });
        verifyErrors_ = verify->Run().Errors();
        dialog.close();
        return;
      }
      auto* extraction = dynamic_cast<discbrowser::ExtractWindow*>(&dialog);
      ASSERT_NE(extraction, nullptr);
      bool finished = false;
      QObject::connect(&extraction->Run(), &discbrowser::Extraction::Finished,
                       [&finished] { finished = true; });
      dialog.show();
      RunUntil([&] { return finished; });
      for (const auto& result : extraction->Run().Queue().Results()) {
        for (const QString& path : result.unreadable) unreadable_ << path;
      }
      dialog.close();
    });
    if (window->SessionBox().count() > 1) window->ShowEntry(1);
    return window;
  }

  // Every file below `root`, relative to it.
  static QStringList FilesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
  }

  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QString out_;
  QString picked_ = QString();
  KeptQuestions questions_;
  QSet<QString> unreadable_;
  std::optional<bool> verifyFailed_;
  int verifyErrors_ = -1;
};

// A tree with folders inside folders, an empty folder, names of several scripts and a file of
// many sectors whose every sector differs.
QString MakeSource(const QString& root) {
  WriteFile(root + QStringLiteral("/readme.txt"), "read me\n");
  WriteFile(root + QStringLiteral("/docs/2019/report.txt"), QByteArray(5000, 'r'));
  WriteFile(root + QStringLiteral("/docs/Große Übersicht.txt"), "groß\n");
  WriteFile(root + QStringLiteral("/docs/big.bin"), discimages::Pattern(7, 64, kSector));
  WriteFile(root + QStringLiteral("/src/lib/src/main.c"), "int main(void) { return 0; }\n");
  WriteFile(root + QStringLiteral("/empty.dat"), QByteArray());
  QDir().mkpath(root + QStringLiteral("/nothing"));
  return root;
}

TEST_F(SalvaraExtractionTest, ExtractAllTakesTheWholeTree) {
  toolstest::SimulatedDrives drives;
  const QString source = MakeSource(dir_.filePath(QStringLiteral("source")));
  PutTree(drives.Add(QStringLiteral("a"), QStringLiteral("none")), source);
  picked_ = out_;
  auto window = StartOnSession();
  ASSERT_TRUE(window->ExtractAllButton().isEnabled());
  window->Extract(true);
  EXPECT_FALSE(window->LastExtractionFailed());
  EXPECT_TRUE(unreadable_.isEmpty());
  // Kept awake while it ran, as the shared setting "Sleep" asks by default.
  const auto& desktop = static_cast<framework::RecordingDesktop&>(context_.Session());
  EXPECT_TRUE(desktop.Calls().contains(QStringLiteral("KeepAwake 1")));
  EXPECT_FALSE(desktop.Awake());
  QProcess diff;
  diff.start(QStringLiteral("diff"), {QStringLiteral("-r"), source, out_});
  ASSERT_TRUE(diff.waitForFinished(-1));
  EXPECT_EQ(diff.exitCode(), 0) << diff.readAll().toStdString();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SalvaraExtractionTest, AFileWithUnreadableSectorsIsNamedAloneAndTheRunFails) {
  toolstest::SimulatedDrives drives;
  const QString source = MakeSource(dir_.filePath(QStringLiteral("source")));
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  const QByteArray big = discimages::Pattern(7, 64, kSector);
  // Where the file lies on the disc: its first sector's bytes are found in the image.
  const QByteArray image = PutTree(drive, source);
  const qsizetype at = image.indexOf(big.left(kSector));
  ASSERT_GT(at, 0);
  ASSERT_EQ(at % kSector, 0);
  const int first = static_cast<int>(at / kSector);
  constexpr int kHoleStart = 10, kHoleLength = 3;
  PutTree(drive, source,
          QStringLiteral("unreadable = %1-%2")
              .arg(first + kHoleStart)
              .arg(first + kHoleStart + kHoleLength - 1));
  picked_ = out_;
  auto window = StartOnSession();
  window->Extract(true);
  EXPECT_TRUE(window->LastExtractionFailed());
  ASSERT_EQ(unreadable_.size(), 1) << QStringList(unreadable_.values()).join(' ').toStdString();
  EXPECT_TRUE(unreadable_.values().front().endsWith(QStringLiteral("big.bin")))
      << unreadable_.values().front().toStdString();

  // Everything else came back whole; the file itself differs only in the sectors not read.
  EXPECT_EQ(FilesBelow(out_), FilesBelow(source));
  for (const QString& file : FilesBelow(source)) {
    if (file.endsWith(QStringLiteral("big.bin"))) continue;
    EXPECT_EQ(Read(out_ + QLatin1Char('/') + file), Read(source + QLatin1Char('/') + file))
        << file.toStdString();
  }
  const QByteArray copy = Read(out_ + QStringLiteral("/docs/big.bin"));
  ASSERT_EQ(copy.size(), big.size());
  for (int sector = 0; sector < 64; ++sector) {
    const bool hole = sector >= kHoleStart && sector < kHoleStart + kHoleLength;
    EXPECT_EQ(copy.mid(sector * kSector, kSector) == big.mid(sector * kSector, kSector), !hole)
        << "sector " << sector;
  }

  // Verify on the root's rows reads the same file as the one that fails.
  window->View().SelectAll();
  window->Verify();
  EXPECT_EQ(verifyFailed_, true);
  EXPECT_EQ(verifyErrors_, 1);
}

// A folder whose directory does not read, in the ISO 9660 tree of one disc and in the UDF tree
// of another: the session opens with the rest, the folder says that it cannot be read, and
// Extract all takes everything else, names the folder and fails.
TEST_F(SalvaraExtractionTest, AFolderThatDoesNotReadSaysSoAndTheRestComesOff) {
  struct Case {
    const char* name;
    QStringList maker;
    // Bytes that stand only in the folder's directory: the identifier of the file in it.
    QByteArray identifier;
  };
  const Case cases[] = {
      {"iso9660", {}, QByteArrayLiteral("REPORT.TXT")},
      {"udf",
       {QStringLiteral("genisoimage"), QStringLiteral("-quiet"), QStringLiteral("-udf")},
       QByteArrayLiteral("\x08report.txt")},
  };
  const QString source = MakeSource(dir_.filePath(QStringLiteral("source")));
  QStringList whole = FilesBelow(source);
  whole.removeAll(QStringLiteral("docs/2019/report.txt"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toolstest::SimulatedDrives drives;
    const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("none"));
    const QByteArray image = PutTree(drive, source, {}, c.maker);
    const qsizetype at = image.indexOf(c.identifier);
    ASSERT_GT(at, 0);
    ASSERT_EQ(image.indexOf(c.identifier, at + 1), -1);
    PutTree(drive, source, QStringLiteral("unreadable = %1").arg(at / kSector), c.maker);
    picked_ = out_ + QLatin1Char('/') + QLatin1String(c.name);
    QDir().mkpath(picked_);
    messages_.clear();
    unreadable_.clear();

    auto window = StartOnSession();
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
    auto& browser = window->Browser();
    ASSERT_TRUE(browser.ShowFolder(QStringLiteral("\\docs")));
    bool listed = false;
    for (int row = 0; row < browser.ListModel().Count(); ++row) {
      const auto& entry = browser.ListModel().Row(row).entry;
      if (entry.name == QStringLiteral("2019")) listed = entry.folder;
    }
    EXPECT_TRUE(listed);
    EXPECT_FALSE(browser.ShowFolder(QStringLiteral("\\docs\\2019")));
    EXPECT_EQ(browser.StatusText(), QStringLiteral("The folder /docs/2019 cannot be read."));
    EXPECT_EQ(browser.ListModel().Count(), 0);
    // Extract all takes the root's rows: an empty folder shown leaves it to be had.
    EXPECT_TRUE(window->ExtractAllButton().isEnabled());

    window->Extract(true);
    EXPECT_TRUE(window->LastExtractionFailed());
    EXPECT_EQ(unreadable_, QSet<QString>{QStringLiteral("\\docs\\2019")});
    EXPECT_EQ(FilesBelow(picked_), whole);
    for (const QString& file : whole) {
      EXPECT_EQ(Read(picked_ + QLatin1Char('/') + file), Read(source + QLatin1Char('/') + file))
          << file.toStdString();
    }
  }
}

TEST_F(SalvaraExtractionTest, ASessionThatCannotBeOpenedIsToldOnce) {
  toolstest::SimulatedDrives drives;
  const QString source = MakeSource(dir_.filePath(QStringLiteral("source")));
  // The volume descriptors do not read.
  PutTree(drives.Add(QStringLiteral("a"), QStringLiteral("none")), source,
          QStringLiteral("unreadable = 16-40"));
  auto window = StartOnSession();
  ASSERT_EQ(window->SessionBox().currentIndex(), 1);
  ASSERT_EQ(messages_.size(), 1) << messages_.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Unable to open session 1")))
      << messages_[0].toStdString();
  EXPECT_EQ(window->Browser().ListModel().Count(), 0);
  EXPECT_FALSE(window->Browser().StatusText().isEmpty());
  EXPECT_FALSE(window->ExtractAllButton().isEnabled());
  // The window stays with it: nothing is read again until the user asks.
  QCoreApplication::processEvents();
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(window->SessionBox().currentIndex(), 1);
}

TEST_F(SalvaraExtractionTest, ACancelledPickerExtractsNothing) {
  toolstest::SimulatedDrives drives;
  const QString source = MakeSource(dir_.filePath(QStringLiteral("source")));
  PutTree(drives.Add(QStringLiteral("a"), QStringLiteral("none")), source);
  auto window = StartOnSession();
  // A first run into a folder, then the picker cancelled: not that folder again.
  const QString first = dir_.filePath(QStringLiteral("first"));
  QDir().mkpath(first);
  picked_ = first;
  window->View().SelectAll();
  window->Extract(false);
  ASSERT_FALSE(FilesBelow(first).isEmpty());
  QDir(first).removeRecursively();
  QDir().mkpath(first);
  picked_.clear();
  window->Extract(true);
  EXPECT_TRUE(FilesBelow(first).isEmpty());
  EXPECT_TRUE(questions_.asked.isEmpty());
}

}  // namespace
}  // namespace salvara
