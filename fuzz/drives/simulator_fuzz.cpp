// The simulated recorder's own files, which a user's drives folder holds: drive.ini and the
// state file that keeps a disc between processes. The first byte chooses which. Beyond not
// crashing: a drive.ini refused says why, one taken names its image as written when the path is
// absolute and else below the drive's folder (inside it unless the name climbs with ".."; the
// drives folder is the user's own configuration, which may name any file), and its fault lists are
// bounded by the text; a state read is written back as one that reads again to the same state.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "config.h"
#include "disc.h"
#include "fuzz_check.h"

namespace {

constexpr std::string_view kFolder = "/drives/d";
constexpr std::string_view kOtherFolder = "/other/e";

bool Climbs(const std::filesystem::path& name) {
  return std::any_of(name.begin(), name.end(), [](const auto& part) { return part == ".."; });
}

void CheckDriveIni(std::string_view text) {
  std::string error;
  const auto config = platform::simulator::ParseDriveIni(text, std::string(kFolder), &error);
  if (!config) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  const std::string& image = config->image;
  FUZZ_CHECK(image.empty() || image.front() == '/');
  // The same text for a drive in another folder tells a relative name from an absolute one.
  const auto other = platform::simulator::ParseDriveIni(text, std::string(kOtherFolder), nullptr);
  FUZZ_CHECK(other.has_value());
  if (other->image != image) {
    const std::string prefix = std::string(kFolder) + "/";
    FUZZ_CHECK(image.starts_with(prefix));
    const std::string relative = image.substr(prefix.size());
    FUZZ_CHECK(other->image == std::string(kOtherFolder) + "/" + relative);
    if (!Climbs(relative)) {
      const auto inside =
          std::filesystem::path(image).lexically_normal().lexically_relative(kFolder);
      FUZZ_CHECK(!inside.empty() && !Climbs(inside));
    }
  }
  FUZZ_CHECK(config->faults.unreadable.size() <= text.size());
}

void CheckState(const std::string& text) {
  const auto disc = platform::simulator::Deserialize(text);
  if (!disc) return;
  FUZZ_CHECK(disc->tracks.size() + disc->sessions.size() <= text.size());
  const std::string once = platform::simulator::Serialize(*disc);
  const auto again = platform::simulator::Deserialize(once);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(platform::simulator::Serialize(*again) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    CheckState(text);
  } else {
    CheckDriveIni(text);
  }
  return 0;
}
