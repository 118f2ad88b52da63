/*
 * Turns sectors of the map into byte vectors and walks them record by record, checking rules of
 * the format on the way: numbers kept in both byte orders agree, no directory record straddles a
 * sector, and the two path tables match. The walks fetch their sectors through Bytes and lift each
 * header out through As. A broken rule is a non-fatal test failure, so parsing goes on and the
 * caller still gets a result. Identifiers stay raw bytes until a test passes them to FromUCS2.
 */
#pragma once
// Reads back what a builder wrote into a sector map: descriptors, path tables and directory
// records, each as plain values that tests compare.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filesystems/iso/iso9660.h"
#include "filesystems/sector_map.h"

namespace isotest {

using namespace FileSys::ISOLib;

inline std::vector<uint8_t> Bytes(const FileSys::IImage& image, uint32_t sector,
                                  uint32_t sectors = 1) {
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < sectors; ++i) {
    const FileSys::Sector* data = image.Read(sector + i);
    EXPECT_NE(data, nullptr) << "sector " << sector + i << " was not written";
    // The failed expectation does not return by itself. The caller gets the sectors before the
    // gap, so fewer bytes than it asked for.
    if (!data) return bytes;
    bytes.insert(bytes.end(), data->begin(), data->end());
  }
  return bytes;
}

template <typename T>
T As(const std::vector<uint8_t>& bytes, size_t offset = 0) {
  // Copied rather than cast, since records start at any offset; T must be trivially copyable and
  // lie wholly within the bytes.
  T value;
  EXPECT_LE(offset + sizeof value, bytes.size());
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

struct ParsedRecord {
  size_t offset = 0;  // in the directory's bytes
  uint8_t length = 0;
  uint32_t extent = 0;
  uint32_t dataLength = 0;
  RecordingDate date{};
  uint8_t flags = 0;
  std::string identifier;  // as written (UCS-2 big-endian bytes for Joliet)
  std::vector<uint8_t> systemUse;
};

// The records of a directory of `sectors` sectors, skipping the zeros at a sector's end.
inline std::vector<ParsedRecord> Records(const FileSys::IImage& image, uint32_t extent,
                                         uint32_t sectors) {
  const auto bytes = Bytes(image, extent, sectors);
  std::vector<ParsedRecord> records;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == 0) {
      // Moves to the next sector boundary: from 2000 to 2048, and from 2048 itself to 4096, so the
      // walk always advances.
      at = (at / 2048 + 1) * 2048;
      continue;
    }
    const auto header = As<DirectoryRecord>(bytes, at);
    ParsedRecord r;
    r.offset = at;
    r.length = header.length;
    r.extent = header.extent.le;
    r.dataLength = header.dataLength.le;
    EXPECT_EQ(header.extent.le.value(), header.extent.be.value());
    EXPECT_EQ(header.dataLength.le.value(), header.dataLength.be.value());
    r.date = header.recordingDate;
    r.flags = header.flags;
    r.identifier.assign(reinterpret_cast<const char*>(bytes.data() + at + sizeof header),
                        header.identifierLength);
    // An identifier of even length is followed by a pad byte, which keeps the system use area at
    // an even offset: 33 + 3 is 36, and 33 + 2 + 1 is 36 too.
    const size_t systemUse =
        sizeof header + header.identifierLength + (header.identifierLength % 2 == 0 ? 1 : 0);
    r.systemUse.assign(bytes.begin() + static_cast<long>(at + systemUse),
                       bytes.begin() + static_cast<long>(at + header.length));
    // Compares the sectors of the first and last byte: at 2000 a length of 48 ends on 2047 and
    // passes, 49 does not.
    EXPECT_EQ(at / 2048, (at + header.length - 1) / 2048) << "a record straddles a sector";
    records.push_back(std::move(r));
    at += header.length;
  }
  return records;
}

struct ParsedPathRecord {
  std::string identifier;
  uint32_t extent = 0;
  uint16_t parent = 0;
};

// Both tables of one kind, checked to agree.
inline std::vector<ParsedPathRecord> PathTable(const FileSys::IImage& image, uint32_t typeL,
                                               uint32_t typeM, uint32_t size) {
  // Rounds up, so a table of 2049 bytes takes two sectors.
  const uint32_t sectors = (size + 2047) / 2048;
  const auto little = Bytes(image, typeL, sectors);
  const auto big = Bytes(image, typeM, sectors);
  std::vector<ParsedPathRecord> records;
  size_t at = 0;
  while (at < size) {
    const auto l = As<PathTableRecordL>(little, at);
    const auto m = As<PathTableRecordM>(big, at);
    EXPECT_EQ(l.identifierLength, m.identifierLength);
    EXPECT_EQ(l.extent.value(), m.extent.value());
    EXPECT_EQ(l.parentNumber.value(), m.parentNumber.value());
    ParsedPathRecord r;
    r.identifier.assign(reinterpret_cast<const char*>(little.data() + at + sizeof l),
                        l.identifierLength);
    r.extent = l.extent;
    r.parent = l.parentNumber;
    records.push_back(r);
    // Here an odd identifier gets the pad byte, the reverse of a directory record, because the
    // fixed part is 8 bytes: 8 + 3 + 1 is 12.
    at += sizeof l + l.identifierLength + l.identifierLength % 2;
  }
  // The last record must end exactly at the recorded size, neither cut short nor followed by a
  // remainder.
  EXPECT_EQ(at, size);
  return records;
}

// Joliet identifiers as UTF-16.
inline std::u16string FromUCS2(const std::string& bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The casts keep a byte such as 0xE9 from being sign-extended into the high half. The bytes 00
    // 4E give `N`; a single byte left over is dropped.
    text += static_cast<char16_t>((uint8_t(bytes[i]) << 8) | uint8_t(bytes[i + 1]));
  }
  return text;
}

}  // namespace isotest
