#pragma once
// The text by which a job's end reports a result code to the caller.
#include <cstdint>

#include "core/wide_string.h"

class LanguageManager;

namespace Projects {

// The text of `code`. A failure is never reported without a text, since an empty text means
// success to the caller: a code that has none is told as "Error <code>".
KWideString ResultText(const LanguageManager& texts, int32_t code);

}  // namespace Projects
