// Burns that go wrong, through the C interface: each ends with the right BurnDone text and then
// JobDone, leaves the tray unlocked and the engine ready for the next job. A source that
// shrank or vanished after the layout still gets its declared length on the disc, as zeros,
// the disc is finished, and the job reports the fault.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

constexpr size_t kPayload = 300000;
// The text of sense 3/72/00, a session that cannot be closed.
constexpr int32_t kSessionFixationError = 443;

class BurnFaults : public ::testing::Test {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("faults"); }
  void TearDown() override {
    DeInitialize();
    fs::remove_all(scratch_);
  }

  void StartEngine() {
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    events_.Register();
  }

  // A new compilation of `tree_` on the device `drive`, with the options as `adjust` leaves
  // them and the host tree as `grow` leaves it.
  void Compile(const std::u16string& drive,
               const std::function<void(PravikProjectOptions&)>& adjust = {},
               const std::function<void(const fs::path&)>& grow = {}) {
    ASSERT_EQ(SetBurnDevice(drive.c_str()), VX_OK);
    fs::remove_all(scratch_ / "tree");
    WriteTree(scratch_ / "tree", tree_);
    if (grow) grow(scratch_ / "tree");
    ASSERT_EQ(CompileFolder(scratch_ / "tree", adjust), VX_OK);
  }

  // After a job: the tray is not locked, and the drive is closed again.
  void ExpectTrayUnlocked(const std::u16string& drive) {
    EXPECT_EQ(DAEjectDevice(drive.c_str()), VX_OK);
    EXPECT_EQ(DACloseDevice(drive.c_str()), VX_OK);
  }

  fs::path UserImage(const char* folder) const {
    return fs::path(drives_.path()) / folder / "user.img";
  }

  simdrives::SimulatedDrives drives_;
  JobEvents events_;
  fs::path scratch_;
  Tree tree_ = {{"keep.txt", Bytes(5000, 1)},
                {"big", std::nullopt},
                {"big/payload.bin", Bytes(kPayload, 2)},
                {"tail.txt", Bytes(7000, 3)}};
};

struct Fault {
  const char* what;
  const char* ini;
  // Lines that drive.ini takes once the drives are listed.
  const char* laterIni;
  // The host tree before it is added.
  std::function<void(const fs::path& tree)> grow;
  // After the layout, before the burn.
  std::function<void(const fs::path& tree)> meanwhile;
  std::function<void(PravikProjectOptions&)> options;
  // Between the start of the burn and its end.
  bool abort = false;
  int32_t start = VX_OK;   // of Burn: any other result starts no job
  int32_t result = VX_OK;  // of the job, as BurnDone tells it
  // What the disc holds afterwards: the payload as it stood, or nothing at all.
  enum class Disc { Tree, PayloadZeros, PayloadPrefix, Blank, Any } disc = Disc::Tree;
};

TEST_F(BurnFaults, EachEndsWithItsResultThenJobDoneAndTheEngineGoesOn) {
  const auto shrink = [](const fs::path& tree) { fs::resize_file(tree / "big/payload.bin", 1000); };
  const auto remove = [](const fs::path& tree) { fs::remove(tree / "big/payload.bin"); };
  // More than a CD holds; the file is sparse on the host.
  const auto overfill = [](const fs::path& tree) {
    fs::resize_file(tree / "big/payload.bin", uint64_t{800} << 20);
  };
  const auto testWrite = [](PravikProjectOptions& o) { o.TestBurn = 1; };
  using Disc = Fault::Disc;
  const Fault faults[] = {
      {"write error",
       "[disc]\ntype = cd-r\n[faults]\nwrite_error = 100\n",
       "",
       {},
       {},
       {},
       false,
       VX_OK,
       VX_WRITE_ERROR,
       Disc::Any},
      {"failed close",
       "[disc]\ntype = dvd+r\n[faults]\nclose_error = true\n",
       "",
       {},
       {},
       {},
       false,
       VX_OK,
       kSessionFixationError,
       Disc::Any},
      {"full disk",
       "[disc]\ntype = cd-r\n",
       "",
       overfill,
       {},
       {},
       false,
       VX_TOO_MUCH_DATA,
       VX_OK,
       Disc::Blank},
      {"shrunk source",
       "[disc]\ntype = dvd+r\n",
       "",
       {},
       shrink,
       {},
       false,
       VX_OK,
       VX_UNRECOVERED_READ_ERROR,
       Disc::PayloadPrefix},
      {"unopenable source",
       "[disc]\ntype = cd-r\n",
       "",
       {},
       remove,
       {},
       false,
       VX_OK,
       VX_CANNOT_OPEN_FILE,
       Disc::PayloadZeros},
      {"abort",
       "[disc]\ntype = cd-r\n[speed]\nwrite_delay_ms = 300\n",
       "",
       {},
       {},
       {},
       true,
       VX_OK,
       VX_ABORTED_BY_USER,
       Disc::Any},
      {"test write",
       "[disc]\ntype = cd-r\n",
       "",
       {},
       {},
       testWrite,
       false,
       VX_OK,
       VX_OK,
       Disc::Blank},
      {"busy drive",
       "[disc]\ntype = dvd+r\n",
       "[faults]\nbusy = 3\n",
       {},
       {},
       {},
       false,
       VX_DEVICE_BUSY,
       VX_OK,
       Disc::Blank},
  };
  char folder = 'a';
  for (const Fault& fault : faults) drives_.Add(std::string(1, folder++), fault.ini);
  drives_.AddDisc(std::string(1, folder), "dvd+r");  // the next job after all of them
  StartEngine();
  folder = 'a';
  for (const Fault& fault : faults) {
    const std::string name(1, folder++);
    if (*fault.laterIni) drives_.Add(name, std::string(fault.ini) + fault.laterIni);
  }

  folder = 'a';
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    const std::string folderName(1, folder);
    const std::u16string drive = {static_cast<char16_t>(u'D' + (folder++ - 'a')), u':'};
    Compile(drive, fault.options, fault.grow);
    // A fault found before any job is found by the layout as well.
    ASSERT_EQ(Prepare(), fault.start);
    if (fault.meanwhile) fault.meanwhile(scratch_ / "tree");
    ASSERT_EQ(Burn(), fault.start);
    if (fault.start == VX_OK) {
      if (fault.abort) {
        EXPECT_EQ(Abort(), VX_OK);
      }
      const JobEvents::End end = events_.WaitForJobDone();
      EXPECT_EQ(end.order, (std::vector<std::string>{"BurnDone", "JobDone"}));
      EXPECT_EQ(end.burnDone, fault.result == VX_OK ? u"" : TextOf(fault.result));
    }
    if (*fault.laterIni) drives_.Add(folderName, fault.ini);  // the drive recovers
    ExpectTrayUnlocked(drive);

    Tree onDisc = tree_;
    switch (fault.disc) {
      case Fault::Disc::PayloadPrefix:
        onDisc["big/payload.bin"] =
            tree_["big/payload.bin"]->substr(0, 1000) + std::string(kPayload - 1000, '\0');
        break;
      case Fault::Disc::PayloadZeros:
        onDisc["big/payload.bin"] = std::string(kPayload, '\0');
        break;
      default:
        break;
    }
    if (fault.disc == Fault::Disc::Blank) {
      TMediumInfoData info{};
      ASSERT_EQ(DAGetMediumInformation(drive.c_str(), &info), VX_OK);
      EXPECT_EQ(uint32_t{info.MediumStatus}, static_cast<uint32_t>(VX_MEDIUM_STATUS_EMPTY));
    } else if (fault.disc != Fault::Disc::Any) {
      // The disc was finished although a source failed.
      TMediumInfoData info{};
      ASSERT_EQ(DAGetMediumInformation(drive.c_str(), &info), VX_OK);
      EXPECT_EQ(uint32_t{info.MediumStatus}, static_cast<uint32_t>(VX_MEDIUM_STATUS_COMPLETE));
      ExpectImageHolds(UserImage(folderName.c_str()), onDisc, scratch_);
    }
  }

  // The engine takes the next job as if nothing had happened.
  const std::u16string last = {static_cast<char16_t>(u'D' + (folder - 'a')), u':'};
  Compile(last);
  ASSERT_EQ(Burn(), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.burnDone, u"");
  ExpectImageHolds(UserImage(std::string(1, folder).c_str()), tree_, scratch_);
}

// While a job runs every operation that would disturb it is refused; the job is not.
TEST_F(BurnFaults, ABusyEngineRefusesTheNextJobAndFinishesItsOwn) {
  drives_.Add("a", "[disc]\ntype = cd-r\n[speed]\nwrite_delay_ms = 500\n");
  drives_.AddDisc("b", "cd-rw");
  StartEngine();
  Compile(u"D:");
  ASSERT_EQ(Burn(), VX_OK);
  EXPECT_EQ(Burn(), VX_BUSY_BURNING);
  EXPECT_EQ(DABurn(u"E:"), VX_BUSY_BURNING);
  EXPECT_EQ(Prepare(), VX_BUSY_BURNING);
  EXPECT_EQ(DAPrepare(u"E:"), VX_BUSY_BURNING);
  EXPECT_EQ(Erase(1, 0), VX_BUSY_BURNING);
  EXPECT_EQ(DAErase(u"E:", 1, 0), VX_BUSY_BURNING);
  EXPECT_EQ(CloseSession(5), VX_BUSY_BURNING);  // before the index is looked at
  EXPECT_EQ(DACloseSession(u"E:"), VX_BUSY_BURNING);
  PravikProjectOptions options = UnchangedOptions();
  EXPECT_EQ(BurnISO(u"/nonexistent.iso", &options), VX_BUSY_BURNING);
  EXPECT_EQ(DABurnISOImage(u"E:", u"/nonexistent.iso", &options), VX_BUSY_BURNING);
  // The image recorder's file may change meanwhile; a job keeps the one it was made with.
  EXPECT_EQ(SetImageFilePath(u"/elsewhere/later.iso"), VX_OK);
  double size = 0;
  EXPECT_EQ(GetImageSize(&size), VX_BUSY_BURNING);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.order, (std::vector<std::string>{"BurnDone", "JobDone"}));
  EXPECT_EQ(end.burnDone, u"");
  ExpectImageHolds(UserImage("a"), tree_, scratch_);
}

}  // namespace
