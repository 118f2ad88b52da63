#pragma once
// KConfigContainer: an ordered map from byte-string keys to byte-string values, with a flat
// buffer form and an INI-like text form. The engine keeps its language file in one.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

class KConfigContainer {
 public:
  // Keys sort byte by byte, a shorter key before a longer one that it begins; case counts.
  using Map = std::map<std::string, std::string>;

  // The buffer form, little-endian and unpadded: sixteen 0xFF bytes, then for each entry in
  // key order the key length + 1 and the value length + 1 (uint64 each), the key and a NUL,
  // the value and a NUL; then sixteen zero bytes, whose first eight end the list.
  static constexpr size_t kSignatureSize = 16;
  static constexpr size_t kEndMarkerSize = 16;

  // The size of the buffer form of the current entries.
  uint64_t SerializedSize() const;
  // `size` in: the buffer's capacity. 0 asks for the size: `size` becomes the needed size and
  // the answer is false. A smaller capacity than needed sets `size` to 0 and answers false.
  // Otherwise the form is written from the start of `buffer`, `size` is kept, and the answer
  // is true. A null buffer is answered as a size query.
  bool SerializeToBuffer(uint8_t* buffer, uint64_t& size) const;
  // Replaces the entries with those of a buffer form. False, and nothing changed, when the
  // signature is missing or the form does not end inside `buffer` (a field running past the
  // end, a key or value without its NUL): a buffer is never read beyond its size.
  bool LoadFromBuffer(std::span<const uint8_t> buffer);
  void Clear() { entries_.clear(); }

  // The value of `key`; `value` is left as it was when the key is absent.
  bool GetValue(const std::string& key, std::string& value) const;
  // Inserts or replaces. Always true.
  bool SetValue(const std::string& key, const std::string& value);

  const Map& Entries() const { return entries_; }

 private:
  Map entries_;
};

// Reads an INI-like text file into `container`, which is not cleared first:
// - The file is UTF-8, with or without a byte-order mark; a file that is not valid UTF-8 is
//   read as Windows-1252. Keys and values are stored as UTF-8 either way. CR LF ends a line
//   as LF does.
// - "[" name "]" starts a section (without "]", the name is the rest of the line less its last
//   character); lines before the first section belong to the empty section.
// - key "=" value stores value under section "." key; blanks and tabs around both are removed,
//   a later equal key replaces the value.
// - "#" starts a comment, except directly after a backslash, which is then dropped.
// - Lines that are empty or hold only blanks and tabs are skipped.
// True when the file was read to its end; false when it cannot be read or when a line that is
// neither a section nor a comment holds no "=": the entries before that line stay.
bool ReadConfigText(KConfigContainer& container, const std::string& hostPath);
// The same for the file's bytes: true when they were read to their end.
bool ParseConfigText(KConfigContainer& container, std::string_view bytes);
