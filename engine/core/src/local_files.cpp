#include "core/local_files.h"

namespace {

constexpr char16_t kSeparator = u'/';

size_t LastSeparator(std::u16string_view path) { return path.rfind(kSeparator); }

}  // namespace

std::optional<std::vector<KWideString>> ListFiles(const KWideString& pattern) {
  const std::u16string_view text = pattern;
  const size_t slash = LastSeparator(text);
  const std::u16string_view prefix =
      slash == std::u16string_view::npos ? std::u16string_view() : text.substr(0, slash + 1);
  const std::u16string_view mask = text.substr(prefix.size());
  // The root keeps its "/"; any other folder is named without its trailing one.
  const KWideString folder(prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix);
  const auto entries = platform::files::ListFolder(folder.GetHost(), mask);
  if (!entries) return std::nullopt;
  if (entries->empty() && !platform::files::MatchesMask(u".", mask)) return std::nullopt;
  std::vector<KWideString> paths;
  paths.reserve(entries->size());
  for (const auto& entry : *entries) {
    paths.push_back(KWideString(prefix) + KWideString::FromHost(entry.name));
  }
  return paths;
}

bool FolderIsListable(KWideString path, bool addWildcard) {
  if (addWildcard) {
    path.TrimRight(kSeparator);
    path += u"/*";
  }
  return ListFiles(path).has_value();
}

bool PathExists(const KWideString& path) { return StatFile(path).has_value(); }

std::optional<platform::files::Status> StatFile(const KWideString& path) {
  if (path.IsEmpty()) return std::nullopt;
  return platform::files::GetStatus(path.GetHost());
}

bool MakeDir(const KWideString& path) {
  return !path.IsEmpty() && platform::files::MakeFolder(path.GetHost());
}

KWideString ExtractFilePath(std::u16string_view path) {
  const size_t slash = LastSeparator(path);
  return KWideString(slash == std::u16string_view::npos ? std::u16string_view()
                                                        : path.substr(0, slash + 1));
}

KWideString ExtractFileName(std::u16string_view path) {
  const size_t slash = LastSeparator(path);
  return KWideString(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

KWideString ExtractParentFolder(std::u16string_view path) {
  const size_t slash = LastSeparator(path);
  if (slash == std::u16string_view::npos || slash == 0) return u"/";
  const size_t before = path.rfind(kSeparator, slash - 1);
  const size_t start = before == std::u16string_view::npos ? 0 : before + 1;
  return u"/" + KWideString(path.substr(start, slash - start)) + u"/";
}
