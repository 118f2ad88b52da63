// What the readers of playlists and cue sheets share: reading a bounded file, decoding its
// text, and the one resolver that turns an entry into a regular file.
#include "playlist_text.h"

#include <algorithm>
#include <vector>

#include "framework/host_paths.h"
#include "platform/files.h"
#include "platform/text.h"

namespace playlist {
namespace {

QString FromUtf16(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString DecodeUtf16(std::string_view bytes, bool bigEndian) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size() / 2));
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<uint8_t>(bytes[i]);
    const auto second = static_cast<uint8_t>(bytes[i + 1]);
    text.append(
        QChar(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first)));
  }
  return text;
}

}  // namespace

QString Decode(std::string_view bytes, Format format) {
  if (bytes.starts_with("\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  const bool utf8Mark = bytes.starts_with("\xEF\xBB\xBF");
  if (utf8Mark) bytes.remove_prefix(3);
  // Invalid sequences of a UTF-8 file travel as host paths keep them, so that a name that is
  // not UTF-8 on the disk is still found.
  if (utf8Mark || format == Format::M3u8) return FromUtf16(platform::text::HostToUtf16(bytes));
  return FromUtf16(platform::text::DecodeHostText(bytes));
}

QStringList Lines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
    if (i > start) lines << text.mid(start, i - start);
    start = i + 1;
  }
  return lines;
}

namespace {

// An absolute path without empty and "." components and, with `up`, with each ".." taking
// away the component before it.
std::string Join(const std::string& path, bool up) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (up && part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string_view part : parts) out.append("/").append(part);
  return out.empty() ? "/" : out;
}

// "/a/./b//../c" as "/a/c" when that names the same file: through a link ".." need not lead
// where the text says, and then the ".." stays.
std::string Clean(const std::string& path) {
  const std::string plain = Join(path, false);
  const std::string short_ = Join(path, true);
  if (short_ == plain) return plain;
  const auto a = platform::files::GetStatus(plain);
  const auto b = platform::files::GetStatus(short_);
  const bool same = a && b && a->device == b->device && a->inode == b->inode;
  return same ? short_ : plain;
}

bool IsRegularFile(const std::string& path) {
  const auto status = platform::files::GetStatus(path);
  return status && status->kind == platform::files::Kind::File;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a "file:" URL (RFC 8089): "file:///p", "file://localhost/p" or "file:/p",
// percent-decoded. Nothing for another host or a path that holds NUL.
std::optional<std::string> FileUrlPath(std::string_view url) {
  url.remove_prefix(5);  // "file:"
  if (url.starts_with("//")) {
    url.remove_prefix(2);
    const size_t slash = url.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const QString host = QString::fromUtf8(url.data(), static_cast<qsizetype>(slash));
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0) {
      return std::nullopt;
    }
    url.remove_prefix(slash);
  }
  if (!url.starts_with('/')) return std::nullopt;
  url = url.substr(0, url.find_first_of("?#"));
  std::string path;
  for (size_t i = 0; i < url.size(); ++i) {
    const int high = url[i] == '%' && i + 2 < url.size() ? HexDigit(url[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(url[i + 2]) : -1;
    if (low < 0) {
      path += url[i];
      continue;
    }
    path += static_cast<char>(high << 4 | low);
    i += 2;
  }
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

// "scheme://" of RFC 3986 at the start of an entry.
bool HasUrlScheme(const QString& entry) {
  const qsizetype colon = entry.indexOf(u"://");
  if (colon <= 0 || !entry[0].isLetter() || entry[0].unicode() >= 0x80) return false;
  for (qsizetype i = 1; i < colon; ++i) {
    const char16_t c = entry[i].unicode();
    const bool ascii = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                       (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
    if (!ascii) return false;
  }
  return true;
}

}  // namespace

// The one resolver: the regular file an entry names, or nothing. `folder` is the playlist's
// own folder, absolute. An entry is only ever a path: absolute, or relative to that folder.
// Playlists made on Windows separate with "\": when the entry as written names no file, it is
// tried once more with "/" in its place.
std::optional<std::string> Resolve(const std::string& folder, const QString& entry) {
  if (entry.contains(QChar(0))) return std::nullopt;
  const std::string bytes = framework::ToHostPath(entry).toStdString();
  if (entry.startsWith(u"file:/", Qt::CaseInsensitive)) {
    const auto path = FileUrlPath(bytes);
    if (path && IsRegularFile(*path)) return Clean(*path);
    return std::nullopt;
  }
  if (HasUrlScheme(entry)) return std::nullopt;
  std::vector<std::string> candidates{bytes};
  if (bytes.find('\\') != std::string::npos) {
    std::string slashed = bytes;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    candidates.push_back(std::move(slashed));
  }
  for (const std::string& candidate : candidates) {
    const std::string path = candidate.starts_with('/') ? candidate : folder + "/" + candidate;
    if (IsRegularFile(path)) return Clean(path);
  }
  return std::nullopt;
}

std::string AbsoluteFolderOf(std::string path) {
  if (!path.starts_with('/')) path = platform::files::CurrentFolder().value_or("/") + "/" + path;
  return Clean(path.substr(0, path.rfind('/')));
}

std::optional<std::string> ReadBounded(const std::string& hostPath, int64_t maxBytes,
                                       ReadResult::Error& error) {
  const auto status = platform::files::GetStatus(hostPath);
  if (!status || status->kind != platform::files::Kind::File) {
    error = ReadResult::Error::Missing;
    return std::nullopt;
  }
  if (status->size > static_cast<uint64_t>(maxBytes)) {
    error = ReadResult::Error::TooLarge;
    return std::nullopt;
  }
  auto bytes = platform::files::ReadFile(hostPath, maxBytes);
  if (!bytes) error = ReadResult::Error::CannotRead;
  return bytes;
}

QString HostPathText(const std::string& hostPath) {
  return framework::FromHostPath(QByteArray::fromStdString(hostPath));
}

}  // namespace playlist
