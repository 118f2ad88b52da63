// The analysis of an added MPEG file on its own thread: its entry joins the compilation under
// the tree lock before its one VideoScanDone, and a stopped analysis or one that finds a job
// running adds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/threads.h"
#include "projects/vcd_attributes.h"
#include "vcd_fixture.h"

namespace {

using namespace vcdtest;

TEST_F(VCDTest, AnAcceptedFileJoinsBeforeItsOneScanDone) {
  Make(false);
  std::vector<std::string> added;
  callbacks.Set<&CallBacks::Registrations::addFile>(
      +[](const vx_char*, const vx_char* name, const vx_char*, const vx_char*, double, double,
          void* user) { static_cast<std::vector<std::string>*>(user)->push_back(U8(name)); },
      &added);
  ASSERT_EQ(Add(Clips::Get().Vcd()), VX_OK);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].usable, 0);
  EXPECT_EQ(done[0].width, 352);
  EXPECT_EQ(done[0].seconds, 3);
  EXPECT_EQ(added, (std::vector<std::string>{"AVSEQ01.DAT"}));
  ASSERT_EQ(Add(Clips::Get().Vcd(), true), VX_OK);
  EXPECT_EQ(Names(project->MpegFolder()), (std::vector<std::string>{"AVSEQ01.DAT"}));
  EXPECT_EQ(Names(*project->SegmentFolder()), (std::vector<std::string>{"ITEM0001.DAT"}));
  EXPECT_EQ(project->GetMpegCount(), 1);
  const auto* attributes = Projects::FindVCDAttributes(*project->MpegFolder().ChildAt(0));
  ASSERT_NE(attributes, nullptr);
  EXPECT_TRUE(attributes->pal);
  EXPECT_TRUE(attributes->mpeg);
  EXPECT_EQ(attributes->playSeconds, 3);
  EXPECT_EQ(done.size(), 2u);
}

TEST_F(VCDTest, AStoppedAnalysisAddsNothingAndIsReportedOnce) {
  Make(false);
  EXPECT_EQ(project->StopMpegAction(), VX_NOT_ALLOWED);
  // The tree lock is held, as an export holds the engine's: the analysis cannot add, and
  // stopping it does not wait for the lock.
  KCriticalSection engineLock;
  project->SetTreeLock(engineLock, [] { return false; });
  {
    KScopedLock held(engineLock);
    ASSERT_EQ(
        project->AddFile(project->GetRoot(), KWideString::FromHost(Clips::Get().Vcd().string()),
                         KWideString(), 0),
        VX_OK);
    EXPECT_EQ(
        project->AddFile(project->GetRoot(), KWideString::FromHost(Clips::Get().Vcd().string()),
                         KWideString(), 0),
        VX_NOT_ALLOWED);
    EXPECT_EQ(project->StopMpegAction(), VX_OK);
  }
  callbacks.DeliverPass();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].code, VX_ABORTED_BY_USER);
  EXPECT_EQ(project->GetMpegCount(), 0);
  // A job running when the file is to join keeps the tree as it is.
  project->SetTreeLock(engineLock, [] { return true; });
  EXPECT_EQ(Add(Clips::Get().Vcd()), VX_BUSY_BURNING);
  EXPECT_EQ(project->GetMpegCount(), 0);
}

}  // namespace
