// The audio CD: its tracks, their settings, the layout it makes for a recorder, the cue sheet
// of a disc-at-once burn, the CD-Text of the lead-in and the decoded tracks its items deliver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../devices/fake_disc_device.h"
#include "audio_fixture.h"
#include "core/callbacks.h"
#include "core/exception.h"
#include "core/logger.h"
#include "devices/cd_text.h"
#include "jobs/task_list.h"
#include "platform/text.h"
#include "projects/audio_project.h"

namespace {

using namespace audio_test;
using Projects::AudioProject;

// Starts from an empty-initialised record, so a test sets just the fields it is about. An empty
// target, or a lone backslash, addresses the disc itself; a name such as 01 addresses a track.
TAudioFilePropertyData Property(const char16_t* target) {
  TAudioFilePropertyData data{};
  data.SourceFilePath = target;
  return data;
}

// Each test gets its own project with default options and works on real WAVE files in the host
// folder, which the project measures when they are added and reads again when a track is
// delivered.
class AudioProjectTest : public HostFolderTest {
 protected:
  void SetUp() override {
    // The base set-up comes first. The default options are then loaded once for every test; a
    // second load is refused, as WhatTheKindTakes checks.
    HostFolderTest::SetUp();
    ASSERT_EQ(project.SetDefaultOptions(), VX_OK);
  }

  // A WAVE file of `frames` PCM frames; its host path.
  KWideString AddWave(const std::string& name, size_t frames, uint32_t seed = 1) {
    // A repeated name replaces the file, so a test can add t.wav several times and get several
    // tracks from one path.
    HostFolderTest::Put(name, Wave(Pcm(frames, seed)));
    return Host(name);
  }
  int32_t Add(const KWideString& path) { return project.AddFile(project.GetRoot(), path, {}, 0); }
  // Reads the names from the root folder's children. Tests compare them with the project's
  // Tracks() to see that both views agree on order and numbering.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& child : project.GetRoot().Children()) {
      names.push_back(platform::text::Utf16ToUtf8(child->GetName().str()));
    }
    return names;
  }
  // The track must exist, because the child found is dereferenced before the attributes are
  // checked. The result is a reference, so copy what has to be compared after a later change.
  const Projects::AudioAttribs& Attribs(const char16_t* name) {
    const auto* attribs = Projects::FindAudioAttribs(*project.GetRoot().FindChild(name));
    EXPECT_NE(attribs, nullptr);
    return *attribs;
  }
  void SetWriteMethod(int32_t method) {
    // Starting from the unchanged options keeps this call from altering anything but the write
    // method.
    PravikProjectOptions options = Projects::UnchangedOptions();
    options.WriteMethod = method;
    project.SetOptions(options);
  }

  // The order of these members matters: the callbacks are built from the log and the project from
  // the callbacks, and they are destroyed in reverse.
  KLogger log;
  CallBacks callbacks{log};
  AudioProject project{callbacks};
  Recorder recorder;
};

// A sector holds 2352 / 4 = 588 frames. One second is 75 sectors and is raised to the minimum of
// 300 (4 seconds); 441,000 frames fill exactly 750, and one more frame opens sector 751.
TEST_F(AudioProjectTest, TracksAreNumberedInOrderAndLastAtLeastFourSeconds) {
  struct Case {
    size_t frames;
    int64_t bytes;
  } const cases[] = {
      {44100, 300 * kSector},           // one second: raised to 300 sectors
      {0, 300 * kSector},               // an empty file too
      {10 * 44100, 750 * kSector},      // ten seconds
      {10 * 44100 + 1, 751 * kSector},  // one frame more takes a sector more
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_EQ(Add(AddWave("t" + std::to_string(i) + ".wav", cases[i].frames)), VX_OK);
  }
  ASSERT_EQ(Names(), (std::vector<std::string>{"01", "02", "03", "04"}));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(project.Tracks()[i]->GetSize(), cases[i].bytes) << i;
    EXPECT_EQ(platform::text::Utf16ToUtf8(project.Tracks()[i]->GetName().str()), Names()[i]);
  }
  // What is no audio file, or is no file at all, is refused and changes nothing.
  HostFolderTest::Put("text.wav", "not a wave file");
  EXPECT_EQ(Add(Host("text.wav")), VX_INVALID_FORMAT);
  EXPECT_EQ(Add(Host("missing.wav")), VX_INVALID_FORMAT);
  EXPECT_EQ(project.Tracks().size(), 4u);
}

TEST_F(AudioProjectTest, ATrackRemovedMovesTheLaterOnesUpWithTheirSettings) {
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Add(AddWave("t.wav", 44100)), VX_OK);
  for (const char16_t* name : {u"03", u"04"}) {
    auto data = Property(name);
    data.Title = name;
    // The digit of the old number becomes the pause, 3 for track 03 and 4 for track 04, so that
    // after the removal title and pause both tell which track the settings came from.
    data.Pause = name[1] - u'0';
    ASSERT_EQ(project.SetAudioFileProperty(data), VX_OK);
  }
  ASSERT_EQ(project.RemoveFile(project.GetRoot(), project.GetRoot().Find(u"02")), VX_OK);
  ASSERT_EQ(Names(), (std::vector<std::string>{"01", "02", "03"}));
  EXPECT_EQ(Attribs(u"02").texts.fields[CDTextFields::kTitle], u"03");
  EXPECT_EQ(Attribs(u"02").pause, 3);
  EXPECT_EQ(Attribs(u"03").texts.fields[CDTextFields::kTitle], u"04");
  // The track list has to be renumbered along with the folder: the former track 04 is now third
  // and is called 03.
  EXPECT_EQ(project.Tracks()[2]->GetName(), u"03");
}

// CD track numbers have two decimal digits, which ends them at 99. The refused addition must leave
// the 99 tracks in place.
TEST_F(AudioProjectTest, AHundredthTrackIsRefused) {
  const KWideString path = AddWave("t.wav", 10);
  for (int i = 0; i < 99; ++i) ASSERT_EQ(Add(path), VX_OK);
  EXPECT_EQ(Add(path), VX_TOO_MUCH_DATA);
  EXPECT_EQ(project.GetRoot().Children().size(), 99u);
}

TEST_F(AudioProjectTest, PropertiesAreCheckedBeforeAnythingIsStored) {
  ASSERT_EQ(Add(AddWave("t.wav", 44100)), VX_OK);  // 300 sectors
  // Index positions are sectors from the start of the track and must rise. Position 0 is where
  // index 1 already stands, and in a track of 300 sectors the last usable position is 299, so 300
  // is refused.
  const int32_t rising[] = {75, 150}, falling[] = {150, 75}, zero[] = {0}, end[] = {300};
  // The positions 1 to 99 serve both sides of the limit: 98 extra indexes take the numbers 2 to
  // 99, and a 99th would need number 100.
  std::vector<int32_t> many(99);
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int32_t>(i + 1);
  // The cases run in order on the same project, so an accepted one leaves its settings for those
  // after it. A null code or index list stands for a property that is not given.
  struct Case {
    const char16_t* target;
    const char16_t* code;
    const int32_t* indexes;
    int32_t count;
    int32_t result;
  } const cases[] = {
      {u"01", u"USRC17607839", nullptr, 0, VX_OK},
      {u"01", u"usRC17607839", nullptr, 0, VX_INVALID_ISRC},
      {u"01", u"USRC1760783", nullptr, 0, VX_INVALID_ISRC},
      {u"01", u"", nullptr, 0, VX_OK},
      {u"", u"0123456789012", nullptr, 0, VX_OK},
      {u"\\", u"012345678901", nullptr, 0, VX_INVALID_UPC},
      {u"\\", u"USRC17607839", nullptr, 0, VX_INVALID_UPC},
      {u"01", nullptr, rising, 2, VX_OK},
      {u"01", nullptr, falling, 2, VX_INVALID_AUDIO_INDEX},
      {u"01", nullptr, zero, 1, VX_INVALID_AUDIO_INDEX},
      {u"01", nullptr, end, 1, VX_INVALID_AUDIO_INDEX},
      {u"01", nullptr, many.data(), 98, VX_OK},
      {u"01", nullptr, many.data(), 99, VX_TOO_MANY_AUDIO_INDEXES},
      {u"01", nullptr, many.data(), -1, VX_TOO_MANY_AUDIO_INDEXES},
      {u"", nullptr, rising, 1, VX_INVALID_AUDIO_INDEX},  // the disc takes no index
      {u"02", nullptr, nullptr, 0, VX_INVALID_DESTINATION_PATH},
  };
  for (const auto& c : cases) {
    auto data = Property(c.target);
    data.Title = u"changed";
    data.MCN_ISRC = c.code;
    data.Indexes = c.indexes;
    data.IndexCount = c.count;
    // Takes a copy of the texts, since a reference would show the state after the call and the
    // comparison would prove nothing.
    const auto before = project.GetRoot().FindChild(u"01") ? Attribs(u"01").texts : CDTextFields();
    EXPECT_EQ(project.SetAudioFileProperty(data), c.result)
        << platform::text::Utf16ToUtf8(c.target) << " " << c.count;
    if (c.result != VX_OK && std::u16string_view(c.target) == u"01") {
      EXPECT_EQ(Attribs(u"01").texts, before);
    }
  }
  // The 98 indexes were accepted before the calls with counts 99 and -1, so finding them intact
  // shows that a refused list does not replace the stored one.
  EXPECT_EQ(Attribs(u"01").indexes.size(), 98u);
  auto negative = Property(u"01");
  negative.Pause = -1;
  // A negative pause is reported by an exception, unlike the other bad values here, which come
  // back as result codes.
  EXPECT_THROW(project.SetAudioFileProperty(negative), KException);
}

TEST_F(AudioProjectTest, TheCueSheetHasPausesIndexesAndCodesAsSet) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Add(AddWave("t.wav", 44100)), VX_OK);  // 300 sectors
  auto disc = Property(u"");
  disc.MCN_ISRC = u"0123456789012";
  ASSERT_EQ(project.SetAudioFileProperty(disc), VX_OK);
  // Track 1's pause is always 2 seconds; track 2 none; track 3 three frames, an ISRC and two
  // more indexes.
  auto first = Property(u"01");
  // Has no effect on the layout: the sheet below still puts track 1 at 00:02:00.
  first.Pause = 7;
  ASSERT_EQ(project.SetAudioFileProperty(first), VX_OK);
  auto second = Property(u"02");
  second.Pause = 0;
  ASSERT_EQ(project.SetAudioFileProperty(second), VX_OK);
  auto third = Property(u"03");
  third.Pause = 3;
  // Makes the pause count in frames, so 3 means 3/75 of a second and not 3 seconds.
  third.PauseInFrames = 1;
  third.MCN_ISRC = u"USRC17607839";
  const int32_t indexes[] = {75, 200};
  third.Indexes = indexes;
  third.IndexCount = 2;
  ASSERT_EQ(project.SetAudioFileProperty(third), VX_OK);

  // Each track lasts 300 sectors, or 4 seconds. Track 1 runs from 00:02:00 to 00:06:00, where
  // track 2 begins without an index 00 entry as it has no pause. Track 3 pauses at 00:10:00 and
  // starts at 00:10:03; its indexes at 75 and 200 sectors add 1 second, and 2 seconds 50 frames,
  // giving 00:11:03 and 00:12:53. The lead-out follows at 00:14:03.
  EXPECT_EQ(Describe(project.BuildCueSheet()), (std::vector<std::string>{
                                                   "ADR 2",
                                                   "ADR 2",
                                                   "21 00 00 41 00:00:00",
                                                   "21 01 00 00 00:00:00",
                                                   "21 01 01 00 00:02:00",
                                                   "21 02 01 00 00:06:00",
                                                   "ADR 3",
                                                   "ADR 3",
                                                   "21 03 00 00 00:10:00",
                                                   "21 03 01 00 00:10:03",
                                                   "21 03 02 00 00:11:03",
                                                   "21 03 03 00 00:12:53",
                                                   "01 AA 01 01 00:14:03",
                                               }));
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  // Disc at once counts the pauses as part of the image: 150 sectors before track 1, 3 before
  // track 3, and 3 * 300 of audio.
  EXPECT_EQ(project.GetImageSize(), uint64_t{150 + 900 + 3} * kSector);
  SetWriteMethod(VX_WRITE_METHOD_TAO);
  // The change of write method drops the layout, so it must be made again before the size is asked
  // for. Track at once leaves the pauses out, and 900 sectors remain.
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  EXPECT_EQ(project.GetImageSize(), uint64_t{900} * kSector);
}

TEST_F(AudioProjectTest, TheLayoutStandsOnlyForTheTracksAndTheRecorderItWasMadeFor) {
  EXPECT_EQ(project.PrepareForDevice(recorder), VX_NOT_ALLOWED);  // no track
  ASSERT_EQ(Add(AddWave("t.wav", 44100)), VX_OK);
  std::unique_ptr<Projects::TaskList> tasks;
  EXPECT_EQ(project.CreateWriteTasks(recorder, tasks), VX_NOT_ALLOWED);  // never laid out

  // Each entry changes one thing the layout depends on. Their order counts: the second removes the
  // track at position 1 that the first has added.
  const auto changes = std::vector<std::function<void()>>{
      [&] { Add(AddWave("u.wav", 10)); },
      [&] { project.RemoveFile(project.GetRoot(), 1); },
      [&] {
        auto data = Property(u"01");
        data.Title = u"a title";
        project.SetAudioFileProperty(data);
      },
      [&] { project.SetWriteCDTextInUnicode(true); },
      [&] { SetWriteMethod(VX_WRITE_METHOD_TAO); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    // The layout is made afresh before each change, so a failure points to that change and not to
    // an earlier one.
    ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK) << i;
    EXPECT_TRUE(project.IsPreparedFor(recorder));
    changes[i]();
    EXPECT_FALSE(project.IsPreparedFor(recorder)) << i;
    EXPECT_EQ(project.CreateWriteTasks(recorder, tasks), VX_NOT_ALLOWED) << i;
  }
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  EXPECT_EQ(project.CreateWriteTasks(recorder, tasks), VX_OK);
  Recorder other;
  // A different medium in the recorder is enough to make the layout invalid for it.
  other.code = DrvLib::MediumType::kCDRW;
  EXPECT_FALSE(project.IsPreparedFor(other));

  // What the recorder holds decides.
  Recorder dvd(DrvLib::MediumType::kDVDPlusR);
  EXPECT_EQ(project.PrepareForDevice(dvd), VX_WRONG_MEDIUM);
  Recorder used;
  used.sessions = 1;
  used.discStatus = 1;
  used.lastSessionState = 3;
  used.tracks = {{.start = 0, .size = 1000}};
  EXPECT_EQ(project.PrepareForDevice(used), VX_ERASE_BEFORE_WRITING);
  Recorder small;
  // One sector less than the single 300-sector track needs. The write method is track at once by
  // now, so no pause adds to that.
  small.tracks[0].size = small.tracks[0].freeBlocks = 299;
  // 5 seconds 74 frames is 5 * 75 + 74 = 449 sectors, less the 150 that precede address 0.
  small.atipLeadOut = {{0, 5, 74}};  // 299 blocks
  EXPECT_EQ(project.PrepareForDevice(small), VX_TOO_MUCH_DATA);
}

// The 18-byte packs in R-W groups of 24 six-bit symbols.
std::vector<uint8_t> PacksOf(const std::string& subChannel) {
  std::vector<uint8_t> packs;
  for (size_t at = 0; at + 4 <= subChannel.size(); at += 4) {
    // The mask drops the two upper bits, which belong to the P and Q channels. Four symbols of six
    // bits then make three bytes, so 24 symbols give one pack of 18 bytes; an incomplete group at
    // the end is ignored.
    const auto s = [&](size_t k) { return static_cast<uint8_t>(subChannel[at + k] & 0x3F); };
    packs.push_back(static_cast<uint8_t>(s(0) << 2 | s(1) >> 4));
    packs.push_back(static_cast<uint8_t>((s(1) & 0x0F) << 4 | s(2) >> 2));
    packs.push_back(static_cast<uint8_t>((s(2) & 0x03) << 6 | s(3)));
  }
  return packs;
}

TEST_F(AudioProjectTest, TheLeadInCarriesTheTextsAndDefaultTitles) {
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Add(AddWave("t.wav", 10)), VX_OK);
  auto second = Property(u"02");
  second.Title = u"Caf\u00e9 \"Live\"";
  second.Performer = u"Someone";
  ASSERT_EQ(project.SetAudioFileProperty(second), VX_OK);
  auto item = Projects::CreateCDTextItem(project.GetRoot(), project.Tracks(), 1, false);
  // The lead-in ends where the address reaches -150, so from there on there is nothing to read and
  // no reader. Addresses before 0 are passed as their unsigned wrap-around.
  EXPECT_EQ(item->CreateReader(static_cast<uint32_t>(-150)), nullptr);
  EXPECT_EQ(item->CreateReader(static_cast<uint32_t>(-149)), nullptr);
  // From -1150 to -150 there are 1000 sectors of 96 bytes each.
  auto reader = item->CreateReader(static_cast<uint32_t>(-1150));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetBlockSize(), 96u);
  // Requests of seven sectors do not divide 1000 evenly, so the last one is answered in part.
  const std::string leadIn = ReadAll(*reader, 96 * 7);
  ASSERT_EQ(leadIn.size(), 1000u * 96);

  CDTextPackDecoder decoder;
  // 96 bytes hold four groups of 24 symbols, so 100 sectors offer the decoder 400 packs.
  decoder.AddPacks(PacksOf(leadIn.substr(0, 96 * 100)));
  ASSERT_TRUE(decoder.IsComplete());
  const auto& records = decoder.Records();
  // Record 0 is the disc and the tracks follow by number. Only track 2 was given texts, so the
  // other two titles are the defaults.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].fields[CDTextFields::kTitle], u"Audio disc");
  EXPECT_EQ(records[1].fields[CDTextFields::kTitle], u"Track 1");
  EXPECT_EQ(records[2].fields[CDTextFields::kTitle], u"Caf\u00e9 \"Live\"");
  EXPECT_EQ(records[2].fields[CDTextFields::kPerformer], u"Someone");
  // The packs repeat through the whole lead-in.
  const size_t period = leadIn.find(leadIn.substr(0, 24), 24);
  ASSERT_NE(period, std::string::npos);
  EXPECT_EQ(leadIn.substr(period, 96 * 10), leadIn.substr(0, 96 * 10));
}

TEST_F(AudioProjectTest, ATrackIsItsPcmThenSilenceToItsLength) {
  // 220,600 frames fill 375 sectors and 100 frames of another, so the last sector is completed
  // with 488 frames of silence.
  const std::string pcm = Pcm(44100 * 5 + 100, 7);  // 5 s and 100 frames: 376 sectors
  HostFolderTest::Put("t.wav", Wave(pcm));
  ASSERT_EQ(Add(Host("t.wav")), VX_OK);
  auto item = Projects::CreateAudioTrackItem(*project.Tracks()[0], callbacks);
  EXPECT_EQ(item->GetSectorCount(), 376);
  auto reader = item->CreateReader(0);
  const std::string all = ReadAll(*reader, kSector * 5);
  ASSERT_EQ(all.size(), 376 * kSector);
  EXPECT_TRUE(all.compare(0, pcm.size(), pcm) == 0);
  EXPECT_EQ(all.find_first_not_of('\0', pcm.size()), std::string::npos);
  EXPECT_EQ(reader->GetError(), VX_OK);
}

TEST_F(AudioProjectTest, ASourceThatFailsKeepsItsLengthAndReportsTheFault) {
  const std::string pcm = Pcm(44100 * 6, 3);
  struct Case {
    const char* what;
    // Empty means that the file is removed.
    std::string file;  // what stands at the path when the track is read
    // The error depends on how much is missing: 2000 bytes are less than one sector of 2352 and
    // pass as padding, while half of the audio is a read error, whether the header still claims
    // the full size or states the shorter one.
    int32_t error;
  } const cases[] = {
      {"gone", "", VX_UNRECOVERED_READ_ERROR},
      {"no longer audio", "garbage", VX_UNRECOVERED_READ_ERROR},
      {"cut short", Wave(pcm.substr(0, pcm.size() / 2), static_cast<int64_t>(pcm.size())),
       VX_UNRECOVERED_READ_ERROR},
      {"shorter than measured", Wave(pcm.substr(0, pcm.size() / 2)), VX_UNRECOVERED_READ_ERROR},
      {"short by less than a sector", Wave(pcm.substr(0, pcm.size() - 2000)), VX_OK},
  };
  for (const auto& c : cases) {
    // The intact file must be in place when the track is added, since that is when its length of 6
    // * 75 = 450 sectors is measured. The fault is put in its place afterwards.
    HostFolderTest::Put("t.wav", Wave(pcm));
    // Empties the project so that Tracks()[0] is the track of this case.
    ASSERT_EQ(project.ClearAll(), VX_OK);
    ASSERT_EQ(Add(Host("t.wav")), VX_OK);
    if (c.file.empty()) {
      std::filesystem::remove(dir_ / "t.wav");
    } else {
      HostFolderTest::Put("t.wav", c.file);
    }
    // The item is a temporary here, so the reader has to work without the caller keeping the item.
    auto reader = Projects::CreateAudioTrackItem(*project.Tracks()[0], callbacks)->CreateReader(0);
    // Even a missing source yields the full length, so the tracks behind it stay where the layout
    // put them; the fault shows in GetError() alone.
    EXPECT_EQ(ReadAll(*reader).size(), 450 * kSector) << c.what;
    EXPECT_EQ(reader->GetError(), c.error) << c.what;
  }
}

TEST_F(AudioProjectTest, WhatTheKindTakes) {
  // SetUp has already loaded the defaults, so this is the second call.
  EXPECT_EQ(project.SetDefaultOptions(), VX_NOT_ALLOWED);
  EXPECT_EQ(project.GetOptionMask(), 0x42);
  EXPECT_EQ(project.GetProjectType(), VX_PROJECT_AUDIO);
  EXPECT_EQ(project.SetIgnoreFileExist(true), VX_NOT_FOR_PROJECT_TYPE);
  EXPECT_TRUE(project.IsMediumSupported(DrvLib::MediumType::kCDR));
  EXPECT_FALSE(project.IsMediumSupported(DrvLib::MediumType::kDVDRAM));
  const PravikProjectOptions options = project.GetOptions();
  // Disc at once is the default, which is why the tests that do not set a write method get the
  // pauses counted in the layout.
  EXPECT_EQ(int32_t{options.WriteMethod}, VX_WRITE_METHOD_DAO);
  EXPECT_EQ(options.Finalize, 255);  // no option of an audio CD: it is always closed
  EXPECT_EQ(int32_t{options.CacheSize}, 0x800000);
  EXPECT_EQ(project.CreateDir(project.GetRoot(), u"x"), VX_NOT_FOR_BURNER);
}

}  // namespace
