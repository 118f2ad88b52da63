// The compilation file. Beyond not crashing: the tree is no larger than the file can spell, its
// totals are the sums of its sizes (no size overflows into them), and a compilation that loads
// is saved as a file that loads again to the very same bytes, as saving promises.
#include <QByteArray>
#include <cstdint>
#include <vector>

#include "compilation/compilation_document.h"
#include "fuzz_check.h"

namespace {

using compilation::Entry;
using compilation::Totals;

// Walks the tree without recursion (it may be as deep as the file is long) and sums it afresh.
Totals Measure(const Entry& root, std::size_t& entries, std::size_t& depth) {
  struct Step {
    const Entry* entry;
    std::size_t depth;
  };
  Totals total;
  std::vector<Step> pending{{&root, 0}};
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    ++entries;
    if (step.depth > depth) depth = step.depth;
    const Entry& entry = *step.entry;
    if (&entry != &root) {
      total.bytes += entry.size;
      (entry.folder ? total.folders : total.files) += 1;
    }
    FUZZ_CHECK(entry.size >= 0);
    FUZZ_CHECK(entry.folder || entry.children.empty());
    for (const auto& child : entry.children) {
      FUZZ_CHECK(child->parent == &entry);
      pending.push_back({child.get(), step.depth + 1});
    }
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const compilation::LoadResult loaded = compilation::ParseCompilation(bytes);
  FUZZ_CHECK(!loaded.tree == static_cast<bool>(loaded.error));
  if (!loaded.tree) {
    FUZZ_CHECK(loaded.error.line >= 0 && loaded.error.line <= static_cast<int64_t>(size) + 1);
    return 0;
  }
  std::size_t entries = 0;
  std::size_t depth = 0;
  const Totals total = Measure(loaded.tree->Root(), entries, depth);
  // Each entry is an element: at least "<a/>", and one level of depth at least "<a>".
  FUZZ_CHECK(entries * 4 <= size + 4);
  FUZZ_CHECK(depth * 3 <= size);
  FUZZ_CHECK(total == loaded.tree->Total());

  const QByteArray once = compilation::FormatCompilation(*loaded.tree);
  const compilation::LoadResult again = compilation::ParseCompilation(once);
  FUZZ_CHECK(again.tree != nullptr);
  FUZZ_CHECK(again.tree->Total() == total);
  FUZZ_CHECK(compilation::FormatCompilation(*again.tree) == once);
  return 0;
}
