// The ISO 9660 session reader over a disc made from the input: the ISO 9660, Joliet, Rock
// Ridge and El Torito trees of the last track, and the probe of what the track holds. Every
// tree read must pass the session checks; a reader that gives up does so with an error code.
#include <cstdint>
#include <functional>
#include <memory>

#include "filesystems/iso/iso_session_reader.h"
#include "filesystems/session_content_probe.h"
#include "session_checks.h"
#include "sparse_disc.h"

namespace {

using FileSys::ISOLib::ISOSessionReader;

void ReadTrees(fuzz::SparseDisc& disc) {
  ISOSessionReader reader(disc, -1);
  const std::function<std::unique_ptr<FileSys::DirectoryImpl>()> reads[] = {
      [&] { return reader.ReadISO9660Tree(); },
      [&] { return reader.ReadJolietTree(); },
      [&] { return reader.ReadRockRidgeTree(); },
      [&] { return reader.ReadBootTree(); },
  };
  for (const auto& read : reads) {
    try {
      if (const auto tree = read()) fuzz::CheckTree(disc, *tree);
    } catch (const KException& e) {
      FUZZ_CHECK(e.Code() != VX_OK);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SparseDisc disc({data, size});
  try {
    DrvLib::TrackFileSystems found;
    FileSys::DetectTrackFileSystem(disc, 0, found);
  } catch (const KException& e) {
    FUZZ_CHECK(e.Code() != VX_OK);
  }
  try {
    ReadTrees(disc);
  } catch (const KException& e) {
    FUZZ_CHECK(e.Code() != VX_OK);
  }
  return 0;
}
