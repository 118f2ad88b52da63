/*
 * Loads translated texts from language files and finds them by section and key, with the caller's
 * English text as the fallback. FromFile reads a file and FromText parses it into a map of folded
 * keys; SetCurrent makes the result the one language that GetLangText reads. A TextTable pairs
 * keys with functions that put the texts in place, and while a TextCatalog is open, Add also
 * records the entry there. LanguageTemplate turns such tables into a file for a translator to fill
 * in.
 */
#include "framework/language.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "platform/text.h"

namespace framework {
namespace {

// Language files are small; anything larger is not one.
constexpr qint64 kMaxLanguageBytes = 8 << 20;
constexpr int kWindows1252 = 1252;
constexpr QChar kSeparator = QChar(0x1F);

// One key of the table for a section and a key, ignoring case.
QString Fold(const QString& section, const QString& key) {
  // The separator keeps apart pairs that would otherwise join to the same string: "ab" with "c"
  // and "a" with "bc" would both give "abc".
  return section.toCaseFolded() + kSeparator + key.toCaseFolded();
}

// The static exists from the first call on, so a catalogue can register however early it is built.
// Null means that none is recording.
TextCatalog*& OpenCatalog() {
  static TextCatalog* catalog = nullptr;
  return catalog;
}

Language& CurrentLanguage() {
  static Language language;
  return language;
}

QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Lines "[section]" and "key=value"; ";" and "#" start comment lines.
std::vector<std::pair<QString, std::pair<QString, QString>>> Lines(const QString& text) {
  std::vector<std::pair<QString, std::pair<QString, QString>>> lines;
  QString section;
  for (QString line : text.split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
      continue;
    }
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // A line without "=" or with nothing before it is dropped, so no key is empty; "a=b=c" gives
    // the key "a" and the value "b=c".
    if (equals <= 0) continue;
    lines.push_back({section, {line.left(equals).trimmed(), line.mid(equals + 1).trimmed()}});
  }
  return lines;
}

}  // namespace

Language Language::FromText(const QByteArray& bytes) {
  const std::string_view raw(bytes.constData(), static_cast<size_t>(bytes.size()));
  // The code page is read from the file's own first reading; it only chooses how the bytes
  // beyond ASCII are decoded.
  Language probe;
  for (const auto& [section, entry] : Lines(ToQString(platform::text::DecodeHostText(raw)))) {
    // A key that occurs twice keeps its last value.
    probe.texts_[Fold(section, entry.first)] = entry.second;
  }
  // A missing or non-numeric code page reads as 0, so the first reading stands.
  if (probe.Text(QStringLiteral("Language"), QStringLiteral("Codepage"), {}).toInt() !=
      kWindows1252) {
    return probe;
  }
  Language language;
  for (const auto& [section, entry] : Lines(ToQString(platform::text::Cp1252ToUtf16(raw)))) {
    language.texts_[Fold(section, entry.first)] = entry.second;
  }
  return language;
}

Language Language::FromFile(const QString& path) {
  // No path, a file that can't be opened or one that is too large gives an empty language, whose
  // Text returns the fallbacks.
  if (path.isEmpty()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLanguageBytes) return {};
  Language language = FromText(file.readAll());
  language.path_ = path;
  return language;
}

const Language& Language::Current() { return CurrentLanguage(); }

void Language::SetCurrent(Language language) { CurrentLanguage() = std::move(language); }

QString Language::FindFile(const QString& folder) {
  // Sorted by name, so the choice among several files does not depend on the directory's own
  // order.
  const QStringList files =
      QDir(folder).entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name);
  return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

QString Language::Text(const QString& section, const QString& key, const QString& fallback) const {
  const auto found = texts_.find(Fold(section, key));
  return found == texts_.end() ? fallback : found->second;
}

QString GetLangText(const QString& section, const QString& key, const QString& fallback) {
  return Language::Current().Text(section, key, fallback);
}

TextTable& TextTable::Add(QString section, QString key, QString english,
                          std::function<void(const QString&)> apply) {
  // The recorded copy carries no function, so Apply passes over it. It is made before the strings
  // are moved below, and an Add on the catalogue's own table is not recorded twice.
  if (TextCatalog* catalog = OpenCatalog(); catalog && this != &catalog->texts_) {
    catalog->texts_.entries_.push_back({section, key, english, {}});
  }
  entries_.push_back({std::move(section), std::move(key), std::move(english), std::move(apply)});
  return *this;
}

// The newest catalogue takes over the recording; an earlier one does not get it back when this one
// ends.
TextCatalog::TextCatalog() { OpenCatalog() = this; }

TextCatalog::~TextCatalog() {
  // An older catalogue that ends must not switch off a newer one.
  if (OpenCatalog() == this) OpenCatalog() = nullptr;
}

void TextTable::Apply(const Language& language) const {
  for (const Entry& entry : entries_) {
    if (entry.apply) entry.apply(language.Text(entry.section, entry.key, entry.english));
  }
}

QByteArray LanguageTemplate(const std::vector<const TextTable*>& tables) {
  struct Key {
    QString key;
    std::vector<QString> english;  // the first, then each different one
  };
  std::vector<QString> sections;
  std::map<QString, std::vector<Key>> bySection;
  std::map<QString, std::pair<QString, size_t>> seen;  // folded key: section, index
  const auto add = [&](const QString& section, const QString& key, const QString& english) {
    const auto found = seen.find(Fold(section, key));
    if (found != seen.end()) {
      // `seen` holds an index and not a pointer, because the vectors grow as keys are added.
      auto& texts = bySection[found->second.first][found->second.second].english;
      if (std::find(texts.begin(), texts.end(), english) == texts.end()) texts.push_back(english);
      return;
    }
    // A section keeps the spelling it was first seen with, so "Main" and "MAIN" end up under one
    // header.
    const QString home = [&] {
      for (const QString& known : sections) {
        if (known.toCaseFolded() == section.toCaseFolded()) return known;
      }
      sections.push_back(section);
      return section;
    }();
    seen[Fold(section, key)] = {home, bySection[home].size()};
    bySection[home].push_back({key, {english}});
  };
  add(QStringLiteral("Language"), QStringLiteral("Name"), QStringLiteral("English"));
  // 65001 is not 1252, so FromText keeps its first reading of a file made from this template.
  add(QStringLiteral("Language"), QStringLiteral("Codepage"), QStringLiteral("65001"));
  for (const TextTable* table : tables) {
    for (const auto& entry : table->Entries()) add(entry.section, entry.key, entry.english);
  }
  QString text;
  for (const QString& section : sections) {
    text += QLatin1Char('[') + section + QStringLiteral("]\n");
    for (const Key& key : bySection[section]) {
      if (key.english.size() == 1) {
        text += key.key + QLatin1Char('=') + key.english.front() + QLatin1Char('\n');
        continue;
      }
      // These keys appear in comment lines only, so until a translator adds an active line each
      // place keeps its own English fallback.
      text += QStringLiteral("; Shown with %1 English texts; one translation serves them all.\n")
                  .arg(key.english.size());
      for (const QString& english : key.english) {
        text += QLatin1Char(';') + key.key + QLatin1Char('=') + english + QLatin1Char('\n');
      }
    }
    text += QLatin1Char('\n');
  }
  return text.toUtf8();
}

}  // namespace framework
