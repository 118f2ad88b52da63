// The data project's tree: files, parts of files and folders from the host, folders made from
// source paths, names, and the events raised while the compilation grows.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/local_files.h"

#include "project_fixture.h"

namespace projects_test {
namespace {

using Slots = CallBacks::Registrations;

// Keeps the AddFile and CreateDir events as lines of text in the order they are raised, so a test
// can compare what the caller was told with what stands in the tree.
class DataProjectTree : public ProjectTest {
 protected:
  // The base class sets up first, then the two callbacks are registered for the whole test. A test
  // may register its own in their place.
  void SetUp() override {
    ProjectTest::SetUp();
    // The plus sign turns the lambda into a plain function pointer. Such a lambda can capture
    // nothing, so the fixture travels as the user pointer and is cast back inside.
    callbacks.Set<&Slots::addFile>(
        +[](const vx_char* path, const vx_char* joliet, const vx_char*, const vx_char*, double,
            double size, void* user) {
          // The line holds the source path on the host, the name in the compilation and the size
          // as a whole number, for example AddFile, the path, a.txt and 3.
          static_cast<DataProjectTree*>(user)->events.push_back(
              "AddFile " + U8(path) + " " + U8(joliet) + " " + std::to_string(int64_t(size)));
        },
        this);
    callbacks.Set<&Slots::createDir>(
        +[](const vx_char* name, const vx_char*, const vx_char*, const vx_char*, void* user) {
          static_cast<DataProjectTree*>(user)->events.push_back("CreateDir " + U8(name));
        },
        this);
  }
  std::string Rel(const KWideString& host) const {
    return U8(host).substr(dir_.string().size() + 1);
  }

  std::vector<std::string> events;
};

TEST_F(DataProjectTree, SavePathMakesTheSourcesFoldersAndLeavesDotsOut) {
  struct Case {
    const char* name;
    std::string source;  // below the test folder
    int32_t savePath;
    std::vector<std::string> folders;  // the path of the file's folder below the root
  };
  // A folder that the path enters and leaves again with two dots is not made: data/x/../docs gives
  // data and docs. The parent is found after the dots are resolved, so data/docs/x/.. still yields
  // docs and not x.
  const std::vector<Case> cases = {
      {"whole", "data/docs/a.txt", VX_SAVE_PATH_WHOLE, {"data", "docs"}},
      {"parent only", "data/docs/a.txt", VX_SAVE_PATH_PARENT_ONLY, {"docs"}},
      {"none", "data/docs/a.txt", VX_SAVE_PATH_NONE, {}},
      {"dot", "data/./docs/./a.txt", VX_SAVE_PATH_WHOLE, {"data", "docs"}},
      {"dot dot", "data/x/../docs/a.txt", VX_SAVE_PATH_WHOLE, {"data", "docs"}},
      {"parent of dot dot", "data/docs/x/../a.txt", VX_SAVE_PATH_PARENT_ONLY, {"docs"}},
  };
  // The folders named x must exist on the host although no row expects them in the tree: a path
  // such as data/x/../docs can be opened only if x is there.
  std::filesystem::create_directories(dir_ / "data/x");
  std::filesystem::create_directories(dir_ / "data/docs/x");
  Put("data/docs/a.txt", 5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    project.ClearAll();
    const KWideString source = Host(c.source);
    ASSERT_EQ(project.AddFile(project.GetRoot(), source, u"a.txt", c.savePath), VX_OK);
    // The host folders above the test folder come too with the whole path; start below them.
    const FileSys::Directory* folder = &project.GetRoot();
    if (c.savePath == VX_SAVE_PATH_WHOLE) {
      // Walks down the folders of the test folder's own path, without the root of the file system,
      // since a whole path brings these along. For /tmp/t that would be tmp and then t.
      for (const auto& part : std::filesystem::path(dir_).relative_path()) {
        folder = folder->FindDirectory(KWideString::FromHost(part.string()));
        ASSERT_NE(folder, nullptr);
      }
    }
    for (const auto& name : c.folders) {
      // The comparison is with the complete content of the folder, so a stray folder for a dot or
      // for x would fail here, as would the file if it were placed too high.
      ASSERT_EQ(Names(*folder), std::vector<std::string>{name + "/"});
      folder = folder->FindDirectory(KWideString::FromHost(name));
    }
    EXPECT_EQ(Names(*folder), std::vector<std::string>{"a.txt"});
  }
}

// The folder has to be announced before the file that goes into it, and the check of the events
// holds that order.
TEST_F(DataProjectTree, SavePathRaisesCreateDirAndStopsAtAFileInTheWay) {
  const KWideString source = Put("data/docs/a.txt", 3);
  ASSERT_EQ(project.AddFile(project.GetRoot(), source, u"a.txt", VX_SAVE_PATH_PARENT_ONLY), VX_OK);
  EXPECT_EQ(events,
            (std::vector<std::string>{"CreateDir docs", "AddFile " + U8(source) + " a.txt 3"}));

  // "docs" exists as a file where the folder would go: 9, nothing added.
  project.ClearAll();
  // This file lies beside data on the host. In the compilation it takes the name docs, the one
  // that the folder made from the source path needs.
  const KWideString blocker = Put("docs", 1);
  ASSERT_EQ(project.AddFile(project.GetRoot(), blocker, u"docs", VX_SAVE_PATH_NONE), VX_OK);
  EXPECT_EQ(project.AddFile(project.GetRoot(), source, u"a.txt", VX_SAVE_PATH_PARENT_ONLY),
            VX_INVALID_DESTINATION_PATH);
  EXPECT_EQ(Names(project.GetRoot()), std::vector<std::string>{"docs"});
}

// A length of -1 means up to the end of the file. The 100-byte source may be entered at offset
// 100, which gives an empty part, but not at 101.
TEST_F(DataProjectTree, PartsOfFiles) {
  const KWideString source = Put("f.bin", 100);
  struct Case {
    int64_t offset, length;
    int32_t result;
    int64_t size;
  };
  // The rows sit at the limits: 10 + 20 lies inside, while 90 + 11 = 101 is one byte past the end.
  // Such a part is refused and not shortened, and so is a negative offset.
  const std::vector<Case> cases = {
      {0, -1, VX_OK, 100},
      {10, 20, VX_OK, 20},
      {100, -1, VX_OK, 0},
      {100, 0, VX_OK, 0},
      {101, -1, VX_BAD_PARAMETER, 0},
      {90, 11, VX_BAD_PARAMETER, 0},
      {-1, 1, VX_BAD_PARAMETER, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
    project.ClearAll();
    ASSERT_EQ(project.AddFileEx(project.GetRoot(), source, u"p", 0, c.offset, c.length), c.result);
    if (c.result != VX_OK) {
      // A refused part must leave no entry behind, so the root is still empty.
      EXPECT_EQ(project.GetRoot().GetSize(), 0);
      continue;
    }
    const FileSys::File* file = project.GetRoot().FindFile(u"p");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetSize(), c.size);
    // The part is kept in two places: its length is the size of the file entry, and its start is
    // in this attribute. The attribute comes back as its base type, hence the cast.
    const auto* part = dynamic_cast<const Projects::PartialFileAttr*>(
        file->GetAttribute(Projects::PartialFileAttr::kKey));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->offset, static_cast<uint64_t>(c.offset));
  }
  // A whole file carries no part.
  ASSERT_EQ(project.AddFile(project.GetRoot(), source, u"w", 0), VX_OK);
  // Even the part 0 with length -1, which covers the entire file, has the attribute. Its absence
  // is what tells a file added with AddFile from a part.
  EXPECT_EQ(project.GetRoot().FindFile(u"w")->GetAttribute(Projects::PartialFileAttr::kKey),
            nullptr);
}

TEST_F(DataProjectTree, NamesThatRepeat) {
  const KWideString a = Put("a.txt", 1);
  // This reference is used again after ClearAll, so the test counts on the root being emptied in
  // place and not replaced by a new folder.
  FileSys::Directory& root = project.GetRoot();
  ASSERT_EQ(project.AddFile(root, a, u"a.txt", 0), VX_OK);
  ASSERT_EQ(project.AddFile(root, a, u"a.txt", 0), VX_OK);
  // The second file is renamed instead of being refused. Entries are listed by name without regard
  // to case, which is why New_a.txt stands after a.txt.
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a.txt", "New_a.txt"}));

  project.ClearAll();
  // With this switch on, a repeated file name is kept as it is and two entries share it. The
  // switch stays on for the rest of the test, so the refusals below hold in spite of it.
  project.SetIgnoreFileExist(true);
  ASSERT_EQ(project.AddFile(root, a, u"a.txt", 0), VX_OK);
  ASSERT_EQ(project.AddFile(root, a, u"a.txt", 0), VX_OK);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a.txt", "a.txt"}));

  // A file never takes the name of a folder, which would then be out of reach.
  ASSERT_EQ(project.CreateDir(root, u"docs"), VX_OK);
  // DOCS clashes with docs, so case does not count when a file name is held against a folder's.
  EXPECT_EQ(project.AddFile(root, a, u"DOCS", 0), VX_FILE_EXISTS);
  EXPECT_EQ(project.AddFileEx(root, a, u"docs", 0, 0, 1), VX_FILE_EXISTS);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a.txt", "a.txt", "docs/"}));
  ASSERT_NE(root.FindDirectory(u"docs"), nullptr);

  // A folder (or anything else that is no file) has no data to burn.
  EXPECT_EQ(project.AddFile(root, MakeFolder("folder"), u"f", VX_SAVE_PATH_WHOLE),
            VX_INVALID_SOURCE_PATH);
  EXPECT_EQ(project.AddFileEx(root, Host("gone"), u"g", 0, 0, 1), VX_INVALID_SOURCE_PATH);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a.txt", "a.txt", "docs/"}));

  // Characters that no path in the compilation may hold are replaced.
  ASSERT_EQ(project.AddFile(root, a, u"x\\y:z?", 0), VX_OK);
  // The backslash, the colon and the question mark each become an underscore, so the file is found
  // under the replaced name.
  EXPECT_NE(root.FindFile(u"x_y_z_"), nullptr);
}

TEST_F(DataProjectTree, AddDirWalksTheHostFolder) {
  Put("src/b.txt", 2);
  Put("src/a.doc", 1);
  Put("src/sub/c.txt", 3);
  Put("src/sub/deeper/d.doc", 4);
  MakeFolder("src/empty");
  const KWideString source = Host("src") + u"/";
  FileSys::Directory& root = project.GetRoot();

  struct Case {
    const char* name;
    const char16_t* mask;
    bool recursive;
    int32_t result;
    std::vector<std::string> rootNames;
  };
  // The mask is held against folder names as well as file names. With *.txt the folder sub is left
  // out, and so c.txt inside it is not reached although it would match. A walk that finds nothing
  // under such a mask is an error.
  const std::vector<Case> cases = {
      {"all", u"", true, VX_OK, {"a.doc", "b.txt", "empty/", "sub/"}},
      {"flat", u"*", false, VX_OK, {"a.doc", "b.txt"}},
      {"mask", u"*.txt", true, VX_OK, {"b.txt"}},
      // "sub" matches, its files do not: it stays, empty, and the walk goes on.
      {"folder without matches", u"s*", true, VX_OK, {"sub/"}},
      {"nothing matches", u"*.iso", true, VX_INVALID_SOURCE_PATH, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    project.ClearAll();
    // The result and the tree are both checked, since a walk that fails must also leave the root
    // without entries.
    EXPECT_EQ(project.AddDir(root, source, c.mask, 0x20, c.recursive, 0), c.result);
    EXPECT_EQ(Names(root), c.rootNames);
  }
  // The table looks at the root alone, so the lower levels are checked here after a full walk.
  project.ClearAll();
  ASSERT_EQ(project.AddDir(root, source, u"*", 0x20, true, 0), VX_OK);
  EXPECT_EQ(Names(Folder(u"\\sub")), (std::vector<std::string>{"c.txt", "deeper/"}));
  EXPECT_EQ(Names(Folder(u"\\sub\\deeper")), std::vector<std::string>{"d.doc"});
  EXPECT_EQ(root.FindFile(u"b.txt")->GetSize(), 2);

  // Save path: the source folder itself is made first.
  project.ClearAll();
  // The source path ends in a slash, and its parent folder is src itself, so src is made and a.doc
  // goes into it. Without recursion, d.doc further down is not taken.
  ASSERT_EQ(project.AddDir(root, source, u"*.doc", 0x20, false, VX_SAVE_PATH_PARENT_ONLY), VX_OK);
  EXPECT_EQ(Names(Folder(u"\\src")), std::vector<std::string>{"a.doc"});

  // An empty folder with a mask that takes every name is no error.
  project.ClearAll();
  // Finding nothing is accepted here because the folder exists and the mask excludes no name. The
  // next call differs only in that its folder is missing, and that is an error.
  EXPECT_EQ(project.AddDir(root, Host("src/empty") + u"/", u"*", 0x20, true, 0), VX_OK);
  EXPECT_EQ(project.AddDir(root, Host("missing") + u"/", u"*", 0x20, true, 0),
            VX_INVALID_SOURCE_PATH);
}

TEST_F(DataProjectTree, AddDirFollowsLinksButNotInCircles) {
  Put("src/a.txt", 1);
  Put("other/b.txt", 1);
  // This link leads out of the walked folder and is followed: link becomes an ordinary folder with
  // the content of other.
  std::filesystem::create_directory_symlink(dir_ / "other", dir_ / "src/link");
  // This one leads back to the folder being walked. It is left out altogether, not even kept as an
  // empty folder, or the walk would go round without end.
  std::filesystem::create_directory_symlink(dir_ / "src", dir_ / "src/loop");
  ASSERT_EQ(project.AddDir(project.GetRoot(), Host("src") + u"/", u"*", 0x20, true, 0), VX_OK);
  EXPECT_EQ(Names(project.GetRoot()), (std::vector<std::string>{"a.txt", "link/"}));
  EXPECT_EQ(Names(Folder(u"\\link")), std::vector<std::string>{"b.txt"});
}

TEST_F(DataProjectTree, AddDirMergesIntoAFolderOfTheSameName) {
  Put("one/sub/a.txt", 1);
  Put("two/sub/b.txt", 1);
  FileSys::Directory& root = project.GetRoot();
  ASSERT_EQ(project.AddDir(root, Host("one") + u"/", u"*", 0x20, true, 0), VX_OK);
  // The folder sub exists by now, so the second walk adds b.txt to it. A rename as for files would
  // have split the two over sub and New_sub.
  ASSERT_EQ(project.AddDir(root, Host("two") + u"/", u"*", 0x20, true, 0), VX_OK);
  EXPECT_EQ(Names(root), std::vector<std::string>{"sub/"});
  EXPECT_EQ(Names(Folder(u"\\sub")), (std::vector<std::string>{"a.txt", "b.txt"}));

  // A file of the name: the folder is made beside it under the folder's clash rule, and the
  // event names the folder as it was made.
  project.ClearAll();
  ASSERT_EQ(project.AddFile(root, Put("sub", 1), u"sub", 0), VX_OK);
  // Drops the event of the file just added, so that the first one left belongs to the walk below.
  events.clear();
  ASSERT_EQ(project.AddDir(root, Host("one") + u"/", u"*", 0x20, true, 0), VX_OK);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"New_sub/", "sub"}));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "CreateDir New_sub");
}

TEST_F(DataProjectTree, FileTimeOverrides) {
  const KWideString source = Put("a.txt", 1);
  // The times of the host file are read up front, to compare with wherever no override applies.
  const auto status = platform::files::GetStatus(source.GetHost());
  ASSERT_TRUE(status);
  TFileTimeExData times{};
  // The switch as a whole and the flag of a single time both have to be on. Here that is the
  // modification time, so the access time still comes from the source.
  times.Enabled = 1;
  times.UseModification = 1;
  times.Modification = FileSys::MakePackedDate(1000000000);
  project.SetFileTimeEx(times);
  ASSERT_EQ(project.AddFile(project.GetRoot(), source, u"a.txt", 0), VX_OK);
  const FileSys::FileTimes& got = project.GetRoot().FindFile(u"a.txt")->GetTimes();
  EXPECT_EQ(got.modification, 1000000000);
  EXPECT_EQ(got.access, status->accessTime);

  // The AddFile event tells the access time: a file's as it was given, a part's its source's.
  std::vector<double> told;
  // Takes the place of the callback that SetUp registered, and the user pointer is now the list of
  // times and no longer the fixture. From here on, added files leave no line in events.
  callbacks.Set<&Slots::addFile>(
      +[](const vx_char*, const vx_char*, const vx_char*, const vx_char*, double time, double,
          void* user) { static_cast<std::vector<double>*>(user)->push_back(time); },
      &told);
  times.UseAccess = 1;
  times.Access = FileSys::MakePackedDate(1200000000);
  project.SetFileTimeEx(times);
  ASSERT_EQ(project.AddFile(project.GetRoot(), source, u"e.txt", 0), VX_OK);
  // Offset 0 and length -1 cover the whole file, yet it is added as a part, and that decides which
  // time the event tells: 1200000000 for e.txt above, but the source's own for this one, although
  // its entry in the tree carries the override.
  ASSERT_EQ(project.AddFileEx(project.GetRoot(), source, u"p.txt", 0, 0, -1), VX_OK);
  EXPECT_EQ(project.GetRoot().FindFile(u"p.txt")->GetTimes().access, 1200000000);
  EXPECT_EQ(told, (std::vector<double>{1200000000.0, static_cast<double>(status->accessTime)}));
  times.UseAccess = 0;

  // With all three flags on, the override can be seen on a folder too, which has no source to take
  // times from.
  times.UseCreation = times.UseAccess = 1;
  times.Creation = times.Access = times.Modification;
  project.SetFileTimeEx(times);
  ASSERT_EQ(project.CreateDir(project.GetRoot(), u"d"), VX_OK);
  EXPECT_EQ(project.GetRoot().FindDirectory(u"d")->GetTimes(),
            FileSys::FileTimes(1000000000, 1000000000, 1000000000));

  // The flags of the single times stay on, so this shows that the main switch alone turns the
  // override off and the source's time returns.
  times.Enabled = 0;
  project.SetFileTimeEx(times);
  ASSERT_EQ(project.AddFile(project.GetRoot(), source, u"b.txt", 0), VX_OK);
  EXPECT_EQ(project.GetRoot().FindFile(u"b.txt")->GetTimes().modification,
            status->modificationTime);
}

TEST_F(DataProjectTree, MovesRemovalsAndImportedSessions) {
  const KWideString a = Put("a.txt", 1);
  FileSys::Directory& root = project.GetRoot();
  ASSERT_EQ(project.CreateDir(root, u"d"), VX_OK);
  ASSERT_EQ(project.AddFile(root, a, u"a.txt", 0), VX_OK);
  ASSERT_EQ(project.AddFile(Folder(u"\\d"), a, u"a.txt", 0), VX_OK);
  // The folder's own clash rule: the moved file becomes New_a.txt.
  ASSERT_EQ(project.RenameFileByPath(u"\\a.txt", u"\\d\\b.txt"), VX_OK);
  // The first move met no clash, as b.txt was free in d. This rename stays within the folder and
  // meets the a.txt already there, so the moved file gives way and takes the new name.
  ASSERT_EQ(project.RenameFileByPath(u"\\d\\b.txt", u"\\d\\a.txt"), VX_OK);
  EXPECT_EQ(Names(Folder(u"\\d")), (std::vector<std::string>{"a.txt", "New_a.txt"}));
  // The folder goes together with the two files in it, which leaves the root empty for the import.
  ASSERT_EQ(project.RemoveDirByPath(u"\\d"), VX_OK);
  EXPECT_TRUE(Names(root).empty());

  // A session's tree: its files have no source path and are not laid out again.
  auto session = FileSys::NewDirectory(FileSys::FileTimes(), 0);
  // The empty source path marks this file as one whose data is already on the disc.
  session->AddChild(u"old.txt", FileSys::NewFile(KWideString(), FileSys::FileTimes(), 0, 10));
  ASSERT_EQ(project.ImportSession(*session), VX_OK);
  ASSERT_EQ(project.AddFile(project.GetRoot(), a, u"new.txt", 0), VX_OK);
  EXPECT_EQ(Names(project.GetRoot()), (std::vector<std::string>{"new.txt", "old.txt"}));
  Projects::DataProject::FileList files;
  // The root lists both files, but only new.txt is collected, since old.txt has no source to read
  // from.
  project.CollectFiles(files, project.GetRoot());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(U8(files[0]->GetName()), "new.txt");
  // The import leaves the caller's tree as it was, so the session can still be used afterwards.
  EXPECT_EQ(Names(*session), std::vector<std::string>{"old.txt"});
}

}  // namespace
}  // namespace projects_test
