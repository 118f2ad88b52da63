#include "compilation/compilation_document.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <limits>

#include "framework/host_paths.h"

namespace compilation {
namespace {

const QString kRoot = QStringLiteral("compilation");
const QString kDir = QStringLiteral("dir");
const QString kName = QStringLiteral("name");
const QString kDate = QStringLiteral("date");
const QString kParameter = QStringLiteral("parameter");
const QString kPriority = QStringLiteral("priority");
const QString kHidden = QStringLiteral("hidden");
const QString kSize = QStringLiteral("size");
const QString kSource = QStringLiteral("source");
// A source path that is not UTF-8 cannot travel in XML as text: it goes as its bytes,
// percent-encoded, beside a readable "source".
const QString kSourceBytes = QStringLiteral("sourcebytes");

// The text with each lone surrogate (a byte of a name that is not UTF-8) as U+FFFD; empty when
// the text holds none, that is when it is text as it stands.
QString Replaced(const QString& text) {
  QString replaced;
  bool any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      replaced += c;
      replaced += text[++i];
    } else if (c.isSurrogate()) {
      replaced += QChar::ReplacementCharacter;
      any = true;
    } else {
      replaced += c;
    }
  }
  return any ? replaced : QString();
}

// Forms that earlier files and other locales wrote, tried after ISO 8601 and the system's own.
const char* const kCommonForms[] = {
    "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",    "dd.MM.yyyy HH:mm:ss", "d.M.yyyy H:mm:ss",
    "dd/MM/yyyy HH:mm:ss", "M/d/yyyy h:mm:ss AP", "M/d/yyyy H:mm:ss",    "d/M/yyyy H:mm:ss",
    "yyyy/MM/dd HH:mm:ss", "dd-MM-yyyy HH:mm:ss",
};

QString WithoutZone(QString format) {
  // A long time form ends with the zone's name, which no file holds.
  format.remove(QLatin1Char('t'));
  return format.trimmed();
}

DocumentError Fault(DocumentError::Kind kind, int64_t line, QString detail = {}) {
  return DocumentError{kind, line, std::move(detail)};
}

bool IsKnown(QStringView name, bool file) {
  return name == kName || name == kDate || name == kParameter || name == kPriority ||
         name == kHidden || name == kSize || (file && (name == kSource || name == kSourceBytes));
}

// Attributes are saved without their prefixes, and what follows a prefix need not be a name of
// its own ("a:0"): the reader itself tells whether it is. "a:xmlns" saved as "xmlns" would read
// back as a namespace, not as an attribute.
bool IsXmlName(QStringView qualified, QStringView name) {
  if (qualified == name) return true;
  if (name == QLatin1String("xmlns")) return false;
  QXmlStreamReader probe(QLatin1Char('<') + name.toString() + QStringLiteral("/>"));
  while (!probe.atEnd()) probe.readNext();
  return !probe.hasError();
}

// Keeps an attribute this tool does not use by its name without a prefix, as it is saved; the
// first of a name only: attributes of two namespaces may share that name, and a file that held
// it twice would not load again. One whose name alone is none is left out.
void KeepExtra(std::vector<std::pair<QString, QString>>& extra,
               const QXmlStreamAttribute& attribute) {
  const QStringView name = attribute.name();
  const bool kept = std::any_of(extra.begin(), extra.end(),
                                [name](const auto& other) { return other.first == name; });
  if (!kept && IsXmlName(attribute.qualifiedName(), name)) {
    extra.emplace_back(name.toString(), attribute.value().toString());
  }
}

}  // namespace

QString DateText(const QDateTime& date) {
  return date.isValid() ? date.toOffsetFromUtc(date.offsetFromUtc()).toString(Qt::ISODate)
                        : QString();
}

QDateTime ReadDate(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  QDateTime date = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
  if (date.isValid()) return date.toLocalTime();
  // The user's own forms first (the system's, unless the program chose another).
  for (const QLocale& locale : {QLocale(), QLocale::c()}) {
    for (const auto dateForm : {QLocale::ShortFormat, QLocale::LongFormat}) {
      for (const auto timeForm : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QString form = locale.dateFormat(dateForm) + QLatin1Char(' ') +
                             WithoutZone(locale.timeFormat(timeForm));
        date = locale.toDateTime(trimmed, form);
        // A year of two digits is read in the 1900s; a file's date is no older than 1970.
        if (date.isValid() && !form.contains(QStringLiteral("yyyy")) && date.date().year() < 1970) {
          date = date.addYears(100);
        }
        if (date.isValid()) return date;
      }
    }
  }
  for (const char* form : kCommonForms) {
    date = QLocale::c().toDateTime(trimmed, QString::fromLatin1(form));
    if (date.isValid()) return date;
  }
  return {};
}

LoadResult LoadCompilation(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {nullptr, Fault(DocumentError::Kind::CannotOpen, 0, file.errorString())};
  }
  if (file.size() > kMaxFileBytes) return {nullptr, Fault(DocumentError::Kind::TooLarge, 0)};
  return ParseCompilation(file.readAll());
}

LoadResult ParseCompilation(const QByteArray& bytes) {
  auto tree = std::make_unique<CompilationTree>();
  QXmlStreamReader xml(bytes);
  std::vector<Entry*> open;  // the folders the reader is in; the root first
  bool rootSeen = false;
  int64_t sizes = 0;  // the sum of the sizes read so far
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    const int64_t line = xml.lineNumber();
    if (token == QXmlStreamReader::EndElement) {
      if (!open.empty()) open.pop_back();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!rootSeen) {
      if (xml.name() != kRoot) return {nullptr, Fault(DocumentError::Kind::NoCompilation, line)};
      rootSeen = true;
      Entry& root = tree->Root();
      root.name = attributes.hasAttribute(kName) ? attributes.value(kName).toString() : QString();
      for (const auto& attribute : attributes) {
        if (attribute.name() != kName) {
          KeepExtra(tree->RootExtra(), attribute);
        }
      }
      open.push_back(&root);
      continue;
    }
    Entry* folder = open.empty() ? nullptr : open.back();
    if (!folder || !folder->folder) {
      // A file element holds no entries; what stands inside one is skipped with it.
      open.push_back(folder);
      continue;
    }
    auto entry = std::make_unique<Entry>();
    entry->folder = xml.name() == kDir;
    entry->tag = xml.name().toString();
    entry->name = attributes.value(kName).toString();
    entry->parameter = attributes.value(kParameter).toString();
    entry->hidden = attributes.value(kHidden) == QLatin1String("1");
    if (!entry->folder) {
      entry->source = attributes.hasAttribute(kSourceBytes)
                          ? framework::FromHostPath(QByteArray::fromPercentEncoding(
                                attributes.value(kSourceBytes).toLatin1()))
                          : attributes.value(kSource).toString();
    }
    const QString size = attributes.value(kSize).toString().trimmed();
    if (!size.isEmpty()) {
      bool ok = false;
      entry->size = size.toLongLong(&ok);
      // Every folder's total is a sum of sizes below it, so the sum of all must be a count.
      if (!ok || entry->size < 0 || entry->size > std::numeric_limits<int64_t>::max() - sizes) {
        return {nullptr, Fault(DocumentError::Kind::BadSize, line, size)};
      }
      sizes += entry->size;
    }
    const QString priority = attributes.value(kPriority).toString().trimmed();
    if (!priority.isEmpty()) {
      bool ok = false;
      entry->priority = priority.toInt(&ok);
      if (!ok) return {nullptr, Fault(DocumentError::Kind::BadPriority, line, priority)};
    }
    const QString date = attributes.value(kDate).toString();
    entry->date = ReadDate(date);
    if (!date.trimmed().isEmpty() && !entry->date.isValid()) {
      return {nullptr, Fault(DocumentError::Kind::BadDate, line, date)};
    }
    for (const auto& attribute : attributes) {
      if (!IsKnown(attribute.name(), !entry->folder)) {
        KeepExtra(entry->extra, attribute);
      }
    }
    // Building from the leaves up keeps the totals right without a second walk: each entry
    // adds its weight to its folder, and a folder's weight is taken when it is closed.
    Entry* added = AppendDetached(*folder, std::move(entry));
    open.push_back(added);
  }
  if (xml.hasError()) {
    return {nullptr, Fault(DocumentError::Kind::NotXml, xml.lineNumber(), xml.errorString())};
  }
  if (!rootSeen) return {nullptr, Fault(DocumentError::Kind::NoCompilation, xml.lineNumber())};
  // AppendDetached counted each folder when it was still empty.
  RecountTotals(tree->Root());
  return {std::move(tree), {}};
}

QByteArray FormatCompilation(const CompilationTree& tree) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  // Every value as text XML can hold; a source path that is not keeps its bytes beside.
  const auto write = [&xml](const QString& name, const QString& value) {
    const QString replaced = Replaced(value);
    xml.writeAttribute(name, replaced.isEmpty() ? value : replaced);
  };
  xml.writeStartDocument();
  xml.writeStartElement(kRoot);
  write(kName, tree.Root().name);
  for (const auto& [name, value] : tree.RootExtra()) write(name, value);
  // Depth first with an explicit stack, as deep as the tree goes.
  std::vector<std::pair<const Entry*, size_t>> stack{{&tree.Root(), 0}};
  while (!stack.empty()) {
    auto& [folder, next] = stack.back();
    if (next == folder->children.size()) {
      stack.pop_back();
      xml.writeEndElement();
      continue;
    }
    const Entry& entry = *folder->children[next++];
    xml.writeStartElement(entry.folder ? kDir : entry.tag);
    write(kName, entry.name);
    xml.writeAttribute(kDate, DateText(entry.date));
    write(kParameter, entry.parameter);
    xml.writeAttribute(kPriority, QString::number(entry.priority));
    xml.writeAttribute(kHidden, entry.hidden ? QStringLiteral("1") : QStringLiteral("0"));
    xml.writeAttribute(kSize, QString::number(entry.size));
    if (!entry.folder) {
      write(kSource, entry.source);
      if (!Replaced(entry.source).isEmpty()) {
        xml.writeAttribute(
            kSourceBytes,
            QString::fromLatin1(framework::ToHostPath(entry.source).toPercentEncoding("/")));
      }
    }
    for (const auto& [name, value] : entry.extra) write(name, value);
    if (entry.folder && !entry.children.empty()) {
      stack.emplace_back(&entry, 0);
    } else {
      xml.writeEndElement();
    }
  }
  xml.writeEndDocument();
  return bytes;
}

DocumentError SaveCompilation(const CompilationTree& tree, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return Fault(DocumentError::Kind::CannotWrite, 0, file.errorString());
  }
  const QByteArray bytes = FormatCompilation(tree);
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    return Fault(DocumentError::Kind::CannotWrite, 0, file.errorString());
  }
  return {};
}

}  // namespace compilation
