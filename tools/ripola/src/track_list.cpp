/*
 * Turns a selection's byte total into text and orders two track rows by the column and direction
 * that the last header click left in TrackSort.
 */
#include "track_list.h"

#include "compilation/size_rules.h"

namespace ripola {
namespace {
constexpr int64_t kGiB = int64_t{1} << 30;
}  // namespace

QString SizeText(int64_t bytes, const SizeWords& words) {
  return bytes >= kGiB ? QString() : compilation::SizeInUnits(bytes, words);
}

void TrackSort::Click(int clicked) {
  // The old column is compared before it is overwritten; in the other order every click would
  // count as a repeat.
  descending = clicked == column ? !descending : false;
  column = clicked;
}

int TrackSort::Compare(const QString& nameA, int64_t bytesA, const QString& nameB,
                       int64_t bytesB) const {
  int order = 0;
  if (column == kNameColumn) {
    const int c = QString::compare(nameA, nameB, Qt::CaseInsensitive);
    order = c < 0 ? -1 : c > 0 ? 1 : 0;
  } else if (column == kSizeColumn) {
    order = bytesA < bytesB ? -1 : bytesA > bytesB ? 1 : 0;
  }
  return descending ? -order : order;
}

}  // namespace ripola
