#pragma once
// The MD5 digest (RFC 1321) of a whole file, read from its first byte to its end in blocks,
// so that memory does not grow with the file. A file that cannot be opened, or that gives
// fewer bytes than its size, has no digest: the digest of part of a file is never shown as
// the file's.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

namespace discbrowser {

struct FileDigest {
  bool ok = false;
  QByteArray md5;  // 16 bytes when ok
  QString error;   // why there is none
  int64_t bytes = 0;
};

// `stop`, when set during the read, ends it without a digest.
FileDigest Md5OfFile(const QString& path, const std::atomic<bool>* stop = nullptr);

// 32 upper-case hexadecimal digits.
QString Md5Hex(const QByteArray& digest);

// The file whose digest an opened image stands for: the BIN file named by a cue sheet's first
// FILE line, else the image itself.
QString DigestedFile(const QString& openedImage);

}  // namespace discbrowser
