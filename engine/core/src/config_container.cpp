#include "core/config_container.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"

namespace {

constexpr uint8_t kSignatureByte = 0xFF;
// Per entry: two length fields and two terminators.
constexpr uint64_t kEntryOverhead = 8 + 8 + 1 + 1;
// A language file is a few hundred kilobytes; anything far larger is not one.
constexpr uint64_t kMaxTextFileBytes = 64u << 20;

void PutLength(uint8_t*& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
}

void PutField(uint8_t*& out, const std::string& text) {
  std::memcpy(out, text.data(), text.size());
  out += text.size();
  *out++ = 0;
}

// Reads the buffer form front to back without ever stepping past its end.
class BufferReader {
 public:
  explicit BufferReader(std::span<const uint8_t> data) : data_(data) {}

  std::optional<uint64_t> Length() {
    if (data_.size() - pos_ < 8) return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= uint64_t{data_[pos_ + i]} << (8 * i);
    pos_ += 8;
    return value;
  }

  // A field of `size` bytes; its text runs up to its first NUL, which must be inside it.
  std::optional<std::string> Field(uint64_t size) {
    if (size > data_.size() - pos_) return std::nullopt;
    const auto* begin = reinterpret_cast<const char*>(data_.data() + pos_);
    const std::string_view field(begin, static_cast<size_t>(size));
    const auto nul = field.find('\0');
    if (nul == std::string_view::npos) return std::nullopt;
    pos_ += static_cast<size_t>(size);
    return std::string(field.substr(0, nul));
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = KConfigContainer::kSignatureSize;
};

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Cuts the line at its first "#" that no backslash escapes; an escaping backslash is dropped.
std::string StripConfigComment(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (const char c : line) {
    if (c == '#') {
      if (out.empty() || out.back() != '\\') break;
      out.back() = '#';
      continue;
    }
    out += c;
  }
  return out;
}

// The name of a section line "[name]"; without "]" the line's last character is dropped.
std::string SectionName(std::string_view line) {
  const auto close = line.find(']');
  if (close != std::string_view::npos) return std::string(line.substr(1, close - 1));
  return line.size() > 2 ? std::string(line.substr(1, line.size() - 2)) : std::string();
}

// Host text in UTF-8, the byte-order mark dropped; Windows-1252 text is turned into UTF-8.
std::string HostTextAsUtf8(std::string_view bytes) {
  return platform::text::Utf16ToUtf8(platform::text::DecodeHostText(bytes));
}

}  // namespace

uint64_t KConfigContainer::SerializedSize() const {
  uint64_t size = kSignatureSize + kEndMarkerSize;
  for (const auto& [key, value] : entries_) size += key.size() + value.size() + kEntryOverhead;
  return size;
}

bool KConfigContainer::SerializeToBuffer(uint8_t* buffer, uint64_t& size) const {
  const uint64_t needed = SerializedSize();
  if (size == 0 || !buffer) {
    size = needed;
    return false;
  }
  if (size < needed) {
    size = 0;
    return false;
  }
  uint8_t* out = buffer;
  out = std::fill_n(out, kSignatureSize, kSignatureByte);
  for (const auto& [key, value] : entries_) {
    PutLength(out, key.size() + 1);
    PutLength(out, value.size() + 1);
    PutField(out, key);
    PutField(out, value);
  }
  std::fill_n(out, kEndMarkerSize, uint8_t{0});
  return true;
}

bool KConfigContainer::LoadFromBuffer(std::span<const uint8_t> buffer) {
  if (buffer.size() < kSignatureSize) return false;
  for (size_t i = 0; i < kSignatureSize; ++i) {
    if (buffer[i] != kSignatureByte) return false;
  }
  BufferReader reader(buffer);
  Map loaded;
  for (;;) {
    const auto keySize = reader.Length();
    if (!keySize) return false;
    if (*keySize == 0) break;
    const auto valueSize = reader.Length();
    if (!valueSize) return false;
    auto key = reader.Field(*keySize);
    if (!key) return false;
    auto value = reader.Field(*valueSize);
    if (!value) return false;
    loaded.insert_or_assign(std::move(*key), std::move(*value));
  }
  entries_ = std::move(loaded);
  return true;
}

bool KConfigContainer::GetValue(const std::string& key, std::string& value) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  value = it->second;
  return true;
}

bool KConfigContainer::SetValue(const std::string& key, const std::string& value) {
  entries_.insert_or_assign(key, value);
  return true;
}

bool ReadConfigText(KConfigContainer& container, const std::string& hostPath) {
  const auto bytes = platform::files::ReadFile(hostPath, kMaxTextFileBytes);
  return bytes && ParseConfigText(container, *bytes);
}

bool ParseConfigText(KConfigContainer& container, std::string_view bytes) {
  const std::string text = HostTextAsUtf8(bytes);
  std::string section;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view raw(text.data() + start, end - start);
    start = end + 1;
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    // A NUL ends what the line holds, as it ends a C string.
    raw = raw.substr(0, raw.find('\0'));

    const std::string uncommented = StripConfigComment(raw);
    const std::string_view line = TrimBlanks(uncommented);
    if (line.empty()) continue;
    if (line.front() == '[') {
      section = SectionName(line);
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string key = section + "." + std::string(TrimBlanks(line.substr(0, equals)));
    container.SetValue(key, std::string(TrimBlanks(line.substr(equals + 1))));
  }
  return true;
}
