// The kernel's uevent messages, as a watch of optical drives hears them. Beyond not crashing:
// a change is told only of a drive whose name is "sr" and its number (the name goes into a
// device path), of a block device the message names, for an action the message gives.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/device_events.h"

namespace {

bool Holds(std::string_view message, const std::string& field) {
  const std::string inner = '\0' + field + '\0';
  return message.find(inner) != std::string_view::npos ||
         (message.size() >= field.size() + 1 && message.ends_with('\0' + field));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::devices::Change;
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  const auto change = platform::devices::ParseUevent(message);
  if (!change) return 0;
  const std::string& name = change->name;
  FUZZ_CHECK(name.size() >= 3 && name.starts_with("sr"));
  FUZZ_CHECK(name.find_first_not_of("0123456789", 2) == std::string::npos);
  FUZZ_CHECK(message.substr(0, message.find('\0')).find('@') != std::string_view::npos);
  FUZZ_CHECK(Holds(message, "SUBSYSTEM=block"));
  const char* action = change->change == Change::Added     ? "ACTION=add"
                       : change->change == Change::Removed ? "ACTION=remove"
                                                           : "ACTION=change";
  FUZZ_CHECK(Holds(message, action));
  if (change->change == Change::MediumChanged) FUZZ_CHECK(Holds(message, "DISK_MEDIA_CHANGE=1"));
  return 0;
}
