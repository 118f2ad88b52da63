#pragma once
// Files and folders of the host, by path (KWideString::FromHost form, "/"-separated).
#include <optional>
#include <string_view>
#include <vector>

#include "core/wide_string.h"
#include "platform/files.h"

// The entries that match a pattern: a folder, "/" and a mask with "*" and "?" ("/tmp/*.iso"),
// or a mask alone for the current folder. Each comes as the pattern's text up to its last "/"
// followed by the entry's name, sorted by name; "." and ".." are never listed. The mask
// ignores case, and "*" and "*.*" match every name, dot files too. Nothing when the folder
// cannot be listed or nothing matches, except that an empty folder is listed by a mask that
// matches "." (as "*" does): such a folder is no error.
std::optional<std::vector<KWideString>> ListFiles(const KWideString& pattern);

// Whether ListFiles finds anything for `path`; with `addWildcard` the path is a folder whose
// entries are listed ("/" and "*" appended after any trailing "/" is removed).
bool FolderIsListable(KWideString path, bool addWildcard);

bool PathExists(const KWideString& path);
// Nothing for an empty path or one that cannot be examined.
std::optional<platform::files::Status> StatFile(const KWideString& path);
// Makes one folder; false when it exists or its parent does not.
bool MakeDir(const KWideString& path);

// The text up to and including the last "/"; empty without one.
KWideString ExtractFilePath(std::u16string_view path);
// The text after the last "/"; the whole text without one.
KWideString ExtractFileName(std::u16string_view path);
// The last folder of the path's folder part between two "/" ("/a/b/f.txt" gives "/b/"); a
// file in the root or a path without "/" gives "/".
KWideString ExtractParentFolder(std::u16string_view path);
