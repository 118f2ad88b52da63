#pragma once
// What the readers of playlists and cue sheets share.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "playlist/playlist_files.h"

namespace playlist {

// The bytes of the regular file at `hostPath`, at most `maxBytes` of them; nothing with `error`
// set for a missing, unreadable or larger file.
std::optional<std::string> ReadBounded(const std::string& hostPath, int64_t maxBytes,
                                       ReadResult::Error& error);

// A text file decoded by its byte-order mark; without one UTF-8 for an M3U8, else UTF-8 when it
// is valid UTF-8 and Windows-1252 when it is not.
QString Decode(std::string_view bytes, Format format);

// Lines without their ends; CR LF, LF and a lone CR each end a line. Empty lines are dropped.
QStringList Lines(const QString& text);

// The absolute folder of a file's host path.
std::string AbsoluteFolderOf(std::string path);

// The regular file an entry names (absolute, relative to `folder`, or a local "file:" URL), as a
// host path; nothing for anything else.
std::optional<std::string> Resolve(const std::string& folder, const QString& entry);

QString HostPathText(const std::string& hostPath);

}  // namespace playlist
