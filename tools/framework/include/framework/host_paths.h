#pragma once
// Host paths as the tools hold them. A Linux path is bytes and need not be UTF-8; the engine
// takes it as UTF-16 in which each byte of an invalid sequence travels as the lone surrogate
// U+DC00 + byte, and QString keeps such units as they are. Paths from the command line and the
// file system go through these, never through the locale's lossy conversion.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace framework {

QString FromHostPath(const QByteArray& bytes);
QByteArray ToHostPath(const QString& path);
// The program's arguments after the program's name, as host paths.
QStringList HostArguments(int argc, const char* const* argv);

}  // namespace framework
