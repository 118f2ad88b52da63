#pragma once
// What the multi-recorder tool's tests share: simulated recorders with their faults, an ISO
// image whose size is no whole number of blocks, and a look at what a drive holds.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "program_run.h"
#include "tools_test_support.h"

namespace parallotest {

// An ISO image of a few files, `extraKiB` of them incompressible, cut short of its zero tail
// by 1000 bytes, so that its last block is a partial one.
inline QString MakeImage(const QTemporaryDir& dir, int extraKiB = 64) {
  const QString tree = dir.filePath(QStringLiteral("tree"));
  toolstest::WriteFile(tree + QStringLiteral("/readme.txt"), "one image, many discs\n");
  QByteArray bulk(extraKiB * 1024, '\0');
  uint32_t x = 12345;
  for (char& c : bulk) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 24);
  }
  toolstest::WriteFile(tree + QStringLiteral("/data/bulk.bin"), bulk);
  const QString image = dir.filePath(QStringLiteral("image.iso"));
  QProcess::execute(QStringLiteral("xorriso"),
                    {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
                     QStringLiteral("-R"), QStringLiteral("-V"), QStringLiteral("PARALLO"),
                     QStringLiteral("-o"), image, tree});
  QFile file(image);
  file.resize(file.size() - 1000);
  return image;
}

inline QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the drive in `drive` recorded, as far as `image` reaches and to the end of its last
// block: the image padded with zeros when the burn was whole.
inline QByteArray Burned(const QString& drive, const QString& image) {
  const qint64 size = QFileInfo(image).size();
  const qint64 whole = (size + 2047) / 2048 * 2048;
  return Read(drive + QStringLiteral("/user.img")).left(whole);
}

inline QByteArray Padded(const QString& image) {
  QByteArray bytes = Read(image);
  bytes.append(QByteArray((2048 - bytes.size() % 2048) % 2048, '\0'));
  return bytes;
}

// The files that 7-Zip lists in the burned image.
inline QString Listing(const QString& drive) {
  return toolstest::Output(QStringLiteral("7zz"),
                           {QStringLiteral("l"), drive + QStringLiteral("/user.img")});
}

}  // namespace parallotest
