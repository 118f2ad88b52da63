// The burn dialog as a caller of the C interface opens it: the real library over simulated
// drives, BurnDialog called on a thread of the test, and a robot working the window.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/api/burn_helpers.h"
#include "engine/api/simulated_drives.h"
#include "engine/dialogs/dialog_robot.h"
#include "vxdata.h"

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

namespace fs = std::filesystem;
using burntest::Tree;

const QString kWindow = QStringLiteral("burnDialog");

// Qt's file dialogs keep the folders they visited in the user's settings, and open the next
// one there: the tests keep theirs in a folder of their own, so that they start alike and
// leave the user's alone.
const bool kOwnSettings = [] {
  const fs::path folder =
      fs::temp_directory_path() / ("quillmere-dialog-settings-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return true;
}();

// The callbacks of the program that opens the dialog: each counts its calls, and JobDone can
// be waited for.
class CallerEvents {
 public:
  void Register() {
    SetJobDoneEventCallback(&CallerEvents::OnJobDone, this);
    SetBurnDoneEventCallback(&CallerEvents::OnBurnDone, this);
    SetProcessEventCallback(&CallerEvents::OnProcess, this);
  }
  // The registered callbacks are still ours, with our user data.
  void ExpectRegistered() {
    void* data = nullptr;
    EXPECT_EQ(GetJobDoneEventCallback(&data), &CallerEvents::OnJobDone);
    EXPECT_EQ(data, this);
    data = nullptr;
    EXPECT_EQ(GetBurnDoneEventCallback(&data), &CallerEvents::OnBurnDone);
    EXPECT_EQ(data, this);
    data = nullptr;
    EXPECT_EQ(GetProcessEventCallback(&data), &CallerEvents::OnProcess);
    EXPECT_EQ(data, this);
  }
  int JobsDone() {
    std::lock_guard lock(mutex_);
    return jobsDone_;
  }
  std::vector<std::u16string> BurnDoneTexts() {
    std::lock_guard lock(mutex_);
    return burnDone_;
  }
  bool ProcessSeen() {
    std::lock_guard lock(mutex_);
    return process_ > 0;
  }

 private:
  static void OnJobDone(void* self) {
    auto& events = *static_cast<CallerEvents*>(self);
    std::lock_guard lock(events.mutex_);
    ++events.jobsDone_;
  }
  static void OnBurnDone(const vx_char* text, void* self) {
    auto& events = *static_cast<CallerEvents*>(self);
    std::lock_guard lock(events.mutex_);
    events.burnDone_.emplace_back(text ? text : u"");
  }
  static void OnProcess(float, float, float, double, double, void* self) {
    auto& events = *static_cast<CallerEvents*>(self);
    std::lock_guard lock(events.mutex_);
    ++events.process_;
  }

  std::mutex mutex_;
  int jobsDone_ = 0;
  int process_ = 0;
  std::vector<std::u16string> burnDone_;
};

// The dialog call under way: the waits end with it, so that a dialog that closed too soon fails
// the step instead of waiting for it.
const robot::DialogCall* gCall = nullptr;

bool WaitFor(const std::function<bool()>& condition) { return robot::WaitFor(condition, gCall); }

bool Shown(const char* window) {
  return robot::OnGui([=] { return robot::Window(QString::fromLatin1(window)) != nullptr; });
}

// Presses the button once it is shown and enabled.
bool Press(const char* button) {
  const QString name = QString::fromLatin1(button);
  return WaitFor([name] {
           auto* b = robot::Control<QAbstractButton>(kWindow, name);
           return b && b->isVisible() && b->isEnabled();
         }) &&
         robot::Click(kWindow, name);
}

// Waits for the message box `box` and answers it.
bool Answer(const char* box, QMessageBox::StandardButton button) {
  return robot::WaitForWindow(QString::fromLatin1(box), gCall) && robot::Answer(button);
}

// Waits for the file dialog `dialog` and types `path` into it as a user does (the folder, then
// the name into the name field), then saves.
bool ChooseFile(const char* dialog, const QString& path) {
  const QString name = QString::fromLatin1(dialog);
  if (!robot::WaitForWindow(name, gCall)) return false;
  return robot::OnGui([&] {
    auto* chooser = qobject_cast<QFileDialog*>(robot::Window(name));
    auto* typed =
        chooser ? chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!typed) return false;
    const QFileInfo file(path);
    chooser->setDirectory(file.absolutePath());
    typed->setText(file.fileName());
    static_cast<QDialog*>(chooser)->accept();  // as its Save button does
    return true;
  });
}

QString StatusText() { return robot::Text(kWindow, QStringLiteral("status")); }

// A field of a packed record, read by value: a reference to it may be misaligned.
template <typename T>
T Field(T value) {
  return value;
}

QString EngineText(int32_t id) { return QString::fromStdU16String(burntest::TextOf(id)); }

// Waits until the dialog is idle again after a run: Start can be pressed.
bool WaitIdle() {
  return WaitFor([] {
    auto* start = robot::Control<QAbstractButton>(kWindow, QStringLiteral("start"));
    return start && start->isVisible() && start->isEnabled();
  });
}

// On the GUI thread: the control `name` of the dialog, and the page `page` of its sheet shown.
template <typename T>
T* Control(const char* name) {
  return robot::Control<T>(kWindow, QString::fromLatin1(name));
}
void ShowPage(const char* page) {
  auto* sheet = Control<QTabWidget>("project");
  sheet->setCurrentWidget(sheet->findChild<QWidget*>(QString::fromLatin1(page)));
}

class BurnDialogRobot : public simdrives::WithDrives<> {
 protected:
  void SetUp() override { scratch_ = burntest::ScratchFolder("dialog"); }
  void TearDown() override {
    // A dialog a failed test left open is closed with the call.
    call_.reset();
    gCall = nullptr;
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  // Opens the dialog through its export, on a thread of its own.
  void Open(const std::u16string& imagePath = {}, int32_t autoStart = 0, int32_t showSettings = 1) {
    call_.reset();
    call_ = std::make_unique<robot::DialogCall>([imagePath, autoStart, showSettings] {
      return BurnDialog(autoStart, showSettings, 1, nullptr,
                        imagePath.empty() ? nullptr : imagePath.c_str());
    });
    gCall = call_.get();
    EXPECT_TRUE(robot::WaitForWindow(kWindow, gCall));
  }
  // Waits for the dialog call's end: its answer.
  int32_t Result() { return call_->Result(); }

  // Registers the caller's callbacks, opens the dialog and presses Start.
  void OpenAndStart() {
    caller_.Register();
    Open();
    EXPECT_TRUE(Press("start"));
  }

  // A burn of a large file onto a disc that writes slowly, under way: the caller has heard its
  // progress.
  void StartASlowBurn() {
    drives_.Add("a", "[disc]\ntype = dvd+r\n[speed]\nwrite_delay_ms = 50\n");
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    const Tree tree = {{"large.bin", burntest::Bytes(16 << 20, 4)}};
    burntest::WriteTree(scratch_ / "source", tree);
    ASSERT_EQ(burntest::CompileFolder(scratch_ / "source"), VX_OK);
    OpenAndStart();
    ASSERT_TRUE(WaitFor([&] { return caller_.ProcessSeen(); }));
  }

  // A data compilation of a small tree, which the disc must hold afterwards.
  Tree Compile(const std::function<void(PravikProjectOptions&)>& adjust = {}) {
    const Tree tree = {{"readme.txt", std::string("The burn dialog wrote this.\n")},
                       {"data", std::nullopt},
                       {"data/noise.bin", burntest::Bytes(100000, 3)}};
    burntest::WriteTree(scratch_ / "source", tree);
    EXPECT_EQ(burntest::CompileFolder(scratch_ / "source", adjust), VX_OK);
    return tree;
  }
  fs::path UserImage(const char* drive = "a") const {
    return fs::path(drives_.path()) / drive / "user.img";
  }

  // The caller has heard `jobs` jobs end, and the dialog is idle again.
  bool RunEnds(int jobs) {
    const bool ended = WaitFor([&] { return caller_.JobsDone() == jobs; }) && WaitIdle();
    if (!ended) ADD_FAILURE() << "the status line: " << StatusText().toStdString();
    return ended;
  }

  // One burn that went well ends, the dialog closes, and the disc holds `tree`.
  void ExpectOneGoodBurnAndClose(const Tree& tree) {
    ASSERT_TRUE(RunEnds(1));
    ASSERT_TRUE(Press("exit"));
    EXPECT_EQ(Result(), VX_OK);
    EXPECT_EQ(caller_.BurnDoneTexts(), std::vector<std::u16string>{u""});
    burntest::ExpectImageHolds(UserImage(), tree, scratch_);
  }

  // The medium of the burn device, once the dialog is closed.
  static TMediumInfoData Medium() {
    TMediumInfoData info{};
    EXPECT_EQ(GetMediumInformation(-1, &info), VX_OK);
    return info;
  }

  // The project's options as the dialog left them.
  static PravikProjectOptions Project() {
    PravikProjectOptions options{};
    EXPECT_EQ(GetOptions(&options), VX_OK);
    return options;
  }

  // Answers No after the simulation and closes the dialog: the simulation was the one job,
  // and the disc is as blank as before.
  void DeclineTheBurnAndClose() {
    ASSERT_TRUE(Answer("burnNow", QMessageBox::No));
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Press("exit"));
    EXPECT_EQ(Result(), VX_OK);
    EXPECT_EQ(caller_.JobsDone(), 1);
    EXPECT_EQ(Field(Medium().LastTrack), 0);
  }

  fs::path scratch_;
  CallerEvents caller_;
  std::unique_ptr<robot::DialogCall> call_;
};

TEST_F(BurnDialogRobot, BurnsTheProjectToADvdPlusRAndGivesTheCallbacksBack) {
  Start({"dvd+r"});
  const Tree tree = Compile();
  OpenAndStart();
  ASSERT_TRUE(RunEnds(1));
  EXPECT_EQ(StatusText(), "\n" + EngineText(709));
  // The caller heard the job as though the dialog were not there, and has its callbacks back.
  ExpectOneGoodBurnAndClose(tree);
  EXPECT_TRUE(caller_.ProcessSeen());
  caller_.ExpectRegistered();
}

// Closing while a burn runs is refused with the two-line message, by the close box and by Esc;
// Stop ends the burn, and the dialog then closes.
TEST_F(BurnDialogRobot, ClosingDuringABurnIsRefusedAndStopThenExitCloses) {
  ASSERT_NO_FATAL_FAILURE(StartASlowBurn());
  const QString refused = EngineText(702) + "\n" + EngineText(703);
  EXPECT_TRUE(robot::Close(kWindow));
  EXPECT_TRUE(Shown("burnDialog"));
  EXPECT_EQ(StatusText(), refused);
  EXPECT_TRUE(robot::PressEscape(kWindow));
  EXPECT_TRUE(Shown("burnDialog"));
  EXPECT_EQ(caller_.JobsDone(), 0) << "the burn was over too soon to be closed during it";

  ASSERT_TRUE(Press("stop"));
  ASSERT_TRUE(RunEnds(1));
  EXPECT_EQ(caller_.BurnDoneTexts(),
            std::vector<std::u16string>{burntest::TextOf(VX_ABORTED_BY_USER)});
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
  caller_.ExpectRegistered();
}

void OwnJobDone(void*) {}

// An engine that another thread ends during a burn sends the dialog no JobDone: closing then
// ends the run and the dialog call returns. The caller takes JobDone back first, so that none
// can reach the dialog however the engine's end falls.
TEST_F(BurnDialogRobot, ClosingAfterTheEngineHasGoneEndsTheRun) {
  ASSERT_NO_FATAL_FAILURE(StartASlowBurn());
  ASSERT_EQ(SetJobDoneEventCallback(&OwnJobDone, nullptr), VX_OK);
  ASSERT_EQ(DeInitialize(), VX_OK);
  EXPECT_TRUE(robot::Close(kWindow));
  ASSERT_TRUE(WaitFor([] { return robot::Window(kWindow) == nullptr; }));
  EXPECT_EQ(Result(), VX_OK);
}

// Into the image recorder: a name that does not exist yet is taken, and one that does is
// replaced only once the user agrees. One image is made although the project asks for three
// copies, and no disc is asked for.
TEST_F(BurnDialogRobot, IntoTheImageRecorderANewNameIsTakenAndAnOldOneReplacedOnlyWhenAgreed) {
  Start({"dvd+r"}, true);
  const Tree tree = Compile([](PravikProjectOptions& o) { o.NCopies = 3; });
  caller_.Register();
  const fs::path folder = scratch_ / "images";
  fs::create_directories(folder);
  const fs::path image = folder / "new.iso";

  Open();
  ASSERT_TRUE(Press("start"));
  ASSERT_TRUE(ChooseFile("imageFile", QString::fromStdString((folder / "new").string())));
  ASSERT_TRUE(RunEnds(1));
  int status = 0;
  const std::string listing =
      burntest::CommandOutput("isoinfo -J -f -i '" + image.string() + "'", status);
  EXPECT_EQ(status, 0) << listing;
  for (const char* path : {"/readme.txt", "/data", "/data/noise.bin"}) {
    EXPECT_NE(listing.find(std::string(path) + "\n"), std::string::npos) << path << listing;
  }
  burntest::ExpectImageHolds(image, tree, scratch_);

  // The old file stays until the user agrees; then the image is made anew.
  std::ofstream(image, std::ios::trunc) << "an older file";
  ASSERT_TRUE(Press("start"));
  ASSERT_TRUE(ChooseFile("imageFile", QString::fromStdString(image.string())));
  ASSERT_TRUE(robot::WaitForWindow(QStringLiteral("replaceImage"), gCall));
  EXPECT_TRUE(robot::OnGui([] {
                return robot::ShownMessageBox()->text();
              }).startsWith(EngineText(12) + "\n" + QString::fromStdString(image.string())));
  EXPECT_EQ(burntest::FileBytes(image), "an older file");
  ASSERT_TRUE(Answer("replaceImage", QMessageBox::Yes));
  ASSERT_TRUE(RunEnds(2));
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
  burntest::ExpectImageHolds(image, tree, scratch_);
  // The image recorder's one copy was the run's, not the project's.
  EXPECT_EQ(Field(Project().NCopies), 3);
}

// Pages first shown after a run read the project as the user left it, not as the run had it:
// closing then keeps the project's copies and eject, not the image recorder's.
TEST_F(BurnDialogRobot, PagesShownAfterARunKeepTheProjectAsTheUserLeftIt) {
  Start({"dvd+r"}, true);
  Compile([](PravikProjectOptions& o) {
    o.NCopies = 3;
    o.EjectAfterBurn = 1;
  });
  caller_.Register();
  Open({}, 0, 0);
  ASSERT_TRUE(Press("start"));
  ASSERT_TRUE(ChooseFile("imageFile", QString::fromStdString((scratch_ / "image").string())));
  ASSERT_TRUE(RunEnds(1));
  robot::OnGui([] {
    Control<QCheckBox>("settings")->setChecked(true);
    ShowPage("general");
    ShowPage("medium");
  });
  EXPECT_EQ(robot::OnGui([] { return Control<QSpinBox>("copies")->value(); }), 3);
  EXPECT_TRUE(robot::OnGui([] { return Control<QCheckBox>("eject")->isChecked(); }));
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
  const PravikProjectOptions project = Project();
  EXPECT_EQ(Field(project.NCopies), 3);
  EXPECT_EQ(Field(project.EjectAfterBurn), 1);
}

// An audio project into the image recorder is a BIN with its cue sheet, which bchunk reads.
TEST_F(BurnDialogRobot, AnAudioProjectIntoTheImageRecorderIsABinWithItsCueSheet) {
  Start({}, true);
  const std::string pcm = burntest::Bytes(44100 * 4 * 5 + 4 * 77, 9);
  const fs::path wave = scratch_ / "song.wav";
  std::ofstream(wave, std::ios::binary) << burntest::Wave(pcm);
  ASSERT_EQ(CreateProject(VX_PROJECT_AUDIO, -1), VX_OK);
  const std::u16string source = burntest::U16(wave.string());
  TAddFileData add{};
  add.SourceFilePath = source.c_str();
  add.DestinationPath = u"\\";
  add.FileName = u"song";
  ASSERT_EQ(AddFile(&add), VX_OK);
  OpenAndStart();
  ASSERT_TRUE(ChooseFile("imageFile", QString::fromStdString((scratch_ / "album").string())));
  ASSERT_TRUE(RunEnds(1));
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
  EXPECT_EQ(caller_.BurnDoneTexts(), std::vector<std::u16string>{u""});

  int status = 0;
  const std::string out = burntest::CommandOutput(
      "cd '" + scratch_.string() + "' && bchunk -w album.bin album.cue t", status);
  ASSERT_EQ(status, 0) << out;
  const std::string track = burntest::FileBytes(scratch_ / "t01.wav");
  ASSERT_GT(track.size(), 44 + pcm.size());
  EXPECT_EQ(track.substr(44, pcm.size()), pcm);
  EXPECT_EQ(track.substr(44 + pcm.size()), std::string(track.size() - 44 - pcm.size(), '\0'));
}

// A simulation that went well asks before the burn; Yes writes the disc once, for real, and
// ejects it as the project says (the simulation kept it in).
TEST_F(BurnDialogRobot, ASimulationAsksAndYesWritesTheDiscOnce) {
  Start({"dvd-r"});
  const Tree tree = Compile([](PravikProjectOptions& o) {
    o.TestBurn = 1;
    o.EjectAfterBurn = 1;
  });
  OpenAndStart();
  ASSERT_TRUE(Answer("burnNow", QMessageBox::Yes));
  ASSERT_TRUE(RunEnds(2));
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
  EXPECT_EQ(caller_.BurnDoneTexts(), (std::vector<std::u16string>{u"", u""}));
  TMediumInfoData ejected{};
  EXPECT_NE(GetMediumInformation(-1, &ejected), VX_OK);
  ASSERT_EQ(CloseDevice(-1), VX_OK);
  const TMediumInfoData medium = Medium();
  EXPECT_EQ(Field(medium.LastSession), 1);
  EXPECT_EQ(Field(medium.LastTrack), 1);
  burntest::ExpectImageHolds(UserImage(), tree, scratch_);
  // The project simulates again next time, as the user left it.
  EXPECT_EQ(Field(Project().TestBurn), 1);
}

// No after a simulation burns nothing; closing keeps the project as the user left it, not as
// the simulation had it (which ejects nothing).
TEST_F(BurnDialogRobot, ASimulationAnsweredNoLeavesTheDiscBlankAndTheProjectAsItWas) {
  Start({"dvd-r"});
  Compile([](PravikProjectOptions& o) {
    o.TestBurn = 1;
    o.EjectAfterBurn = 1;
    o.NCopies = 2;
  });
  OpenAndStart();
  DeclineTheBurnAndClose();
  const PravikProjectOptions project = Project();
  EXPECT_EQ(Field(project.TestBurn), 1);
  EXPECT_EQ(Field(project.EjectAfterBurn), 1);
  EXPECT_EQ(Field(project.NCopies), 2);
}

// A start that the Other page refuses (the password and its confirmation differ) leaves nothing
// behind: the next Start, with Simulate still ticked, simulates.
TEST_F(BurnDialogRobot, AStartTheOtherPageRefusesLeavesTheSimulationToTheNextStart) {
  Start({"dvd-r"});
  Compile();
  caller_.Register();

  Open();
  ASSERT_TRUE(WaitFor([] { return Control<QTabWidget>("project") != nullptr; }));
  robot::OnGui([] {
    ShowPage("burning");
    Control<QCheckBox>("simulate")->setChecked(true);
    ShowPage("other");
    Control<QCheckBox>("encryption")->setChecked(true);
    Control<QLineEdit>("password")->setText("secret");
    Control<QLineEdit>("confirmPassword")->setText("secrets");
  });
  ASSERT_TRUE(Press("start"));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(StatusText(), "\n" + EngineText(776));

  robot::OnGui([] { Control<QLineEdit>("confirmPassword")->setText("secret"); });
  ASSERT_TRUE(Press("start"));
  DeclineTheBurnAndClose();
}

// A simulation that fails ends the runs: no question, no further copy, nothing written, and its
// failure stays in the status line.
TEST_F(BurnDialogRobot, AFailedSimulationWithCopiesLeftWritesNothing) {
  drives_.Add("a", "[disc]\ntype = dvd-r\n[faults]\nwrite_error = 40\n");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  Compile([](PravikProjectOptions& o) {
    o.TestBurn = 1;
    o.NCopies = 3;
  });
  OpenAndStart();
  ASSERT_TRUE(RunEnds(1));
  const std::vector<std::u16string> ends = caller_.BurnDoneTexts();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NE(ends[0], u"");
  EXPECT_EQ(StatusText(), "\n" + QString::fromStdU16String(ends[0]));
  EXPECT_FALSE(Shown("burnNow") || Shown("nextDisc"));
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
  EXPECT_EQ(Field(Medium().LastTrack), 0);
}

// A burn that fails with copies left still asks for the next disc, and its failure stays in the
// status line to be read meanwhile.
TEST_F(BurnDialogRobot, AFailedBurnWithCopiesLeftAsksForTheNextDiscAndKeepsItsText) {
  drives_.Add("a", "[disc]\ntype = dvd+r\n[faults]\nwrite_error = 40\n");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  Compile([](PravikProjectOptions& o) { o.NCopies = 2; });
  OpenAndStart();
  ASSERT_TRUE(robot::WaitForWindow(QStringLiteral("nextDisc"), gCall));
  const std::vector<std::u16string> ends = caller_.BurnDoneTexts();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NE(ends[0], u"");
  EXPECT_EQ(StatusText(), "\n" + QString::fromStdU16String(ends[0]));
  ASSERT_TRUE(Answer("nextDisc", QMessageBox::Cancel));
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
  EXPECT_EQ(caller_.JobsDone(), 1);
}

// Three copies ask twice for the next disc, each put in by the test as a user would.
TEST_F(BurnDialogRobot, ThreeCopiesAskTwiceForTheNextDisc) {
  const auto disc = [&](int n) {
    drives_.Add("a", "[disc]\ntype = dvd+r\ncapacity = " + std::to_string(2000000 + n) + "\n");
  };
  disc(0);
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  const Tree tree = Compile([](PravikProjectOptions& o) { o.NCopies = 3; });
  OpenAndStart();
  for (int copy = 1; copy <= 2; ++copy) {
    ASSERT_TRUE(WaitFor([&] { return caller_.JobsDone() == copy; }));
    ASSERT_TRUE(robot::WaitForWindow(QStringLiteral("nextDisc"), gCall));
    burntest::ExpectImageHolds(UserImage(), tree, scratch_ / std::to_string(copy), 0, {"7zz"});
    disc(copy);
    ASSERT_TRUE(Answer("nextDisc", QMessageBox::Ok));
  }
  ASSERT_TRUE(RunEnds(3));
  EXPECT_FALSE(Shown("nextDisc"));
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
  EXPECT_EQ(caller_.BurnDoneTexts(), (std::vector<std::u16string>(3, u"")));
  burntest::ExpectImageHolds(UserImage(), tree, scratch_);
}

// The dialog shows the caller's number of copies, and closing keeps it.
TEST_F(BurnDialogRobot, OpeningShowsTheProjectsCopies) {
  Start({"dvd+r"});
  Compile([](PravikProjectOptions& o) { o.NCopies = 3; });
  Open();
  ASSERT_TRUE(WaitFor([] { return Control<QSpinBox>("copies") != nullptr; }));
  EXPECT_EQ(robot::OnGui([] { return Control<QSpinBox>("copies")->value(); }), 3);
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
  EXPECT_EQ(Field(Project().NCopies), 3);
}

// In image mode the dialog burns the given image file; a file that is not there still opens
// the dialog, and Start tells why nothing can be burned.
TEST_F(BurnDialogRobot, InImageModeTheImageFileIsBurned) {
  Start({"dvd+r"});
  Compile();
  const Tree tree = {{"image.txt", std::string("Burned from an image.\n")},
                     {"inner", std::nullopt},
                     {"inner/blob.bin", burntest::Bytes(50000, 8)}};
  burntest::WriteTree(scratch_ / "tree", tree);
  const fs::path iso = scratch_ / "made by another.iso";
  burntest::Shell("xorriso -as mkisofs -quiet -J -R -o '" + iso.string() + "' '" +
                  (scratch_ / "tree").string() + "'");

  const std::u16string missing = burntest::U16((scratch_ / "not there.iso").string());
  {
    Open(missing);
    ASSERT_TRUE(Press("start"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(StatusText(), "\n" + EngineText(VX_INVALID_SOURCE_PATH));
    ASSERT_TRUE(Press("exit"));
    EXPECT_EQ(Result(), VX_OK);
  }

  const std::u16string image = burntest::U16(iso.string());
  caller_.Register();
  Open(image);
  ASSERT_TRUE(Press("start"));
  ExpectOneGoodBurnAndClose(tree);
}

// Save Log writes the engine's log under the name typed; a log that cannot be written shows
// why.
TEST_F(BurnDialogRobot, SaveLogWritesTheLogAndShowsAFailure) {
  Start({"dvd+r"});
  Open();
  const fs::path log = scratch_ / "engine";
  ASSERT_TRUE(Press("saveLog"));
  ASSERT_TRUE(ChooseFile("logFile", QString::fromStdString(log.string())));
  ASSERT_TRUE(fs::exists(log));
  const std::string bytes = burntest::FileBytes(log);
  EXPECT_GT(bytes.size(), 0u);
  EXPECT_EQ(bytes.size() % 2, 0u);
  EXPECT_EQ(StatusText(), "\n" + EngineText(701));

  // A name that leads nowhere: a link into a folder that is not there.
  const fs::path nowhere = scratch_ / "nowhere.log";
  fs::create_symlink(scratch_ / "no such folder" / "engine.log", nowhere);
  ASSERT_TRUE(Press("saveLog"));
  ASSERT_TRUE(ChooseFile("logFile", QString::fromStdString(nowhere.string())));
  EXPECT_EQ(StatusText(), "\n" + EngineText(VX_CANNOT_OPEN_FILE));
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
}

// With autoStart the burn starts as the dialog opens, as though Start were pressed.
TEST_F(BurnDialogRobot, AutoStartBurnsWithoutAPress) {
  Start({"dvd+r"});
  const Tree tree = Compile();
  caller_.Register();
  Open({}, 1);
  ExpectOneGoodBurnAndClose(tree);
}

// A burn whose verification finds errors has failed: its count stays in the status line, and no
// further copy is asked for.
TEST_F(BurnDialogRobot, VerificationErrorsEndTheCopies) {
  drives_.Add("a", "[disc]\ntype = dvd+r\n[faults]\nunreadable = 0-400\n");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  Compile([](PravikProjectOptions& o) {
    o.VerifyAfterBurn = 1;
    o.NCopies = 2;
  });
  OpenAndStart();
  ASSERT_TRUE(RunEnds(1));
  EXPECT_EQ(caller_.BurnDoneTexts(), std::vector<std::u16string>{u""});
  const QString status = StatusText();
  EXPECT_TRUE(status.startsWith("\n" + EngineText(713).section(QLatin1Char('%'), 0, 0)))
      << status.toStdString();
  EXPECT_FALSE(Shown("nextDisc"));
  ASSERT_TRUE(Press("exit"));
  EXPECT_EQ(Result(), VX_OK);
}

}  // namespace
