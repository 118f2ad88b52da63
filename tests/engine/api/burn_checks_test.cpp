// What the burning exports check before a job starts, through the C interface: the device named
// where the device was the reason, indexes of CloseSession; the erase that a burn puts in front
// of its writing when AutoErase asks for it; a session added at the disc's next writable
// address, and an image kept off a disc that holds one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

class BurnChecks : public simdrives::WithDrives<> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("checks"); }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  void StartEngine(std::initializer_list<const char*> discs) {
    Start(discs);
    events_.Register();
  }

  // A new data compilation of `tree`, written into a host folder of its own first.
  void Compile(const std::string& name, const Tree& tree,
               const std::function<void(PravikProjectOptions&)>& adjust = {}) {
    WriteTree(scratch_ / name, tree);
    ASSERT_EQ(CompileFolder(scratch_ / name, adjust), VX_OK);
  }

  static void SetAutoErase(uint8_t on) {
    PravikProjectOptions options = UnchangedOptions();
    options.AutoErase = on;
    ASSERT_EQ(SetOptions(&options), VX_OK);
  }

  // The events of the job that has just been started, which must succeed.
  std::vector<std::string> WaitForSuccess() {
    const JobEvents::End end = events_.WaitForJobDone();
    EXPECT_EQ(end.burnDone, u"");
    EXPECT_EQ(end.eraseDone, u"");
    return end.order;
  }

  static std::u16string ErrorDeviceName() {
    vx_char buffer[VX_DEVICE_NAME_UNITS] = {};
    EXPECT_EQ(GetErrorDeviceName(buffer, VX_DEVICE_NAME_UNITS), VX_OK);
    return buffer;
  }

  // An ISO image of `tree`, made by an independent tool.
  fs::path MadeElsewhere(const Tree& tree) {
    WriteTree(scratch_ / "elsewhere", tree);
    const fs::path image = scratch_ / "elsewhere.iso";
    const std::string command = "genisoimage -quiet -J -o '" + image.string() + "' '" +
                                (scratch_ / "elsewhere").string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return image;
  }

  fs::path UserImage(const char* drive) const {
    return fs::path(drives_.path()) / drive / "user.img";
  }

  JobEvents events_;
  fs::path scratch_;
};

const Tree kFirst = {{"first.txt", Bytes(5000, 1)}};
const Tree kSecond = {{"second/two.bin", Bytes(70000, 2)}, {"second", std::nullopt}};

// A refusal for the device's sake names the device, whichever export met it; one for the
// medium's kind (24) does not.
TEST_F(BurnChecks, ARefusalForTheDevicesSakeNamesIt) {
  // D: holds no disc, E: a closed DVD-ROM, F: a blank CD-R.
  StartEngine({"none", "dvd-rom", "cd-r"});
  Compile("tree", kFirst);
  const std::u16string image = U16(MadeElsewhere(kFirst).string());
  PravikProjectOptions options = UnchangedOptions();

  struct Refusal {
    const char* what;
    VxResult (*call)(const std::u16string& image, const PravikProjectOptions& options);
    VxResult result;
    const char16_t* errorDevice;
  };
  const Refusal refusals[] = {
      {"erase without disc", [](auto&, auto&) { return DAErase(u"D:", 1, 0); }, VX_NO_MEDIUM,
       u"D:"},
      {"image without disc", [](auto& i, auto& o) { return DABurnISOImage(u"D:", i.c_str(), &o); },
       VX_NO_MEDIUM, u"D:"},
      {"close without disc", [](auto&, auto&) { return DACloseSession(u"D:"); }, VX_GENERAL_ERROR,
       u"D:"},
      {"prepare a closed disc", [](auto&, auto&) { return DAPrepare(u"E:"); }, VX_DISC_NOT_WRITABLE,
       u"E:"},
      {"image onto a closed disc",
       [](auto& i, auto& o) { return DABurnISOImage(u"E:", i.c_str(), &o); }, VX_DISC_NOT_WRITABLE,
       u"E:"},
      {"erase a disc that cannot be erased", [](auto&, auto&) { return DAErase(u"E:", 1, 0); },
       VX_DISC_NOT_ERASABLE, u""},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    EXPECT_EQ(refusal.call(image, options), refusal.result);
    EXPECT_EQ(ErrorDeviceName(), refusal.errorDevice);
  }

  // The image is added as the compilation's files are; a folder is no image.
  const std::u16string folder = U16((scratch_ / "tree").string());
  EXPECT_EQ(DABurnISOImage(u"F:", folder.c_str(), &options), VX_INVALID_SOURCE_PATH);

  // An empty compilation is not burned; without a compilation nothing is laid out or burned.
  ASSERT_EQ(CreateProject(VX_PROJECT_DATA, -1), VX_OK);
  EXPECT_EQ(DABurn(u"F:"), VX_NOT_ALLOWED);
  ASSERT_EQ(DeleteProject(), VX_OK);
  double size = 0;
  EXPECT_EQ(Prepare(), VX_NOT_ALLOWED);
  EXPECT_EQ(Burn(), VX_NOT_ALLOWED);
  EXPECT_EQ(GetImageSize(&size), VX_NOT_ALLOWED);

  // An index names the burn device (-1), the read device (-2) or a selected burn device.
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(AddBurnDevice(u"F:"), VX_OK);
  for (const int32_t index : {2, -3}) EXPECT_EQ(CloseSession(index), VX_BAD_REQUEST) << index;
  EXPECT_EQ(CloseSession(0), VX_GENERAL_ERROR);
  EXPECT_EQ(ErrorDeviceName(), u"D:");
  ASSERT_EQ(SetReadDevice(u"E:"), VX_OK);
  EXPECT_EQ(CloseSession(-2), VX_GENERAL_ERROR);
  EXPECT_EQ(ErrorDeviceName(), u"E:");
}

// A used rewritable disc is written again only when the burn erases it first, which AutoErase
// asks for: the erase runs in front of the writing, in the same job.
TEST_F(BurnChecks, AUsedRewritableDiscIsErasedFirstOnlyWhenAutoEraseAsks) {
  StartEngine({"cd-rw", "dvd-rw"});
  for (const char* drive : {"D:", "E:"}) {
    SCOPED_TRACE(drive);
    const std::u16string name = U16(drive);
    const fs::path userImage = UserImage(drive[0] == 'D' ? "a" : "b");
    ASSERT_EQ(SetBurnDevice(name.c_str()), VX_OK);
    Compile(std::string("first ") + drive[0], kFirst);
    ASSERT_EQ(Burn(), VX_OK);  // closed: nothing can be added
    EXPECT_EQ(WaitForSuccess(), (std::vector<std::string>{"BurnDone", "JobDone"}));

    Compile(std::string("second ") + drive[0], kSecond);
    SetAutoErase(0);
    EXPECT_EQ(Prepare(), VX_DISC_NOT_WRITABLE);
    EXPECT_EQ(ErrorDeviceName(), name);
    EXPECT_EQ(Burn(), VX_DISC_NOT_WRITABLE);
    EXPECT_EQ(ErrorDeviceName(), name);
    SetAutoErase(1);
    ASSERT_EQ(Prepare(), VX_OK);
    ASSERT_EQ(Burn(), VX_OK);
    EXPECT_EQ(WaitForSuccess(), (std::vector<std::string>{"EraseDone", "BurnDone", "JobDone"}));
    ExpectImageHolds(userImage, kSecond, scratch_);

    // An image goes onto the used disc the same way.
    const fs::path image = MadeElsewhere(kFirst);
    PravikProjectOptions options = UnchangedOptions();
    options.EjectAfterBurn = 0;
    options.AutoErase = 0;
    EXPECT_EQ(BurnISO(U16(image.string()).c_str(), &options), VX_DISC_NOT_WRITABLE);
    options.AutoErase = 1;
    ASSERT_EQ(BurnISO(U16(image.string()).c_str(), &options), VX_OK);
    EXPECT_EQ(WaitForSuccess(), (std::vector<std::string>{"EraseDone", "BurnDone", "JobDone"}));
    ExpectImageHolds(userImage, kFirst, scratch_);
    fs::remove_all(scratch_ / "elsewhere");
  }
}

// A disc that can take more gets the new session at its next writable address; one that cannot
// be erased is never written over from its start, whatever AutoErase says. An image goes only
// onto an empty disc.
TEST_F(BurnChecks, ASessionIsAddedAtTheNextWritableAddress) {
  StartEngine({"cd-r", "cd-rw"});
  for (const char* drive : {"D:", "E:"}) {
    SCOPED_TRACE(drive);
    const std::u16string name = U16(drive);
    const fs::path userImage = UserImage(drive[0] == 'D' ? "a" : "b");
    ASSERT_EQ(SetBurnDevice(name.c_str()), VX_OK);
    Compile(std::string("first ") + drive[0], kFirst,
            [](PravikProjectOptions& o) { o.Finalize = 0; });
    ASSERT_EQ(Burn(), VX_OK);
    EXPECT_EQ(WaitForSuccess(), (std::vector<std::string>{"BurnDone", "JobDone"}));

    const fs::path image = MadeElsewhere(kSecond);
    PravikProjectOptions options = UnchangedOptions();
    options.EjectAfterBurn = 0;
    options.AutoErase = 0;
    EXPECT_EQ(BurnISO(U16(image.string()).c_str(), &options), VX_PROGRAM_AREA_NOT_EMPTY);
    // Nor does AutoErase make room on a disc that cannot be erased.
    const bool writeOnce = drive[0] == 'D';
    if (writeOnce) {
      options.AutoErase = 1;
      EXPECT_EQ(BurnISO(U16(image.string()).c_str(), &options), VX_PROGRAM_AREA_NOT_EMPTY);
    }
    fs::remove_all(scratch_ / "elsewhere");

    // On the CD-R AutoErase cannot erase: the session follows the first one.
    Compile(std::string("second ") + drive[0], kSecond,
            [&](PravikProjectOptions& o) { o.AutoErase = writeOnce ? 1 : 0; });
    ASSERT_EQ(Burn(), VX_OK);
    EXPECT_EQ(WaitForSuccess(), (std::vector<std::string>{"BurnDone", "JobDone"}));
    TSessionInfo session{};
    ASSERT_EQ(GetSessionInformation(-1, 2, &session), VX_OK);
    EXPECT_GT(int32_t{session.StartLBA}, 0);
    ExpectImageHolds(userImage, kFirst, scratch_);
    ExpectImageHolds(userImage, kSecond, scratch_,
                     static_cast<uint32_t>(int32_t{session.StartLBA}));
  }
}

}  // namespace
