/*
 * Computes the MD5 of a file block by block, and finds the file to digest for an opened image. A
 * failure comes back as a FileDigest with an error text and the number of bytes read until then,
 * so callers check ok before they use md5.
 */
#include "discbrowser/file_digest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "playlist/cue_sheet.h"

namespace discbrowser {
namespace {

// 1 MiB. The stop flag is looked at once per block, so this also bounds how much is read after a
// stop.
constexpr qint64 kBlockBytes = qint64{1} << 20;

FileDigest Failure(const QString& error, int64_t bytes = 0) {
  FileDigest digest;
  digest.error = error;
  digest.bytes = bytes;
  return digest;
}

}  // namespace

FileDigest Md5OfFile(const QString& path, const std::atomic<bool>* stop) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    return Failure(path.isEmpty() ? QStringLiteral("No file to read.")
                                  : path + QStringLiteral(": ") + file.errorString());
  }
  // The size is taken once: a file that gives fewer bytes than that is not read whole.
  const qint64 size = file.size();
  QCryptographicHash md5(QCryptographicHash::Md5);
  std::vector<char> block(static_cast<size_t>(kBlockBytes));
  qint64 total = 0;
  while (total < size) {
    if (stop && stop->load()) return Failure(QStringLiteral("Stopped."), total);
    // Never asks for more than remains of the size taken above: 2.5 MiB takes reads of at most 1,
    // 1 and 0.5 MiB, and bytes appended meanwhile are left out.
    const qint64 got = file.read(block.data(), std::min(kBlockBytes, size - total));
    if (got < 0) return Failure(file.errorString(), total);
    if (got == 0) {
      return Failure(
          QStringLiteral("The file ended after %1 of its %2 bytes.").arg(total).arg(size), total);
    }
    md5.addData(QByteArrayView(block.data(), got));
    total += got;
  }
  // An empty file arrives here without a single read and gets the MD5 of no data.
  FileDigest digest;
  digest.ok = true;
  digest.md5 = md5.result();
  digest.bytes = total;
  return digest;
}

QString Md5Hex(const QByteArray& digest) { return QString::fromLatin1(digest.toHex().toUpper()); }

QString DigestedFile(const QString& openedImage) {
  if (QFileInfo(openedImage).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) != 0) {
    return openedImage;
  }
  const playlist::CueReadResult read = playlist::ReadCueSheet(openedImage);
  // A cue sheet only names the files with the data, so the first of them is taken. If it names
  // none, the empty answer makes Md5OfFile report that there is no file to read.
  if (read.sheet.files.empty()) return {};
  return read.sheet.files.front().path;
}

}  // namespace discbrowser
