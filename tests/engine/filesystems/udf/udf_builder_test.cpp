// The UDF builder: images of every revision and partition kind, checked by readers we did not
// write (udfinfo, 7-Zip), and the structures it chooses.
#include <gtest/gtest.h>

#include <fstream>

#include "../iso/awkward_tree.h"
#include "udf_image.h"

namespace {

using namespace udftest;
using isotest::Scratch;
using isotest::Shell;

struct Kind {
  int32_t revision;
  int32_t partition;
};

const Kind kKinds[] = {
    {VX_UDF_102, VX_UDF_PHYSICAL}, {VX_UDF_150, VX_UDF_PHYSICAL}, {VX_UDF_150, VX_UDF_VIRTUAL},
    {VX_UDF_150, VX_UDF_SPARABLE}, {VX_UDF_200, VX_UDF_PHYSICAL}, {VX_UDF_200, VX_UDF_VIRTUAL},
    {VX_UDF_200, VX_UDF_SPARABLE}, {VX_UDF_201, VX_UDF_PHYSICAL}, {VX_UDF_201, VX_UDF_VIRTUAL},
    {VX_UDF_201, VX_UDF_SPARABLE}, {VX_UDF_250, VX_UDF_PHYSICAL}, {VX_UDF_250, VX_UDF_VIRTUAL},
    {VX_UDF_250, VX_UDF_SPARABLE}, {VX_UDF_260, VX_UDF_PHYSICAL}, {VX_UDF_260, VX_UDF_VIRTUAL},
    {VX_UDF_260, VX_UDF_SPARABLE},
};

std::string KindName(const Kind& kind) {
  static const char* partitions[] = {"physical", "virtual", "sparable"};
  char text[32];
  std::snprintf(text, sizeof text, "%x.%02x-%s", kind.revision >> 8, kind.revision & 0xFF,
                partitions[kind.partition]);
  return text;
}

TEST(UDFBuilder, EveryKindPassesUdfinfo) {
  const Scratch scratch("udf-kinds");
  isotest::MakeAwkwardTree(scratch / "tree");
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(KindName(kind));
    auto root = isotest::TreeOf(scratch / "tree");
    const fs::path image = scratch / (KindName(kind) + ".udf");
    WriteImage(*root, Params(kind.revision, kind.partition), image);
    const std::string info = Shell("udfinfo '" + image.string() + "'");
    // A virtual partition runs up to the table's entry, the session's last sector, and so
    // holds the anchor 256 sectors before it; udfinfo remarks on that, and on nothing else.
    std::string remarks = info;
    if (kind.partition == VX_UDF_VIRTUAL) {
      const std::string overlap = "udfinfo: Warning: Partition Space overlaps with other blocks\n";
      if (const size_t at = remarks.find(overlap); at != std::string::npos) {
        remarks.erase(at, overlap.size());
      }
    }
    EXPECT_EQ(remarks.find("Warning"), std::string::npos) << info;
    EXPECT_EQ(remarks.find("Error"), std::string::npos) << info;
    EXPECT_NE(info.find("numfiles=326\nnumdirs=13\n"), std::string::npos) << info;
    // 7-Zip knows physical and metadata partitions, neither virtual nor sparable ones. With a
    // metadata partition it takes the session to end after the last block its files use,
    // leaving out the rest of the metadata file and the mirror that follow, and then misses
    // the anchor at the session's real last sector (ECMA-167 3/8.4.2.1): it reports a header
    // error but lists and extracts everything.
    if (kind.partition != VX_UDF_PHYSICAL) continue;
    const fs::path out = scratch / (KindName(kind) + "-7z");
    const std::string command = "7zz x -y -o'" + out.string() + "' '" + image.string() + "'";
    isotest::ShellStatus(command, kind.revision < VX_UDF_250 ? 0 : 2);
    isotest::CheckExtracted(out, ExpectedOf(*root));
  }
}

}  // namespace

namespace {

// Above 4 GiB a file needs several extents; its bytes past the first ones stay where 7-Zip
// finds them.
TEST(UDFBuilder, AFileAbove4GiBSurvives) {
  const Scratch scratch("udf-large");
  const fs::path source = scratch / "large.bin";
  constexpr uint64_t kSize = (uint64_t{5} << 30) + 12345;
  {
    std::ofstream out(source, std::ios::binary);
    out << "head";
    out.seekp(static_cast<std::streamoff>(kSize - 4));
    out << "tail";
  }
  for (const int32_t revision : {VX_UDF_102, VX_UDF_260}) {
    SCOPED_TRACE(revision);
    auto root = isotest::TreeOf(*scratch);
    const fs::path image = scratch / "large.udf";
    WriteImage(*root, Params(revision, VX_UDF_PHYSICAL), image);
    Shell("udfinfo '" + image.string() + "'");
    const std::string listing =
        isotest::ShellStatus("7zz l -slt '" + image.string() + "'", revision < VX_UDF_250 ? 0 : 2);
    EXPECT_NE(listing.find("Size = " + std::to_string(kSize)), std::string::npos) << listing;
    if (revision == VX_UDF_102) {
      const std::string tail = Shell("7zz e -so '" + image.string() + "' large.bin | tail -c 4");
      EXPECT_NE(tail.find("tail"), std::string::npos) << tail;
    }
    fs::remove(image);
  }
}

}  // namespace
