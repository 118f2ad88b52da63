// The shared settings file. Beyond not crashing: the document holds no more than the file's
// lines and text, every key of it is found by the accessors the tools use, and the file a save
// writes of it reads back as the same document, so that saving beside another tool changes
// nothing that tool wrote. The theme the windows take from it is the shared section's "Theme",
// as the tools read it, and names only a sheet of the themes beside the programs.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>

#include "framework/settings.h"
#include "fuzz_check.h"
#include "scratch_folder.h"
#include "widgets/theme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using framework::Settings;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const Settings::Document document = Settings::Parse(bytes);
  FUZZ_CHECK(!document.empty() && document.front().name.isEmpty());
  std::size_t lines = 0;
  std::size_t text = 0;
  for (const Settings::Section& section : document) {
    lines += section.entries.size() + (&section == &document.front() ? 0 : 1);
    text += static_cast<std::size_t>(section.name.size());
    for (const Settings::Entry& entry : section.entries) {
      text += static_cast<std::size_t>(entry.key.size() + entry.value.size());
    }
  }
  FUZZ_CHECK(lines <= static_cast<std::size_t>(bytes.count('\n')) + 1);
  FUZZ_CHECK(text <= size);

  // A saved file that starts with U+FEFF (a first line that began with it, after blank lines)
  // starts with what every reader takes for the byte-order mark; that character is not kept.
  const QByteArray saved = Settings::Format(document);
  if (!saved.startsWith("\xEF\xBB\xBF")) {
    FUZZ_CHECK(Settings::Parse(saved) == document);
    FUZZ_CHECK(Settings::Format(Settings::Parse(saved)) == saved);
  }

  // The accessors over the file as a tool reads it.
  auto& scratch = fuzz::ScratchFolder::Get();
  const auto path = scratch.Write("quillmere.ini", std::span(data, size));
  const Settings settings(QString::fromStdString(path.string()));
  for (const Settings::Section& section : document) {
    for (const Settings::Entry& entry : section.entries) {
      if (entry.key.isEmpty()) continue;
      const auto found = settings.Find(section.name, entry.key);
      FUZZ_CHECK(found.has_value());
      FUZZ_CHECK(static_cast<std::size_t>(found->size()) <= size);
    }
  }

  // Beside the programs: the two themes, a hidden sheet and one outside the themes' folder.
  static const QString programs = [&scratch] {
    for (const char* name : {"programs/themes/Dark.qss", "programs/themes/Light.qss",
                             "programs/themes/.Hidden.qss", "programs/Outside.qss"}) {
      scratch.Write(name, {});
    }
    return QString::fromStdString((scratch.Path() / "programs").string());
  }();
  const QString theme = widgets::ThemeNameIn(QString::fromStdString(path.string()));
  FUZZ_CHECK(static_cast<std::size_t>(theme.size()) <= size);
  FUZZ_CHECK(
      theme ==
      settings.Find(QStringLiteral("Quillmere"), QStringLiteral("Theme")).value_or(QString()));
  const QString sheet = widgets::ThemeFileIn(programs, theme);
  FUZZ_CHECK(sheet.isEmpty() || sheet == programs + QStringLiteral("/themes/Dark.qss") ||
             sheet == programs + QStringLiteral("/themes/Light.qss"));
  scratch.CheckNothingEscaped();
  return 0;
}
