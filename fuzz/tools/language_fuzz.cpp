// The windows' language files. Beyond not crashing: every text a window is given is its English
// text or one no longer than a line of the file and without a line break (no text runs past
// its line or joins two), a key is found whatever the case of its section and name, and the
// texts a window applies are the ones the language answers. The keys asked for are those of
// the file's own "key=" lines.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/language.h"
#include "fuzz_check.h"
#include "platform/text.h"

namespace {

QString Decoded(std::u16string text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const framework::Language language = framework::Language::FromText(bytes);
  const std::string_view raw(bytes.constData(), size);
  // A text comes from the file read either way the code page allows.
  const QString asHost = Decoded(platform::text::DecodeHostText(raw));
  const QString as1252 = Decoded(platform::text::Cp1252ToUtf16(raw));

  qsizetype longest = 0;
  for (const QString* decoded : {&asHost, &as1252}) {
    for (const QString& line : decoded->split(QLatin1Char('\n'))) {
      longest = std::max(longest, line.size());
    }
  }

  // A window's table of the keys the file's lines name, in the sections they stand in.
  const QString english = QStringLiteral("\x01english\x01");
  framework::TextTable table;
  std::vector<QString> applied;
  QString section;
  for (const QString& line : asHost.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      section = trimmed.mid(1, trimmed.size() - 2);
      continue;
    }
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals <= 0) continue;
    const QString key = trimmed.left(equals);
    table.Add(section, key, english, [&applied](const QString& text) { applied.push_back(text); });
  }
  table.Apply(language);
  FUZZ_CHECK(applied.size() == table.Entries().size());
  for (std::size_t i = 0; i < applied.size(); ++i) {
    const auto& entry = table.Entries()[i];
    const QString& text = applied[i];
    FUZZ_CHECK(text == language.Text(entry.section, entry.key, english));
    if (text == english) continue;
    FUZZ_CHECK(!text.contains(QLatin1Char('\n')));
    FUZZ_CHECK(text.size() <= longest);
    const QString upper = language.Text(entry.section.toUpper(), entry.key.toUpper(), english);
    const QString lower = language.Text(entry.section.toLower(), entry.key.toLower(), english);
    FUZZ_CHECK(upper == text ||
               entry.section.toUpper().toCaseFolded() != entry.section.toCaseFolded() ||
               entry.key.toUpper().toCaseFolded() != entry.key.toCaseFolded());
    FUZZ_CHECK(lower == text ||
               entry.section.toLower().toCaseFolded() != entry.section.toCaseFolded() ||
               entry.key.toLower().toCaseFolded() != entry.key.toCaseFolded());
  }
  return 0;
}
