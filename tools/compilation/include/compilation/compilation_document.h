#pragma once
// The compilation file (".vxfl"): an XML document whose root element "compilation" carries the
// disc name in "name"; below it "dir" elements for folders and, nested to any depth, any other
// element for a file. Every entry has "name", "date", "parameter", "priority", "hidden" and
// "size"; files also "source", the path on the host.
//
// Dates are written in one fixed form, ISO 8601 with the offset from UTC, so that a file means
// the same on every machine and in every language. Reading also takes the forms in which
// earlier files held them: the system's short date and long time, and a few common
// numeric forms. A file that is not a compilation, or whose values do not read, is refused as a
// whole with the line of the fault; what was loaded before stays. Saving goes through a
// temporary file and a rename, so that a failed save leaves the old file whole.
#include <QDateTime>
#include <QString>
#include <memory>

#include "compilation/compilation_tree.h"

namespace compilation {

struct DocumentError {
  enum class Kind {
    None,
    CannotOpen,     // the file cannot be read (detail: the system's reason)
    NotXml,         // not well-formed (detail: the parser's reason)
    NoCompilation,  // the root element is not "compilation"
    BadSize,        // "size" is not a byte count, or the sizes add up to none (detail: the value)
    BadDate,        // "date" is in no form we read (detail: the value)
    BadPriority,    // "priority" is not a number (detail: the value)
    CannotWrite,    // saving failed (detail: the system's reason)
    TooLarge,       // larger than any compilation file (kMaxFileBytes)
  };
  Kind kind = Kind::None;
  int64_t line = 0;
  QString detail;
  explicit operator bool() const { return kind != Kind::None; }
};

struct LoadResult {
  std::unique_ptr<CompilationTree> tree;  // null on failure
  DocumentError error;
};

// Far above the file of a million entries; a larger file is no compilation and is not read.
inline constexpr int64_t kMaxFileBytes = int64_t{1} << 30;

LoadResult LoadCompilation(const QString& path);
LoadResult ParseCompilation(const QByteArray& bytes);
DocumentError SaveCompilation(const CompilationTree& tree, const QString& path);
QByteArray FormatCompilation(const CompilationTree& tree);

// The fixed form of dates in the file, and the lenient reading; an empty text is no date.
QString DateText(const QDateTime& date);
// Nothing valid when the text is in no known form.
QDateTime ReadDate(const QString& text);

}  // namespace compilation
