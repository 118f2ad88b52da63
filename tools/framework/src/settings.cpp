/*
 * Keeps an ini file as a document of sections and entries, and lets several programs save to the
 * same file. Reload parses the file, the getters read the document, and the setters go through
 * Record, which applies a change to the document and also remembers it. Save reads the file again
 * under a lock, replays the remembered changes on it and takes the merged result as the new
 * document. ProcessTempFolder stands apart: it makes a folder for this process and removes it at
 * the end.
 */
#include "framework/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

#include "platform/files.h"
#include "platform/text.h"

namespace framework {
namespace {

// A settings file is small; a larger one is not ours and is not read.
constexpr qint64 kMaxSettingsBytes = 16 << 20;
// How long a tool waits for another one to finish its save before giving up.
constexpr int kLockWaitMs = 5000;

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString Decode(const QByteArray& bytes) {
  const std::u16string text =
      platform::text::DecodeHostText(std::string_view(bytes.constData(), bytes.size()));
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A value is one line of the file.
QString OneLine(QString value) {
  // Each character becomes a space of its own, so "\r\n" leaves two. A line break kept in the
  // value would make the rest a separate line at the next Parse.
  value.replace(QLatin1Char('\r'), QLatin1Char(' '));
  value.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return value;
}

}  // namespace

QString SettingsPaths::Folder() {
  // A non-empty APPDATA wins over the platform's own configuration folder.
  QString base = qEnvironmentVariable("APPDATA");
  if (base.isEmpty())
    base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir(base).filePath(QStringLiteral("Quillmere/Quillmere"));
}

QString SettingsPaths::File() { return QDir(Folder()).filePath(QStringLiteral("quillmere.ini")); }

QString SettingsPaths::LogFile() { return QDir(Folder()).filePath(QStringLiteral("log.txt")); }

// The ".." leaves the inner folder, so Temp lies beside the settings folder and not in it.
QString SettingsPaths::TempRoot() { return QDir(Folder()).filePath(QStringLiteral("../Temp")); }

Settings::Settings(QString path) : path_(std::move(path)) { Reload(); }

void Settings::Reload() {
  // Changes not yet saved are dropped. When the file can't be read the document stays empty and
  // the getters return their fallbacks.
  document_.clear();
  changes_.clear();
  QFile file(path_);
  if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxSettingsBytes) {
    document_ = Parse(file.readAll());
  }
}

// Lines are "[section]", "key=value", or anything else, kept as it stands (comments); blank
// lines are dropped. Whitespace around keys and values is not part of them, and every carriage
// return at a line's end belongs to its end.
Settings::Document Settings::Parse(const QByteArray& bytes) {
  // The nameless section takes what stands before the first header, and it makes document.back()
  // valid from the first line on.
  Document document{{QString(), {}}};
  const QString text = Decode(bytes);
  for (QString line : text.split(QLatin1Char('\n'))) {
    while (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      document.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals > 0 && !trimmed.startsWith(QLatin1Char(';')) &&
        !trimmed.startsWith(QLatin1Char('#')) && !line.left(equals).trimmed().isEmpty()) {
      document.back().entries.push_back(
          {line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    } else if (!trimmed.isEmpty()) {
      // An empty key marks a line kept verbatim: lookups skip it and Format writes its value
      // alone.
      document.back().entries.push_back({QString(), line});
    }
  }
  return document;
}

// Puts a blank line before each header unless the header opens the text: a=1 ahead of a section S
// with b=2 gives the lines "a=1", "", "[S]" and "b=2".
QByteArray Settings::Format(const Document& document) {
  QString text;
  for (const Section& section : document) {
    // Only what stands before the first header has no header of its own: a later section
    // without a name ("[]") keeps its header, or its keys would join the section before it.
    const bool first = &section == &document.front() && section.name.isEmpty();
    if (first && section.entries.empty()) continue;
    if (!first) {
      if (!text.isEmpty()) text += QLatin1Char('\n');
      text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
    }
    for (const Entry& entry : section.entries) {
      text += entry.key.isEmpty() ? entry.value : entry.key + QLatin1Char('=') + entry.value;
      text += QLatin1Char('\n');
    }
  }
  return text.toUtf8();
}

// A change without a value removes the key. An existing key keeps its place and spelling, a new
// one goes to the end of its section, and a new section to the end of the document.
void Settings::Apply(Document& document, const Change& change) {
  auto section = std::find_if(document.begin(), document.end(),
                              [&](const Section& s) { return Same(s.name, change.section); });
  if (section == document.end()) {
    if (!change.value) return;
    document.push_back({change.section, {}});
    // push_back can move the sections in memory, so the iterator is taken afresh.
    section = document.end() - 1;
  }
  auto& entries = section->entries;
  auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
    return !e.key.isEmpty() && Same(e.key, change.key);
  });
  if (!change.value) {
    if (entry != entries.end()) entries.erase(entry);
  } else if (entry != entries.end()) {
    entry->value = *change.value;
  } else {
    entries.push_back({change.key, *change.value});
  }
}

void Settings::Record(Change change) {
  // Applied first, because the next line moves the change away.
  Apply(document_, change);
  changes_.push_back(std::move(change));
}

// The first match wins, and sections that share a name are searched in turn.
std::optional<QString> Settings::Find(const QString& section, const QString& key) const {
  for (const Section& s : document_) {
    if (!Same(s.name, section)) continue;
    for (const Entry& e : s.entries) {
      if (!e.key.isEmpty() && Same(e.key, key)) return e.value;
    }
  }
  return std::nullopt;
}

QString Settings::Text(const QString& section, const QString& key, const QString& fallback) const {
  return Find(section, key).value_or(fallback);
}

int64_t Settings::Integer64(const QString& section, const QString& key, int64_t fallback) const {
  const auto value = Find(section, key);
  if (!value) return fallback;
  bool ok = false;
  // The whole value must be a number: "12" gives 12, while "12px" or a number beyond 64 bits gives
  // the fallback.
  const qlonglong number = value->toLongLong(&ok);
  return ok ? number : fallback;
}

int Settings::Integer(const QString& section, const QString& key, int fallback) const {
  const auto value = Find(section, key);
  if (!value) return fallback;
  bool ok = false;
  const int number = value->toInt(&ok);
  return ok ? number : fallback;
}

bool Settings::Boolean(const QString& section, const QString& key, bool fallback) const {
  // Numbers other than 0 are true; a word such as "yes" is no number and gives the fallback.
  return Integer64(section, key, fallback ? 1 : 0) != 0;
}

void Settings::SetText(const QString& section, const QString& key, const QString& value) {
  Record({section, key, OneLine(value)});
}

void Settings::SetInteger(const QString& section, const QString& key, int64_t value) {
  Record({section, key, QString::number(value)});
}

void Settings::SetBoolean(const QString& section, const QString& key, bool value) {
  Record({section, key, value ? QStringLiteral("1") : QStringLiteral("0")});
}

void Settings::Remove(const QString& section, const QString& key) {
  Record({section, key, std::nullopt});
}

bool Settings::Save() {
  // The lock file lies in the same folder, so the folder has to exist first.
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
  QLockFile lock(path_ + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs)) return false;
  Document current;
  QFile file(path_);
  if (file.open(QIODevice::ReadOnly)) {
    if (file.size() <= kMaxSettingsBytes) current = Parse(file.readAll());
    file.close();
  } else {
    current = {{QString(), {}}};
  }
  // Replaying only this object's changes keeps what others have saved since Reload: if another
  // program set A and this one B, the file ends up with both.
  for (const Change& change : changes_) Apply(current, change);
  // QSaveFile puts the new content in place only on commit, so a failed write leaves the old file.
  // The changes are kept as well, and a later Save tries them again.
  QSaveFile out(path_);
  if (!out.open(QIODevice::WriteOnly)) return false;
  const QByteArray bytes = Format(current);
  if (out.write(bytes) != bytes.size() || !out.commit()) return false;
  document_ = std::move(current);
  changes_.clear();
  return true;
}

ProcessTempFolder::ProcessTempFolder(QString root) {
  // The random part tells folders apart when a process number comes round again: process 1234 and
  // 0xBEEF give "1234-0000beef".
  const QString name = QStringLiteral("%1-%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  const QString path = QDir(root).filePath(name);
  // path_ stays empty when the folder can't be made; otherwise it ends in a slash, so a file name
  // can be appended directly.
  if (QDir().mkpath(path)) path_ = QDir::cleanPath(path) + QLatin1Char('/');
}

// Files below may have names that are not UTF-8, which a removal through QDir would skip.
ProcessTempFolder::~ProcessTempFolder() {
  if (!path_.isEmpty()) platform::files::RemoveTree(QFile::encodeName(path_).toStdString());
}

}  // namespace framework
