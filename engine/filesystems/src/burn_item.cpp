/*
 * Keeps burn items in order as their owner and totals their sectors; an item type without its own
 * Clone throws.
 */
#include "filesystems/burn_item.h"

#include "core/exception.h"
#include "vxdata.h"

std::unique_ptr<IBurnItem> IBurnItem::Clone() const { throw KException(VX_GENERAL_ERROR); }

void BurnItemList::Add(std::unique_ptr<IBurnItem> item) { items_.push_back(std::move(item)); }

void BurnItemList::AddFront(std::unique_ptr<IBurnItem> item) {
  items_.insert(items_.begin(), std::move(item));
}

uint64_t BurnItemList::GetSize() const {
  uint64_t sectors = 0;
  for (const auto& item : items_) {
    const int64_t count = item->GetSectorCount();
    // An uncounted item adds nothing, so the total covers counted items only.
    if (count != IBurnItem::kUncounted) sectors += static_cast<uint64_t>(count);
  }
  return sectors;
}
