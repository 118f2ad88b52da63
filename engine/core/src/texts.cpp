#include "core/texts.h"

#include <algorithm>

#include "vxdata.h"

namespace core {
namespace {

bool IsOneOf(char16_t c, std::u16string_view set) { return set.find(c) != set.npos; }

}  // namespace

int32_t CopyText(std::u16string_view text, char16_t* buffer, int32_t* length) {
  if (!length) return VX_BAD_PARAMETER;
  const auto units = static_cast<int64_t>(text.size());
  if (*length <= units) {
    *length = static_cast<int32_t>(units);
    return VX_BUFFER_TOO_SMALL;
  }
  if (!buffer) return VX_BAD_PARAMETER;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
  *length = static_cast<int32_t>(units);
  return VX_OK;
}

std::vector<std::u16string_view> Placeholders(std::u16string_view text) {
  std::vector<std::u16string_view> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') continue;
    const size_t start = i++;
    if (i < text.size() && text[i] == u'%') continue;
    // Flags, width, precision and length modifiers, then the conversion.
    while (i < text.size() && IsOneOf(text[i], u"-+ #0123456789.hlzjLI64")) ++i;
    if (i >= text.size()) break;
    found.push_back(text.substr(start, i - start + 1));
  }
  return found;
}

}  // namespace core
