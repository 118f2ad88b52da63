/*
 * Feeds bytes from memory, a file, an image's sectors, a disc or plain blanks through one
 * sequential Read. A call fills the caller's buffer from the front, moves the reader's own
 * position on and returns the bytes delivered, with 0 at the end. Where a source falls short,
 * several readers put zeros in its place and note the cause in error_, so that the data behind
 * keeps its position in the layout. The Create functions choose and open the source.
 */
#include "filesystems/readers.h"

#include <algorithm>
#include <cstring>

#include "core/callbacks.h"
#include "core/exception.h"
#include "filesystems/sector_map.h"
#include "vxdata.h"

namespace Projects {

namespace {

// Disc reads go to the drive in requests of at most this many bytes.
constexpr uint64_t kMaxRequestBytes = 65536;

int64_t Zeros(std::span<uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  return static_cast<int64_t>(buffer.size());
}

}  // namespace

// The reader holds only a view, so the owner of the bytes must outlive it.
int64_t KMemReader::Read(std::span<uint8_t> buffer) {
  const size_t count = std::min(buffer.size(), bytes_.size());
  // An empty file's span may have no data at all, which memcpy must not be handed.
  if (count != 0) std::memcpy(buffer.data(), bytes_.data(), count);
  // The view shrinks from the front: the next call goes on from here, and an exhausted view gives
  // 0.
  bytes_ = bytes_.subspan(count);
  return static_cast<int64_t>(count);
}

KFileReader::KFileReader(KFile file, uint64_t length, int32_t closedError)
    : file_(std::move(file)), remaining_(length) {
  // A closed file is no reason to stop. The reader still delivers its full length, as zeros, and
  // error_ tells why.
  if (!file_.IsOpen()) error_ = closedError;
}

int64_t KFileReader::Read(std::span<uint8_t> buffer) {
  if (remaining_ == 0) return 0;
  // The length fixed by the layout is the limit, so a file that has grown since is cut there. With
  // 1000 bytes remaining, a 65536-byte buffer gets 1000.
  const auto want =
      buffer.first(static_cast<size_t>(std::min<uint64_t>(buffer.size(), remaining_)));
  // Counted before the read, so that real bytes, zeros and a failed read all use up the length
  // alike.
  remaining_ -= want.size();
  if (!file_.IsOpen()) return Zeros(want);
  // The source is streamed in order into the caller's buffer: straight from the file, without
  // the read-ahead that serves small reads (the file was opened or positioned just before, so
  // none is held).
  const std::optional<size_t> got = file_.GetHandle()->Read(want);
  if (!got) return kReadError;
  if (*got < want.size()) {
    // The file ended before its length: it shrank since the layout. The rest comes as zeros.
    error_ = VX_UNRECOVERED_READ_ERROR;
    // With the file closed, later calls take the zero branch above until the length is used up.
    file_.Close();
    Zeros(want.subspan(*got));
  }
  return static_cast<int64_t>(want.size());
}

int64_t KFileSysReader::Read(std::span<uint8_t> buffer) {
  if (remaining_ == 0) return 0;
  // remaining_ counts sectors while the buffer counts bytes, hence the conversion.
  const uint64_t bytes = std::min<uint64_t>(buffer.size(), remaining_ * FileSys::kSectorSize);
  // Rounded up: room for two and a half sectors takes three, the last one copied in part. next_
  // then moves past all three, so a caller who wants every byte passes whole sectors until the
  // end.
  const uint64_t sectors = (bytes + FileSys::kSectorSize - 1) / FileSys::kSectorSize;
  for (uint64_t i = 0; i < sectors; ++i) {
    const size_t offset = static_cast<size_t>(i * FileSys::kSectorSize);
    const size_t size = std::min<size_t>(FileSys::kSectorSize, static_cast<size_t>(bytes) - offset);
    const auto into = buffer.subspan(offset, size);
    // A null sector was never composed. It goes out as zeros to keep the sectors behind it in
    // place.
    if (const FileSys::Sector* sector = image_.Read(static_cast<uint32_t>(next_ + i))) {
      std::memcpy(into.data(), sector->data(), size);
    } else {
      Zeros(into);
    }
  }
  next_ += static_cast<uint32_t>(sectors);
  remaining_ -= sectors;
  return static_cast<int64_t>(bytes);
}

KDiscReader::KDiscReader(std::unique_ptr<DrvLib::IDiscReader> reader, uint32_t sectorSize)
    : reader_(std::move(reader)), sectorSize_(sectorSize) {}

KDiscReader::KDiscReader(const Open& open, uint32_t sectorSize, bool blankAllowed,
                         BlankedSectors* blanked)
    : sectorSize_(sectorSize), blankAllowed_(blankAllowed), blanked_(blanked) {
  // Opened last, because the opener gets this object as its error callback and a report may need
  // the fields set above.
  reader_ = open(*this);
}

// Without leave to blank, an error is recorded and ends the source. With leave, the sector is
// merely counted, if the caller gave a counter.
void KDiscReader::OnReadError(uint32_t) {
  if (!blankAllowed_) {
    lostSector_ = true;
    error_ = VX_UNRECOVERED_READ_ERROR;
  } else if (blanked_) {
    ++*blanked_;
  }
}

int64_t KDiscReader::Read(std::span<uint8_t> buffer) {
  // Only whole sectors are delivered; a buffer smaller than one gives 0, just like the end of the
  // source.
  const uint64_t count = buffer.size() / sectorSize_;
  // A sector lost without leave ends the source there: what follows it is not copied.
  if (count == 0 || lostSector_) return 0;
  // At 2048 bytes a sector this is 32 sectors, at 2352 it is 27. sectorSize_ must lie between 1
  // and kMaxRequestBytes, or the loop could not advance.
  const uint64_t perRead = kMaxRequestBytes / sectorSize_;
  uint64_t total = 0;
  for (uint64_t done = 0; done < count;) {
    const uint64_t k = std::min(perRead, count - done);
    uint32_t read = 0;
    const auto area = buffer.subspan(static_cast<size_t>(done * sectorSize_),
                                     static_cast<size_t>(k * sectorSize_));
    if (!reader_->Read(area, static_cast<uint16_t>(k), read)) error_ = VX_UNRECOVERED_READ_ERROR;
    total += read;
    done += k;
    // OnReadError may have set this during the Read just made.
    if (lostSector_) break;
  }
  return static_cast<int64_t>(total * sectorSize_);
}

int64_t BlankReader::Read(std::span<uint8_t> buffer) {
  // remaining_ counts blocks, and a partial block at the buffer's end is left untouched.
  const uint64_t blocks = std::min<uint64_t>(remaining_, buffer.size() / blockSize_);
  remaining_ -= blocks;
  return Zeros(buffer.first(static_cast<size_t>(blocks * blockSize_)));
}

// Contents cached on the node take precedence over the file at its source path, which is then not
// opened at all.
std::unique_ptr<IReader> CreateFileReader(const FileSys::File& node, CallBacks& callbacks,
                                          uint64_t offset, int64_t length) {
  const uint64_t size = static_cast<uint64_t>(length == kWholeFile ? node.GetSize() : length);
  if (const auto* cached =
          dynamic_cast<const FileSys::CachedAttr*>(node.GetAttribute(FileSys::CachedAttr::kKey))) {
    const uint64_t held = cached->data.size();
    if (offset >= held) throw KException(VX_GENERAL_ERROR, u"Invalid cached file offset");
    // Compared by subtraction, which cannot wrap as offset + size could. With 100 bytes held and
    // offset 40, up to 60 may be asked for.
    if (size > held - offset) throw KException(VX_GENERAL_ERROR, u"Invalid cached file size");
    return std::make_unique<KMemReader>(
        std::span(cached->data).subspan(static_cast<size_t>(offset), static_cast<size_t>(size)));
  }
  KFile file(node.GetSourcePath(), KFile::Mode::Read);
  // The user is told, but a reader is still returned; it gives zeros for the whole size.
  if (!file.IsOpen()) {
    callbacks.PostInfoText(callbacks.Texts().FormatText(VX_CANNOT_OPEN_FILE, node.GetSourcePath()),
                           0);
  } else if (offset != 0 && !file.Seek(static_cast<int64_t>(offset), SeekOrigin::Begin)) {
    // Left open, the file would deliver bytes from the wrong position. Closed, it gives zeros and
    // the read error.
    file.Close();
    return std::make_unique<KFileReader>(std::move(file), size, VX_UNRECOVERED_READ_ERROR);
  }
  return std::make_unique<KFileReader>(std::move(file), size);
}

std::unique_ptr<IReader> CreateKFileSysReader(const FileSys::IImage& image, uint32_t first,
                                              uint64_t count) {
  return std::make_unique<KFileSysReader>(image, first, count);
}

std::unique_ptr<IReader> CreateKDiscReader(DrvLib::MMDevice* device, uint32_t first, uint32_t count,
                                           uint32_t sectorSize,
                                           const DrvLib::ReadErrorParams& params,
                                           BlankedSectors* blanked) {
  // Capturing by reference is enough, as the constructor calls this at once and does not keep it.
  const auto open = [&](DrvLib::IReadErrorsCallBacks& reports) {
    return std::make_unique<DrvLib::DiscReader>(device, first, count, sectorSize, params, &reports);
  };
  return std::make_unique<KDiscReader>(open, sectorSize, params.BlankBadSectors != 0, blanked);
}

std::unique_ptr<IReader> CreateBlankReader(uint64_t blockSize, uint64_t count) {
  return std::make_unique<BlankReader>(blockSize, count);
}

}  // namespace Projects
