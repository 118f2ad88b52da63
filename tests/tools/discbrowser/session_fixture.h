/*
 * Building a DiscTree writes the files to a temporary folder, has xorriso make an image of them
 * beside the drive's ini, and only then activates the SDK on device 1, session 1. The `files` map
 * keeps the expected bytes by relative path, so a test can compare what was read with what went
 * in. Row and Parent make the browser rows that select parts of that tree.
 */
#pragma once
// A disc in a simulated drive holding a small tree made by an independent tool, with the SDK
// active and its first session open for listing; optionally with sectors that do not read
// inside one file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "discbrowser/extraction.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "tools_test_support.h"

namespace discbrowsertest {

inline constexpr int kSectorBytes = 2048;
inline constexpr int kFileSectors = 40;

// Bytes that tell each sector of each file from every other.
inline QByteArray Pattern(int seed, int sectors) {
  QByteArray bytes(sectors * kSectorBytes, '\0');
  for (int i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>((i * 31 + (i / kSectorBytes) * 7 + seed * 101) & 0xFF);
  }
  return bytes;
}

// A file that does not open gives a marker text, so it cannot pass for an empty one.
inline QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

struct DiscTree {
  // Sectors 10 to 13 of data/b.bin do not read when `holes` is set.
  static constexpr int kFirstHole = 10;
  static constexpr int kHoles = 4;

  explicit DiscTree(bool holes = false) {
    files = {{QStringLiteral("readme.txt"), "What the disc holds.\n"},
             {QStringLiteral(".hidden"), "A dot file.\n"},
             {QStringLiteral("data/a.bin"), Pattern(1, kFileSectors)},
             {QStringLiteral("data/b.bin"), Pattern(2, kFileSectors)},
             {QStringLiteral("data/sub/c.txt"), "Deeper down.\n"}};
    for (const auto& [path, bytes] : files) toolstest::WriteFile(source.filePath(path), bytes);
    drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
    const QString iso = drive + QStringLiteral("/disc.iso");
    QProcess maker;
    maker.start(
        QStringLiteral("xorriso"),
        {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
         QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-o"), iso, source.path()});
    EXPECT_TRUE(maker.waitForFinished(-1));
    EXPECT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
    QByteArray ini("[disc]\ntype = dvd-rom\nimage = disc.iso\n");
    if (holes) {
      // The image is searched for the file's bytes to learn where it was placed: found at byte
      // 614400, it starts at sector 300, and sectors 310-313 are made unreadable.
      const qsizetype at = Contents(iso).indexOf(files[QStringLiteral("data/b.bin")]);
      EXPECT_GT(at, 0);
      const int first = static_cast<int>(at / kSectorBytes) + kFirstHole;
      ini += QStringLiteral("[faults]\nunreadable = %1-%2\n")
                 .arg(first)
                 .arg(first + kHoles - 1)
                 .toUtf8();
    }
    toolstest::WriteFile(drive + QStringLiteral("/drive.ini"), ini);
    sdk.SetActive(true);
    sdk.SetBurnDevice(1);
    sdk.SetReadDevice(1);
    sdk.SetDiskSession(1);
    EXPECT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  }

  static discbrowser::ExtractRow Row(const QString& discPath, bool selected = true,
                                     bool folder = false) {
    discbrowser::ExtractRow row;
    row.discPath = discPath;
    // "\data\b.bin" gives "b.bin"; without a backslash lastIndexOf is -1 and the whole path is the
    // name.
    row.name = discPath.mid(discPath.lastIndexOf(QLatin1Char('\\')) + 1);
    row.selected = selected;
    row.folder = folder;
    return row;
  }
  static discbrowser::ExtractRow Parent() {
    discbrowser::ExtractRow row;
    row.name = QStringLiteral("..");
    row.parent = true;
    // Selected like an ordinary row, so only the parent flag and the empty disc path tell it
    // apart.
    row.selected = true;
    return row;
  }

  std::map<QString, QByteArray> files;
  QTemporaryDir source;
  toolstest::SimulatedDrives drives;
  QString drive;
  // Declared last, so it is destroyed before the drives and the source folder.
  framework::sdk::TYarrowkinSDK sdk;
};

}  // namespace discbrowsertest
