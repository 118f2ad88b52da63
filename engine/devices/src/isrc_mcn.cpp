/*
 * Checks the written form of ISRC and MCN texts, accepting an empty text as a code that is not
 * given.
 */
#include "devices/isrc_mcn.h"

#include <algorithm>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return c >= u'A' && c <= u'Z'; }

}  // namespace

// US1AB2400001 passes: two capital letters, three letters or digits, seven digits.
bool IsValidISRC(std::u16string_view text) {
  if (text.empty()) return true;
  if (text.size() != 12) return false;
  return std::all_of(text.begin(), text.begin() + 2, IsLetter) &&
         std::all_of(text.begin() + 2, text.begin() + 5,
                     [](char16_t c) { return IsLetter(c) || IsDigit(c); }) &&
         std::all_of(text.begin() + 5, text.end(), IsDigit);
}

bool IsValidMCN(std::u16string_view text) {
  return text.empty() || (text.size() == 13 && std::all_of(text.begin(), text.end(), IsDigit));
}
