#pragma once
// KPath: a path inside a disc or a compilation, with "\" as its separator. Host paths are
// another kind: "/"-separated bytes that travel as KWideString::FromHost / GetHost.
#include <cstdint>

#include "core/wide_string.h"

class KPath : public KWideString {
 public:
  KPath() = default;
  KPath(const KWideString& path) : KWideString(path) { Normalize(); }   // NOLINT
  KPath(const char16_t* path) : KWideString(path) { Normalize(); }      // NOLINT
  KPath(std::u16string_view path) : KWideString(path) { Normalize(); }  // NOLINT

  // Drops one trailing "\", then the first of two leading ones.
  void Normalize();
  void AddTrailingBackslash();
  // name = the text after the last "\", folder = the text before it. Without a "\" the
  // folder is empty and the name is the whole text.
  void Split(KWideString* folder, KWideString* name) const;
  // As Split, the folder keeping its trailing "\".
  void SplitKeepSeparator(KWideString* folder, KWideString* name) const;
  // The first component, a leading "\" skipped.
  KWideString GetFirstComponent() const;
  // Removes the first component so that the rest starts with its "\"; empty when none follows.
  void StripFirstComponent();

  // None of * " ? < > |; with `strict` also neither "\" nor ":".
  static bool IsValidName(std::u16string_view name, bool strict);
  // Empty, or starts with "\", holds none of * " ? < > | : and no "\\".
  static bool IsValidDiscPath(std::u16string_view path);

  // The two checks below take a host path ("/"-separated, made with KWideString::FromHost),
  // which may hold any character but NUL. Not empty and no NUL; with `mustExist` the file or
  // folder must also exist, a trailing "/" being dropped first unless the path is "/".
  static bool IsValidSourcePath(KWideString hostPath, bool mustExist);
  // Sets the last write and last access times (seconds since 1970 UTC) of a host file or
  // folder. The creation time cannot be set on Linux and is ignored.
  static bool SetFileTimes(const KWideString& hostPath, int64_t creationTime, int64_t lastWriteTime,
                           int64_t lastAccessTime);
};
