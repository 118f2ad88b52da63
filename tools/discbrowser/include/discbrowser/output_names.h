#pragma once
// The names under which the tools that read a disc or an image write what they take from it.
// Every name from outside (a file on the disc, a track's title or CD-Text, a volume label) goes
// through SafeComponent before it becomes part of a path, so that nothing is ever written
// outside the folder the user chose.
#include <QString>

namespace discbrowser {

// At most this many bytes (UTF-8) in one name, as the file systems of the host allow.
inline constexpr int kMaxNameBytes = 255;
// A free name is sought this many times before none is given.
inline constexpr int kMaxUniqueAttempts = 100000;

// One path component made of `name`: "/" and "\", control characters (a line break among them)
// and a leading dot become "_", an empty name, "." and ".." become "_", and a name longer than
// kMaxNameBytes is cut, keeping its extension, at a whole character.
QString SafeComponent(const QString& name);

// `folder` + "/" + SafeComponent(name): always a path inside `folder`.
QString OutputPath(const QString& folder, const QString& name);

// The first of "D/B(1).E", "D/B(2).E", ... up to `attempts` that names nothing yet, for a path
// D/B.E that names something; a free path comes back as it is. When every attempt is taken the
// answer is empty: the caller writes nothing, for the path it has names a file already.
QString UniqueFileName(const QString& path, int attempts = kMaxUniqueAttempts);

}  // namespace discbrowser
