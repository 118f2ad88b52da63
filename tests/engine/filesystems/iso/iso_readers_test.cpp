// Images that we lay out, read by programs that others wrote: 7-Zip, xorriso and isoinfo must
// find every file of an awkward tree under the names, with the bytes and the times that we
// gave it, at every ISO level, with and without Joliet and Rock Ridge.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "awkward_tree.h"
#include "core/fs_object.h"
#include "filesystems/iso/iso9660.h"
#include "filesystems/iso/iso_builder.h"
#include "iso_image.h"
#include "platform/files.h"

namespace {

using namespace isotest;

struct Config {
  int32_t level;
  bool longNames;
  bool joliet;
  bool rockRidge;
  bool suffix;
};

std::string ConfigName(const testing::TestParamInfo<Config>& info) {
  const Config& c = info.param;
  std::string name = c.level == 4 ? "Romeo" : "Level" + std::to_string(c.level);
  if (c.longNames) name += "LongNames";
  if (c.joliet) name += "Joliet";
  if (c.rockRidge) name += "RockRidge";
  if (c.suffix) name += "Suffix";
  return name;
}

// The ISO paths (identifiers as written) of the records that hold their own NM entry, not
// only in a continuation area.
std::set<std::string> NamesInRecords(const fs::path& image) {
  std::set<std::string> found;
  const auto pvd = isotest::ReadSector(image, 16);
  DirectoryRecord root;
  std::memcpy(&root, pvd.data() + 156, sizeof root);
  std::vector<std::pair<std::string, DirectoryRecord>> pending{{"", root}};
  while (!pending.empty()) {
    const auto [path, dir] = pending.back();
    pending.pop_back();
    for (uint32_t s = 0; s < dir.dataLength.le / 2048; ++s) {
      const auto bytes = isotest::ReadSector(image, dir.extent.le + s);
      for (size_t at = 0; at < bytes.size() && bytes[at] != 0; at += bytes[at]) {
        DirectoryRecord record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        const std::string id(reinterpret_cast<const char*>(bytes.data() + at + sizeof record),
                             record.identifierLength);
        if (id.size() == 1 && (id[0] == 0 || id[0] == 1)) continue;
        size_t entry = at + sizeof record + id.size() + (id.size() % 2 == 0 ? 1 : 0);
        while (entry + 4 <= at + record.length && bytes[entry + 2] >= 4) {
          if (bytes[entry] == 'N' && bytes[entry + 1] == 'M') found.insert(path + id);
          entry += bytes[entry + 2];
        }
        if (record.flags & kRecordDirectory) pending.push_back({path + id + "/", record});
      }
    }
  }
  return found;
}

// isoinfo's listing: path -> size ("d" for a folder).
std::map<std::string, std::string> ParseIsoinfo(const std::string& listing) {
  std::map<std::string, std::string> entries;
  std::istringstream lines(listing);
  std::string line, folder;
  const std::string heading = "Directory listing of /";
  while (std::getline(lines, line)) {
    if (line.rfind(heading, 0) == 0) {
      folder = line.substr(heading.size());
      continue;
    }
    const size_t bracket = line.find("]  ");
    if (bracket == std::string::npos || line.size() < 20) continue;
    std::string name = line.substr(bracket + 3);
    if (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == "." || name == "..") continue;
    std::istringstream fields(line.substr(0, bracket));
    std::string mode, links, uid, gid, size;
    fields >> mode >> links >> uid >> gid >> size;
    entries[Latin1ToUTF8(folder + name)] = mode[0] == 'd' ? "d" : size;
  }
  return entries;
}

class ISOReaders : public testing::TestWithParam<Config> {
 protected:
  ScopedZone zone_{kZone};
};

TEST_P(ISOReaders, FindTheAwkwardTree) {
  const Config& c = GetParam();
  const Scratch scratch(ConfigName({c, 0}));
  MakeAwkwardTree(scratch / "tree");
  auto root = isotest::TreeOf(scratch / "tree");
  ISOBuildOptions options;
  options.volumeLabel = u"Awkward \u00E9";
  options.info.isoLevel = c.level;
  options.info.longISONames = c.longNames;
  options.info.addSuffix = c.suffix;
  options.joliet = c.joliet;
  options.rockRidge = c.rockRidge;
  const fs::path image = scratch / "image.iso";
  isotest::WriteImage(*root, options, image);
  const std::string img = "'" + image.string() + "'";

  // The readers run in UTC: a time read back right whatever zone wrote it.
  {
    SCOPED_TRACE("7-Zip");
    // 7-Zip prefers Joliet to Rock Ridge and follows no continuation entry.
    const auto inRecords = NamesInRecords(image);
    const Reader reader{c.joliet      ? Names::Joliet
                        : c.rockRidge ? Names::RockRidge
                                      : Names::ISO,
                        Shown::NoVersion, &inRecords};
    Shell("TZ=UTC 7zz x -y -o'" + (scratch / "7z").string() + "' " + img);
    CheckExtracted(scratch / "7z", ExpectedOf(*root, reader));
  }
  {
    SCOPED_TRACE("xorriso");
    const Reader reader{c.rockRidge ? Names::RockRidge
                        : c.joliet  ? Names::Joliet
                                    : Names::ISO,
                        Shown::NoVersion};
    Shell("TZ=UTC xorriso -abort_on FAILURE -osirrox on -indev " + img + " -extract / '" +
          (scratch / "xorriso").string() + "'");
    CheckExtracted(scratch / "xorriso", ExpectedOf(*root, reader));
  }
  {
    SCOPED_TRACE("isoinfo");
    const Reader reader{c.joliet      ? Names::Joliet
                        : c.rockRidge ? Names::RockRidge
                                      : Names::ISO,
                        c.joliet ? Shown::Latin1 : Shown::AsWritten};
    const std::string kind = c.joliet ? " -J -j iso8859-1" : c.rockRidge ? " -R" : "";
    const auto listed = ParseIsoinfo(Shell("isoinfo -i " + img + " -l" + kind));
    std::map<std::string, std::string> sizes;
    for (const auto& [path, source] : ExpectedOf(*root, reader)) {
      sizes[path] = source.empty() ? "d" : std::to_string(fs::file_size(source));
    }
    EXPECT_EQ(listed, sizes);
  }
}

// CRC-32 of IEEE 802.3, as 7-Zip reports it.
uint32_t Crc32(uint32_t crc, std::string_view bytes) {
  crc = ~crc;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The CRC after `count` more zero bytes, without reading them: the register is shifted by a
// linear map, raised to the count by squaring.
uint32_t Crc32Zeros(uint32_t crc, uint64_t count) {
  using Matrix = std::array<uint32_t, 32>;  // column i: the image of bit i
  const auto apply = [](const Matrix& m, uint32_t v) {
    uint32_t out = 0;
    for (int i = 0; v; ++i, v >>= 1) {
      if (v & 1) out ^= m[i];
    }
    return out;
  };
  const auto times = [&](const Matrix& a, const Matrix& b) {
    Matrix out;
    for (int i = 0; i < 32; ++i) out[i] = apply(a, b[i]);
    return out;
  };
  Matrix bit;  // one zero bit
  bit[0] = 0xEDB88320u;
  for (int i = 1; i < 32; ++i) bit[i] = 1u << (i - 1);
  Matrix step = bit;  // one zero byte
  for (int k = 0; k < 3; ++k) step = times(step, step);
  uint32_t r = ~crc;
  for (; count; count >>= 1, step = times(step, step)) {
    if (count & 1) r = apply(step, r);
  }
  return ~r;
}

// A file of 5 GiB at level 3 is recorded in three extents; the readers join them again. The
// source and the image are sparse, so the test writes and reads little.
TEST(ISOReadersLarge, FiveGiBInSeveralExtents) {
  const Scratch scratch("large");
  fs::create_directories(scratch / "tree");
  const fs::path big = scratch / "tree" / "big.bin";
  constexpr uint64_t kSize = uint64_t{5} << 30;
  const std::pair<uint64_t, std::string> marks[] = {
      {0, "first bytes"},
      {0x7FFFF800 - 5, "across the first extent's end"},
      {uint64_t{0x7FFFF800} * 2 - 3, "and the second's"},
      {kSize - 9, "last byte"},
  };
  isotest::WriteMarkedFile(big, kSize, marks);
  std::ofstream(scratch / "tree" / "small.txt") << "small";

  auto root = isotest::TreeOf(scratch / "tree");
  ISOBuildOptions options;
  options.info.isoLevel = 3;
  options.joliet = true;
  options.rockRidge = true;
  const fs::path image = scratch / "image.iso";
  isotest::WriteImage(*root, options, image);
  const std::string img = "'" + image.string() + "'";

  const std::string listing = Shell("xorriso -indev " + img + " -find / -exec lsdl");
  EXPECT_NE(listing.find(std::to_string(kSize) + " "), std::string::npos) << listing;
  EXPECT_NE(listing.find("'/small.txt'"), std::string::npos) << listing;

  // 7-Zip reads the whole file and reports the CRC-32 of what it read.
  const std::string tested = Shell("7zz t -scrcCRC32 " + img + " big.bin");
  uint32_t crc = 0;
  uint64_t at = 0;
  for (const auto& [mark, text] : marks) {
    crc = Crc32Zeros(crc, mark - at);
    crc = Crc32(crc, text);
    at = mark + text.size();
  }
  crc = Crc32Zeros(crc, kSize - at);
  char expected[16];
  std::snprintf(expected, sizeof expected, "%08X", crc);
  EXPECT_NE(tested.find("CRC32  for data:              " + std::string(expected)),
            std::string::npos)
      << tested;
  EXPECT_NE(tested.find("Size:       " + std::to_string(kSize)), std::string::npos) << tested;
}

// An El Torito image boots: a PC in QEMU loads the boot image, whose code writes to QEMU's
// exit port. QEMU then ends with (value << 1) | 1.
TEST(ISOReadersBoot, APCBootsTheImage) {
  const Scratch scratch("boot");
  fs::create_directories(scratch / "tree");
  std::ofstream(scratch / "tree" / "readme.txt") << "a bootable disc";
  // mov al, 31h; out 0F4h, al; then halt for good.
  const std::string code = "\xB0\x31\xE6\xF4\xFA\xF4\xEB\xFD";
  std::ofstream(scratch / "boot.img", std::ios::binary)
      << code << std::string(512 - code.size(), '\0');

  auto root = isotest::TreeOf(scratch / "tree");
  ISOBuildOptions options;
  options.joliet = true;
  options.bootable = true;
  options.bootImagePath = KWideString::FromHost((scratch / "boot.img").string());
  std::copy_n(u"Harbelund Dev", 14, options.bootEntry.DeveloperID);
  options.bootEntry.BootIndicator = 1;
  options.bootEntry.LoadSegment = 0x7C0;
  options.bootEntry.Emulation = VX_BOOT_EMULATION_NONE;
  options.bootEntry.SectorCount = 1;
  const fs::path image = scratch / "image.iso";
  isotest::WriteImage(*root, options, image);

  const std::string command =
      "timeout 60 qemu-system-x86_64 -nodefaults -nographic -no-reboot -display none -m 32 "
      "-device isa-debug-exit,iobase=0xf4,iosize=0x04 -boot d -cdrom '" +
      image.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), (0x31 << 1) | 1);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ISOReaders,
    testing::Values(Config{1, false, false, false, false}, Config{1, false, true, false, false},
                    Config{1, false, false, true, true}, Config{1, false, true, true, false},
                    Config{2, false, false, false, true}, Config{2, false, true, false, false},
                    Config{2, false, false, true, false}, Config{2, false, true, true, true},
                    Config{3, false, false, false, false}, Config{3, false, true, false, true},
                    Config{3, false, false, true, false}, Config{3, false, true, true, false},
                    Config{4, false, false, false, false}, Config{4, false, true, false, false},
                    Config{4, false, false, true, true}, Config{4, false, true, true, false},
                    Config{3, true, false, false, false}, Config{3, true, true, false, false},
                    Config{3, true, false, true, false}, Config{3, true, true, true, true}),
    ConfigName);

}  // namespace
