/*
 * Holds text as UTF-16 in text_ and converts it to and from byte encodings through platform::text.
 * Positions and counts are code units, so a character outside the BMP takes two. Searching,
 * slicing and editing take signed ints and bring them into range, or answer -1 or 0, before they
 * reach std::u16string, whose substr and erase throw for a start past the end. Left, Right and Mid
 * build new strings, while the Make and Trim methods change text_ and return *this so that calls
 * can be chained.
 */
#include "core/wide_string.h"

#include <algorithm>

#include "platform/text.h"

namespace {

// With high below low the result is low: an index clamped to 0..-1 for an empty text gives 0,
// which is why GetAt and SetAt test for empty first.
int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

KWideString KWideString::FromAnsi(std::string_view bytes) {
  return platform::text::Cp1252ToUtf16(bytes);
}

KWideString KWideString::FromUTF8(std::string_view bytes) {
  return platform::text::Utf8ToUtf16(bytes);
}

KWideString KWideString::FromHost(std::string_view bytes) {
  return platform::text::HostToUtf16(bytes);
}

std::string KWideString::GetAnsi() const {
  std::string out;
  out.reserve(text_.size());
  for (const char16_t c : text_) {
    // Converting unit by unit confines a failure to one "?", where TryGetAnsi fails as a whole.
    const auto b = platform::text::Utf16ToCp1252(std::u16string_view(&c, 1));
    out += b ? *b : std::string("?");
  }
  return out;
}

bool KWideString::TryGetAnsi(std::string& out) const {
  auto bytes = platform::text::Utf16ToCp1252(text_);
  // On failure out keeps its former content.
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}

std::string KWideString::GetUTF8() const { return platform::text::Utf16ToUtf8(text_); }

std::string KWideString::GetHost() const { return platform::text::Utf16ToHost(text_); }

// An index outside the text reads the nearest end: in "abc", 7 gives 'c' and -1 gives 'a'.
// GetAtFromEnd returns 0 instead.
char16_t KWideString::GetAt(int index) const {
  if (text_.empty()) return 0;
  return text_[static_cast<size_type>(Clamp(index, 0, GetLength() - 1))];
}

char16_t KWideString::GetAtFromEnd(int index) const {
  if (index < 0 || index >= GetLength()) return 0;
  return text_[text_.size() - 1 - static_cast<size_type>(index)];
}

void KWideString::SetAt(int index, char16_t c) {
  if (text_.empty()) return;
  text_[static_cast<size_type>(Clamp(index, 0, GetLength() - 1))] = c;
}

int KWideString::Find(char16_t c, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  const auto pos = text_.find(c, static_cast<size_type>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int KWideString::Find(std::u16string_view s, int start) const {
  // A start equal to the length is refused too, so even an empty s is not found there, nor
  // anywhere in an empty text.
  if (start < 0 || start >= GetLength()) return -1;
  const auto pos = text_.find(s, static_cast<size_type>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int KWideString::ReverseFind(char16_t c) const {
  const auto pos = text_.rfind(c);
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

KWideString KWideString::Left(int count) const {
  return text_.substr(0, static_cast<size_type>(Clamp(count, 0, GetLength())));
}

KWideString KWideString::Right(int count) const {
  const int n = Clamp(count, 0, GetLength());
  return text_.substr(text_.size() - static_cast<size_type>(n));
}

KWideString KWideString::Mid(int start) const {
  return text_.substr(static_cast<size_type>(Clamp(start, 0, GetLength())));
}

KWideString KWideString::Mid(int start, int count) const {
  // A negative start moves to 0 without shortening count. For "abcdef", Mid(4, 10) has from = 4
  // and count cut to 2, giving "ef"; Mid(-2, 3) gives "abc".
  const int from = Clamp(start, 0, GetLength());
  return text_.substr(static_cast<size_type>(from),
                      static_cast<size_type>(Clamp(count, 0, GetLength() - from)));
}

int KWideString::Delete(int start, int count) {
  const int from = Clamp(start, 0, GetLength());
  text_.erase(static_cast<size_type>(from),
              static_cast<size_type>(Clamp(count, 0, GetLength() - from)));
  // The length left after the removal, not the number of units removed.
  return GetLength();
}

void KWideString::Truncate(int length) {
  // Never lengthens: resize would otherwise pad with zero units.
  if (length >= 0 && length < GetLength()) text_.resize(static_cast<size_type>(length));
}

void KWideString::KeepRight(int count) { *this = Right(count); }

KWideString& KWideString::MakeUpper() {
  for (auto& c : text_) c = platform::text::ToUpper(c);
  return *this;
}

// Works on a temporary copy, so this string stays as it is.
KWideString KWideString::ToUpper() const { return KWideString(*this).MakeUpper(); }

KWideString& KWideString::MakeLower() {
  for (auto& c : text_) c = platform::text::ToLower(c);
  return *this;
}

KWideString KWideString::ToLower() const { return KWideString(*this).MakeLower(); }

KWideString& KWideString::Trim() { return TrimRight().TrimLeft(); }

KWideString& KWideString::TrimLeft() {
  const auto it = std::find_if_not(text_.begin(), text_.end(), platform::text::IsSpace);
  text_.erase(text_.begin(), it);
  return *this;
}

KWideString& KWideString::TrimRight() {
  while (!text_.empty() && platform::text::IsSpace(text_.back())) text_.pop_back();
  return *this;
}

KWideString& KWideString::TrimLeft(char16_t c) {
  // When every unit is c, or there is none, the search gives npos; min turns that into the size
  // and the whole text goes.
  text_.erase(0, std::min(text_.find_first_not_of(c), text_.size()));
  return *this;
}

KWideString& KWideString::TrimRight(char16_t c) {
  while (!text_.empty() && text_.back() == c) text_.pop_back();
  return *this;
}

int KWideString::CompareNoCase(std::u16string_view other) const {
  const size_t n = std::min(text_.size(), other.size());
  for (size_t i = 0; i < n; ++i) {
    if (text_[i] == other[i]) continue;
    // Widened to int, the difference can go negative: "abc" against "ABD" gives 'C' - 'D' = -1.
    // Only the sign orders the strings.
    const int a = platform::text::ToUpper(text_[i]);
    const int b = platform::text::ToUpper(other[i]);
    if (a != b) return a - b;
  }
  if (text_.size() == other.size()) return 0;
  // One text is a prefix of the other apart from case, and the shorter sorts first.
  return text_.size() < other.size() ? -1 : 1;
}
