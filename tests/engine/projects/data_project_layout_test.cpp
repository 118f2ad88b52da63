// What a layout takes from the data project: the files in their order with their addresses,
// the prepared state that every change clears, and the tasks made only for the device, medium
// and write method that the layout was made for.
#include <gtest/gtest.h>

#include <functional>

#include "jobs/task_list.h"
#include "project_fixture.h"

namespace projects_test {
namespace {

using Slots = CallBacks::Registrations;

// AddNamed and Collected work on the fixture's one project, so what a test adds with the first
// shows up in the next call of the second, in the order in which a layout would take the files.
class DataProjectLayout : public ProjectTest {
 protected:
  // Collects anew on each call and gives paths, not bare names. Two backslashes lead, then come
  // the folders: z in the root reads \\z, and a1 in folder a reads \\a\a1.
  std::vector<std::string> Collected() {
    Projects::DataProject::FileList files;
    project.CollectFiles(files, project.GetRoot());
    std::vector<std::string> names;
    for (const auto* file : files) names.push_back(U8(file->GetPath()));
    return names;
  }
  // A failed assertion leaves this helper but not the test that called it, which goes on without
  // the file. The name serves both the host file and the entry in the compilation.
  void AddNamed(FileSys::Directory& folder, const std::string& name, size_t bytes = 1) {
    ASSERT_EQ(project.AddFile(folder, Put(name, bytes), KWideString::FromHost(name), 0), VX_OK);
  }
};

// Folder b is made before a, and a2 is added after the folder deep, so the expected list cannot
// come from the order of the calls. Folders are taken by name, and a2 still precedes d1 because a
// folder's own files are listed before the walk goes down.
TEST_F(DataProjectLayout, FilesOfAFolderComeBeforeThoseOfItsSubFolders) {
  FileSys::Directory& root = project.GetRoot();
  ASSERT_EQ(project.CreateDir(root, u"b"), VX_OK);
  ASSERT_EQ(project.CreateDir(root, u"a"), VX_OK);
  AddNamed(root, "z");
  AddNamed(Folder(u"\\b"), "b1");
  AddNamed(Folder(u"\\a"), "a1");
  ASSERT_EQ(project.CreateDir(Folder(u"\\a"), u"deep"), VX_OK);
  AddNamed(Folder(u"\\a\\deep"), "d1");
  AddNamed(Folder(u"\\a"), "a2");
  EXPECT_EQ(Collected(), (std::vector<std::string>{"\\\\z", "\\\\a\\a1", "\\\\a\\a2",
                                                   "\\\\a\\deep\\d1", "\\\\b\\b1"}));
}

// The six files laid out from sector 100 land at 100, 101, 102, 103, 105 and 107 and take 12
// sectors together.
TEST_F(DataProjectLayout, AddressesTakeWholeSectorsAndAnEmptyFileOne) {
  struct Case {
    size_t bytes;
    uint32_t sectors;
  };
  // The sizes stand on both sides of the 2048-byte sector: 2048 fills one, 2049 needs a second,
  // and 10000 runs into a fifth because four hold 8192. The empty file gets a sector too, so no
  // two of these files share an address.
  const std::vector<Case> cases = {{0, 1}, {1, 1}, {2048, 1}, {2049, 2}, {4096, 2}, {10000, 5}};
  Projects::DataProject::FileList files;
  for (size_t i = 0; i < cases.size(); ++i) {
    AddNamed(project.GetRoot(), "f" + std::to_string(i), cases[i].bytes);
  }
  project.CollectFiles(files, project.GetRoot());
  // A file from a session on the disc keeps its place and takes none.
  auto old = FileSys::NewFile(KWideString(), FileSys::FileTimes(), 0, 5000);
  old->SetAddress(77);
  // Taken before the move below hands the node to the folder. The pointer old is empty after that,
  // while the node stays where it is and this reference goes on naming it.
  FileSys::File& kept = *old;
  project.GetRoot().AddChild(u"old", std::move(old));
  // Put in by hand between f1 and f2, because the list was collected before this node joined the
  // tree. If its 5000 bytes were counted, f2 would start three sectors later and the total would
  // be 15 instead of 12.
  files.insert(files.begin() + 2, &kept);

  uint32_t expected = 0;
  for (const auto& c : cases) expected += c.sectors;
  // The result is the number of sectors handed out, 12, and not the address after the last one,
  // 112.
  EXPECT_EQ(project.AssignAddresses(files, 100), expected);
  EXPECT_EQ(kept.GetAddress(), 77);
  int32_t address = 100;
  for (size_t i = 0; i < cases.size(); ++i) {
    const FileSys::File* file =
        project.GetRoot().FindFile(u"f" + KWideString::FromHost(std::to_string(i)));
    EXPECT_EQ(file->GetAddress(), address) << i;
    address += static_cast<int32_t>(cases[i].sectors);
  }
}

TEST_F(DataProjectLayout, BurnItemsFollowTheFileSystemsHeadInFileOrder) {
  FileSys::Directory& root = project.GetRoot();
  AddNamed(root, "a", 5000);
  // The part runs from byte 4096 to 8193 of 10000. Its own length sets the size of its item: two
  // sectors hold 4096 bytes and the last byte takes a third, where the whole file would need five.
  ASSERT_EQ(project.AddFileEx(root, Put("b", 10000), u"b", 0, 4096, 4097), VX_OK);
  Projects::DataProject::FileList files;
  project.CollectFiles(files, root);
  FileSys::FileSysImage& image = project.Image();
  // The list belongs to the project. It holds the head, then the files in the order given, then an
  // item of as many sectors as the third argument says, and the tail last.
  const BurnItemList& items = project.BuildBurnItems(image, files, 150);
  ASSERT_EQ(items.GetCount(), 5u);
  EXPECT_EQ(items[0].GetSectorCount(), image.GetHeadSize());
  EXPECT_EQ(U8(items[1].GetName()), "a");
  EXPECT_EQ(items[1].GetSectorCount(), 3);
  EXPECT_EQ(items[2].GetSectorCount(), 3) << "4097 bytes of the part";
  EXPECT_EQ(items[3].GetSectorCount(), 150);
  EXPECT_EQ(items[4].GetSectorCount(), 0) << "no tail yet";
  // Building again adds to the same list: head, two files and tail are four more, and 5 + 4 = 9. A
  // count of zero adds no item for the gap, while a tail of zero sectors is still an item.
  EXPECT_EQ(project.BuildBurnItems(image, files, 0).GetCount(), 9u) << "appended, no pregap";
}

// The arrangement callback answers by this function of the two file names.
std::function<bool(const std::string&, const std::string&)> gBefore;
// The questions of later collections are added to those of earlier ones, so a test that checks
// them has to clear this list first.
std::vector<std::pair<std::string, std::string>> gAsked;

// The answer 1 puts a before b. This is a plain function and is registered with no user pointer,
// so the rule it follows and the record it keeps are globals. The names are noted in the order in
// which the sort passes them.
uint8_t Compare(const TFileEntryData* a, const TFileEntryData* b, void*) {
  const std::string first = U8(a->FileName), second = U8(b->FileName);
  gAsked.emplace_back(first, second);
  return gBefore(first, second) ? 1 : 0;
}

// Forty names are more than one run of 32, so both stages of the sort take part: insertion inside
// the runs f00 to f31 and f32 to f39, then the merge of the two.
TEST_F(DataProjectLayout, FilesAreArrangedStablyByTheCallersComparison) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "f%02d", i);
    names.push_back(name);
    AddNamed(project.GetRoot(), name);
  }
  // Without a comparison the folder's order stays, and nothing is asked.
  auto collected = Collected();
  ASSERT_EQ(collected.size(), 40u);
  EXPECT_EQ(collected.front(), "\\\\f00");

  // From here on a collection calls Compare, so gBefore must hold a function before Collected
  // runs: calling an empty std::function throws.
  callbacks.Set<&Slots::compareFilesForArrangement>(&Compare, nullptr);
  // "Always before": runs of 32 reverse, the merge then takes every later candidate first.
  gBefore = [](const std::string&, const std::string&) { return true; };
  collected = Collected();
  std::vector<std::string> expected;
  // Each new name passes all earlier ones of its run, which turns the runs into f31 to f00 and f39
  // to f32. The merge then empties the second run before it touches the first.
  for (int i = 39; i >= 32; --i) expected.push_back("\\\\" + names[i]);
  for (int i = 31; i >= 0; --i) expected.push_back("\\\\" + names[i]);
  EXPECT_EQ(collected, expected);

  // A real order, ties kept in the order they came: by the last digit only.
  gBefore = [](const std::string& a, const std::string& b) { return a.back() < b.back(); };
  collected = Collected();
  expected.clear();
  // Each digit gathers four names in their old order, for example f03, f13, f23 and f33. The
  // comparison is strict, so two names with the same digit answer no both ways and neither passes
  // the other, even where they come from different runs.
  for (char digit = '0'; digit <= '9'; ++digit) {
    for (const auto& name : names) {
      if (name.back() == digit) expected.push_back("\\\\" + name);
    }
  }
  EXPECT_EQ(collected, expected);

  // Up to 32 entries: each new one is asked against the earlier ones from the end back (the
  // folder gives a, b, c).
  project.ClearAll();
  for (const char* name : {"c", "a", "b"}) AddNamed(project.GetRoot(), name);
  // Drops the questions asked by the two sorts of forty names.
  gAsked.clear();
  gBefore = [](const std::string& a, const std::string& b) { return a > b; };
  EXPECT_EQ(Collected(), (std::vector<std::string>{"\\\\c", "\\\\b", "\\\\a"}));
  // The later entry is the first name of a pair. First b is asked against a and goes ahead of it,
  // giving b, a; then c is asked against a at the end, next against b, and lands in front.
  EXPECT_EQ(gAsked,
            (std::vector<std::pair<std::string, std::string>>{{"b", "a"}, {"c", "a"}, {"c", "b"}}));
}

// ---- The prepared state --------------------------------------------------------------------

TEST_F(DataProjectLayout, EveryChangeThatShapesTheLayoutClearsThePreparedState) {
  const KWideString source = Put("a.txt", 10);
  NamedDevice drive(u"D:");
  struct Case {
    const char* name;
    std::function<void(TestProject&)> change;
    bool clears;
  };
  // Turns an edit of one field into a change of the project. Starting from UnchangedOptions leaves
  // the other settings as they are, so the outcome of a row depends on that field alone.
  const auto options = [](auto edit) {
    return [edit](TestProject& p) {
      PravikProjectOptions o = Projects::UnchangedOptions();
      edit(o);
      p.SetOptions(o);
    };
  };
  // The paths used here rest on the tree that the loop builds for each row: a file a.txt and a
  // folder d in the root. The strings are copied with their terminator, hence 2 characters for X
  // and 6 for b.img.
  const std::vector<Case> cases = {
      {"clear all", [](TestProject& p) { p.ClearAll(); }, true},
      {"add file", [&](TestProject& p) { p.AddFile(p.GetRoot(), source, u"b", 0); }, true},
      {"add part", [&](TestProject& p) { p.AddFileEx(p.GetRoot(), source, u"b", 0, 1, 2); }, true},
      {"create dir", [](TestProject& p) { p.CreateDir(p.GetRoot(), u"x"); }, true},
      {"remove", [](TestProject& p) { p.RemoveFileByPath(u"", u"a.txt"); }, true},
      {"rename", [](TestProject& p) { p.RenameFileByPath(u"\\a.txt", u"\\b.txt"); }, true},
      {"move", [](TestProject& p) { p.RenameFileByPath(u"\\a.txt", u"\\d\\a.txt"); }, true},
      {"rename dir", [](TestProject& p) { p.RenameDirByPath(u"\\d", u"\\e"); }, true},
      {"attributes", [](TestProject& p) { p.SetFileAttrByPath(u"\\a.txt", 0x02); }, true},
      {"times",
       [](TestProject& p) { p.SetFileTimesByPath(u"\\a.txt", FileSys::FileTimes(1, 2, 3)); }, true},
      {"user value", [](TestProject& p) { p.SetFileUserParam(u"\\a.txt", 5); }, true},
      {"attribute",
       [](TestProject& p) {
         // Even an attribute put on the root folder, with no file touched, counts as a change.
         p.AddNodeAttribute(p.GetRoot(), Projects::PartialFileAttr::kKey,
                            std::make_unique<Projects::PartialFileAttr>(1));
       },
       true},
      {"import", [](TestProject& p) { p.ImportSession(p.GetRoot()); }, true},
      {"defaults", [](TestProject& p) { p.SetDefaultOptions(); }, true},
      {"label", options([](auto& o) { std::copy_n(u"X", 2, o.VolumeLabel); }), true},
      {"write method", options([](auto& o) { o.WriteMethod = VX_WRITE_METHOD_DAO; }), true},
      {"joliet", options([](auto& o) { o.JolietFileSystem = 0; }), true},
      {"boot image", options([](auto& o) { std::copy_n(u"b.img", 6, o.BootImage); }), true},
      {"auto erase", options([](auto& o) { o.AutoErase = 1; }), true},
      {"finalize", options([](auto& o) { o.Finalize = 0; }), true},
      // What only the job reads leaves the layout standing.
      {"test burn", options([](auto& o) { o.TestBurn = 1; }), false},
      {"cache", options([](auto& o) { o.CacheSize = 0x100000; }), false},
      {"copies", options([](auto& o) { o.NCopies = 3; }), false},
      {"eject", options([](auto& o) { o.EjectAfterBurn = 0; }), false},
      {"verify", options([](auto& o) { o.VerifyAfterBurn = 1; }), false},
      {"same label", options([](auto& o) { std::copy_n(u"New", 4, o.VolumeLabel); }), false},
      {"ignore switch", [](TestProject& p) { p.SetIgnoreFileExist(true); }, false},
      // The file-time defaults date the folders a layout writes, not only the nodes to come.
      {"file times",
       [](TestProject& p) {
         // None of the flags that replace a time is set, yet the setting differs from the one in
         // force, and that is enough to clear the layout.
         TFileTimeExData times{};
         times.Enabled = 1;
         p.SetFileTimeEx(times);
       },
       true},
      {"same file times", [](TestProject& p) { p.SetFileTimeEx(TFileTimeExData{}); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the row before has changed. The last row depends on it: it sets empty file times
    // right after a row that enabled them, and would count as a change if those were still in
    // force.
    project.SetDefaultOptions();
    project.ClearAll();
    ASSERT_EQ(project.AddFile(project.GetRoot(), source, u"a.txt", 0), VX_OK);
    ASSERT_EQ(project.CreateDir(project.GetRoot(), u"d"), VX_OK);
    ASSERT_EQ(project.PrepareForDevice(drive), VX_OK);
    // Without this check, a row that expects a cleared state could pass on a project that was
    // never prepared.
    ASSERT_TRUE(project.IsPreparedFor(drive));
    c.change(project);
    EXPECT_EQ(project.IsPrepared(), !c.clears);
  }
}

TEST_F(DataProjectLayout, TasksOnlyForTheDeviceMediumAndMethodOfTheLayout) {
  NamedDevice drive(u"D:"), image(u"#"), other(u"E:");
  std::unique_ptr<Projects::TaskList> tasks;
  EXPECT_EQ(project.PrepareForDevice(drive), VX_NOT_ALLOWED) << "an empty compilation";

  ASSERT_EQ(project.AddFile(project.GetRoot(), Put("a", 3), u"a", 0), VX_OK);
  EXPECT_EQ(project.CreateWriteTasks(drive, tasks), VX_NOT_ALLOWED) << "never prepared";

  // A layout for the image recorder is no layout for a drive.
  ASSERT_EQ(project.PrepareForDevice(image), VX_OK);
  EXPECT_EQ(project.CreateWriteTasks(drive, tasks), VX_NOT_ALLOWED);
  EXPECT_EQ(project.CreateWriteTasks(other, tasks), VX_NOT_ALLOWED);
  // Nor for another disc in the drive, or another write method.
  ASSERT_EQ(project.PrepareForDevice(drive), VX_OK);
  // The device object stays the same and only its medium differs, so the layout has to remember
  // the type of the medium as well as the device.
  drive.code = DrvLib::MediumType::kDVDPlusR;
  EXPECT_EQ(project.CreateWriteTasks(drive, tasks), VX_NOT_ALLOWED);
  drive.code = DrvLib::MediumType::kCDR;
  // The refusals came before tasks of any kind were asked for, so the record of such calls is
  // still empty.
  EXPECT_TRUE(project.taskCalls.empty());

  ASSERT_EQ(project.PrepareForDevice(drive), VX_OK);
  ASSERT_EQ(project.CreateWriteTasks(drive, tasks), VX_OK);
  ASSERT_NE(tasks, nullptr);
  EXPECT_NE(tasks->Verifier(), nullptr);
  // No option has been set so far, so this and the checks below show the defaults: track at once,
  // a real burn, a finalized disc, underrun protection, and no limit for the end address.
  EXPECT_EQ(project.taskCalls, std::vector<std::string>{"TAO"});
  EXPECT_FALSE(project.lastParams.testWrite);
  EXPECT_TRUE(project.lastParams.finalize);
  EXPECT_TRUE(project.lastParams.underrunProtection);
  EXPECT_EQ(project.lastParams.startAddress, 0);
  EXPECT_EQ(project.lastParams.endAddressLimit, Projects::WriteTaskParams::kNoLimit);

  // Session at once; a kind's failure is passed on, with the list left in place.
  PravikProjectOptions o = Projects::UnchangedOptions();
  // A new method clears the layout, which is why the project is prepared again below. The test
  // burn switch alone would have left it standing.
  o.WriteMethod = VX_WRITE_METHOD_DAO;
  o.TestBurn = 1;
  project.SetOptions(o);
  ASSERT_EQ(project.PrepareForDevice(drive), VX_OK);
  project.taskResult = VX_TOO_MUCH_DATA;
  EXPECT_EQ(project.CreateWriteTasks(drive, tasks), VX_TOO_MUCH_DATA);
  // The record has grown by DAO, so the error came from making the tasks and not from a refusal
  // ahead of it.
  EXPECT_EQ(project.taskCalls, (std::vector<std::string>{"TAO", "DAO"}));
  EXPECT_TRUE(project.lastParams.testWrite);
  EXPECT_NE(tasks, nullptr);

  // The log says why.
  const std::string text = U8(log.Contents());
  // The refusals above return a bare VX_NOT_ALLOWED, and the reason can be read in the log.
  EXPECT_NE(text.find("Error: project is not prepared."), std::string::npos);
}

}  // namespace
}  // namespace projects_test
