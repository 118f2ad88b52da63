#include "discbrowser/output_names.h"

#include <QFileInfo>

namespace discbrowser {
namespace {

// The UTF-8 length of `text`.
int Bytes(const QString& text) { return static_cast<int>(text.toUtf8().size()); }

// `text` cut to at most `bytes` bytes of UTF-8, at a whole character (a surrogate pair whole;
// a surrogate outside a pair is a character alone).
QString CutTo(const QString& text, int bytes) {
  QString cut;
  int used = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool pair =
        text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const QString character = text.mid(i, pair ? 2 : 1);
    const int size = Bytes(character);
    if (used + size > bytes) break;
    cut += character;
    used += size;
    if (pair) ++i;
  }
  return cut;
}

}  // namespace

QString SafeComponent(const QString& name) {
  QString safe;
  safe.reserve(name.size());
  for (const QChar c : name) {
    const bool control =
        c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0) ||
        c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
    safe += control || c == u'/' || c == u'\\' ? QChar(u'_') : c;
  }
  if (safe.isEmpty() || safe == u"." || safe == u"..") return QStringLiteral("_");
  if (safe.startsWith(u'.')) safe[0] = u'_';
  if (Bytes(safe) <= kMaxNameBytes) return safe;
  // Too long: the stem is cut, the extension kept (unless it is itself too long to keep).
  const qsizetype dot = safe.lastIndexOf(u'.');
  const QString extension = dot > 0 ? safe.mid(dot) : QString();
  if (!extension.isEmpty() && Bytes(extension) <= kMaxNameBytes / 2) {
    return CutTo(safe.left(dot), kMaxNameBytes - Bytes(extension)) + extension;
  }
  return CutTo(safe, kMaxNameBytes);
}

QString OutputPath(const QString& folder, const QString& name) {
  QString path = folder;
  if (!path.endsWith(u'/')) path += u'/';
  return path + SafeComponent(name);
}

QString UniqueFileName(const QString& path, int attempts) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return path;
  const QString folder = info.path();
  const QString file = info.fileName();
  const qsizetype dot = file.lastIndexOf(u'.');
  const QString base = dot > 0 ? file.left(dot) : file;
  const QString extension = dot > 0 ? file.mid(dot) : QString();
  for (int i = 1; i <= attempts; ++i) {
    const QString suffix = QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
    // The number stays inside the name's length, the extension too.
    const QString name =
        CutTo(base, kMaxNameBytes - Bytes(suffix) - Bytes(extension)) + suffix + extension;
    const QString candidate = folder + u'/' + name;
    const QFileInfo taken(candidate);
    if (!taken.exists() && !taken.isSymLink()) return candidate;
  }
  // Every name is taken: none is given, so that nothing is written over.
  return {};
}

}  // namespace discbrowser
