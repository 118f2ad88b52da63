// The names a disc gives its files, as they become names on the host: the engine's (a session
// tree's SafeDiscName, then LocalName when files are imported) and the disc browser's
// (SafeComponent and OutputPath when files or tracks are extracted). Beyond not crashing: each
// answer is one plain component, never "." or "..", without "/" or NUL, bounded by the name, a
// plain name is kept as it is, and the file made of it lies in the folder chosen and nowhere
// else.
//
// An input: the first byte picks how the rest stands for the name (UTF-16 as on a Joliet or UDF
// disc, host bytes, Windows-1252 or UTF-8 as on other discs).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "discbrowser/output_names.h"
#include "filesystems/disc_sectors.h"
#include "fuzz_check.h"
#include "jobs/file_tasks.h"
#include "pieces.h"
#include "platform/files.h"
#include "scratch_folder.h"

namespace {

using platform::files::Folder;

std::u16string Units(std::span<const uint8_t> bytes) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  }
  return units;
}

// The scratch folder holds nothing but the one file `name`, or nothing when none was made.
void CheckOnlyFile(const std::filesystem::path& folder, const std::string& name) {
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    FUZZ_CHECK(entry.path().filename() == name);
    ++entries;
  }
  FUZZ_CHECK(entries <= 1);
  fuzz::ScratchFolder::Get().CheckNothingEscaped();
}

void CheckEngine(const KWideString& name, fuzz::ScratchFolder& scratch) {
  const KWideString safe = FileSys::SafeDiscName(name);
  FUZZ_CHECK(!safe.IsEmpty() && safe != KWideString(u".") && safe != KWideString(u".."));
  FUZZ_CHECK(safe.size() == name.size() || safe.size() == 1);
  for (const char16_t c : safe.str()) FUZZ_CHECK(c != u'/' && c != u'\\' && c != u'\0');

  for (const KWideString* given : {&name, &safe}) {
    const std::string host = given->GetHost();
    const std::string local = Projects::LocalName(*given);
    FUZZ_CHECK(Folder::IsPlainName(local));
    FUZZ_CHECK(local.size() <= host.size() || local == "_");
    if (Folder::IsPlainName(host)) FUZZ_CHECK(local == host);

    scratch.Reset();
    const auto folder = Folder::OpenOrMake(scratch.Path().string());
    FUZZ_CHECK(folder.has_value());
    const bool made = folder->CreateFile(local).has_value();
    CheckOnlyFile(scratch.Path(), made ? local : std::string());
  }
}

void CheckBrowser(const QString& name, fuzz::ScratchFolder& scratch) {
  const QString safe = discbrowser::SafeComponent(name);
  FUZZ_CHECK(!safe.isEmpty() && safe != u"." && safe != u".." && !safe.startsWith(u'.'));
  FUZZ_CHECK(!safe.contains(u'/') && !safe.contains(u'\\') && !safe.contains(QChar(0)));
  FUZZ_CHECK(safe.toUtf8().size() <= discbrowser::kMaxNameBytes);
  // The name the host is given (a lone surrogate becomes a replacement there).
  const QByteArray bytes = QFile::encodeName(safe);
  FUZZ_CHECK(Folder::IsPlainName(std::string_view(bytes.constData(), bytes.size())));
  FUZZ_CHECK(safe.size() <= name.size() || safe == u"_");

  const QString folder = QString::fromStdString(scratch.Path().string());
  for (const QString& given : {folder, folder + u'/'}) {
    const QString path = discbrowser::OutputPath(given, name);
    FUZZ_CHECK(path == folder + u'/' + safe);
    FUZZ_CHECK(QDir::cleanPath(path) == path);
  }
  scratch.Reset();
  QFile file(discbrowser::OutputPath(folder, name));
  const bool made = file.open(QIODevice::WriteOnly);
  file.close();
  CheckOnlyFile(scratch.Path(), made ? bytes.toStdString() : std::string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Choices choices(std::span(data, size));
  const uint8_t form = choices.Byte() & 3;
  const std::span<const uint8_t> rest = choices.Rest();
  const std::string_view bytes(reinterpret_cast<const char*>(rest.data()), rest.size());
  auto& scratch = fuzz::ScratchFolder::Get();

  KWideString name;
  QString text;
  switch (form) {
    case 0: {
      name = KWideString(Units(rest));
      text = QString::fromStdU16String(name.str());
      break;
    }
    case 1:
      name = KWideString::FromHost(bytes);
      text = QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
      break;
    case 2:
      name = KWideString::FromAnsi(bytes);
      text = QString::fromStdU16String(name.str());
      break;
    default:
      name = KWideString::FromUTF8(bytes);
      text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
      break;
  }
  CheckEngine(name, scratch);
  CheckBrowser(text, scratch);
  return 0;
}
