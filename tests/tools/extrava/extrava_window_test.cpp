// The image extraction tool's window on the offscreen platform with the real engine: the
// tracks of an audio BIN/CUE saved as another program cuts them, by their own numbers whatever
// the list's order; Close leaving nothing to extract; the checksum of a cue sheet's BIN.
#include "extrava_window.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtEndian>
#include <map>

#include "disc_images.h"
#include "discbrowser/browser_tool.h"
#include "discbrowser/browser_view.h"
#include "discbrowser/checksum_window.h"
#include "framework/desktop.h"
#include "tools_test_support.h"

namespace extrava {
namespace {

using toolstest::RunUntil;

QByteArray Read(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// The samples of a WAVE file: the body of its "data" chunk.
QByteArray Samples(const QByteArray& wave) {
  for (qsizetype at = 12; at + 8 <= wave.size();) {
    const uint32_t size = qFromLittleEndian<uint32_t>(wave.constData() + at + 4);
    if (wave.mid(at, 4) == "data") return wave.mid(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return {};
}

class ExtravaWindowTest : public ::testing::Test {
 protected:
  ExtravaWindowTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  }
  ~ExtravaWindowTest() override { ::unsetenv("APPDATA"); }

  std::unique_ptr<ExtravaWindow> Start() {
    auto window = std::make_unique<ExtravaWindow>(context_, CommandLine{});
    window->SetMessageSink([this](const QString& text) { messages_ << text; });
    window->SetDialogRunner([](QDialog& dialog) { dialog.show(); });
    bool started = false;
    QObject::connect(window.get(), &ExtravaWindow::StartedUp, [&] { started = true; });
    window->show();
    RunUntil([&] { return started; });
    return window;
  }
  static bool Open(ExtravaWindow& window, const QString& path) {
    bool ended = false, ok = false;
    const auto connection =
        QObject::connect(&window, &ExtravaWindow::ImageLoaded, [&](bool loaded) {
          ended = true;
          ok = loaded;
        });
    window.OpenImage(path);
    RunUntil([&] { return ended; });
    QObject::disconnect(connection);
    return ok;
  }
  static bool ExtractInto(ExtravaWindow& window, const QString& folder, bool all) {
    // The picker chooses folders that exist.
    QDir().mkpath(folder);
    window.SetFolderChooser([folder] { return folder; });
    bool ended = false, failed = true;
    const auto connection = QObject::connect(&window, &ExtravaWindow::RunEnded, [&](bool f) {
      ended = true;
      failed = f;
    });
    all ? window.ExtractAll() : window.ExtractSelected();
    RunUntil([&] { return ended; });
    QObject::disconnect(connection);
    return !failed;
  }

  QTemporaryDir dir_;
  framework::ToolContext context_{QStringLiteral("extrava"),
                                  std::make_unique<framework::RecordingDesktop>(), dir_.path(),
                                  dir_.filePath(QStringLiteral("appdata/quillmere.ini"))};
  QStringList messages_;
};

TEST_F(ExtravaWindowTest, AudioTracksAreSavedByTheirOwnNumbersAsAnotherProgramCutsThem) {
  const auto image = discimages::BinCueImage(dir_.path());
  const QString cut = dir_.filePath("cut");
  QDir().mkpath(cut);
  QProcess bchunk;
  bchunk.start("bchunk", {"-w", dir_.filePath("three.bin"), image.path, cut + "/track"});
  ASSERT_TRUE(bchunk.waitForFinished(-1));
  ASSERT_EQ(bchunk.exitCode(), 0) << bchunk.readAllStandardError().toStdString();

  auto window = Start();
  ASSERT_TRUE(Open(*window, image.path)) << messages_.join('\n').toStdString();
  ASSERT_TRUE(window->State().audio);
  ASSERT_EQ(window->State().rows, 3);

  // Sorted by name the other way round, the first row is the last track.
  QTableView& view = window->TrackView();
  view.sortByColumn(0, Qt::DescendingOrder);
  view.selectionModel()->select(view.model()->index(0, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  const QString one = dir_.filePath("one");
  ASSERT_TRUE(ExtractInto(*window, one, false)) << messages_.join('\n').toStdString();
  EXPECT_EQ(QDir(one).entryList(QDir::Files), QStringList{"Track 03.wav"});
  EXPECT_EQ(Samples(Read(one + "/Track 03.wav")), Samples(Read(cut + "/track03.wav")));

  const QString all = dir_.filePath("all");
  ASSERT_TRUE(ExtractInto(*window, all, true)) << messages_.join('\n').toStdString();
  for (int t = 1; t <= 3; ++t) {
    SCOPED_TRACE(t);
    const QByteArray samples =
        Samples(Read(all + QStringLiteral("/Track %1.wav").arg(t, 2, 10, QChar('0'))));
    EXPECT_EQ(samples,
              Samples(Read(cut + QStringLiteral("/track%1.wav").arg(t, 2, 10, QChar('0')))));
    EXPECT_EQ(samples, image.tracks[t - 1].content);
  }
}

TEST_F(ExtravaWindowTest, CloseLeavesNothingToExtractAndTheChecksumIsTheBins) {
  const auto image = discimages::BinCueImage(dir_.path());
  auto window = Start();
  ASSERT_TRUE(Open(*window, image.path)) << messages_.join('\n').toStdString();

  // The checksum of a cue sheet is the one of the BIN it names.
  QString lower;
  window->SetDialogRunner([&](QDialog& dialog) {
    auto* checksum = qobject_cast<discbrowser::ChecksumWindow*>(&dialog);
    ASSERT_NE(checksum, nullptr);
    bool computed = false;
    QObject::connect(checksum, &discbrowser::ChecksumWindow::Computed, [&] { computed = true; });
    dialog.show();
    RunUntil([&] { return computed; });
    lower = checksum->Lower();
    dialog.close();
  });
  window->ShowChecksum();
  EXPECT_EQ(lower, QString::fromLatin1(QCryptographicHash::hash(Read(dir_.filePath("three.bin")),
                                                                QCryptographicHash::Md5)
                                           .toHex()));

  EXPECT_TRUE(window->State().open);
  window->CloseImage();
  bool asked = false;
  window->SetFolderChooser([&] {
    asked = true;
    return dir_.filePath("out");
  });
  window->ExtractAll();
  EXPECT_FALSE(asked);
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath("out")));
}

// An audio image shows one root node for the disc beside its tracks; a track's properties are
// those of the WAVE file it is saved as.
TEST_F(ExtravaWindowTest, AnAudioImageShowsTheDiscAndATracksProperties) {
  const auto image = discimages::BinCueImage(dir_.path());
  auto window = Start();
  ASSERT_TRUE(Open(*window, image.path)) << messages_.join('\n').toStdString();
  auto& tree = window->Browser().TreeModel();
  ASSERT_EQ(tree.rowCount(), 1);
  EXPECT_EQ(tree.RootIndex().data().toString(), window->TextsOfWindow().audioCd);
  EXPECT_EQ(tree.rowCount(tree.RootIndex()), 0);
  // Selecting the node leaves the tracks as they are.
  window->View().Tree()->setCurrentIndex(tree.RootIndex());
  EXPECT_EQ(window->State().rows, 3);
  EXPECT_TRUE(window->View().StatusLabel()->text().isEmpty());

  // The tracks have the folder list's columns, the type that of the file each is saved as.
  QTableView& view = window->TrackView();
  auto& list = window->Browser().ListModel();
  ASSERT_EQ(view.model()->columnCount(), list.columnCount());
  for (int c = 0; c < list.columnCount(); ++c) {
    EXPECT_EQ(view.model()->headerData(c, Qt::Horizontal),
              list.headerData(c, Qt::Horizontal, Qt::DisplayRole));
  }
  const int typeColumn = 2;
  EXPECT_FALSE(view.model()->index(1, typeColumn).data().toString().isEmpty());
  EXPECT_EQ(view.model()->index(1, typeColumn).data().toString(),
            list.Types().TypeName(QStringLiteral("Track 02.wav"), false));
  view.selectionModel()->select(view.model()->index(1, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // The status line counts the chosen track as the file it is saved as.
  EXPECT_TRUE(window->View().TotalsLabel()->text().contains("Files: 1"))
      << window->View().TotalsLabel()->text().toStdString();
  QStringList shown;
  window->SetDialogRunner([&](QDialog& dialog) {
    for (const auto* field : dialog.findChildren<QLineEdit*>()) shown << field->text();
  });
  window->ShowProperties();
  const int64_t bytes = image.tracks[1].content.size();
  EXPECT_TRUE(shown.contains("Track 02.wav")) << shown.join('|').toStdString();
  EXPECT_TRUE(shown.join('|').contains(QLocale().toString(static_cast<qlonglong>(bytes))))
      << shown.join('|').toStdString();
}

// Extract all takes the whole image, whichever folder the list shows.
TEST_F(ExtravaWindowTest, ExtractAllFromAFolderTakesTheWholeImage) {
  const auto iso = discimages::IsoImage(dir_.path());
  auto window = Start();
  EXPECT_EQ(window->Sdk().Options().CacheSize, discbrowser::kReadingCacheBytes);
  ASSERT_TRUE(Open(*window, iso.path)) << messages_.join('\n').toStdString();
  ASSERT_TRUE(window->View().SelectFolder(
      discbrowser::ChildPath(discbrowser::kRootPath, QStringLiteral("data"))));
  ASSERT_NE(window->Browser().CurrentFolder(), discbrowser::kRootPath);
  const QString out = dir_.filePath("whole");
  ASSERT_TRUE(ExtractInto(*window, out, true)) << messages_.join('\n').toStdString();
  for (const auto& [name, bytes] : discimages::TrackFiles()) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(Read(out + QLatin1Char('/') + name), bytes);
  }
}

// Each entry shows the time its file was last changed as the image holds it, in local time, also
// with the zone read once for the whole image.
TEST_F(ExtravaWindowTest, EntriesShowTheTimesTheImageHolds) {
  const QString source = dir_.filePath("dated");
  const struct {
    const char* name;
    QDateTime modified;
  } files[] = {{"winter.txt", QDateTime(QDate(2003, 1, 15), QTime(8, 30, 12))},
               {"summer.txt", QDateTime(QDate(2019, 7, 4), QTime(23, 59, 58))}};
  for (const auto& file : files) {
    const QString path = source + QLatin1Char('/') + QLatin1String(file.name);
    toolstest::WriteFile(path, file.name);
    QFile stamped(path);
    ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
    ASSERT_TRUE(stamped.setFileTime(file.modified, QFileDevice::FileModificationTime));
  }
  const QString image = dir_.filePath("dated.iso");
  QProcess xorriso;
  xorriso.start("xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", image, source});
  ASSERT_TRUE(xorriso.waitForFinished(-1));
  ASSERT_EQ(xorriso.exitCode(), 0) << xorriso.readAllStandardError().toStdString();

  auto window = Start();
  for (bool zoneReadOnce : {false, true}) {
    SCOPED_TRACE(zoneReadOnce);
    if (zoneReadOnce) discbrowser::ReadTimeZoneOnce();
    ASSERT_TRUE(Open(*window, image)) << messages_.join('\n').toStdString();
    auto& list = window->Browser().ListModel();
    std::map<QString, QDateTime> shown;
    for (int r = 0; r < list.Count(); ++r) {
      shown[list.Row(r).entry.name] = list.Row(r).entry.modified;
    }
    for (const auto& file : files) {
      SCOPED_TRACE(file.name);
      EXPECT_EQ(shown[QLatin1String(file.name)], file.modified);
    }
  }
}

// An image that cannot be read (an empty file) is tried twice, the engine started afresh in
// between, and the window stays empty; the next image opens as if nothing had gone before.
TEST_F(ExtravaWindowTest, AFailedLoadIsTriedOnceMoreAndTheNextImageOpens) {
  const QString junk = dir_.filePath("junk.iso");
  toolstest::WriteFile(junk, {});
  const auto iso = discimages::IsoImage(dir_.path());
  auto window = Start();
  EXPECT_FALSE(Open(*window, junk));
  EXPECT_EQ(messages_.filter(QRegularExpression("^Error [1-5]")).size(), 2)
      << messages_.join('\n').toStdString();
  EXPECT_FALSE(window->State().open);
  EXPECT_FALSE(window->windowTitle().contains("junk"));
  messages_.clear();
  ASSERT_TRUE(Open(*window, iso.path)) << messages_.join('\n').toStdString();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
  EXPECT_TRUE(window->State().open);
  EXPECT_GT(window->State().rows, 0);
  EXPECT_TRUE(window->windowTitle().contains(iso.path));
  // The loading panel said so while the image was read, and is gone once it is.
  const auto* panel = window->findChild<LoadingPanel*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Text(), window->TextsOfWindow().loading);
  EXPECT_FALSE(panel->isVisible());
}

// The digest the checksum window shows is md5sum's of the image's file, for a cue sheet of the
// BIN it names, for a file larger than 4 GiB and for an empty one.
TEST(ExtravaChecksumTest, TheDigestIsMd5sumsOfTheImagesFile) {
  QTemporaryDir dir;
  const auto cue = discimages::BinCueImage(dir.path());
  const auto iso = discimages::IsoImage(dir.path());
  const QString sparse = dir.filePath("sparse.iso");
  {
    QFile file(sparse);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(int64_t{5} << 30));
    ASSERT_TRUE(file.seek((int64_t{5} << 30) - 3));
    file.write("end");
  }
  const QString empty = dir.filePath("empty.iso");
  toolstest::WriteFile(empty, {});
  const struct {
    QString opened, digested;
  } cases[] = {{iso.path, iso.path},
               {cue.path, dir.filePath("three.bin")},
               {sparse, sparse},
               {empty, empty}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened.toStdString());
    QProcess md5sum;
    md5sum.start("md5sum", {c.digested});
    ASSERT_TRUE(md5sum.waitForFinished(-1));
    const QString expected = QString::fromLatin1(md5sum.readAllStandardOutput()).section(' ', 0, 0);
    discbrowser::ChecksumWindow window(c.opened);
    bool computed = false;
    QObject::connect(&window, &discbrowser::ChecksumWindow::Computed, [&] { computed = true; });
    window.show();
    RunUntil([&] { return computed; });
    EXPECT_EQ(window.Lower(), expected);
    EXPECT_EQ(window.Upper(), expected.toUpper());
  }
}

}  // namespace
}  // namespace extrava
