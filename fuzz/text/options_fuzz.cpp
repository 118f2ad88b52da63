// The options file of a project, read from memory. Beyond not crashing: the record is written
// only inside itself (bytes after it stay as they were), its texts end inside their arrays, every
// field holds a value the record allows, and a record read is written as a file that reads
// again to the same record (its texts up to their terminators: a text with a NUL inside keeps
// what follows in its array, where no reader of the record looks).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "fuzz_check.h"
#include "projects/options_file.h"
#include "projects/project.h"
#include "vxdata.h"

namespace {

constexpr uint8_t kGuard = 0xA5;

// The record with room after it that the reader must not touch.
struct Guarded {
  PravikProjectOptions options;
  uint8_t after[64];
};

bool Ends(const vx_char* text, size_t units) {
  return std::find(text, text + units, vx_char{0}) != text + units;
}

bool IsSwitch(uint8_t value) {
  return value == 0 || value == 1 || value == Projects::kUnchangedByte;
}

void CheckRecord(const PravikProjectOptions& o) {
  FUZZ_CHECK(Ends(o.VolumeLabel, std::size(o.VolumeLabel)));
  FUZZ_CHECK(Ends(o.BootImage, std::size(o.BootImage)));
  FUZZ_CHECK(o.WriteMethod == VX_WRITE_METHOD_TAO || o.WriteMethod == VX_WRITE_METHOD_DAO ||
             o.WriteMethod == VX_WRITE_METHOD_DAO96);
  for (const uint8_t value : {o.JolietFileSystem, o.Bootable, o.Finalize, o.TestBurn, o.PerformOPC,
                              o.VerifyAfterBurn, o.UnderrunProtection, o.EjectAfterBurn,
                              o.AutoErase, o.RockRidgeFileSystem, o.PadDataTracks}) {
    FUZZ_CHECK(IsSwitch(value));
  }
  FUZZ_CHECK(
      std::all_of(std::begin(o.Reserved), std::end(o.Reserved), [](uint8_t b) { return b == 0; }));
}

// The record as its readers see it: a text ends at its first terminator, whatever lies after.
PravikProjectOptions AsSeen(PravikProjectOptions o) {
  for (auto [text, units] : {std::pair{o.VolumeLabel, std::size(o.VolumeLabel)},
                             std::pair{o.BootImage, std::size(o.BootImage)}}) {
    std::fill(std::find(text, text + units, vx_char{0}), text + units, vx_char{0});
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Guarded read;
  std::memset(&read, kGuard, sizeof read);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const int32_t result = Projects::ReadProjectOptions(read.options, in);
  FUZZ_CHECK(std::all_of(std::begin(read.after), std::end(read.after),
                         [](uint8_t b) { return b == kGuard; }));
  if (result != VX_OK) {
    FUZZ_CHECK(result == VX_INVALID_FORMAT);
    const PravikProjectOptions zero{};
    FUZZ_CHECK(std::memcmp(&read.options, &zero, sizeof zero) == 0);
    return 0;
  }
  CheckRecord(read.options);

  std::ostringstream out;
  FUZZ_CHECK(Projects::WriteProjectOptions(read.options, out));
  std::istringstream again(out.str());
  PravikProjectOptions reread;
  FUZZ_CHECK(Projects::ReadProjectOptions(reread, again) == VX_OK);
  const PravikProjectOptions seen = AsSeen(read.options);
  FUZZ_CHECK(std::memcmp(&reread, &seen, sizeof reread) == 0);
  return 0;
}
