// Projects in an engine that runs its threads: while a job runs, what changes the project is
// refused and what only reads or sets options goes on; the session check judges the project it
// is handed; ClearAll lets the session to be continued go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api/pravik.h"
#include "devices/disc_id.h"
#include "engine_jobs.h"
#include "platform/text.h"
#include "projects/data_project.h"
#include "projects/support.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

// A UDF compilation that lays nothing out, with the partition kind a test gives it.
class UDFProject final : public Projects::DataProject, public Projects::ISupportUDFOptions {
 public:
  // The member starts with the default options and only the partition kind is replaced, so two of
  // these projects differ in nothing else.
  UDFProject(CallBacks& callbacks, int32_t partition) : DataProject(callbacks) {
    options_.PartitionType = partition;
  }
  int32_t GetProjectType() const override { return VX_PROJECT_UDF_DVD; }
  uint16_t GetOptionMask() const override { return 0x73; }
  uint64_t GetImageSize() override { return 0; }
  int32_t SetUDFOptions(const TUDFOptionsExData& options) override {
    options_ = options;
    return VX_OK;
  }
  // The only way to the partition kind from outside, so a check that tells two of these projects
  // apart has to ask here.
  int32_t GetUDFOptions(TUDFOptionsExData& options) const override {
    options = options_;
    return VX_OK;
  }

 protected:
  // The tests hand this project to the session check and never burn it, so neither write method
  // needs tasks.
  int32_t CreateTAOTasks(DrvLib::MMDevice&, Projects::TaskList&,
                         const Projects::WriteTaskParams&) override {
    return VX_NOT_IMPLEMENTED;
  }
  int32_t CreateDAOTasks(DrvLib::MMDevice&, Projects::TaskList&,
                         const Projects::WriteTaskParams&) override {
    return VX_NOT_IMPLEMENTED;
  }
  std::unique_ptr<Projects::IVerifier> CreateVerifier() override { return nullptr; }

 private:
  TUDFOptionsExData options_ = Projects::DefaultUDFOptions();
};

class ProjectsInTheEngine : public simdrives::WithDrives<> {};

TEST_F(ProjectsInTheEngine, TheSessionCheckJudgesTheProjectItIsHanded) {
  Start({"dvd+rw", "dvd+r", "cd-rw"});
  // The check takes a project as an argument, so the test calls the engine object directly.
  NewSDK::Pravik& engine = *NewSDK::GetEngineInstance();
  UDFProject virtualUDF(engine.Callbacks(), VX_UDF_VIRTUAL);
  UDFProject physicalUDF(engine.Callbacks(), VX_UDF_PHYSICAL);
  // The current project is a data project without UDF: only the project handed in counts.
  struct Case {
    const char16_t* device;
    UDFProject* project;
    int32_t result;
  };
  // D: holds the DVD+RW, E: the DVD+R and F: the CD-RW. The physical partition accepted in D:
  // shows that the partition is refused there and not the disc, and F: shows that a rewritable CD
  // is not under the rule.
  const std::vector<Case> cases = {
      // A virtual partition is written once: never onto a rewritable DVD or BD.
      {u"D:", &virtualUDF, VX_INCOMPATIBLE_SESSION},
      {u"D:", &physicalUDF, VX_OK},
      {u"E:", &virtualUDF, VX_OK},
      {u"F:", &virtualUDF, VX_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::text::Utf16ToUtf8(c.device));
    ASSERT_EQ(SetBurnDevice(c.device), VX_OK);
    // Asked twice, for the burn device just set and for the same device by name; both ways must
    // agree.
    EXPECT_EQ(engine.CheckSessionCompatibility(*c.project, -1, false), c.result);
    EXPECT_EQ(engine.CheckSessionCompatibility(*c.project, -1, false, KWideString(c.device)),
              c.result);
  }
}

TEST_F(ProjectsInTheEngine, ClearAllLetsTheSessionToBeContinuedGo) {
  Start({});
  NewSDK::Pravik& engine = *NewSDK::GetEngineInstance();
  auto* multisession = dynamic_cast<Projects::ISupportMultisession*>(engine.GetProject());
  ASSERT_NE(multisession, nullptr);
  // An empty disc ID is enough to make the project count as continuing a disc, so no recorded
  // session is needed.
  multisession->SetImportedDiscID(std::make_unique<DrvLib::SingleDiscID>());
  PravikProjectOptions o;
  ASSERT_EQ(GetOptions(&o), VX_OK);
  EXPECT_EQ(o.AutoErase, 255) << "a continued disc is never erased";
  ASSERT_EQ(ClearAll(), VX_OK);
  // The pointer was taken before ClearAll, so this relies on the project being emptied in place
  // and not replaced by a new object.
  EXPECT_FALSE(multisession->HasImportedDisc());
  ASSERT_EQ(GetOptions(&o), VX_OK);
  // With the imported disc gone, the option no longer reads 255.
  EXPECT_EQ(o.AutoErase, 0);
}

TEST(ProjectsDuringAJob, ChangesAreRefusedOptionsGoOn) {
  const fs::path dir = fs::temp_directory_path() / "api-projects-during-a-job";
  fs::create_directories(dir);
  std::ofstream(dir / "a.txt") << "a";
  const std::u16string source = (dir / "a.txt").u16string();
  const std::u16string options = (dir / "o.xml").u16string();
  simdrives::SimulatedDrives drives;
  drives.AddDisc("a", "cd-r");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  // Written before the job starts, so that loading it later can only be refused because of the job
  // and not for a missing file.
  ASSERT_EQ(SaveOptionsToFile(options.c_str()), VX_OK);

  // In place before the job starts, so that its end is not missed.
  enginejobs::JobEnds ends;
  // The job runs until it is told to stop, so it cannot end by itself between the checks below.
  ASSERT_EQ(enginejobs::StartTaskJob(*NewSDK::GetEngineInstance(), enginejobs::UntilAborted()),
            VX_OK);

  // The arguments are good ones: the same record is accepted by AddFile once the job is over, so
  // the refusals come from the job alone.
  TAddFileData add{};
  add.SourceFilePath = source.c_str();
  TPathPairData folder{u"d", u""};
  TCompressEncryptData compression{};
  EXPECT_EQ(CreateProject(VX_PROJECT_DATA, -1), VX_BUSY_BURNING);
  EXPECT_EQ(DeleteProject(), VX_BUSY_BURNING);
  EXPECT_EQ(AddFile(&add), VX_BUSY_BURNING);
  EXPECT_EQ(CreateDir(&folder), VX_BUSY_BURNING);
  EXPECT_EQ(ClearAll(), VX_BUSY_BURNING);
  // Asking about a folder is refused just like changing one.
  EXPECT_EQ(DirExists(u"\\"), VX_BUSY_BURNING);
  EXPECT_EQ(SetFileAttr(u"\\", 0), VX_BUSY_BURNING);
  EXPECT_EQ(SetIgnoreFileExist(1), VX_BUSY_BURNING);
  // Loading options from a file is refused during a job, although SetOptions with a record is
  // accepted below.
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
  // Aborting only asks the job to stop. Without this wait AddFile could still meet the running job
  // and be refused.
  ends.WaitFor(1);
  EXPECT_EQ(AddFile(&add), VX_OK);
  // The engine goes before the folder, as its project still refers to the file added from there.
  EXPECT_EQ(DeInitialize(), VX_OK);
  fs::remove_all(dir);
}

}  // namespace
