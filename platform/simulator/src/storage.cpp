/*
 * Stores the disc's blocks in two files at offsets computed from their addresses, and fills the
 * user file from a disc image. Open must have succeeded before the other calls, which dereference
 * both files directly. Reads past the end of a file give zeros, so unwritten blocks need no
 * bookkeeping. Writing a block to one file leaves the other as it was.
 */
#include "storage.h"

#include <algorithm>
#include <vector>

namespace platform::simulator {
namespace {

constexpr uint64_t kRawBlockBytes = kCdRawBytes + kSubBytes;
// raw.img starts at the lowest lead-in address, 90:00:00.
constexpr int64_t kRawFirstBlock = -45'150;

// Create is only the fallback, so files that already exist are reopened.
std::optional<files::File> OpenOrCreate(const std::string& path) {
  if (auto f = files::File::Open(path, files::File::Mode::ReadWrite)) return f;
  return files::File::Open(path, files::File::Mode::Create);
}

bool ReadZeroFilled(files::File& f, uint64_t offset, std::span<uint8_t> out) {
  const auto n = f.ReadAt(offset, out);
  if (!n) return false;
  // A short read is not a failure: what lies past the end of the file becomes zeros.
  std::fill(out.begin() + static_cast<ptrdiff_t>(*n), out.end(), uint8_t{0});
  return true;
}

}  // namespace

bool SectorStore::Open(const std::string& folder, std::string* error) {
  user_ = OpenOrCreate(folder + "/user.img");
  raw_ = OpenOrCreate(folder + "/raw.img");
  if (user_ && raw_) return true;
  if (error) *error = "cannot open the disc files in " + folder;
  return false;
}

bool SectorStore::WriteUser(int64_t lba, std::span<const uint8_t> data) {
  // The sign is tested first, as a negative address cast to unsigned would become a huge offset.
  return lba >= 0 && user_->WriteAt(static_cast<uint64_t>(lba) * kUserBytes, data);
}

bool SectorStore::ReadUser(int64_t lba, std::span<uint8_t> out) {
  return lba >= 0 && ReadZeroFilled(*user_, static_cast<uint64_t>(lba) * kUserBytes, out);
}

bool SectorStore::WriteRaw(int64_t lba, std::span<const uint8_t> main,
                           std::span<const uint8_t> sub) {
  if (lba < kRawFirstBlock) return false;
  // The block starts zeroed, so short `main` or `sub` data is padded and longer data is cut; the
  // sub-channel begins at byte 2352 either way.
  std::vector<uint8_t> block(kRawBlockBytes);
  std::copy_n(main.begin(), std::min(main.size(), kCdRawBytes), block.begin());
  std::copy_n(sub.begin(), std::min(sub.size(), kSubBytes), block.begin() + kCdRawBytes);
  // Block -45150 lies at offset 0 and block 0 at 45150 x 2448 = 110527200.
  return raw_->WriteAt(static_cast<uint64_t>(lba - kRawFirstBlock) * kRawBlockBytes, block);
}

bool SectorStore::ReadRaw(int64_t lba, RawSector& main, SubChannel& sub) {
  if (lba < kRawFirstBlock) return false;
  std::vector<uint8_t> block(kRawBlockBytes);
  if (!ReadZeroFilled(*raw_, static_cast<uint64_t>(lba - kRawFirstBlock) * kRawBlockBytes, block))
    return false;
  std::copy_n(block.begin(), kCdRawBytes, main.begin());
  std::copy_n(block.begin() + kCdRawBytes, kSubBytes, sub.begin());
  return true;
}

bool SectorStore::Clear() { return user_->Truncate(0) && raw_->Truncate(0); }

bool SectorStore::LoadImage(const std::string& path, int64_t* blocks, std::string* error,
                            const Placement& placement) {
  auto image = files::File::Open(path, files::File::Mode::Read);
  const auto size = image ? image->Size() : std::nullopt;
  const auto unreadable = [&] {
    if (error) *error = "cannot read the disc image " + path;
    return false;
  };
  if (!size) return unreadable();
  // Done only once the image's size is known, so an image that cannot be opened leaves the disc's
  // contents alone.
  if (!Clear()) return false;
  std::vector<uint8_t> chunk(64 * 1024);
  for (uint64_t offset = 0; offset < *size;) {
    const auto n = image->ReadAt(offset, chunk);
    // Reading nothing before the expected end counts as an error; otherwise the loop would never
    // advance.
    if (!n || *n == 0) return unreadable();
    // Placed sector by sector, a chunk must hold whole sectors unless it is the last.
    if (placement && *n % kUserBytes != 0 && offset + *n < *size) return unreadable();
    const auto part = std::span(chunk).first(*n);
    // With a placement each sector may go elsewhere, so it is written alone; without one the whole
    // chunk stays together.
    const uint64_t pieceBytes = placement ? kUserBytes : part.size();
    for (uint64_t at = 0; at < part.size(); at += pieceBytes) {
      const auto piece = part.subspan(at, std::min<uint64_t>(pieceBytes, part.size() - at));
      // Skipping zeros is correct only because Clear emptied the file: the gap reads back as
      // zeros.
      if (std::all_of(piece.begin(), piece.end(), [](uint8_t b) { return b == 0; })) continue;
      // At offset 65536 and `at` 4096 the image's sector is 69632 / 2048 = 34.
      const uint64_t target =
          placement
              ? static_cast<uint64_t>(placement(static_cast<int64_t>((offset + at) / kUserBytes))) *
                    kUserBytes
              : offset + at;
      if (!user_->WriteAt(target, piece)) return false;
    }
    offset += *n;
  }
  *blocks = static_cast<int64_t>((*size + kUserBytes - 1) / kUserBytes);
  // Sets the length that skipped zeros at the end did not: a 5000-byte image gives 3 blocks and
  // 6144 bytes. Placed sectors may lie anywhere, so then the length is left alone.
  return placement || user_->Truncate(static_cast<uint64_t>(*blocks) * kUserBytes);
}

}  // namespace platform::simulator
