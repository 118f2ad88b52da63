// The module as the SCSI layer loads it: one export, of the entry's type.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/library.h"

namespace simtest {
namespace {

TEST(Module, ExportsOnlyTheEntryThatOpensADrive) {
  std::string error;
  const auto library = platform::Library::Load(SIMULATOR_MODULE, &error);
  ASSERT_TRUE(library) << error;
  const auto entry = reinterpret_cast<platform::scsi::SimulatorEntry>(
      library->Symbol(platform::scsi::kSimulatorEntry));
  ASSERT_NE(entry, nullptr);

  DriveFolder folder("[disc]\ntype = dvd+rw\n");
  platform::scsi::DriveInfo info;
  info.path = folder.path();
  std::unique_ptr<platform::scsi::Device> device(entry(info, &error));
  ASSERT_TRUE(device) << error;
  Mmc mmc(*device);
  const auto inquiry = mmc.In({0x12, 0, 0, 0, 36, 0}, 36);
  ASSERT_TRUE(inquiry.good());
  EXPECT_EQ(std::string(inquiry.data.begin() + 8, inquiry.data.begin() + 32),
            "QUILLMRESIMULATED REC   ");

  info.path = folder.path() + "/missing";
  EXPECT_EQ(entry(info, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace simtest
