#include "framework/host_paths.h"

#include "platform/text.h"

namespace framework {

QString FromHostPath(const QByteArray& bytes) {
  const std::u16string text =
      platform::text::HostToUtf16(std::string_view(bytes.constData(), bytes.size()));
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray ToHostPath(const QString& path) {
  const std::string bytes = platform::text::Utf16ToHost(
      std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()), path.size()));
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QStringList HostArguments(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << FromHostPath(QByteArray(argv[i]));
  return arguments;
}

}  // namespace framework
