/*
 * Opens simulated drives and loads shared libraries, with the file at FAKE_SIMULATOR as the
 * module. The first tests settle which folder the platform code takes for its own, because Open
 * finds the simulator there. The drive tests then go through Open and Execute, checking what
 * reaches the module and what is stopped ahead of it. The last ones load libraries directly, by
 * bare name and by path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/library.h"
#include "platform/scsi.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::scsi;

DriveInfo Simulated(const std::string& name) {
  DriveInfo drive;
  drive.path = "/drives/" + name;
  drive.simulated = true;
  return drive;
}

TEST(ModuleFolder, IsTheFolderOfTheObjectHoldingThePlatformCode) {
  // Linked into this program, the platform code finds modules beside it.
  EXPECT_EQ(platform::ModuleFolder(), platform::files::ProgramFolder());
  // The fake module has to be built into the program's own folder, or the drive tests below could
  // not find it.
  EXPECT_EQ(platform::ModuleFolder(), fs::path(FAKE_SIMULATOR).parent_path().string());
}

TEST(ModuleFolder, OfALibraryIsTheFolderItWasLoadedFrom) {
  const fs::path folder = fs::temp_directory_path() / "module-folder";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The copy lies in another folder under another name, so the right answer differs from the
  // program's own folder.
  fs::copy_file(FAKE_SIMULATOR, folder / "libelsewhere.so");
  const auto library = platform::Library::Load((folder / "libelsewhere.so").string());
  ASSERT_TRUE(library);
  // Symbol gives a bare address, so this type must be kept in step with FakeModuleFolder by hand;
  // the compiler cannot check it.
  const auto moduleFolder =
      reinterpret_cast<void (*)(std::string*)>(library->Symbol("FakeModuleFolder"));
  ASSERT_TRUE(moduleFolder);
  std::string got;
  moduleFolder(&got);
  fs::remove_all(folder);
  EXPECT_EQ(got, folder.string());
}

TEST(SimulatedDrive, OpensThroughTheModuleBesideThePlatformCode) {
  std::string error;
  const auto device = Open(Simulated("recorder"), &error);
  ASSERT_TRUE(device) << error;
  EXPECT_EQ(device->Info().path, "/drives/recorder");
  std::vector<uint8_t> data(2048);
  Command command;
  command.cdbLength = 10;
  command.direction = Direction::In;
  command.data = data;
  const Reply reply = device->Execute(command);
  EXPECT_TRUE(reply.Good());
  EXPECT_EQ(reply.transferred, data.size());
  // The buffer started as zeros and the fake module fills reads with 5Ah, so this value shows that
  // the command got there.
  EXPECT_EQ(data.front(), 0x5A);
}

TEST(SimulatedDrive, TransportRulesHoldBeforeTheModule) {
  const auto device = Open(Simulated("recorder"));
  ASSERT_TRUE(device);
  std::vector<uint8_t> data(kMaxTransfer + 1);
  Command command;
  command.cdbLength = 10;
  command.direction = Direction::Out;
  command.data = data;
  // The fake module answers every command with Ok, so Refused for one byte above the limit can
  // only come from a check made before it.
  EXPECT_EQ(device->Execute(command).transport, Reply::Transport::Refused);
}

TEST(SimulatedDrive, ReasonOfTheModuleIsPassedOn) {
  std::string error;
  EXPECT_EQ(Open(Simulated("missing"), &error), nullptr);
  EXPECT_NE(error.find("no such drive"), std::string::npos) << error;
  // The module's text does not name the drive, so the path has to be added on the way out.
  EXPECT_NE(error.find("/drives/missing"), std::string::npos) << error;
}

TEST(Library, NeverLoadsFromTheCurrentFolder) {
  const fs::path folder = fs::temp_directory_path() / "library-current-folder";
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(FAKE_SIMULATOR, folder / "libonly_here.so");
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  std::string error;
  const auto library = platform::Library::Load("libonly_here.so", &error);
  // The current folder belongs to the whole process, so it is put back before the folder is
  // removed and before anything is checked.
  fs::current_path(before);
  fs::remove_all(folder);
  EXPECT_EQ(library, nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(Library, LoadsAPathAsGivenAndFindsItsSymbols) {
  const auto library = platform::Library::Load(FAKE_SIMULATOR);
  ASSERT_TRUE(library);
  EXPECT_NE(library->Symbol(kSimulatorEntry), nullptr);
  EXPECT_EQ(library->Symbol("NoSuchSymbol"), nullptr);
}

}  // namespace
