#pragma once
// Images for the disc tools' tests, each with the tracks a disc burned from it must hold: an
// ISO image made by an independent tool, a BIN/CUE image of three audio tracks, and a Nero
// image of a data track and an audio track whose pre-gap the image stores. What a simulated
// recorder recorded is read from its folder, so that a disc can be compared with its image
// sector by sector, and the image made again from a disc can be compared with its source.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "tools_test_support.h"

namespace discimages {

inline constexpr int kUserBytes = 2048;
inline constexpr int kRawBytes = 2352;
inline constexpr int kSubChannelBytes = 96;
inline constexpr int kFirstRawBlock = -45150;  // where a simulated drive's raw.img begins
inline constexpr int kPregap = 150;

struct ImageTrack {
  bool audio = false;
  int start = 0;    // the disc address of index 1
  int sectors = 0;  // from index 1 to the end of the track's data
  // What the disc holds from `start` on: 2048 user bytes a data sector, 2352 an audio one.
  QByteArray content;
};

struct TestImage {
  QString path;  // the file to burn
  std::vector<ImageTrack> tracks;
};

// Bytes that tell each sector of each track from every other.
inline QByteArray Pattern(int track, int sectors, int sectorBytes) {
  QByteArray bytes(sectors * sectorBytes, '\0');
  for (int i = 0; i < bytes.size(); ++i) {
    const int sector = i / sectorBytes;
    bytes[i] = static_cast<char>((i * 31 + sector * 7 + track * 101) & 0xFF);
  }
  return bytes;
}

// An ISO image of `files` (path -> bytes), made by an independent tool.
inline QByteArray MakeIso(const QString& isoPath, const std::map<QString, QByteArray>& files) {
  QTemporaryDir source;
  for (const auto& [path, bytes] : files) toolstest::WriteFile(source.filePath(path), bytes);
  QProcess maker;
  maker.start(QStringLiteral("genisoimage"),
              {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-R"),
               QStringLiteral("-o"), isoPath, source.path()});
  EXPECT_TRUE(maker.waitForFinished(-1));
  EXPECT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
  QFile iso(isoPath);
  EXPECT_TRUE(iso.open(QIODevice::ReadOnly));
  return iso.readAll();
}

// Files that make an ISO image of more than 300 sectors, the shortest a CD track can be.
inline std::map<QString, QByteArray> TrackFiles() {
  return {{QStringLiteral("readme.txt"), "An image burned as it is.\n"},
          {QStringLiteral("data/block.bin"), Pattern(0, 400, kUserBytes)}};
}

inline TestImage IsoImage(const QString& folder) {
  TestImage image;
  image.path = QDir(folder).filePath(QStringLiteral("disc.iso"));
  const QByteArray iso = MakeIso(image.path, TrackFiles());
  image.tracks.push_back({false, 0, static_cast<int>(iso.size() / kUserBytes), iso});
  return image;
}

// Three audio tracks of 400, 350 and 300 sectors in one BIN file with its cue sheet.
inline TestImage BinCueImage(const QString& folder) {
  TestImage image;
  const QDir dir(folder);
  image.path = dir.filePath(QStringLiteral("three.cue"));
  QByteArray bin;
  int start = 0;
  for (int t = 1; t <= 3; ++t) {
    const int sectors = 450 - 50 * t;
    const QByteArray audio = Pattern(t, sectors, kRawBytes);
    image.tracks.push_back({true, start, sectors, audio});
    bin += audio;
    start += sectors;
  }
  toolstest::WriteFile(dir.filePath(QStringLiteral("three.bin")), bin);
  toolstest::WriteFile(image.path,
                       "FILE \"three.bin\" BINARY\n"
                       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                       "  TRACK 02 AUDIO\n    INDEX 01 00:05:25\n"
                       "  TRACK 03 AUDIO\n    INDEX 01 00:10:00\n");
  return image;
}

namespace nero {
inline void Be(QByteArray& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}
inline void Chunk(QByteArray& out, const char* id, const QByteArray& body) {
  out.append(id, 4);
  Be(out, static_cast<uint64_t>(body.size()), 4);
  out += body;
}
}  // namespace nero

// A Nero image written at once: a Mode 1 data track (an ISO image), then an audio track of 300
// sectors whose 150-sector pre-gap the file stores before it.
inline TestImage NeroImage(const QString& folder) {
  using nero::Be;
  TestImage image;
  const QDir dir(folder);
  image.path = dir.filePath(QStringLiteral("two.nrg"));
  const QByteArray iso = MakeIso(dir.filePath(QStringLiteral("track1.iso")), TrackFiles());
  const int dataSectors = static_cast<int>(iso.size() / kUserBytes);
  const int audioSectors = 300;
  const QByteArray gap = Pattern(9, kPregap, kRawBytes);
  const QByteArray audio = Pattern(2, audioSectors, kRawBytes);
  const int audioStart = dataSectors + kPregap;
  image.tracks.push_back({false, 0, dataSectors, iso});
  image.tracks.push_back({true, audioStart, audioSectors, audio});

  QByteArray cue;
  const auto point = [&cue](int control, int track, int index, int64_t lba) {
    cue.append(static_cast<char>(control));
    cue.append(static_cast<char>(track));
    cue.append(static_cast<char>(index));
    cue.append('\0');
    Be(cue, static_cast<uint32_t>(lba), 4);
  };
  point(0x41, 0, 0, -kPregap);
  point(0x41, 1, 0, -kPregap);
  point(0x41, 1, 1, 0);
  point(0x01, 2, 0, dataSectors);
  point(0x01, 2, 1, audioStart);
  point(0x01, 0xAA, 1, audioStart + audioSectors);
  QByteArray dao;
  Be(dao, 0, 4);
  dao.append(QByteArray(16, '\0'));
  dao.append('\1');
  dao.append('\2');
  const uint64_t audioIndex0 = static_cast<uint64_t>(iso.size());
  const uint64_t audioIndex1 = audioIndex0 + static_cast<uint64_t>(gap.size());
  const struct {
    uint32_t size, mode;
    uint64_t index0, index1, end;
  } tracks[] = {{kUserBytes, 0x00000001, 0, 0, static_cast<uint64_t>(iso.size())},
                {kRawBytes, 0x07000001, audioIndex0, audioIndex1,
                 audioIndex1 + static_cast<uint64_t>(audio.size())}};
  for (const auto& t : tracks) {
    dao.append(QByteArray(10, '\0'));
    Be(dao, t.size, 4);
    Be(dao, t.mode, 4);
    Be(dao, t.index0, 8);
    Be(dao, t.index1, 8);
    Be(dao, t.end, 8);
  }
  QByteArray area;
  nero::Chunk(area, "CUEX", cue);
  nero::Chunk(area, "DAOX", dao);
  QByteArray sinf;
  Be(sinf, 2, 4);
  nero::Chunk(area, "SINF", sinf);
  nero::Chunk(area, "END!", {});
  QByteArray file = iso + gap + audio;
  const auto areaOffset = static_cast<uint64_t>(file.size());
  file += area;
  file.append("NER5", 4);
  Be(file, areaOffset, 8);
  toolstest::WriteFile(image.path, file);
  return image;
}

// What the simulated recorder in `drive` recorded of `track`: the user bytes of its data
// sectors, or the 2352 bytes of its audio sectors.
inline QByteArray Recorded(const QString& drive, const ImageTrack& track) {
  if (!track.audio) {
    QFile user(QDir(drive).filePath(QStringLiteral("user.img")));
    if (!user.open(QIODevice::ReadOnly) || !user.seek(int64_t{track.start} * kUserBytes)) return {};
    return user.read(int64_t{track.sectors} * kUserBytes);
  }
  QFile raw(QDir(drive).filePath(QStringLiteral("raw.img")));
  if (!raw.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes;
  for (int i = 0; i < track.sectors; ++i) {
    const int64_t block = int64_t{track.start} + i - kFirstRawBlock;
    if (!raw.seek(block * (kRawBytes + kSubChannelBytes))) return {};
    const QByteArray one = raw.read(kRawBytes);
    if (one.size() != kRawBytes) return {};
    bytes += one;
  }
  return bytes;
}

}  // namespace discimages
