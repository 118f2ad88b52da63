#pragma once
// How the track list reads: the size of a selection, and the order a click on a column header
// gives. The Name column counts as sorted ascending when the list is filled, so that the first
// click on it sorts descending.
#include <QString>
#include <cstdint>

#include "compilation/size_rules.h"

namespace ripola {

// The words of the units: "bytes", "KB" and "MB" (a selection reaches no GB).
using SizeWords = compilation::Words;
// Below 1024 the bytes ("512 bytes"), below 1 MiB whole KB ("1,234 KB"), below 1 GiB MB with at
// most two decimals ("42.17 MB"), in the frame's units and the locale's digits; a larger total
// gives no text.
QString SizeText(int64_t bytes, const SizeWords& words);

enum TrackColumn { kNameColumn, kSizeColumn, kTypeColumn, kModifiedColumn };

struct TrackSort {
  int column = kNameColumn;
  bool descending = false;

  // A click on the sort column turns the order round; one on another column sorts ascending by
  // it.
  void Click(int clicked);
  // -1, 0 or 1 as row a goes before, with or after row b: names without regard to case, sizes
  // as numbers; the types are one and the dates none, so those columns keep the order.
  int Compare(const QString& nameA, int64_t bytesA, const QString& nameB, int64_t bytesB) const;
};

}  // namespace ripola
