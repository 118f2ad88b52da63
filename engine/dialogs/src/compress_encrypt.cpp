#include "dialogs/compress_encrypt.h"

#include <string.h>

#include <algorithm>

#include "dialogs/engine_link.h"
#include "platform/text.h"

namespace dialogs {
namespace {

constexpr uint8_t kUnchanged = 255;

bool IsOn(uint8_t value) { return value != 0 && value != kUnchanged; }

// Overwrites a secret's characters so that they do not outlive their use in memory.
template <typename Char>
void Wipe(std::basic_string<Char>& secret) {
  if (!secret.empty()) ::explicit_bzero(secret.data(), secret.size() * sizeof(Char));
}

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
  const VxResult result = engine->SetCompressEncrypt(&data);
  Wipe(password);
  return result;
}

std::string PasswordBytes(const QString& password) {
  std::u16string text = ToVx(password);
  std::optional<std::string> cp1252 = platform::text::Utf16ToCp1252(text);
  std::string bytes = cp1252 ? *cp1252 : platform::text::Utf16ToUtf8(text);
  if (cp1252) Wipe(*cp1252);
  Wipe(text);
  return bytes;
}

}  // namespace dialogs
