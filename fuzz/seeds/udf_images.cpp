// Writes the host folder FOLDER as UDF images into OUT, one for each revision and partition
// kind the engine's builder makes (udf-REVISION-KIND.img), with the builder the UDF tests use;
// filesystems.sh turns them into seeds. Built on demand: the target fuzz_seed_udf_images.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/filesystems/udf/udf_image.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER OUT\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::filesystem::path out = argv[2];
  struct Kind {
    int32_t revision;
    int32_t partition;
    const char* name;
  };
  const Kind kinds[] = {
      {VX_UDF_102, VX_UDF_PHYSICAL, "102-physical"}, {VX_UDF_150, VX_UDF_VIRTUAL, "150-virtual"},
      {VX_UDF_150, VX_UDF_SPARABLE, "150-sparable"}, {VX_UDF_201, VX_UDF_PHYSICAL, "201-physical"},
      {VX_UDF_201, VX_UDF_VIRTUAL, "201-virtual"},   {VX_UDF_250, VX_UDF_PHYSICAL, "250-physical"},
      {VX_UDF_260, VX_UDF_PHYSICAL, "260-physical"},
  };
  for (const Kind& kind : kinds) {
    const auto root = isotest::TreeOf(folder);
    const auto params = udftest::Params(kind.revision, kind.partition, kind.revision >= VX_UDF_200);
    udftest::WriteImage(*root, params, out / (std::string("udf-") + kind.name + ".img"));
  }
  return testing::Test::HasFailure() ? 1 : 0;
}
