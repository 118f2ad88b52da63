#pragma once
// A disc path keeps the engine's "\" between names; windows and logs show it with "/", as
// every other path on this system reads. For display only: what goes back to the engine keeps
// its "\".
#include <QString>

namespace framework {

inline QString ShownDiscPath(QString discPath) {
  return discPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

}  // namespace framework
