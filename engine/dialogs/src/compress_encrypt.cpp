#include "dialogs/compress_encrypt.h"

#include <algorithm>

#include "dialogs/engine_link.h"
#include "platform/text.h"

namespace dialogs {
namespace {

constexpr uint8_t kUnchanged = 255;

bool IsOn(uint8_t value) { return value != 0 && value != kUnchanged; }

}  // namespace

std::optional<CompressEncryptChoice> ReadCompressEncrypt(const EngineLink& engine) {
  TCompressEncryptData data{};
  data.Compression = kUnchanged;
  data.Encryption = kUnchanged;
  if (engine->GetCompressEncrypt(&data) != VX_OK) return std::nullopt;
  CompressEncryptChoice choice;
  choice.compression = IsOn(data.Compression);
  choice.encryption = IsOn(data.Encryption);
  choice.level = std::clamp(+data.CompressionLevel, 0, kMaxCompressionLevel);
  return choice;
}

VxResult SendCompressEncrypt(const EngineLink& engine, const CompressEncryptChoice& choice) {
  TCompressEncryptData data{};
  data.Compression = choice.compression ? 1 : 0;
  data.CompressionLevel = std::clamp(choice.level, 0, kMaxCompressionLevel);
  data.Encryption = choice.encryption ? 1 : 0;
  data.Password = nullptr;
  std::string password;
  if (choice.encryption) {
    if (choice.password != choice.confirmation) return kPasswordsDiffer;
    if (choice.password.isEmpty()) return kPasswordEmpty;
    password = PasswordBytes(choice.password);
    data.Password = password.c_str();
  }
  return engine->SetCompressEncrypt(&data);
}

std::string PasswordBytes(const QString& password) {
  const std::u16string text = ToVx(password);
  if (std::optional<std::string> bytes = platform::text::Utf16ToCp1252(text)) return *bytes;
  return platform::text::Utf16ToUtf8(text);
}

}  // namespace dialogs
