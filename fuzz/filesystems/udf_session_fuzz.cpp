// The UDF session reader over a disc made from the input: the tree of the last track with its
// partitions (physical, sparable, virtual, metadata) as the disc describes them. The tree must
// pass the session checks; a reader that gives up does so with nothing or an error code.
#include <cstdint>

#include "filesystems/udf/udf_session_reader.h"
#include "session_checks.h"
#include "sparse_disc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SparseDisc disc({data, size});
  try {
    if (const auto tree = FileSys::ReadUDFSessionTree(disc, -1)) fuzz::CheckTree(disc, *tree);
  } catch (const KException& e) {
    FUZZ_CHECK(e.Code() != VX_OK);
  }
  return 0;
}
