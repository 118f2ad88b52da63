#pragma once
// IBurnItem: a project describes the data of a disc as an ordered list of burn items, each of
// which makes a reader for its sectors. The data cacher reads them in list order.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/wide_string.h"
#include "filesystems/reader.h"

class IBurnItem {
 public:
  // GetSectorCount's answer for an item whose size is not counted (audio).
  static constexpr int64_t kUncounted = -1;

  virtual ~IBurnItem() = default;
  // A new reader of the item's data; `address` is the sector at which the item's first sector
  // will be written. May answer null: the item then contributes nothing.
  virtual std::unique_ptr<IReader> CreateReader(uint32_t address) = 0;
  // The sectors the item occupies, or kUncounted.
  virtual int64_t GetSectorCount() const = 0;
  // A copy of the item; items that cannot be copied throw KException VX_GENERAL_ERROR.
  virtual std::unique_ptr<IBurnItem> Clone() const;
  // The display name, for the BurnFile event and error lines.
  virtual KWideString GetName() const = 0;
};

// The items of one compilation in write order; owns them.
class BurnItemList {
 public:
  void Add(std::unique_ptr<IBurnItem> item);
  void AddFront(std::unique_ptr<IBurnItem> item);
  void Clear() { items_.clear(); }
  // The sum of the items' sector counts, leaving out uncounted items.
  uint64_t GetSize() const;
  size_t GetCount() const { return items_.size(); }
  IBurnItem& operator[](size_t index) const { return *items_[index]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<IBurnItem>> items_;
};
