#pragma once
// The tools' language files: INI files of texts by section and key. A file is read once per
// process; each window keeps one table of the texts it shows and applies it when it is first
// shown, so that a missing file or key gives the built-in English text.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace framework {

class Language {
 public:
  Language() = default;
  // Parses a language file; sections and keys ignore case. Section "Language", key
  // "Codepage" 1252 reads the file as Windows-1252, any other as UTF-8 (with a
  // Windows-1252 fall-back for bytes that are not UTF-8).
  static Language FromFile(const QString& path);
  static Language FromText(const QByteArray& bytes);

  // The process's language, read once by Load; empty until then.
  static const Language& Current();
  static void SetCurrent(Language language);
  // The first "*.lng" file of `folder` in name order; empty when there is none.
  static QString FindFile(const QString& folder);

  QString Text(const QString& section, const QString& key, const QString& fallback) const;
  bool Empty() const { return texts_.empty(); }
  const QString& FilePath() const { return path_; }

 private:
  QString path_;
  std::map<QString, QString> texts_;
};

// The text under `key` in `section` of the process's language, else `fallback`.
QString GetLangText(const QString& section, const QString& key, const QString& fallback);

// The texts a window shows: each entry names its section, key and English text, and where the
// text goes. The same table writes the English template of the language file.
class TextTable {
 public:
  struct Entry {
    QString section, key, english;
    std::function<void(const QString&)> apply;
  };

  TextTable& Add(QString section, QString key, QString english,
                 std::function<void(const QString&)> apply);
  void Apply(const Language& language = Language::Current()) const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// The English language file of the given tables: one section after another, each key once,
// in the order the tables give them. A key that two places give different English texts is
// written commented out with each of them, so that the template itself changes no text and a
// translator sees that one translation serves both.
QByteArray LanguageTemplate(const std::vector<const TextTable*>& tables);

// While a catalog is open, every entry that any table of the process is given is also kept in
// the catalog, in order: the language template is written from the tables that a program's
// windows fill as they are made. One catalog at a time, on the thread that makes the windows.
class TextCatalog {
 public:
  TextCatalog();
  ~TextCatalog();
  TextCatalog(const TextCatalog&) = delete;
  TextCatalog& operator=(const TextCatalog&) = delete;

  const TextTable& Texts() const { return texts_; }

 private:
  friend class TextTable;
  TextTable texts_;
};

}  // namespace framework
