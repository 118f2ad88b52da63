/*
 * Turns a result code into its text, or into "Error" and the number if the text is empty.
 */
#include "jobs/result_text.h"

#include "core/format.h"
#include "core/language_manager.h"

namespace Projects {

KWideString ResultText(const LanguageManager& texts, int32_t code) {
  KWideString text = texts.GetText(code);
  if (text.IsEmpty()) text = core::Format(u"Error %d", code);
  return text;
}

}  // namespace Projects
