// While a job runs, what changes the project is refused and what only reads or sets options
// goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/pravik.h"
#include "engine_jobs.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

TEST(ProjectsDuringAJob, ChangesAreRefusedOptionsGoOn) {
  const fs::path dir = fs::temp_directory_path() / "api-projects-during-a-job";
  fs::create_directories(dir);
  std::ofstream(dir / "a.txt") << "a";
  const std::u16string source = (dir / "a.txt").u16string();
  const std::u16string options = (dir / "o.xml").u16string();
  simdrives::SimulatedDrives drives;
  drives.AddDisc("a", "cd-r");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  ASSERT_EQ(SaveOptionsToFile(options.c_str()), VX_OK);

  enginejobs::JobEnds ends;
  ASSERT_EQ(enginejobs::StartTaskJob(*NewSDK::GetEngineInstance(), enginejobs::UntilAborted()),
            VX_OK);

  TAddFileData add{};
  add.SourceFilePath = source.c_str();
  TPathPairData folder{u"d", u""};
  TCompressEncryptData compression{};
  EXPECT_EQ(CreateProject(VX_PROJECT_DATA, -1), VX_BUSY_BURNING);
  EXPECT_EQ(DeleteProject(), VX_BUSY_BURNING);
  EXPECT_EQ(AddFile(&add), VX_BUSY_BURNING);
  EXPECT_EQ(CreateDir(&folder), VX_BUSY_BURNING);
  EXPECT_EQ(ClearAll(), VX_BUSY_BURNING);
  EXPECT_EQ(DirExists(u"\\"), VX_BUSY_BURNING);
  EXPECT_EQ(SetFileAttr(u"\\", 0), VX_BUSY_BURNING);
  EXPECT_EQ(SetIgnoreFileExist(1), VX_BUSY_BURNING);
  EXPECT_EQ(SetOptionsFromFile(options.c_str()), VX_BUSY_BURNING);
  EXPECT_EQ(SetCompressEncrypt(&compression), VX_BUSY_BURNING);

  PravikProjectOptions o;
  EXPECT_EQ(GetOptions(&o), VX_OK);
  o.NCopies = 2;
  EXPECT_EQ(SetOptions(&o), VX_OK);
  EXPECT_EQ(SaveOptionsToFile(options.c_str()), VX_OK);
  TFileTimeExData times{};
  EXPECT_EQ(SetFileTimeEx(&times), VX_OK);
  EXPECT_EQ(GetFileTimeEx(&times), VX_OK);
  int32_t type = -2;
  EXPECT_EQ(GetProjectType(&type), VX_OK);
  EXPECT_EQ(type, VX_PROJECT_DATA);

  EXPECT_EQ(Abort(), VX_OK);
  ends.WaitFor(1);
  EXPECT_EQ(AddFile(&add), VX_OK);
  EXPECT_EQ(DeInitialize(), VX_OK);
  fs::remove_all(dir);
}

}  // namespace
