#pragma once
// The suite's shared settings file, quillmere.ini, which every tool reads and writes while
// others run beside it. Sections and keys ignore case; values are kept verbatim, as the file
// holds them. Saving takes a lock, reads the file again and writes back only what this
// process changed, through a temporary file and a rename, so that two tools saving side by
// side both keep their keys and a reader never sees half a file.
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace framework {

// The shared section of the options that all tools read.
inline constexpr const char* kSharedSection = "Quillmere";

// Where the suite keeps its files: $APPDATA when set, else the XDG configuration folder.
struct SettingsPaths {
  // The settings folder, ".../Quillmere/Quillmere".
  static QString Folder();
  // The settings file in it.
  static QString File();
  // The log file of the tools in it.
  static QString LogFile();
  // The folder below which each process has a temporary folder of its own.
  static QString TempRoot();
};

class Settings {
 public:
  // Reads `path`; a missing file is an empty one.
  explicit Settings(QString path = SettingsPaths::File());

  const QString& Path() const { return path_; }
  void Reload();

  std::optional<QString> Find(const QString& section, const QString& key) const;
  QString Text(const QString& section, const QString& key, const QString& fallback = {}) const;
  // Decimal integers; a missing or unreadable value gives the fallback.
  int Integer(const QString& section, const QString& key, int fallback) const;
  int64_t Integer64(const QString& section, const QString& key, int64_t fallback) const;
  // True for any non-zero number.
  bool Boolean(const QString& section, const QString& key, bool fallback) const;

  void SetText(const QString& section, const QString& key, const QString& value);
  void SetInteger(const QString& section, const QString& key, int64_t value);
  // Written as 1 and 0.
  void SetBoolean(const QString& section, const QString& key, bool value);
  void Remove(const QString& section, const QString& key);

  // Merges this process's changes into the file as it stands now. False when the folder or
  // the file cannot be written; the changes are then kept for the next try.
  bool Save();

  // The file as lines: its sections in file order, the first one nameless (what stands before
  // any "[section]"); in each, its "key=value" entries and, with an empty key, the other lines
  // kept as they stand (blank lines are dropped). What Format writes of a document Parse
  // made, Parse reads back as the same document.
  struct Entry {
    QString key;
    QString value;
    bool operator==(const Entry&) const = default;
  };
  struct Section {
    QString name;
    std::vector<Entry> entries;
    bool operator==(const Section&) const = default;
  };
  using Document = std::vector<Section>;

  static Document Parse(const QByteArray& bytes);
  static QByteArray Format(const Document& document);

 private:
  struct Change {
    QString section, key;
    std::optional<QString> value;  // nothing: removed
  };
  static void Apply(Document& document, const Change& change);
  void Record(Change change);

  QString path_;
  Document document_;
  std::vector<Change> changes_;
};

// The temporary folder of this process below SettingsPaths::TempRoot(): made on first use,
// removed with everything in it when the object goes, and never shared with another
// process, so that a tool that closes cannot empty the folder of one still running.
class ProcessTempFolder {
 public:
  explicit ProcessTempFolder(QString root = SettingsPaths::TempRoot());
  ~ProcessTempFolder();
  ProcessTempFolder(const ProcessTempFolder&) = delete;
  ProcessTempFolder& operator=(const ProcessTempFolder&) = delete;

  // The folder, with a trailing "/"; empty when it could not be made.
  const QString& Path() const { return path_; }

 private:
  QString path_;
};

}  // namespace framework
