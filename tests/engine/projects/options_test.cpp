// The options record through a project (masks and markers) and the options file.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/xml.h"
#include "project_fixture.h"
#include "projects/options_file.h"

namespace projects_test {
namespace {

using Projects::UnchangedOptions;

// The record crosses the library boundary: every field at its place.
static_assert(offsetof(PravikProjectOptions, WriteMethod) == 256);
static_assert(offsetof(PravikProjectOptions, JolietFileSystem) == 260);
static_assert(offsetof(PravikProjectOptions, Bootable) == 261);
// From 262 to the next field at 782 lie 520 bytes, room for 260 UTF-16 units with the terminating
// zero.
static_assert(offsetof(PravikProjectOptions, BootImage) == 262);
static_assert(offsetof(PravikProjectOptions, Finalize) == 782);
static_assert(offsetof(PravikProjectOptions, TestBurn) == 783);
static_assert(offsetof(PravikProjectOptions, PerformOPC) == 784);
static_assert(offsetof(PravikProjectOptions, VerifyAfterBurn) == 785);
// Four bytes at 786, not a multiple of 4, so the record has to be packed. The tests read its
// integers with a unary plus for this reason: EXPECT_EQ takes its arguments by reference, which
// cannot bind to a packed field, but can to the copy that the plus makes.
static_assert(offsetof(PravikProjectOptions, CacheSize) == 786);
static_assert(offsetof(PravikProjectOptions, UnderrunProtection) == 790);
static_assert(offsetof(PravikProjectOptions, EjectAfterBurn) == 791);
static_assert(offsetof(PravikProjectOptions, AutoErase) == 792);
static_assert(offsetof(PravikProjectOptions, RockRidgeFileSystem) == 793);
static_assert(offsetof(PravikProjectOptions, NCopies) == 794);
static_assert(offsetof(PravikProjectOptions, PadDataTracks) == 798);

std::string Label(const PravikProjectOptions& o) { return U8(o.VolumeLabel); }

// Puts a text into a fixed field of the record. N comes from the array itself, and the text must
// be shorter than N: the copy has no bound of its own, and at least one zero must remain as the
// end.
template <size_t N>
void PutText(vx_char (&field)[N], std::u16string_view text) {
  // The whole field is cleared, not just one unit after the text, so that nothing of the marker
  // text stays behind it. The round trip test compares the fields byte by byte and would see such
  // a rest.
  std::fill_n(field, N, u'\0');
  std::copy(text.begin(), text.end(), field);
}

class Options : public ProjectTest {
 protected:
  std::string Read(const std::string& name) const { return Get(name); }
  void Write(const std::string& name, const std::string& text) const {
    // The base class is named because ProjectTest::Put, which takes a size and not a text, hides
    // this one.
    HostFolderTest::Put(name, text);
  }
};

TEST_F(Options, DataProjectDefaults) {
  const PravikProjectOptions o = project.GetOptions();
  EXPECT_EQ(Label(o), "New");
  EXPECT_EQ(+o.WriteMethod, VX_WRITE_METHOD_TAO);
  EXPECT_EQ(o.JolietFileSystem, 1);
  EXPECT_EQ(o.Bootable, 0);
  EXPECT_EQ(U8(o.BootImage), "");
  EXPECT_EQ(o.Finalize, 1);
  // The sum is 0 only when each switch is 0; a marker would add 255.
  EXPECT_EQ(o.TestBurn + o.PerformOPC + o.VerifyAfterBurn, 0);
  EXPECT_EQ(+o.CacheSize, 0x800000);
  EXPECT_EQ(o.UnderrunProtection, 1);
  EXPECT_EQ(o.EjectAfterBurn, 1);
  EXPECT_EQ(o.AutoErase + o.RockRidgeFileSystem + o.PadDataTracks, 0);
  EXPECT_EQ(+o.NCopies, 1);
}

TEST_F(Options, SetTakesWhatIsNotAMarker) {
  struct Case {
    const char* name;
    // Plain function pointers are enough since the lambdas below capture nothing; the pointer's
    // type settles their auto parameters.
    void (*edit)(PravikProjectOptions&);
    void (*check)(const PravikProjectOptions&);
  };
  // The cache size is rounded down to whole sectors of 2048 bytes: 1000000 / 2048 is 488, and 488
  // * 2048 = 999424. It is also raised to at least 524288, which is 256 sectors, and a negative
  // size ends there too.
  const std::vector<Case> cases = {
      {"small cache", [](auto& o) { o.CacheSize = 1000; },
       [](const auto& o) { EXPECT_EQ(+o.CacheSize, 524288); }},
      {"cache in sectors", [](auto& o) { o.CacheSize = 1000000; },
       [](const auto& o) { EXPECT_EQ(+o.CacheSize, 999424); }},
      {"negative cache", [](auto& o) { o.CacheSize = -7; },
       [](const auto& o) { EXPECT_EQ(+o.CacheSize, 524288); }},
      {"write method out of range", [](auto& o) { o.WriteMethod = 3; },
       [](const auto& o) { EXPECT_EQ(+o.WriteMethod, VX_WRITE_METHOD_TAO); }},
      {"write method", [](auto& o) { o.WriteMethod = VX_WRITE_METHOD_DAO96; },
       [](const auto& o) { EXPECT_EQ(+o.WriteMethod, VX_WRITE_METHOD_DAO96); }},
      {"label", [](auto& o) { PutText(o.VolumeLabel, u"Disc"); },
       [](const auto& o) { EXPECT_EQ(Label(o), "Disc"); }},
      {"switches", [](auto& o) { o.TestBurn = o.AutoErase = o.RockRidgeFileSystem = 7; },
       [](const auto& o) {
         // 7 is neither 0 nor the marker 255, so it counts as on and is stored as 1.
         EXPECT_EQ(o.TestBurn, 1);
         EXPECT_EQ(o.AutoErase, 1);
         EXPECT_EQ(o.RockRidgeFileSystem, 1);
       }},
      {"copies", [](auto& o) { o.NCopies = 0; }, [](const auto& o) { EXPECT_EQ(+o.NCopies, 0); }},
      {"markers only", [](auto&) {},
       [](const auto& o) {
         EXPECT_EQ(Label(o), "New");
         EXPECT_EQ(+o.CacheSize, 0x800000);
         EXPECT_EQ(o.EjectAfterBurn, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one project. Without the reset the label "Disc" of an earlier case would
    // survive the last one, whose markers change nothing, and "New" would not be found.
    project.SetDefaultOptions();
    // Starting from markers alone leaves the edited field as the single one the project may take
    // over.
    PravikProjectOptions o = UnchangedOptions();
    c.edit(o);
    EXPECT_EQ(project.SetOptions(o), VX_OK);
    c.check(project.GetOptions());
  }
}

TEST_F(Options, TheMaskHidesAndProtectsWhatAKindDoesNotUse) {
  project.mask = 0x42;  // write method and ejecting, as an audio compilation
  PravikProjectOptions o = UnchangedOptions();
  PutText(o.VolumeLabel, u"Other");
  // Real values, not markers, so that when they have no effect it is the mask that stopped them.
  o.JolietFileSystem = o.RockRidgeFileSystem = o.Bootable = 0;
  o.EjectAfterBurn = 0;
  o.TestBurn = 1;
  project.SetOptions(o);
  const PravikProjectOptions got = project.GetOptions();
  EXPECT_TRUE(Projects::IsUnchangedText(got.VolumeLabel));
  EXPECT_TRUE(Projects::IsUnchangedText(got.BootImage));
  EXPECT_EQ(got.JolietFileSystem, 255);
  EXPECT_EQ(got.RockRidgeFileSystem, 255);
  EXPECT_EQ(got.Bootable, 255);
  EXPECT_EQ(got.Finalize, 255);
  EXPECT_EQ(got.VerifyAfterBurn, 255);
  EXPECT_EQ(got.PadDataTracks, 255);
  EXPECT_EQ(got.EjectAfterBurn, 0);
  // TestBurn can be set and read under 0x42, unlike the hidden switches above.
  EXPECT_EQ(got.TestBurn, 1);
  EXPECT_EQ(+got.WriteMethod, VX_WRITE_METHOD_TAO);
  // What the mask hid was not changed underneath.
  project.mask = 0x1FF;
  // With all nine bits back the stored values show again: "Other" and the 0 for Joliet were
  // dropped when they were set, not merely hidden when read.
  EXPECT_EQ(Label(project.GetOptions()), "New");
  EXPECT_EQ(project.GetOptions().JolietFileSystem, 1);
}

TEST_F(Options, AContinuedDiscIsNeverErased) {
  PravikProjectOptions o = UnchangedOptions();
  o.AutoErase = 1;
  project.SetOptions(o);
  EXPECT_EQ(project.GetOptions().AutoErase, 1);
  // The project takes ownership of the disc ID. From here on AutoErase is reported as a marker,
  // although 1 was set before.
  project.SetImportedDiscID(std::make_unique<DrvLib::SingleDiscID>());
  EXPECT_EQ(project.GetOptions().AutoErase, 255);
  // The same record with AutoErase = 1 once more; this time it must have no effect.
  project.SetOptions(o);
  project.SetImportedDiscID(nullptr);
  // Without the imported disc the switch is visible again, and it is off: neither the 1 set before
  // the import nor the one set during it comes back.
  EXPECT_EQ(project.GetOptions().AutoErase, 0);
}

TEST_F(Options, FileRoundTripKeepsValuesAndMarkers) {
  PravikProjectOptions o = UnchangedOptions();
  // 127 units and the terminating zero fill the 128 units (256 bytes) in front of WriteMethod, the
  // longest label that fits.
  const std::u16string label(127, u'L');
  PutText(o.VolumeLabel, label);
  PutText(o.BootImage, u"/boot/\u00e9t\u00e9.img");
  o.WriteMethod = VX_WRITE_METHOD_DAO96;
  o.CacheSize = 0x800000;
  o.NCopies = 3;
  o.JolietFileSystem = 0;
  o.Bootable = 1;
  // AutoErase, Finalize and the rest stay markers.
  const KWideString path = Host("opts.xml");
  ASSERT_EQ(Projects::SaveProjectOptions(o, path), VX_OK);
  const std::string text = Read("opts.xml");
  EXPECT_NE(text.find("<AutoErase>255</AutoErase>"), std::string::npos) << text;
  EXPECT_NE(text.find("<WriteMethod>DAO96</WriteMethod>"), std::string::npos);
  EXPECT_NE(text.find("<CacheSize>8388608</CacheSize>"), std::string::npos);
  EXPECT_NE(text.find("<NCopies>3</NCopies>"), std::string::npos);

  PravikProjectOptions loaded;
  ASSERT_EQ(Projects::LoadProjectOptions(loaded, path), VX_OK);
  // Compares raw bytes up to Reserved, so what follows the end of each text must match as well,
  // and the loader has to leave zeros there as PutText does.
  EXPECT_EQ(std::memcmp(&loaded, &o, offsetof(PravikProjectOptions, Reserved)), 0);

  // Through a project: the markers leave the project's values as they were.
  PravikProjectOptions erase = UnchangedOptions();
  // Both values differ from the defaults (AutoErase 0, Finalize 1). If loading reset a field with
  // a marker to its default, the checks below would notice.
  erase.AutoErase = 1;
  erase.Finalize = 0;
  project.SetOptions(erase);
  ASSERT_EQ(project.LoadOptionsFromFile(path), VX_OK);
  const PravikProjectOptions got = project.GetOptions();
  EXPECT_EQ(got.AutoErase, 1);
  EXPECT_EQ(got.Finalize, 0);
  EXPECT_EQ(+got.NCopies, 3);
  EXPECT_EQ(U8(got.VolumeLabel), U8(label));
  EXPECT_EQ(U8(got.BootImage), U8(u"/boot/\u00e9t\u00e9.img"));

  // A project saves what it reports: a marker where its kind does not use a field.
  project.mask = 0x42;
  // Under this mask GetOptions gives the label as a marker, which the file holds as the text
  // BS_NDEF; a switch is written as 255 instead.
  ASSERT_EQ(project.SaveOptionsToFile(path), VX_OK);
  EXPECT_NE(Read("opts.xml").find("<VolumeLabel>BS_NDEF</VolumeLabel>"), std::string::npos);
}

TEST_F(Options, FileValuesAsWritten) {
  struct Case {
    const char* element;
    const char* text;
    void (*check)(const PravikProjectOptions&);
  };
  // Must outlive the table, which keeps just the pointer from c_str().
  const std::string longLabel(200, 'x');
  // The reader works on the bare record, so no project limits apply and -42 stays a cache size.
  // Method names are case-sensitive, and an unknown one gives 0. Numbers skip leading blanks, stop
  // at the first character that is no digit, give 0 without digits and are clamped to the 32-bit
  // range. A switch keeps 255 as its marker, while another value such as 2 becomes 1.
  const std::vector<Case> cases = {
      {"WriteMethod", "Unknown", [](const auto& o) { EXPECT_EQ(+o.WriteMethod, 0); }},
      {"WriteMethod", "dao", [](const auto& o) { EXPECT_EQ(+o.WriteMethod, 0); }},
      {"WriteMethod", "DAO", [](const auto& o) { EXPECT_EQ(+o.WriteMethod, 1); }},
      {"CacheSize", "  -42xyz", [](const auto& o) { EXPECT_EQ(+o.CacheSize, -42); }},
      {"CacheSize", "abc", [](const auto& o) { EXPECT_EQ(+o.CacheSize, 0); }},
      {"NCopies", "99999999999", [](const auto& o) { EXPECT_EQ(+o.NCopies, INT32_MAX); }},
      {"NCopies", "-99999999999", [](const auto& o) { EXPECT_EQ(+o.NCopies, INT32_MIN); }},
      {"TestBurn", "2", [](const auto& o) { EXPECT_EQ(o.TestBurn, 1); }},
      {"TestBurn", "255", [](const auto& o) { EXPECT_EQ(o.TestBurn, 255); }},
      {"TestBurn", "0", [](const auto& o) { EXPECT_EQ(o.TestBurn, 0); }},
      {"VolumeLabel", longLabel.c_str(),
       [](const auto& o) { EXPECT_EQ(Label(o), std::string(127, 'x')); }},
      // Not UTF-8: Windows-1252.
      {"VolumeLabel", "Caf\xe9", [](const auto& o) { EXPECT_EQ(Label(o), "Caf\xc3\xa9"); }},
      {"VolumeLabel", "A &amp; B", [](const auto& o) { EXPECT_EQ(Label(o), "A & B"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.text);
    std::istringstream in(std::string("<PravikProjectOptions><") + c.element + ">" + c.text + "</" +
                          c.element + "></PravikProjectOptions>");
    PravikProjectOptions o;
    ASSERT_EQ(Projects::ReadProjectOptions(o, in), VX_OK);
    c.check(o);
  }
  // A saved write method that is none of the three.
  PravikProjectOptions o = UnchangedOptions();
  // Reading "Unknown" gives 0, as the first case above shows, so such a value does not survive a
  // round trip.
  o.WriteMethod = 7;
  std::ostringstream out;
  ASSERT_TRUE(Projects::WriteProjectOptions(o, out));
  EXPECT_NE(out.str().find("<WriteMethod>Unknown</WriteMethod>"), std::string::npos);
}

TEST_F(Options, AHandWrittenFileIsTaken) {
  // The element Comment is no option and must not make the load fail; neither may the tab or the
  // blanks around the number.
  Write("hand.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<PravikProjectOptions>\n"
        "    <Comment>made by hand</Comment>\n"
        "    <VolumeLabel>Holiday 2024</VolumeLabel>\n"
        "\t<WriteMethod>DAO</WriteMethod>\n"
        "    <CacheSize> 4194304 </CacheSize>\n"
        "    <EjectAfterBurn>0</EjectAfterBurn>\n"
        "    <VerifyAfterBurn>1</VerifyAfterBurn>\n"
        "</PravikProjectOptions>\n");
  ASSERT_EQ(project.LoadOptionsFromFile(Host("hand.xml")), VX_OK);
  const PravikProjectOptions o = project.GetOptions();
  EXPECT_EQ(Label(o), "Holiday 2024");
  EXPECT_EQ(+o.WriteMethod, VX_WRITE_METHOD_DAO);
  EXPECT_EQ(+o.CacheSize, 4194304);
  EXPECT_EQ(o.EjectAfterBurn, 0);
  EXPECT_EQ(o.VerifyAfterBurn, 1);
  // What the file does not give arrives as 0.
  EXPECT_EQ(o.JolietFileSystem, 0);
  // Finalize and NCopies are 1 by default, so the 0 shows that a missing element overwrites the
  // project's value. To keep a value the file has to hold its marker.
  EXPECT_EQ(o.Finalize, 0);
  EXPECT_EQ(+o.NCopies, 0);
  EXPECT_EQ(U8(o.BootImage), "");
}

TEST_F(Options, FilesThatCannotBeUsedLeaveTheOptionsAlone) {
  Write("foreign.xml", "<compilation><VolumeLabel>X</VolumeLabel></compilation>");
  // Cut off inside the closing tag: the label was already complete, yet none of it may reach the
  // project.
  Write("broken.xml", "<PravikProjectOptions><VolumeLabel>X</Volume");
  Write("empty.xml", "");
  // One byte over the size limit.
  Write("big.xml", std::string(XmlNode::kMaxDocumentBytes + 1, ' '));
  MakeFolder("folder.xml");
  struct Case {
    const char* file;
    int32_t result;
  };
  // What opens but cannot be parsed as an options document is an invalid format; a folder under
  // the name is reported like a missing file.
  const std::vector<Case> cases = {
      {"foreign.xml", VX_INVALID_FORMAT},   {"broken.xml", VX_INVALID_FORMAT},
      {"empty.xml", VX_INVALID_FORMAT},     {"big.xml", VX_INVALID_FORMAT},
      {"missing.xml", VX_CANNOT_OPEN_FILE}, {"folder.xml", VX_CANNOT_OPEN_FILE},
  };
  const PravikProjectOptions before = project.GetOptions();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(project.LoadOptionsFromFile(Host(c.file)), c.result);
    const PravikProjectOptions after = project.GetOptions();
    // The whole record is compared, Reserved included, so GetOptions has to fill those bytes alike
    // on each call.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  }
}

TEST_F(Options, ASaveThatFailsSaysSoAndLeavesTheOldFile) {
  // The save does not create missing folders.
  EXPECT_EQ(project.SaveOptionsToFile(Host("no/such/folder/o.xml")), VX_CANNOT_CREATE_FILE);
  Write("old.xml", "old");
  // Without the write permission no file can be created in the folder, but old.xml itself could
  // still be overwritten in place. The failure expected below therefore requires a save that first
  // needs a new file in the folder. Read and search permission stay so that old.xml can be read
  // back.
  std::filesystem::permissions(
      dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool writable = std::ofstream(dir_ / "probe").good();  // root writes anyway
  if (!writable) {
    EXPECT_EQ(project.SaveOptionsToFile(Host("old.xml")), VX_CANNOT_CREATE_FILE);
    EXPECT_EQ(Read("old.xml"), "old");
  }
  // The permissions return before the last save, which must now replace the old content.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
  EXPECT_EQ(project.SaveOptionsToFile(Host("old.xml")), VX_OK);
  EXPECT_NE(Read("old.xml").find("<VolumeLabel>New</VolumeLabel>"), std::string::npos);
}

}  // namespace
}  // namespace projects_test
