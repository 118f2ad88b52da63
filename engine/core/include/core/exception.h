#pragma once
// KException carries a result code from anywhere in the engine up to the export, which
// returns the code. The message is for the log only; it never crosses the library boundary.
#include <cstdint>
#include <exception>

#include "core/wide_string.h"

class KException : public std::exception {
 public:
  explicit KException(int32_t code, KWideString message = {})
      : code_(code), message_(std::move(message)) {}

  int32_t Code() const noexcept { return code_; }
  const KWideString& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return "engine result code"; }

 private:
  int32_t code_;
  KWideString message_;
};
