/*
 * Tests how a file tree turns paths into changes of its nodes. The ByPath methods resolve and
 * check their paths first and then call virtual methods, which Project overrides to change the
 * nodes and log the request. An empty log therefore shows that a call was refused, or had nothing
 * to do, before it reached the project. Recorder stands at the other end and keeps the removal
 * events that the tree raises. Most tests start from a new Compilation, a small fixed tree, so
 * changes made by one test don't reach the next.
 */
#include "core/file_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fs_object_streams.h"
#include "host_folder.h"

namespace {

using namespace FileSys;

// The three strings of one removal event, comparable as a whole so that a test can check the
// complete list with one EXPECT_EQ.
struct Removal {
  KWideString fullPath, destinationPath, file;
  friend bool operator==(const Removal&, const Removal&) = default;
};

class Recorder final : public ITreeEvents {
 public:
  // Added files and created folders are ignored here; the tests check those through the project's
  // log and the tree itself.
  void OnAddFile(const KWideString&, const KWideString&, const KWideString&, const KWideString&,
                 int64_t, int64_t) override {}
  void OnCreateDir(const KWideString&, const KWideString&, const KWideString&,
                   const KWideString&) override {}
  void OnRemoveFile(const KWideString& fullPath, const KWideString& destinationPath,
                    const KWideString& file) override {
    removals.push_back({fullPath, destinationPath, file});
  }
  std::vector<Removal> removals;
};

// The least a project does to its tree, and a record of what it was asked.
class Project final : public FileTree {
 public:
  using FileTree::FileTree;

  int32_t CreateDir(Directory& folder, const KWideString& name) override {
    calls.push_back(u"CreateDir " + name);
    // AddChild resolves name clashes by renaming, so a name that is already taken has to be caught
    // before this method is called.
    folder.AddChild(name, NewDirectory(FileTimes(), 0));
    return VX_OK;
  }
  int32_t AddFile(Directory& folder, const KWideString& source, const KWideString& name,
                  int32_t) override {
    calls.push_back(u"AddFile " + name);
    // The node gets size 1 and empty times without a look at the source, so the host file's real
    // data plays no part in what the tree then holds.
    folder.AddChild(name, NewFile(source, FileTimes(), 0, 1));
    return VX_OK;
  }
  int32_t RemoveDir(Directory& folder, Position position) override {
    calls.push_back(u"RemoveDir");
    // RemoveChild gives null for a position that holds no child, which is reported as the general
    // error. Otherwise the returned node is destroyed at the end of this statement.
    return folder.RemoveChild(position) ? VX_OK : VX_GENERAL_ERROR;
  }
  int32_t RemoveFile(Directory& folder, Position position) override {
    calls.push_back(u"RemoveFile");
    return folder.RemoveChild(position) ? VX_OK : VX_GENERAL_ERROR;
  }
  int32_t RenameDir(Directory& from, Position position, Directory& to,
                    const KWideString& name) override {
    calls.push_back(u"RenameDir " + name);
    // RemoveChild hands over the node itself, so a folder moves with everything below it and
    // nothing is copied. The position counts in the old folder and is used up before the new
    // folder is touched.
    to.AddChild(name, from.RemoveChild(position));
    return VX_OK;
  }
  int32_t RenameFile(Directory& from, Position position, Directory& to,
                     const KWideString& name) override {
    calls.push_back(u"RenameFile " + name);
    to.AddChild(name, from.RemoveChild(position));
    return VX_OK;
  }
  // Not logged in calls, unlike the overrides above, so a test has to look at the node to see the
  // effect.
  int32_t SetFileAttr(FSObject& node, int32_t attributes) override {
    node.SetAttributes(attributes);
    return VX_OK;
  }

  std::vector<KWideString> calls;
};

// \a.txt  \sub\b.txt  \sub\c.txt  \sub\inner\  \other\ .
struct Compilation {
  Compilation() {
    auto& root = tree.GetRoot();
    root.AddChild(u"a.txt", NewFile(u"/src/a.txt", FileTimes(), 0, 1));
    // The folder is attached first and filled through the reference that AddChild returns, as the
    // unique_ptr has been given away by then.
    auto& sub = *root.AddChild(u"sub", NewDirectory(FileTimes(), 0)).AsDirectory();
    sub.AddChild(u"b.txt", NewFile(u"/src/b.txt", FileTimes(), 0, 1));
    sub.AddChild(u"c.txt", NewFile(u"/src/c.txt", FileTimes(), 0, 1));
    sub.AddChild(u"inner", NewDirectory(FileTimes(), 0));
    root.AddChild(u"other", NewDirectory(FileTimes(), 0));
  }
  // Whether a node of exactly the path's last name is found at that path.
  bool Has(const KWideString& path) const {
    // The lookup ignores case, so the name is compared exactly as well. Without that, renaming
    // a.txt to A.TXT would seem to have worked even if nothing had changed.
    const FSObject* node = tree.GetRoot().FindByPath(path);
    return node && node->GetName() == path.Mid(path.ReverseFind(u'\\') + 1);
  }

  // Declared before the tree, which is given its address: members are destroyed in reverse order,
  // so the recorder outlives the tree.
  Recorder events;
  Project tree{&events};
};

// A target without a backslash names the file within its present folder, while one with a path
// moves it. Case matters to neither check: B.TXT clashes with b.txt in the target folder, but
// A.TXT does not clash with the very file being renamed. Trailing spaces are cut from the new
// name, which is why a name of three spaces counts as empty.
TEST(FileTree, RenameFile) {
  struct Case {
    const char16_t *from, *to;
    int32_t result;
    const char16_t* after;  // a path that then exists
  } cases[] = {
      {u"\\a.txt", u"b.txt", VX_OK, u"\\b.txt"},
      {u"\\a.txt", u"\\sub\\x.txt", VX_OK, u"\\sub\\x.txt"},
      {u"\\a.txt", u"\\sub\\B.TXT", VX_FILE_EXISTS, u"\\a.txt"},
      {u"\\a.txt", u"A.TXT", VX_OK, u"\\A.TXT"},
      {u"\\a.txt", u"x.txt   ", VX_OK, u"\\x.txt"},
      {u"\\sub", u"x", VX_INVALID_SOURCE_PATH, u"\\sub"},  // a folder, not a file
      {u"\\none.txt", u"x", VX_INVALID_SOURCE_PATH, u"\\a.txt"},
      {u"\\none\\a.txt", u"x", VX_INVALID_SOURCE_PATH, u"\\a.txt"},
      {u"\\a.txt", u"x?", VX_INVALID_DESTINATION_PATH, u"\\a.txt"},
      {u"\\a.txt", u"\\none\\x", VX_INVALID_DESTINATION_PATH, u"\\a.txt"},
      {u"\\a.txt", u"..", VX_INVALID_FILE_NAME, u"\\a.txt"},
      // No rename may leave a nameless child behind.
      {u"\\a.txt", u"\\sub\\", VX_BAD_PARAMETER, u"\\a.txt"},
      {u"\\a.txt", u"   ", VX_BAD_PARAMETER, u"\\a.txt"},
      {u"\\a.txt", u"", VX_BAD_PARAMETER, u"\\a.txt"},
  };
  for (const auto& c : cases) {
    // Each case gets its own tree, as a successful rename would take away the source that later
    // cases name.
    Compilation fresh;
    SCOPED_TRACE(KWideString(c.to).GetUTF8());
    EXPECT_EQ(fresh.tree.RenameFileByPath(c.from, c.to), c.result);
    EXPECT_TRUE(fresh.Has(c.after));
    // The root starts with a.txt, sub and other. A successful move into sub leaves two of them,
    // while a rename in place or a refusal leaves three.
    const bool moved = c.result == VX_OK && KWideString(c.to).StartsWith(u"\\sub");
    EXPECT_EQ(fresh.tree.GetRoot().GetSize(), moved ? 2 : 3);
  }
}

TEST(FileTree, RenameToTheSameNameChangesNothing) {
  Compilation c;
  auto& tree = c.tree;
  // The result is success, but the project isn't asked, so the file doesn't clash with itself.
  EXPECT_EQ(tree.RenameFileByPath(u"\\sub\\b.txt", u"\\sub\\b.txt"), VX_OK);
  EXPECT_TRUE(tree.calls.empty());
}

// A folder moved into its own subtree used to vanish from the tree with everything in it.
TEST(FileTree, RenameDirRefusesItsOwnSubtree) {
  Compilation c;
  auto& tree = c.tree;
  // The targets lie directly in the moved folder or deeper down, and in the first the new name
  // equals the old one. The check has to go by the target folder, not by the name.
  for (const char16_t* to : {u"\\sub\\inner\\sub", u"\\sub\\x", u"\\sub\\inner\\x"}) {
    EXPECT_EQ(tree.RenameDirByPath(u"\\sub", to), VX_INVALID_DESTINATION_PATH);
  }
  EXPECT_TRUE(tree.calls.empty());
  EXPECT_TRUE(c.Has(u"\\sub\\inner"));
  // Once inner has left sub, moving it elsewhere and then moving its new parent into sub are both
  // valid, because neither target lies below the folder that moves. The second move must carry the
  // node moved before.
  EXPECT_EQ(tree.RenameDirByPath(u"\\sub\\inner", u"\\other\\moved"), VX_OK);
  EXPECT_TRUE(c.Has(u"\\other\\moved"));
  EXPECT_EQ(tree.RenameDirByPath(u"\\other", u"\\sub\\other"), VX_OK);
  EXPECT_TRUE(c.Has(u"\\sub\\other\\moved"));
}

TEST(FileTree, Remove) {
  Compilation c;
  auto& tree = c.tree;
  // A folder is not accepted where a file is asked for, although the name exists; the result is
  // the same as for a missing name.
  EXPECT_EQ(tree.RemoveFileByPath(u"\\sub", u"inner"), VX_INVALID_FILE_NAME);
  EXPECT_EQ(tree.RemoveFileByPath(u"\\sub", u"none"), VX_INVALID_FILE_NAME);
  EXPECT_EQ(tree.RemoveFileByPath(u"\\none", u"b.txt"), VX_INVALID_DESTINATION_PATH);
  EXPECT_TRUE(c.events.removals.empty());
  EXPECT_EQ(tree.RemoveFileByPath(u"\\sub", u"B.txt"), VX_OK);
  EXPECT_FALSE(c.Has(u"\\sub\\b.txt"));
  // The event repeats the name as the caller wrote it, B.txt, and not as the tree had it. The last
  // string is the source path that the removed node carried.
  EXPECT_EQ(c.events.removals, (std::vector<Removal>{{u"\\sub\\B.txt", u"\\sub", u"/src/b.txt"}}));

  // Whatever the path names goes, a file as well.
  EXPECT_EQ(tree.RemoveDirByPath(u"\\sub\\c.txt"), VX_OK);
  EXPECT_FALSE(c.Has(u"\\sub\\c.txt"));
  // One backslash at the end is tolerated and still names the folder.
  EXPECT_EQ(tree.RemoveDirByPath(u"\\other\\"), VX_OK);
  EXPECT_FALSE(c.Has(u"\\other"));
  EXPECT_EQ(tree.RemoveDirByPath(u"\\none"), VX_INVALID_DESTINATION_PATH);
  // The path leads through a file, which can have no children, so it fails like a missing folder.
  EXPECT_EQ(tree.RemoveDirByPath(u"\\a.txt\\x"), VX_INVALID_DESTINATION_PATH);
}

TEST(FileTree, CreateAndQueryFolders) {
  Compilation c;
  auto& tree = c.tree;
  // Success here means only that the name exists: no folder is made, and the log checked below
  // stays empty.
  EXPECT_EQ(tree.CreateDirByPath(u"A.TXT", u""), VX_OK);  // the file's name is taken
  EXPECT_EQ(tree.CreateDirByPath(u"..", u""), VX_INVALID_FILE_NAME);
  EXPECT_EQ(tree.CreateDirByPath(u"x", u"\\none"), VX_INVALID_DESTINATION_PATH);
  EXPECT_EQ(tree.CreateDirByPath(u"x", u"\\a.txt"), VX_INVALID_DESTINATION_PATH);
  EXPECT_TRUE(tree.calls.empty());
  EXPECT_EQ(tree.CreateDirByPath(u"new", u"\\sub"), VX_OK);
  EXPECT_EQ(tree.calls, (std::vector<KWideString>{u"CreateDir new"}));

  EXPECT_EQ(tree.DirExistsByPath(u"\\SUB\\NEW"), VX_PATH_EXISTS);
  // The empty path stands for the root, which therefore exists in any tree.
  EXPECT_EQ(tree.DirExistsByPath(u""), VX_PATH_EXISTS);
  EXPECT_EQ(tree.DirExistsByPath(u"\\a.txt"), VX_INVALID_DESTINATION_PATH);
  EXPECT_EQ(tree.DirExistsByPath(u"\\none"), VX_INVALID_DESTINATION_PATH);
}

using FileTreeHost = HostFolderTest;

TEST_F(FileTreeHost, AddFile) {
  Compilation c;
  auto& tree = c.tree;
  Put("song.ogg", "data");
  const KWideString host = Host("song.ogg");

  EXPECT_EQ(tree.AddFileByPath(host, u"\\none", u"", 0), VX_INVALID_DESTINATION_PATH);
  // The added letter makes a host path that doesn't exist, so the source is refused before the
  // project is asked.
  EXPECT_EQ(tree.AddFileByPath(host + u"x", u"\\sub", u"", 0), VX_INVALID_SOURCE_PATH);
  EXPECT_EQ(tree.AddFileByPath(host, u"\\sub", u".", 0), VX_INVALID_FILE_NAME);
  // A folder's path ending in "/" has no name to give.
  EXPECT_EQ(tree.AddFileByPath(Host(""), u"\\sub", u"", 0), VX_INVALID_FILE_NAME);
  EXPECT_TRUE(tree.calls.empty());
  // With no name given, the last part of the host path is used, here song.ogg. The next call gives
  // a name, which takes precedence, and an empty folder path, which means the root.
  EXPECT_EQ(tree.AddFileByPath(host, u"\\sub", u"", 0), VX_OK);
  EXPECT_EQ(tree.AddFileByPath(host, u"", u"renamed.ogg", 0), VX_OK);
  // The destination and source are the same as before, but this variant isn't supported, and the
  // log must show no third request.
  EXPECT_EQ(tree.AddFileExByPath(host, u"\\sub", u"", 0, 0, 1), VX_NOT_FOR_BURNER);
  EXPECT_EQ(tree.calls, (std::vector<KWideString>{u"AddFile song.ogg", u"AddFile renamed.ogg"}));
  EXPECT_EQ(tree.GetRoot().FindFile(u"renamed.ogg")->GetSourcePath(), host);
}

TEST(FileTree, EntriesAndSettingsByPath) {
  Compilation c;
  auto& tree = c.tree;
  TFileEntryData entry;
  EXPECT_EQ(tree.GetFileEntryByPath(u"\\none", entry), VX_INVALID_SOURCE_PATH);
  ASSERT_EQ(tree.GetFileEntryByPath(u"\\sub\\", entry), VX_OK);
  EXPECT_EQ(entry.Attrib & kAttributeDirectory, kAttributeDirectory);
  ASSERT_EQ(tree.GetFileEntryByPath(u"\\", entry), VX_OK);  // the root

  EXPECT_EQ(tree.SetFileAttrByPath(u"\\none", 1), VX_INVALID_SOURCE_PATH);
  EXPECT_EQ(tree.SetFileAttrByPath(u"\\sub\\b.txt", 0x21), VX_OK);
  EXPECT_EQ(tree.GetRoot().FindByPath(u"\\sub\\b.txt")->GetAttributes(), 0x21);
  // Project doesn't override the setting of times, so a valid path ends in this code. The next
  // line shows that the path is checked first, as a missing node gives its own error.
  EXPECT_EQ(tree.SetFileTimesByPath(u"\\a.txt", FileTimes(1, 2, 3)), VX_NOT_FOR_BURNER);
  EXPECT_EQ(tree.SetFileTimesByPath(u"\\none", FileTimes(1, 2, 3)), VX_INVALID_SOURCE_PATH);
  EXPECT_EQ(tree.SetFileUserParamByPath(u"\\sub\\", 9), VX_OK);
  EXPECT_EQ(tree.GetRoot().FindDirectory(u"sub")->GetUserParam(), 9);
  EXPECT_EQ(tree.SetFileUserParamByPath(u"\\none", 9), VX_INVALID_SOURCE_PATH);

  // The name is one unit longer than the 260 that the entry's name field holds, so the node is
  // found but its entry can't be filled.
  tree.GetRoot().FindDirectory(u"other")->AddChild(KWideString(261, u'n'),
                                                   NewDirectory(FileTimes(), 0));
  EXPECT_EQ(tree.GetFileEntryByPath(u"\\other\\" + KWideString(261, u'n'), entry),
            VX_BUFFER_TOO_SMALL);
}

// Uses the base class directly, so the changes that a project would carry out are refused with one
// code. The nodes can still be built by hand through the root, and clearing or replacing the root
// works.
TEST(FileTree, WithoutAProjectOnlyClears) {
  FileTree tree(nullptr);
  Directory& root = tree.GetRoot();
  EXPECT_EQ(root.GetAttributes(), kAttributeDirectory);
  EXPECT_TRUE(root.GetName().IsEmpty());
  root.AddChild(u"a", NewFile(u"", FileTimes(), 0, 0));
  root.AddChild(u"d", NewDirectory(FileTimes(), 0));
  EXPECT_EQ(tree.CreateDirByPath(u"x", u""), VX_NOT_FOR_BURNER);
  EXPECT_EQ(tree.RemoveFileByPath(u"", u"a"), VX_NOT_FOR_BURNER);  // no events to raise
  EXPECT_EQ(tree.RemoveDirByPath(u"\\d"), VX_NOT_FOR_BURNER);
  EXPECT_EQ(tree.RenameFileByPath(u"\\a", u"b"), VX_NOT_FOR_BURNER);
  EXPECT_EQ(tree.AddDirByPath(u"/tmp", u"", u"*", 0x20, true, 0), VX_NOT_FOR_BURNER);
  EXPECT_EQ(tree.SetFileAttrByPath(u"\\a", 1), VX_NOT_FOR_BURNER);

  root.SetUserParam(5);
  EXPECT_EQ(tree.ClearAll(), VX_OK);
  // Clearing empties the root but keeps the object, so references to it stay valid, and its user
  // parameter survives too.
  EXPECT_EQ(&tree.GetRoot(), &root);
  EXPECT_EQ(root.GetSize(), 0);
  EXPECT_EQ(root.GetUserParam(), 5);

  auto adopted = NewDirectory(FileTimes(), 0);
  adopted->AddChild(u"session", NewFile(u"", FileTimes(), 0, 0));
  tree.SetRoot(std::move(adopted));
  EXPECT_NE(tree.GetRoot().FindChild(u"session"), nullptr);
  // A null root leaves an empty folder in place, so GetRoot can still be used afterwards.
  tree.SetRoot(nullptr);
  EXPECT_EQ(tree.GetRoot().GetSize(), 0);
}

TEST_F(FileTreeHost, LocalFilesHaveNoNamedStreams) {
  Put("a.txt", "data");
  const KWideString host = Host("a.txt");
  EXPECT_EQ(StreamDirectory::Build(host), nullptr);

  // Attaching keeps a stream directory that the node has from elsewhere.
  auto streams = NewDirectory(FileTimes(1, 1, 1), 0);
  streams->AddChild(u"info", NewFile(u"", FileTimes(1, 1, 1), 0, 12));
  auto node = NewFile(host, FileTimes(), 0, 4);
  node->AddAttribute(StreamDirectory::kKey, std::make_unique<StreamDirectory>(std::move(streams)));
  // The host file has no named streams to offer, so the attribute set by hand must still be there
  // after the call.
  AttachStreamDirectory(*node, host);
  const auto* attached =
      dynamic_cast<const StreamDirectory*>(node->GetAttribute(StreamDirectory::kKey));
  ASSERT_NE(attached, nullptr);

  const auto copy = attached->Clone();
  const auto& copied = dynamic_cast<const StreamDirectory&>(*copy).GetStreams();
  EXPECT_NE(&copied, &attached->GetStreams());
  EXPECT_EQ(copied.FindFile(u"info")->GetSize(), 12);
  EXPECT_EQ(copied.GetAttributes(), kAttributeDirectory);
  // The original stream folder was made with times of 1 and no attributes. The copy's folder
  // differs in both, whereas the files in it keep their sizes.
  EXPECT_NE(copied.GetTimes().creation, 1);
}

}  // namespace
