#pragma once
// A fresh folder per test, a small ISO 9660 image made there by genisoimage, and the byte
// helpers that wrap its sectors into the other image containers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/msf_time.h"
#include "core/wide_string.h"
#include "devices/sector_codec.h"

namespace DrvLib::testing {

using Bytes = std::vector<uint8_t>;
constexpr size_t kUser = 2048;
constexpr size_t kRaw = 2352;

class ImageFolderTest : public ::testing::Test {
 public:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("devices-" + std::string(test->test_suite_name()) + "-" + test->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  KWideString Host(const std::string& name) const { return KWideString::FromHost(Path(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  void Put(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void PutText(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  Bytes Get(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Runs a command in the test folder; its exit status.
  int Run(const std::string& command) const {
    return std::system(("cd '" + dir_.string() + "' && " + command).c_str());
  }

  // An ISO 9660 image of a few files, made by an independent tool: its 2048-byte sectors.
  Bytes MakeIso() {
    std::filesystem::create_directories(dir_ / "content" / "sub");
    std::mt19937 random(7);
    Bytes noise(150 * 1024);
    for (auto& b : noise) b = static_cast<uint8_t>(random());
    Put("content/noise.bin", noise);
    PutText("content/sub/readme.txt", std::string(5000, 'q'));
    EXPECT_EQ(Run("genisoimage -quiet -J -R -V QUILLMERE -o made.iso content"), 0);
    Bytes iso = Get("made.iso");
    EXPECT_EQ(iso.size() % kUser, 0u);
    EXPECT_GT(iso.size(), 64 * kUser);
    return iso;
  }

  std::filesystem::path dir_;
};

inline size_t SectorsOf(const Bytes& iso) { return iso.size() / kUser; }

// Sector `lba` of the ISO as a raw Mode 1 sector (ECMA-130 14.3): sync, header at
// lba + 150, user data, EDC and parity.
inline Bytes RawMode1(const Bytes& iso, size_t lba) {
  Bytes sector(kRaw, 0);
  std::copy_n(iso.begin() + static_cast<ptrdiff_t>(lba * kUser), kUser, sector.begin() + 16);
  SectorCodec::EncodeMode1Sector(std::span<uint8_t, kRaw>(sector.data(), kRaw),
                                 MSFTime(static_cast<int32_t>(lba), 150), true, true);
  return sector;
}

// Every sector raw, each followed by `extra` bytes (sub-channel data).
inline Bytes RawImage(const Bytes& iso, size_t extra = 0) {
  Bytes out;
  for (size_t lba = 0; lba < SectorsOf(iso); ++lba) {
    const Bytes sector = RawMode1(iso, lba);
    out.insert(out.end(), sector.begin(), sector.end());
    out.insert(out.end(), extra, uint8_t{0});
  }
  return out;
}

// Mode 2 Form 1 sectors stored as the 2336 bytes after their header (sub-header, data,
// EDC, parity).
inline Bytes Mode2Image(const Bytes& iso) {
  Bytes out;
  for (size_t lba = 0; lba < SectorsOf(iso); ++lba) {
    std::array<uint8_t, kRaw> sector{};
    sector[18] = sector[22] = 0x08;
    std::copy_n(iso.begin() + static_cast<ptrdiff_t>(lba * kUser), kUser, sector.begin() + 24);
    SectorCodec::EncodeMode2Form1Sector(sector, MSFTime(static_cast<int32_t>(lba), 150), true,
                                        true);
    out.insert(out.end(), sector.begin() + 16, sector.end());
  }
  return out;
}

// Byte writers for the containers' fields.
inline void Le(Bytes& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void Be(Bytes& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void Text(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}
inline void Zeros(Bytes& out, size_t n) { out.insert(out.end(), n, uint8_t{0}); }
inline Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace DrvLib::testing
