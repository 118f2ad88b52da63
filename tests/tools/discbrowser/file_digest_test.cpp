// The file digest against md5sum's, and what has no digest.
#include "discbrowser/file_digest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tools_test_support.h"

namespace discbrowser {
namespace {

QString Md5sum(const QString& path) {
  QProcess md5sum;
  md5sum.start(QStringLiteral("md5sum"), {path});
  EXPECT_TRUE(md5sum.waitForFinished(-1));
  return QString::fromLatin1(md5sum.readAllStandardOutput().left(32));
}

TEST(FileDigestTest, EqualsMd5sumOfTheWholeFile) {
  QTemporaryDir folder;
  const QDir dir(folder.path());
  QByteArray large(3 * 1024 * 1024 + 17, '\0');
  for (int i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  const std::vector<std::pair<const char*, QByteArray>> files = {
      {"empty", {}}, {"abc", "abc"}, {"large.bin", large}};
  for (const auto& [name, bytes] : files) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    toolstest::WriteFile(path, bytes);
    const FileDigest digest = Md5OfFile(path);
    ASSERT_TRUE(digest.ok) << name;
    EXPECT_EQ(Md5Hex(digest.md5), Md5sum(path).toUpper()) << name;
    EXPECT_EQ(digest.bytes, bytes.size());
  }
  // Past 4 GiB, with bytes at its end: a sparse file, read to its last byte.
  const QString sparse = dir.filePath(QStringLiteral("sparse.img"));
  constexpr qint64 kSparseBytes = (qint64{4} << 30) + 4096 + 3;
  {
    QFile file(sparse);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kSparseBytes - 3));
    ASSERT_TRUE(file.seek(kSparseBytes - 3));
    file.write("end");
  }
  const FileDigest digest = Md5OfFile(sparse);
  ASSERT_TRUE(digest.ok);
  EXPECT_EQ(digest.bytes, kSparseBytes);
  EXPECT_EQ(Md5Hex(digest.md5), Md5sum(sparse).toUpper());
}

// A sysfs file tells a size of a page and gives a few bytes: the digest of those is not the
// file's.
TEST(FileDigestTest, AShortReadOrAMissingFileHasNoDigest) {
  for (const QString& path : {QStringLiteral("/sys/kernel/uevent_seqnum"),
                              QStringLiteral("/nonexistent/x.iso"), QString()}) {
    const FileDigest digest = Md5OfFile(path);
    EXPECT_FALSE(digest.ok) << path.toStdString();
    EXPECT_TRUE(digest.md5.isEmpty());
    EXPECT_FALSE(digest.error.isEmpty());
  }
}

// A cue sheet stands for the file its FILE line names, whatever the case of its name.
TEST(FileDigestTest, ACueSheetIsDigestedAsItsBinFile) {
  QTemporaryDir folder;
  const QDir dir(folder.path());
  toolstest::WriteFile(dir.filePath(QStringLiteral("Disc Image.BIN")), QByteArray(2352 * 4, 'x'));
  toolstest::WriteFile(dir.filePath(QStringLiteral("disc.cue")),
                       "FILE \"Disc Image.BIN\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  EXPECT_EQ(DigestedFile(dir.filePath(QStringLiteral("disc.cue"))),
            dir.filePath(QStringLiteral("Disc Image.BIN")));
  EXPECT_EQ(DigestedFile(dir.filePath(QStringLiteral("disc.iso"))),
            dir.filePath(QStringLiteral("disc.iso")));
  toolstest::WriteFile(dir.filePath(QStringLiteral("lost.cue")),
                       "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  EXPECT_EQ(DigestedFile(dir.filePath(QStringLiteral("lost.cue"))), QString());
}

}  // namespace
}  // namespace discbrowser
