#pragma once
// The Other page's rules: compression and encryption as the engine reports them, and what the
// user's choice sends.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "vxdata.h"

namespace dialogs {

class EngineLink;

inline constexpr VxResult kPasswordsDiffer = 776;
inline constexpr VxResult kPasswordEmpty = 777;
inline constexpr int32_t kMaxCompressionLevel = 9;

struct CompressEncryptChoice {
  bool compression = false;
  int32_t level = 0;
  bool encryption = false;
  QString password;
  QString confirmation;
};

// The engine's settings (GetCompressEncrypt), or nothing when it reports none for the project.
// The record is preset with 255 ("unchanged") in both switches: a switch the engine leaves so
// reads unchecked, as does 0. The level is kept within 0 to kMaxCompressionLevel.
std::optional<CompressEncryptChoice> ReadCompressEncrypt(const EngineLink& engine);

// Sends the choice: with encryption, a password that differs from its confirmation answers
// kPasswordsDiffer and an empty one kPasswordEmpty, and nothing is sent; else the result of
// SetCompressEncrypt. The password's bytes made for the call are wiped once it has answered.
VxResult SendCompressEncrypt(const EngineLink& engine, const CompressEncryptChoice& choice);

// A password as the engine takes it: its Windows-1252 bytes when every character has one, else
// its UTF-8 form. The copies made on the way are wiped; the caller wipes the answer.
std::string PasswordBytes(const QString& password);

}  // namespace dialogs
