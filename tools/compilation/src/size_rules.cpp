/*
 * Computes how much of a disc a compilation takes, and turns sizes, selections and label templates
 * into display text. ComputeFill only looks up the bytes each entry costs and leaves the sum to
 * ComputeFillOfEntries. Units are powers of 1024, their names come from Words, and size figures
 * follow the default locale.
 */
#include "compilation/size_rules.h"

#include <QLocale>
#include <cmath>

namespace compilation {
namespace {

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kGiB = 1024 * 1024 * 1024;

// "#,0": grouped, no decimals (rounded).
QString Whole(double value) { return QLocale().toString(std::round(value), 'f', 0); }

// Up to `decimals` decimals, without trailing zeros; grouped when `grouped`.
QString Decimals(double value, int decimals, bool grouped) {
  QLocale locale;
  if (!grouped) locale.setNumberOptions(QLocale::OmitGroupSeparator);
  QString text = locale.toString(value, 'f', decimals);
  const QString point = locale.decimalPoint();
  // Without a decimal point the zeros belong to the number and must stay, or 100 would become 1.
  // With one, 1.50 becomes 1.5, and 2.00 loses its point too and becomes 2.
  if (text.contains(point)) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text;
}

// Two decimals always, ungrouped: "1.50".
QString GigabytesText(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 2);
}

}  // namespace

// An index out of range is clamped: -1 takes the first file system, one too high the last.
Fill ComputeFill(const Totals& totals, int discIndex, int fsIndex, const Words& words) {
  const FileSystemChoice& fs =
      kFileSystems[std::clamp<int>(fsIndex, 0, std::size(kFileSystems) - 1)];
  return ComputeFillOfEntries(totals, discIndex, fs.overhead, words);
}

Fill ComputeFillOfEntries(const Totals& totals, int discIndex, int64_t entryBytes,
                          const Words& words) {
  const DiscSize& disc = kDiscSizes[std::clamp<int>(discIndex, 0, std::size(kDiscSizes) - 1)];
  Fill fill;
  // Each file and folder costs entryBytes on top of the contents: 10 entries at 2048 bytes add
  // 20,480.
  fill.sizeOnDisc = totals.bytes + (totals.folders + totals.files) * entryBytes;
  fill.free = disc.capacity - fill.sizeOnDisc;
  const QString blank = QStringLiteral(" ");
  // Exactly 0 bytes free takes the other branch and counts as not fitting.
  if (fill.free > 0) {
    // The divisor is the disc's capacity. The cast cuts the fraction off, so 99.9 shows as 99, and
    // 100 is left to the other branch.
    fill.percent = static_cast<int>(static_cast<double>(fill.sizeOnDisc) /
                                    static_cast<double>(fill.sizeOnDisc + fill.free) * 100);
    fill.freeText = words.free + blank + Whole(double(fill.free) / kMiB) + blank + words.mb;
  } else {
    fill.fits = false;
    fill.percent = 100;
    // Here free is zero or negative; negated, it is the amount missing.
    fill.freeText = words.free + blank + Whole(double(-fill.free) / kMiB) + blank + words.required;
  }
  // Exactly 1 GiB still shows as 1024 MB; 1.5 GiB shows as 1.50 in gigabytes.
  const QString size = fill.sizeOnDisc <= kGiB
                           ? Whole(double(fill.sizeOnDisc) / kMiB) + blank + words.mb
                           : GigabytesText(double(fill.sizeOnDisc) / kGiB) + blank + words.gb;
  const QLocale locale;
  fill.totalText = words.sizeOnDisc + blank + size + QStringLiteral(" (") + words.files + blank +
                   locale.toString(qlonglong(totals.files)) + QStringLiteral(", ") + words.folders +
                   blank + locale.toString(qlonglong(totals.folders)) + QStringLiteral(")  ");
  return fill;
}

// With nothing selected only the caption and its trailing space remain. A count of zero is left
// out when the other is not: one empty file gives 0 in kilobytes and then just the file count.
QString SelectionSummary(int64_t bytes, int64_t files, int64_t folders, const Words& words) {
  QString text = words.selected + QLatin1Char(' ');
  if (bytes == 0 && files == 0 && folders == 0) return text;
  text += bytes > kMiB - 1 ? Decimals(double(bytes) / kMiB, 1, false) + QLatin1Char(' ') + words.mb
                           : Decimals(double(bytes) / kKiB, 1, false) + QLatin1Char(' ') + words.kb;
  const QString filePart = words.files + QLatin1Char(' ') + QString::number(files);
  const QString folderPart = words.folders + QLatin1Char(' ') + QString::number(folders);
  text += QStringLiteral(" (");
  if (files > 0 && folders > 0) {
    text += filePart + QStringLiteral(", ") + folderPart;
  } else if (folders > 0) {
    text += folderPart;
  } else {
    text += filePart;
  }
  return text + QLatin1Char(')');
}

// The unit is chosen before rounding, so 1,048,575 bytes show as 1024 KB and one byte more as 1
// MB.
QString SizeInUnits(int64_t bytes, const Words& words) {
  if (bytes < kKiB) return QLocale().toString(qlonglong(bytes)) + QLatin1Char(' ') + words.bytes;
  if (bytes < kMiB) return Whole(double(bytes) / kKiB) + QLatin1Char(' ') + words.kb;
  if (bytes < kGiB) return Decimals(double(bytes) / kMiB, 2, true) + QLatin1Char(' ') + words.mb;
  return Decimals(double(bytes) / kGiB, 2, true) + QLatin1Char(' ') + words.gb;
}

// Adds the exact count to the rounded size: 1536 bytes give 2 KB, then 1,536 in parentheses.
QString SizeInWords(int64_t bytes, const Words& words) {
  return SizeInUnits(bytes, words) + QStringLiteral(" (") + QLocale().toString(qlonglong(bytes)) +
         QLatin1Char(' ') + words.bytes + QLatin1Char(')');
}

// Macros match in upper or lower case, and numbers keep leading zeros: at 9:07 %time% becomes
// 0907, and in the year 2005 %yy% becomes 05. Unknown macros stay as they are.
QString ExpandDiscLabel(const QString& labelTemplate, const QDateTime& now, const QString& disc) {
  QString label = labelTemplate;
  const QDate date = now.date();
  const auto two = [](int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
  };
  label.replace(QStringLiteral("%yyyy%"),
                QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')),
                Qt::CaseInsensitive);
  label.replace(QStringLiteral("%yy%"), two(date.year() % 100), Qt::CaseInsensitive);
  label.replace(QStringLiteral("%mm%"), two(date.month()), Qt::CaseInsensitive);
  label.replace(QStringLiteral("%dd%"), two(date.day()), Qt::CaseInsensitive);
  label.replace(QStringLiteral("%time%"), two(now.time().hour()) + two(now.time().minute()),
                Qt::CaseInsensitive);
  // Last: a copy's number never makes or breaks one of the date's macros.
  label.replace(QStringLiteral("%disc%"), disc, Qt::CaseInsensitive);
  return label;
}

}  // namespace compilation
