#include "track_list.h"

#include <cmath>

namespace ripola {
namespace {

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = kKiB * 1024;
constexpr int64_t kGiB = kMiB * 1024;

}  // namespace

QString SizeText(int64_t bytes, const SizeWords& words, const QLocale& locale) {
  if (bytes < kKiB)
    return locale.toString(static_cast<qlonglong>(bytes)) + QLatin1Char(' ') + words.bytes;
  if (bytes < kMiB) {
    return locale.toString(static_cast<qlonglong>(std::llround(double(bytes) / kKiB))) +
           QLatin1Char(' ') + words.kb;
  }
  if (bytes >= kGiB) return {};
  QString number = locale.toString(double(bytes) / kMiB, 'f', 2);
  // At most two decimals: the zeros at the end go, and the point with them.
  const QString point = locale.decimalPoint();
  if (number.contains(point)) {
    while (number.endsWith(QLatin1Char('0'))) number.chop(1);
    if (number.endsWith(point)) number.chop(point.size());
  }
  return number + QLatin1Char(' ') + words.mb;
}

void TrackSort::Click(int clicked) {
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
