/*
 * Keeps file system images in memory as sectors found by number. DiscImage is a growing array
 * whose slots may be empty; FileSysImage joins two of them, a head counted from start_ and a tail
 * counted from tailStart_. FileSysImage2 instead keeps a sorted list of parts that never overlap,
 * made of clusters of composed sectors or of burn items it does not own. SectorWriter packs
 * records into sectors and passes each on to an image. Writing a sector that already has content
 * fails unless the caller asks to replace it.
 */
#include "filesystems/sector_map.h"

#include <algorithm>
#include <cstring>

#include "core/exception.h"
#include "filesystems/burn_items.h"
#include "vxdata.h"

namespace FileSys {

namespace {

[[noreturn]] void Fail(const char16_t* text) { throw KException(VX_GENERAL_ERROR, text); }

}  // namespace

SectorPtr NewSector() { return std::make_unique<Sector>(Sector{}); }

// ---- DiscImage

DiscImage::DiscImage(uint32_t entries, uint32_t growth)
    : sectors_(entries), growth_(std::max<uint32_t>(growth, 1)) {}

uint32_t DiscImage::GetSize() const { return static_cast<uint32_t>(sectors_.size()); }

// Takes ownership of the sector. Null data is allowed and only makes the array reach that far.
void DiscImage::Write(uint32_t sector, SectorPtr data, bool replace) {
  if (sector >= sectors_.size()) {
    // (sector + 1) rounded up to the growth step, in 64 bits: the last sector number must
    // not wrap.
    const uint64_t wanted = uint64_t{sector} + 1;
    // With growth 32, sector 40 gives (41 + 31) / 32 * 32 = 64 entries; with growth 1 the size is
    // exactly the highest sector plus one.
    sectors_.resize((wanted + growth_ - 1) / growth_ * growth_);
  }
  SectorPtr& entry = sectors_[sector];
  // A slot that exists but is empty is no conflict, so sectors reserved by growth can be filled
  // later.
  if (entry && !replace) Fail(u"Sector allocation conflict");
  entry = std::move(data);
}

// Tells whether the number lies within the array, not whether the slot has content; Read may still
// give null for it.
bool DiscImage::IsAllocated(uint32_t sector) const { return sector < sectors_.size(); }

const Sector* DiscImage::Read(uint32_t sector) const {
  return sector < sectors_.size() ? sectors_[sector].get() : nullptr;
}

// ---- FileSysImage

namespace {
constexpr uint32_t kSystemAreaSectors = 16;
}

// The head starts with empty slots for the system area. Growth of 1 in both arrays keeps their
// sizes exact.
FileSysImage::FileSysImage() : head_(kSystemAreaSectors, 1), tail_(0, 1) {}

uint32_t FileSysImage::GetSize() const {
  if (tailStart_ == kNoTail) return kUnknownSize;
  // Includes any gap between head and tail: with start 0, tail start 1000 and 20 tail sectors, the
  // size is 1020.
  return static_cast<uint32_t>(tailStart_ + tail_.GetSize() - start_);
}

bool FileSysImage::InTail(uint32_t sector) const {
  return tailStart_ != kNoTail && sector >= tailStart_;
}

void FileSysImage::Write(uint32_t sector, SectorPtr data, bool replace) {
  // Asked first, as a sector from tailStart_ on belongs to the tail even where the head could grow
  // to hold it.
  if (InTail(sector)) {
    tail_.Write(static_cast<uint32_t>(sector - tailStart_), std::move(data), replace);
  } else if (sector >= start_) {
    head_.Write(sector - start_, std::move(data), replace);
  } else {
    Fail(u"Logical block address is out of range");
  }
}

bool FileSysImage::IsAllocated(uint32_t sector) const {
  if (InTail(sector)) return tail_.IsAllocated(static_cast<uint32_t>(sector - tailStart_));
  if (sector < start_) return false;
  return head_.IsAllocated(sector - start_);
}

const Sector* FileSysImage::Read(uint32_t sector) const {
  if (InTail(sector)) return tail_.Read(static_cast<uint32_t>(sector - tailStart_));
  // Stricter than IsAllocated, which answers false here. Above start_, a sector that was not
  // written gives null instead.
  if (sector < start_) Fail(u"Logical block address is out of range");
  return head_.Read(sector - start_);
}

uint32_t FileSysImage::ExtendImage(uint32_t sectors) {
  // sectors is a count from start_, not a sector number. Writing null to the last slot grows the
  // head without content, and a count of 0 never gets here, so sectors - 1 cannot wrap.
  if (head_.GetSize() < sectors) head_.Write(sectors - 1, nullptr);
  return head_.GetSize();
}

// The same for the tail, counted from tailStart_.
uint32_t FileSysImage::ExtendImage2(uint32_t sectors) {
  if (tail_.GetSize() < sectors) tail_.Write(sectors - 1, nullptr);
  return tail_.GetSize();
}

void FileSysImage::Clear() {
  tailStart_ = kNoTail;
  start_ = 0;
  head_ = DiscImage(kSystemAreaSectors, 1);
  tail_ = DiscImage(0, 1);
  items_.Clear();
}

// ---- FileSysImage2

namespace {

// Composed sectors of one cluster.
class SectorsPart final : public FileSysImage2::ImagePart {
 public:
  // The part refers back to the image that owns it, so that image must stay at its address while
  // it has parts.
  SectorsPart(const FileSysImage2& image, uint32_t start, uint32_t size)
      : image_(image), start_(start), sectors_(size, 1) {}

  uint32_t GetStart() const override { return start_; }
  uint32_t GetSize() const override { return sectors_.GetSize(); }
  std::unique_ptr<IBurnItem> GetBurnItem(uint32_t first, uint32_t count) const override {
    if (first < start_ || uint64_t{first} + count > uint64_t{start_} + GetSize()) {
      Fail(u"FileSysImage2: the range does not lie in the part");
    }
    return Projects::CreateFileSysItem2(image_, first, count);
  }

  // Narrower than lying within the part: the sector must have been composed.
  bool Holds(uint32_t sector) const override {
    return sector >= start_ && sectors_.Read(sector - start_) != nullptr;
  }

  DiscImage& Sectors() { return sectors_; }
  const DiscImage& Sectors() const { return sectors_; }

 private:
  const FileSysImage2& image_;
  uint32_t start_;
  DiscImage sectors_;
};

// One file burn item, not owned.
class ItemPart final : public FileSysImage2::ImagePart {
 public:
  // Only a reference is kept, so the item must outlive this part.
  ItemPart(uint32_t start, const IBurnItem& item) : start_(start), item_(item) {}

  uint32_t GetStart() const override { return start_; }
  uint32_t GetSize() const override { return SectorCount(item_); }
  std::unique_ptr<IBurnItem> GetBurnItem(uint32_t first, uint32_t count) const override {
    if (first != start_ || count != GetSize()) {
      Fail(u"FileSysImage2: an item part is burned whole");
    }
    // The caller gets a copy of its own, and the borrowed item stays as it is.
    return item_.Clone();
  }

  static uint32_t SectorCount(const IBurnItem& item) {
    const int64_t count = item.GetSectorCount();
    // A negative count becomes 0 and one beyond 32 bits is clipped, so the cast cannot wrap.
    return count > 0 ? static_cast<uint32_t>(std::min<int64_t>(count, UINT32_MAX)) : 0;
  }

 private:
  uint32_t start_;
  const IBurnItem& item_;
};

uint64_t EndOf(const FileSysImage2::ImagePart& part) {
  // In 64 bits, since a part may end just past the last 32-bit sector number.
  return uint64_t{part.GetStart()} + part.GetSize();
}

}  // namespace

FileSysImage2::FileSysImage2(uint32_t size, uint32_t granularity)
    : size_(size), granularity_(std::max<uint32_t>(granularity, 1)) {}

FileSysImage2::~FileSysImage2() = default;

// Parts never overlap, so their ends ascend with their starts: the first part that ends above
// the sector is found by binary search.
FileSysImage2::PartList::const_iterator FileSysImage2::FirstEndingAbove(uint32_t sector) const {
  // With parts 0 to 31 and 64 to 95, sector 31 finds the first, and 32 the second, as an end equal
  // to the sector is not above it.
  return std::upper_bound(parts_.begin(), parts_.end(), uint64_t{sector},
                          [](uint64_t s, const auto& part) { return s < EndOf(*part); });
}

const FileSysImage2::ImagePart* FileSysImage2::PartAt(uint32_t sector) const {
  const auto found = FirstEndingAbove(sector);
  // The part found may begin after the sector, which then lies in a gap: sector 40 in the example
  // of FirstEndingAbove.
  if (found == parts_.end() || (*found)->GetStart() > sector) return nullptr;
  return found->get();
}

void FileSysImage2::Write(uint32_t sector, SectorPtr data, bool replace) {
  const auto found = FirstEndingAbove(sector);
  if (found != parts_.end() && (*found)->GetStart() <= sector) {
    auto* sectors = dynamic_cast<SectorsPart*>(found->get());
    // Single sectors cannot be written into the run of a burn item.
    if (!sectors) Fail(u"FileSysImage2::Write : invalid part type");
    sectors->Sectors().Write(sector - sectors->GetStart(), std::move(data), replace);
    return;
  }
  // A new cluster around the sector. It is cut short where an item part that does not end or
  // begin on a cluster boundary lies within it, so that no two parts ever cover a sector.
  uint64_t first = sector / granularity_ * uint64_t{granularity_};
  uint64_t end = first + granularity_;
  // With granularity 32, sector 40 would get the cluster 32 to 63. An item ending before 35 and a
  // part starting at 60 cut it to 35 to 59.
  if (found != parts_.begin()) first = std::max(first, EndOf(**std::prev(found)));
  if (found != parts_.end()) end = std::min<uint64_t>(end, (*found)->GetStart());
  auto part = std::make_unique<SectorsPart>(*this, static_cast<uint32_t>(first),
                                            static_cast<uint32_t>(end - first));
  part->Sectors().Write(static_cast<uint32_t>(sector - first), std::move(data), replace);
  // Inserting in front of the part found keeps the list sorted, which the binary search relies on.
  parts_.insert(found, std::move(part));
}

void FileSysImage2::Write(uint32_t sector, const IBurnItem& item) {
  const auto found = FirstEndingAbove(sector);
  // The item's whole run must be free, not only its first sector: the next part may begin
  // within it.
  const uint64_t end = uint64_t{sector} + std::max<uint32_t>(ItemPart::SectorCount(item), 1);
  // An item of 10 sectors at 100 ends before 110: a part at 105 conflicts, one at 110 does not. An
  // item without sectors is checked as if it had one.
  if (found != parts_.end() && (*found)->GetStart() < end) {
    Fail(u"FileSysImage2::Write : allocation conflict");
  }
  parts_.insert(found, std::make_unique<ItemPart>(sector, item));
}

bool FileSysImage2::IsAllocated(uint32_t sector) const { return PartAt(sector) != nullptr; }

// Throws outside the parts and inside a burn item; null means a sector of a cluster that was not
// composed.
const Sector* FileSysImage2::Read(uint32_t sector) const {
  const ImagePart* part = PartAt(sector);
  if (!part) Fail(u"FileSysImage2::Read : lba out of range");
  const auto* sectors = dynamic_cast<const SectorsPart*>(part);
  if (!sectors) Fail(u"FileSysImage2::Read : lba points to invalid item");
  return sectors->Sectors().Read(sector - sectors->GetStart());
}

void FileSysImage2::Clear() { parts_.clear(); }

// ---- SectorWriter

SectorWriter::SectorWriter(IImage& image, uint32_t first, bool noStraddle)
    : image_(image), sector_(first), noStraddle_(noStraddle), current_(NewSector()) {}

void SectorWriter::Write(const void* bytes, size_t count) {
  // With this limit a record touches two sectors at most, so one Flush per call is enough.
  if (count > kSectorSize) Fail(u"SectorWriter: a record longer than a sector");
  if (!current_) Fail(u"SectorWriter: written after its last sector");
  const auto* from = static_cast<const uint8_t*>(bytes);
  // A record that fits exactly leaves the sector full but not yet handed on; the next record with
  // any bytes does that.
  if (count > kSectorSize - position_) {
    // With noStraddle_ the rest of the sector stays as it is and the whole record goes to the next
    // one. Otherwise it is split: of 100 bytes with 30 free, 30 go here and 70 there.
    if (!noStraddle_) {
      const size_t first = kSectorSize - position_;
      std::memcpy(current_->data() + position_, from, first);
      from += first;
      count -= first;
    }
    Flush(true);
  }
  if (count) std::memcpy(current_->data() + position_, from, count);
  position_ += count;
}

void SectorWriter::Flush(bool startNew) {
  if (!current_) Fail(u"SectorWriter: flushed after its last sector");
  // The move leaves current_ null. Unless a new sector is started below, that marks the writer as
  // finished, and further calls throw.
  image_.Write(sector_, std::move(current_));
  ++sector_;
  position_ = 0;
  if (startNew) current_ = NewSector();
}

}  // namespace FileSys
