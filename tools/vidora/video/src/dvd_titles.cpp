// The titles of a conversion, the authoring description and the texts of its progress.
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include "vidora/dvd_steps.h"

namespace vidora {
namespace {

using platform::video::Aspect;
using platform::video::Standard;

constexpr qint64 kMiB = 1048576;
// The fifth second still counts as calculating; an estimate can appear from the sixth.
constexpr int kCalculatingSeconds = 5;

QString WithSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

// Outputs are numbered by position from 1, not named after their sources, so the same source
// listed twice becomes dvd1.mpg and dvd2.mpg without a clash. `reason` is written only when the
// result is empty.
std::vector<DvdTitle> MakeTitles(const QStringList& sources, const QString& folder,
                                 QString* reason) {
  if (sources.isEmpty()) {
    *reason = QStringLiteral("No video files.");
    return {};
  }
  if (sources.size() > kMaxTitles) {
    *reason = QStringLiteral("%1 video files: a DVD-Video holds at most %2 titles")
                  .arg(sources.size())
                  .arg(kMaxTitles);
    return {};
  }
  std::vector<DvdTitle> titles;
  for (qsizetype i = 0; i < sources.size(); ++i) {
    titles.push_back({sources[i], WithSlash(folder) + QStringLiteral("dvd%1.mpg").arg(i + 1)});
  }
  return titles;
}

// Tests for the two NTSC values, so that an unknown number falls to PAL.
bool IsPal(int standard) { return standard != kNtsc16x9 && standard != kNtsc4x3; }

platform::video::Settings VideoSettings(int standard) {
  const bool narrow = standard == kPal4x3 || standard == kNtsc4x3;
  return {static_cast<int32_t>(IsPal(standard) ? Standard::Pal : Standard::Ntsc),
          static_cast<int32_t>(narrow ? Aspect::Narrow : Aspect::Wide)};
}

QString XmlEscape(const QString& text) {
  QString escaped = text;
  // The ampersand goes first because the later replacements insert ampersands of their own: done
  // last, "<" would end up as "&amp;lt;".
  escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
      .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
      .replace(QLatin1Char('>'), QStringLiteral("&gt;"))
      .replace(QLatin1Char('"'), QStringLiteral("&quot;"))
      .replace(QLatin1Char('\''), QStringLiteral("&apos;"));
  return escaped;
}

QByteArray DvdAuthorXml(const QString& destination, const QStringList& files) {
  QStringList vobs;
  for (const QString& file : files) {
    if (!file.trimmed().isEmpty()) vobs.push_back(file.trimmed());
  }
  if (vobs.isEmpty()) return {};
  QStringList lines{
      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
      QStringLiteral("<dvdauthor dest=\"%1\">").arg(XmlEscape(WithSlash(destination))),
      QStringLiteral("  <titleset>"), QStringLiteral("    <titles>")};
  for (qsizetype k = 1; k <= vobs.size(); ++k) {
    lines << QStringLiteral("      <pgc>")
          << QStringLiteral("        <vob file=\"%1\"/>").arg(XmlEscape(vobs[k - 1]));
    // Numbers follow the kept entries, so a skipped blank leaves no gap. With three files the
    // first jumps to title 2, the second to title 3, and the last has no jump.
    if (k < vobs.size()) lines << QStringLiteral("        <post>jump title %1;</post>").arg(k + 1);
    lines << QStringLiteral("      </pgc>");
  }
  lines << QStringLiteral("    </titles>") << QStringLiteral("  </titleset>")
        << QStringLiteral("</dvdauthor>");
  return QByteArray("\xEF\xBB\xBF") +
         (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

bool WriteDvdAuthorXml(const QString& xmlPath, const QString& destination, const QStringList& files,
                       QString* reason) {
  const QByteArray xml = DvdAuthorXml(destination, files);
  if (xml.isEmpty()) {
    *reason = QStringLiteral("No video files.");
    return false;
  }
  // QSaveFile puts the content in place only on commit, so a failed write does not leave a partial
  // description at `xmlPath`.
  QSaveFile file(xmlPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit()) {
    *reason = xmlPath + QStringLiteral(": ") + file.errorString();
    return false;
  }
  return true;
}

// Kilobytes are rounded to the nearest: 1536 bytes give (1536 + 512) / 1024 = 2 KB. Exactly 1 MiB
// is still shown in KB, while 1572864 bytes give 1.50 in `mb`.
QString WrittenSizeText(qint64 bytes, const QString& mb) {
  const QLocale locale;
  if (bytes <= kMiB)
    return locale.toString(qlonglong((bytes + 512) / 1024)) + QStringLiteral(" KB");
  return locale.toString(double(bytes) / kMiB, 'f', 2) + QLatin1Char(' ') + mb;
}

// Half a MiB is added before the division, so 1572864 bytes (1.5 MiB) give 2 and anything under
// half a MiB gives 0.
QString MegabytesText(qint64 bytes) {
  return QLocale().toString(qlonglong((bytes + kMiB / 2) / kMiB));
}

// Assumes the file goes on at its average pace so far: 30 seconds at 25 percent make 120 in total,
// so 90 remain. The test for a percent below 1 also keeps the division from a zero; fractions of a
// second are dropped.
QString RemainingText(int fileSeconds, int percent, const QString& calculation) {
  if (fileSeconds <= kCalculatingSeconds) return calculation + QStringLiteral("...");
  if (percent < 1) return QStringLiteral("N/A");
  return framework::ClockText(static_cast<int64_t>(100.0 / percent * fileSeconds - fileSeconds));
}

}  // namespace vidora
