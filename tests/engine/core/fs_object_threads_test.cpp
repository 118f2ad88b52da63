#include "core/fs_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/format.h"

namespace {

using namespace FileSys;

// A job reads a tree on its own thread while no export changes it; the first readers of a
// folder whose order is not settled yet settle it together.
TEST(Directory, ReadersMaySettleTogether) {
  auto folder = NewDirectory(FileTimes(1, 2, 3), 0);
  for (int i = 999; i >= 0; --i)
    folder->AddChild(core::Format(u"f%04d", i), NewFile(u"/src/f", FileTimes(1, 2, 3), 0, i));
  const Directory& shared = *folder;
  std::vector<std::thread> readers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      const auto position = shared.Find(core::Format(u"F%04d", 250 * t));
      if (position != static_cast<FSObject::Position>(250 * t)) ++wrong;
      if (shared.Children().back()->GetSize() != 999) ++wrong;
    });
  }
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
