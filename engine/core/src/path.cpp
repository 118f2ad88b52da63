#include "core/path.h"

#include "platform/files.h"

namespace {

constexpr std::u16string_view kInvalidNameCharacters = u"*\"?<>|";

}  // namespace

void KPath::Normalize() {
  auto& s = str();
  if (!s.empty() && s.back() == u'\\') s.pop_back();
  if (s.size() >= 2 && s[0] == u'\\' && s[1] == u'\\') s.erase(0, 1);
}

void KPath::AddTrailingBackslash() {
  if (!IsEmpty() && str().back() != u'\\') str() += u'\\';
}

void KPath::Split(KWideString* folder, KWideString* name) const {
  const int slash = ReverseFind(u'\\');
  if (folder) *folder = slash < 0 ? KWideString() : Left(slash);
  if (name) *name = slash < 0 ? KWideString(*this) : Mid(slash + 1);
}

void KPath::SplitKeepSeparator(KWideString* folder, KWideString* name) const {
  const int slash = ReverseFind(u'\\');
  if (folder) *folder = slash < 0 ? KWideString() : Left(slash + 1);
  if (name) *name = slash < 0 ? KWideString(*this) : Mid(slash + 1);
}

KWideString KPath::GetFirstComponent() const {
  const int start = StartsWith(u"\\") ? 1 : 0;
  const int slash = Find(u'\\', start);
  return slash < 0 ? Mid(start) : Mid(start, slash - start);
}

void KPath::StripFirstComponent() {
  const int start = StartsWith(u"\\") ? 1 : 0;
  const int slash = Find(u'\\', start);
  if (slash < 0) {
    Empty();
  } else {
    str().erase(0, static_cast<size_t>(slash));
  }
}

bool KPath::IsValidName(std::u16string_view name, bool strict) {
  if (name.find_first_of(kInvalidNameCharacters) != std::u16string_view::npos) return false;
  return !strict || name.find_first_of(u"\\:") == std::u16string_view::npos;
}

bool KPath::IsValidDiscPath(std::u16string_view path) {
  if (path.find_first_of(kInvalidNameCharacters) != std::u16string_view::npos) return false;
  if (path.find(u':') != std::u16string_view::npos) return false;
  if (path.find(u"\\\\") != std::u16string_view::npos) return false;
  return path.empty() || path.front() == u'\\';
}

bool KPath::IsValidSourcePath(KWideString hostPath, bool mustExist) {
  if (hostPath.IsEmpty() || hostPath.Find(u'\0') >= 0) return false;
  if (!mustExist) return true;
  if (hostPath.GetLength() > 1 && hostPath.EndsWith(u"/"))
    hostPath.Truncate(hostPath.GetLength() - 1);
  return platform::files::Exists(hostPath.GetHost());
}

bool KPath::SetFileTimes(const KWideString& hostPath, int64_t /*creationTime*/,
                         int64_t lastWriteTime, int64_t lastAccessTime) {
  if (!IsValidSourcePath(hostPath, false)) return false;
  return platform::files::SetTimes(hostPath.GetHost(), lastWriteTime, lastAccessTime);
}
