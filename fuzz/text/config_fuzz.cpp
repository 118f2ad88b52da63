// The configuration container, both of its forms read from the same input: the buffer form
// (LoadFromBuffer) and the text form of the language files (ParseConfigText). Beyond not
// crashing: the entries are bounded by the bytes that hold them, a buffer that is refused
// changes nothing, and whatever either form read is written to the buffer form and read back
// as the same entries.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/config_container.h"
#include "fuzz_check.h"

namespace {

constexpr size_t kEntryBytes = 8 + 8 + 1 + 1;  // two lengths, two terminators

void CheckBufferRoundTrip(const KConfigContainer& container) {
  uint64_t size = 0;
  FUZZ_CHECK(!container.SerializeToBuffer(nullptr, size));
  FUZZ_CHECK(size == container.SerializedSize());
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  FUZZ_CHECK(container.SerializeToBuffer(buffer.data(), size));
  KConfigContainer again;
  FUZZ_CHECK(again.LoadFromBuffer(buffer));
  FUZZ_CHECK(again.Entries() == container.Entries());
  if (size > 0) {
    uint64_t small = size - 1;
    FUZZ_CHECK(!container.SerializeToBuffer(buffer.data(), small) && small == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);

  KConfigContainer binary;
  binary.SetValue("before", "kept");
  const KConfigContainer::Map before = binary.Entries();
  if (binary.LoadFromBuffer(input)) {
    const auto& entries = binary.Entries();
    FUZZ_CHECK(size >= KConfigContainer::kSignatureSize + 8);
    FUZZ_CHECK(entries.size() <= (size - KConfigContainer::kSignatureSize) / kEntryBytes);
    size_t held = 0;
    for (const auto& [key, value] : entries) held += key.size() + value.size() + kEntryBytes;
    FUZZ_CHECK(held + KConfigContainer::kSignatureSize + 8 <= size);
    CheckBufferRoundTrip(binary);
  } else {
    FUZZ_CHECK(binary.Entries() == before);
  }

  KConfigContainer text;
  ParseConfigText(text, std::string_view(reinterpret_cast<const char*>(data), size));
  const auto& entries = text.Entries();
  // One entry a line with "=", and no key or value longer than what a byte turned into UTF-8
  // (three bytes at most) can make of the input, the section's name and a dot included.
  FUZZ_CHECK(entries.size() <= static_cast<size_t>(std::count(data, data + size, '=')));
  for (const auto& [key, value] : entries) {
    FUZZ_CHECK(key.size() <= 3 * size + 1 && value.size() <= 3 * size);
    FUZZ_CHECK(key.find('\0') == std::string::npos && value.find('\0') == std::string::npos);
  }
  CheckBufferRoundTrip(text);
  return 0;
}
