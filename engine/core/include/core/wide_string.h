#pragma once
// KWideString: the engine's string. UTF-16 text with the small set of operations that the
// engine's code is written against; conversions to the byte forms go through platform/text.
#include <algorithm>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

class KWideString {
 public:
  using size_type = std::u16string::size_type;

  KWideString() = default;
  KWideString(const char16_t* text) : text_(text ? text : u"") {}  // NOLINT: implicit by design
  KWideString(std::u16string_view text) : text_(text) {}           // NOLINT
  KWideString(std::u16string text) : text_(std::move(text)) {}     // NOLINT
  explicit KWideString(char16_t c) : text_(1, c) {}
  KWideString(size_type count, char16_t c) : text_(count, c) {}

  // Windows-1252 bytes, as on a disc.
  static KWideString FromAnsi(std::string_view bytes);
  // Standard UTF-8; invalid sequences become U+FFFD.
  static KWideString FromUTF8(std::string_view bytes);
  // A host path or name; bytes that are not UTF-8 survive the round trip to GetHost.
  static KWideString FromHost(std::string_view bytes);

  // Windows-1252; characters without a byte there become "?".
  std::string GetAnsi() const;
  // Windows-1252, or nothing when a character has no byte there.
  bool TryGetAnsi(std::string& out) const;
  std::string GetUTF8() const;
  std::string GetHost() const;

  const std::u16string& str() const { return text_; }
  std::u16string& str() { return text_; }
  operator std::u16string_view() const { return text_; }  // NOLINT
  const char16_t* GetWide() const { return text_.c_str(); }

  int GetLength() const { return static_cast<int>(text_.size()); }
  size_type size() const { return text_.size(); }
  bool IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }

  // The unit at an index clamped to the last one; 0 for an empty string.
  char16_t GetAt(int index) const;
  char16_t operator[](int index) const { return GetAt(index); }
  // Counted from the end (0 = last); 0 when out of range.
  char16_t GetAtFromEnd(int index) const;
  void SetAt(int index, char16_t c);

  // -1 when not found or when `start` is not inside the text.
  int Find(char16_t c, int start = 0) const;
  int Find(std::u16string_view s, int start = 0) const;
  int ReverseFind(char16_t c) const;

  KWideString Left(int count) const;
  KWideString Right(int count) const;
  KWideString Mid(int start) const;
  KWideString Mid(int start, int count) const;
  // Removes `count` units at `start`; returns the new length.
  int Delete(int start, int count = 1);
  void Truncate(int length);
  void KeepRight(int count);

  KWideString& MakeUpper();
  KWideString ToUpper() const;
  KWideString& MakeLower();
  KWideString ToLower() const;
  KWideString& Trim();
  KWideString& TrimLeft();
  KWideString& TrimRight();
  KWideString& TrimLeft(char16_t c);
  KWideString& TrimRight(char16_t c);

  // Three-way comparison after upper-casing both sides unit by unit.
  int CompareNoCase(std::u16string_view other) const;
  bool StartsWith(std::u16string_view prefix) const { return text_.starts_with(prefix); }
  bool EndsWith(std::u16string_view suffix) const { return text_.ends_with(suffix); }

  KWideString& operator+=(const KWideString& s) {
    text_ += s.text_;
    return *this;
  }
  KWideString& operator+=(std::u16string_view s) {
    text_ += s;
    return *this;
  }
  KWideString& operator+=(const char16_t* s) {
    if (s) text_ += s;
    return *this;
  }
  KWideString& operator+=(char16_t c) {
    text_ += c;
    return *this;
  }

  friend KWideString operator+(KWideString a, const KWideString& b) { return a += b; }
  friend KWideString operator+(KWideString a, const char16_t* b) { return a += b; }
  friend KWideString operator+(KWideString a, char16_t b) { return a += b; }
  friend KWideString operator+(const char16_t* a, const KWideString& b) {
    return KWideString(a) += b;
  }

  friend bool operator==(const KWideString& a, const KWideString& b) = default;
  friend auto operator<=>(const KWideString& a, const KWideString& b) = default;
  friend bool operator==(const KWideString& a, const char16_t* b) {
    return a.text_ == std::u16string_view(b ? b : u"");
  }
  friend bool operator==(const KWideString& a, char16_t c) {
    return a.text_.size() == 1 && a.text_[0] == c;
  }

 private:
  std::u16string text_;
};

// The text of a fixed field of a record: up to its terminator, or the whole field without one.
inline KWideString FieldText(std::u16string_view field) {
  return KWideString(field.substr(0, std::min(field.find(u'\0'), field.size())));
}
template <size_t N>
KWideString FieldText(const char16_t (&field)[N]) {
  return FieldText(std::u16string_view(field, N));
}

template <>
struct std::hash<KWideString> {
  size_t operator()(const KWideString& s) const noexcept {
    return std::hash<std::u16string>()(s.str());
  }
};
