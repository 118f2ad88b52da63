// The image a cue sheet stands for in the image extraction tool: the file its reader takes, or,
// when that is missing, the name the sheet's first FILE line gives, for the message. Beyond not
// crashing: a file reported found is a regular file, a name reported missing is the sheet's
// folder and a text of the sheet (or the sheet's own name with ".bin"), and nothing is written.
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "image_file.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& scratch = fuzz::ScratchFolder::Get();
  // Beside the sheet: a BIN file, one in a sub-folder and a folder with a BIN file's name.
  static const bool companions = [&scratch] {
    for (const char* name : {"disc.bin", "sub/track.bin", "folder.bin/kept"}) {
      scratch.Write(name, std::span<const uint8_t>());
    }
    return true;
  }();
  FUZZ_CHECK(companions);
  const QString folder = QString::fromStdString(scratch.Path().string());
  const QString sheet = QString::fromStdString(scratch.Write("sheet.cue", std::span(data, size)));

  const extrava::ImageBehind image = extrava::ImageFileOf(sheet);
  if (image.found) {
    FUZZ_CHECK(QFileInfo(image.path).isFile());
  } else {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString named =
        image.path.startsWith(folder + u'/') ? image.path.mid(folder.size() + 1) : image.path;
    FUZZ_CHECK(named == QStringLiteral("sheet.bin") || (!named.isEmpty() && text.contains(named)));
  }
  scratch.CheckNothingEscaped();
  return 0;
}
