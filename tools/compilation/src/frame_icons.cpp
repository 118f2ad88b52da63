#include "compilation/frame_icons.h"

#include <QString>

// The pictures are in this static library; a program that links it must load them once.
static void LoadFramePictures() { Q_INIT_RESOURCE(frame_icons); }

namespace compilation {

QIcon FrameIcon(const char* name) {
  static const bool loaded = (LoadFramePictures(), true);
  (void)loaded;
  return QIcon(QStringLiteral(":/frame/%1.svg").arg(QLatin1String(name)));
}

}  // namespace compilation
