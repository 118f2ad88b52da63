// The compilation through the C interface: argument checks, paths, and the callbacks raised.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

// The records cross the library boundary: every field at its place.
static_assert(offsetof(TAddDirData, FileAttributes) == 24);
static_assert(offsetof(TAddDirData, Recursive) == 28);
// The field sits at 29, right after a one-byte flag and on no four-byte boundary, so this holds
// only while the record is packed.
static_assert(offsetof(TAddDirData, SavePath) == 29);
static_assert(offsetof(TAddFileData, VideoFile) == 24);
static_assert(offsetof(TAddFileData, SavePath) == 25);
static_assert(offsetof(TAddFileExData, SavePath) == 24);
// The eight bytes from 28 to 36 hold Offset; natural alignment would have moved it to 32.
static_assert(offsetof(TAddFileExData, Offset) == 28);
static_assert(offsetof(TAddFileExData, Length) == 36);
// Each date takes 18 bytes and follows a one-byte flag, with no padding between: 1 + 18 = 19, 20 +
// 18 = 38, 39 + 18 = 57.
static_assert(offsetof(TFileTimeExData, Creation) == 1);
static_assert(offsetof(TFileTimeExData, UseModification) == 19);
static_assert(offsetof(TFileTimeExData, Modification) == 20);
static_assert(offsetof(TFileTimeExData, UseAccess) == 38);
static_assert(offsetof(TFileTimeExData, Access) == 39);
static_assert(offsetof(TFileTimeExData, Enabled) == 57);

// Null gives an empty string. Each UTF-16 unit from 0x80 up becomes one question mark, so a
// surrogate pair gives two.
std::string U8(const vx_char* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text < 0x80 ? *text : '?');
  return out;
}

// The callbacks capture nothing and are registered with null user data, so they reach the running
// test's list through this pointer. They use it unchecked: it must be set whenever one can be
// raised.
std::vector<std::string>* gEvents = nullptr;

// Gives each test a source folder named after it, an initialized engine and an empty event list,
// so neither files nor events carry over from one test to another.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("api-files-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that ended early may have left its folder behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "src/sub");
    // The sizes matter: the tests expect 4 and 2 in the AddFile events, and offsets 4 and 5 are
    // tried against this file. The temporary stream closes at the end of the statement, so the
    // bytes are written before the engine reads them.
    std::ofstream(dir_ / "src/a.txt") << "aaaa";
    std::ofstream(dir_ / "src/sub/b.txt") << "bb";
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    gEvents = &events;
    // The unary plus turns the lambda into a plain function pointer, which is possible only while
    // it captures nothing.
    SetAddFileEventCallback(
        +[](const vx_char* path, const vx_char* name, const vx_char*, const vx_char*, double,
            double size, void*) {
          // The size comes as a double; without the cast the text would end in "4.000000" rather
          // than "4".
          gEvents->push_back("AddFile " + U8(name) + " " + std::to_string(int(size)));
          (void)path;
        },
        nullptr);
    SetCreateDirEventCallback(
        +[](const vx_char* name, const vx_char*, const vx_char*, const vx_char*, void*) {
          gEvents->push_back("CreateDir " + U8(name));
        },
        nullptr);
    SetRemoveFileEventCallback(
        +[](const vx_char* full, const vx_char*, const vx_char*, void*) {
          gEvents->push_back("RemoveFile " + U8(full));
        },
        nullptr);
  }
  void TearDown() override {
    // Goes first, while the list and the source folder still exist, in case the engine raises an
    // event or reads a file as it ends.
    DeInitialize();
    gEvents = nullptr;
    fs::remove_all(dir_);
  }
  // Returns a new string: keep it in a variable when its c_str() goes into a record that outlives
  // the statement.
  std::u16string Src(const std::string& name) const { return (dir_ / "src" / name).u16string(); }

  // The record starts zeroed, so VideoFile stays off, and null pointers for destination and name
  // are passed on as they are.
  int32_t Add(const std::u16string& source, const char16_t* destination,
              const char16_t* name = nullptr, int32_t savePath = VX_SAVE_PATH_NONE) {
    TAddFileData d{};
    d.SourceFilePath = source.c_str();
    d.DestinationPath = destination;
    d.FileName = name;
    d.SavePath = savePath;
    return AddFile(&d);
  }
  int32_t MakeDir(const char16_t* name, const char16_t* in) {
    TPathPairData d{name, in};
    return CreateDir(&d);
  }
  int32_t Remove(const char16_t* name, const char16_t* in) {
    TPathPairData d{name, in};
    return RemoveFile(&d);
  }

  fs::path dir_;
  std::vector<std::string> events;
};

TEST_F(Files, AddFileChecksItsArguments) {
  const std::u16string a = Src("a.txt");
  struct Case {
    const char* name;
    std::u16string source;
    const char16_t* destination;
    const char16_t* fileName;
    int32_t savePath;
    int32_t result;
  };
  // The rows share one project and run in order. The first three use different names so that they
  // do not collide in the root. The last has both a missing folder and a bad save path, and the
  // answer shows that the save path is judged first.
  const std::vector<Case> cases = {
      {"root as backslash", a, u"\\", u"x1", 0, VX_OK},
      {"root as empty", a, u"", u"x2", 0, VX_OK},
      {"root as null", a, nullptr, u"x3", 0, VX_OK},
      {"colon", a, u"\\a:b", nullptr, 0, VX_INVALID_DESTINATION_PATH},
      {"missing folder", a, u"\\nope", nullptr, 0, VX_INVALID_DESTINATION_PATH},
      {"dot", a, u"", u".", 0, VX_INVALID_FILE_NAME},
      {"blanks to dot dot", a, u"", u"..  ", 0, VX_INVALID_FILE_NAME},
      {"missing source", Src("none"), u"", nullptr, 0, VX_INVALID_SOURCE_PATH},
      {"empty source", u"", u"", nullptr, 0, VX_INVALID_SOURCE_PATH},
      {"save path 3", Src("sub/b.txt"), u"\\logged", nullptr, 3, VX_BAD_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Add(c.source, c.destination, c.fileName, c.savePath), c.result);
  }
  EXPECT_EQ(AddFile(nullptr), VX_BAD_PARAMETER);
  // Finding all three names under the backslash proves that the backslash, the empty string and
  // null meant the same folder.
  for (const char16_t* name : {u"x1", u"x2", u"x3"}) EXPECT_EQ(Remove(name, u"\\"), VX_OK);

  // The part form says VX_BAD_PARAMETER for a missing source, and for a part past the end.
  TAddFileExData ex{};
  const std::u16string missing = Src("none");
  ex.SourceFilePath = missing.c_str();
  ex.Length = -1;
  EXPECT_EQ(AddFileEx(&ex), VX_BAD_PARAMETER);
  ex.SourceFilePath = a.c_str();
  // The file has four bytes: offset 5 lies past the end and is refused, while 4, exactly the end,
  // is accepted.
  ex.Offset = 5;
  EXPECT_EQ(AddFileEx(&ex), VX_BAD_PARAMETER);
  ex.Offset = 4;
  EXPECT_EQ(AddFileEx(&ex), VX_OK);

  // Trailing blanks of the name go; the log has the two lines of each call, also of one
  // refused for its arguments.
  EXPECT_EQ(Add(a, u"", u"n.txt  "), VX_OK);
  EXPECT_EQ(Remove(u"n.txt", u""), VX_OK);
  const std::u16string log = (dir_ / "log.txt").u16string();
  ASSERT_EQ(SaveLogToFile(log.c_str()), VX_OK);
  std::ifstream in(dir_ / "log.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The log is read as UTF-16 in the byte order of the host, two bytes to a unit; an odd last byte
  // would be dropped. Copying the bytes avoids reading them through a pointer of another type.
  std::u16string text(bytes.str().size() / 2, u'\0');
  std::memcpy(text.data(), bytes.str().data(), text.size() * 2);
  EXPECT_NE(text.find(a + u"\r\n"), std::u16string::npos);
  // Only the refused row with save path 3 used this source and the folder in the next check, so
  // finding them proves that refused calls are logged.
  EXPECT_NE(text.find(Src("sub/b.txt") + u"\r\n"), std::u16string::npos);
  EXPECT_NE(text.find(u" \\logged\r\n"), std::u16string::npos);
}

TEST_F(Files, FoldersAndTheirChecks) {
  TAddDirData d{};
  const std::u16string src = (dir_ / "src").u16string();
  // A filter that is accepted further down, so that the missing folder is the only reason to
  // refuse.
  d.FileAttributes = 0x20;
  // No folder named is no folder, not the root of the host.
  for (const char16_t* none : {static_cast<const char16_t*>(nullptr), u""}) {
    d.SourceDirPath = none;
    EXPECT_EQ(AddDir(&d), VX_INVALID_SOURCE_PATH);
  }
  EXPECT_TRUE(events.empty());
  d.SourceDirPath = src.c_str();
  d.Recursive = 1;
  for (int32_t filter : {0, 0x40}) {
    d.FileAttributes = filter;
    EXPECT_EQ(AddDir(&d), VX_BAD_PARAMETER);
  }
  d.FileAttributes = 0x20;
  d.SavePath = 3;
  EXPECT_EQ(AddDir(&d), VX_BAD_PARAMETER);
  d.SavePath = VX_SAVE_PATH_PARENT_ONLY;
  ASSERT_EQ(AddDir(&d), VX_OK);
  // The list was empty until now, so this is the whole sequence: a folder is announced before what
  // it holds, and the file before the subfolder.
  EXPECT_EQ(events, (std::vector<std::string>{"CreateDir src", "AddFile a.txt 4", "CreateDir sub",
                                              "AddFile b.txt 2"}));
  EXPECT_EQ(DirExists(u"\\src\\sub"), VX_PATH_EXISTS);
  EXPECT_EQ(DirExists(u"\\SRC\\SUB\\"), VX_PATH_EXISTS);
  EXPECT_EQ(DirExists(u"\\src\\a.txt"), VX_INVALID_DESTINATION_PATH);
  EXPECT_EQ(DirExists(u"\\src|"), VX_INVALID_DESTINATION_PATH);
  EXPECT_EQ(DirExists(nullptr), VX_BAD_PARAMETER);

  struct Case {
    const char16_t* name;
    const char16_t* in;
    int32_t result;
  };
  // Rows run in order: the second "new" repeats a folder that exists and still succeeds, and so
  // does a folder asked for under the name of the file beside it.
  const std::vector<Case> cases = {
      {u"new", u"\\src", VX_OK},
      {u"new", u"\\src", VX_OK},
      {u"a.txt", u"\\src", VX_OK},
      {u"a\\b", u"", VX_BAD_PARAMETER},
      {u"a:b", u"", VX_BAD_PARAMETER},
      {u"   ", u"", VX_BAD_PARAMETER},
      {u"", u"", VX_BAD_PARAMETER},
      {u"..", u"", VX_INVALID_FILE_NAME},
      {u"x", u"\\none", VX_INVALID_DESTINATION_PATH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(U8(c.name)));
    EXPECT_EQ(MakeDir(c.name, c.in), c.result);
  }
  EXPECT_EQ(Remove(u"a.txt", u"\\src"), VX_OK);
  EXPECT_EQ(Remove(u"a.txt", u"\\src"), VX_INVALID_FILE_NAME);
  EXPECT_EQ(Remove(u"sub", u"\\src"), VX_INVALID_FILE_NAME) << "a folder";
  EXPECT_EQ(Remove(u"a|b", u"\\src"), VX_BAD_PARAMETER);
  // The three refused removals after the first added no event, so that one is still the last.
  EXPECT_EQ(events.back(), "RemoveFile \\src\\a.txt");

  // Both members are full paths here, unlike the name and parent folder that MakeDir and Remove
  // put in the same record.
  TPathPairData rename{u"\\src\\sub", u"\\src\\renamed"};
  EXPECT_EQ(RenameDir(&rename), VX_OK);
  EXPECT_EQ(DirExists(u"\\src\\renamed"), VX_PATH_EXISTS);
  TDirPathData file{u"\\src\\renamed\\b.txt"};
  EXPECT_EQ(RemoveDir(&file), VX_OK) << "a file too";
  EXPECT_EQ(Remove(u"b.txt", u"\\src\\renamed"), VX_INVALID_FILE_NAME);
  TDirPathData folder{u"\\src"};
  // The folder still holds "renamed" and "new", so a folder goes together with its contents; the
  // second call finds nothing.
  EXPECT_EQ(RemoveDir(&folder), VX_OK);
  EXPECT_EQ(RemoveDir(&folder), VX_INVALID_DESTINATION_PATH);
  EXPECT_EQ(ClearAll(), VX_OK);
}

TEST_F(Files, EntriesValuesAndTheInsertAsIsSwitch) {
  const std::u16string a = Src("a.txt");
  ASSERT_EQ(Add(a, u""), VX_OK);
  EXPECT_EQ(SetFileAttr(u"\\a.txt", 0x01), VX_OK);
  EXPECT_EQ(SetFileAttr(u"\\none", 0x01), VX_INVALID_SOURCE_PATH);
  // Null is accepted here, while SetFileUserParam below refuses it.
  EXPECT_EQ(SetFileAttr(nullptr, 0x01), VX_OK) << "the root";
  TPackedDateTime date{};
  date.Year = 120;
  date.Month = date.Day = 1;
  EXPECT_EQ(SetFileTimes(u"\\a.txt", &date, &date, &date), VX_OK);
  EXPECT_EQ(SetFileTimes(u"\\a.txt", &date, nullptr, &date), VX_BAD_PARAMETER);
  EXPECT_EQ(SetFileTimes(u"\\none", &date, &date, &date), VX_INVALID_SOURCE_PATH);
  EXPECT_EQ(SetFileUserParam(u"\\a.txt", 42), VX_OK);
  EXPECT_EQ(SetFileUserParam(nullptr, 42), VX_BAD_PARAMETER);
  EXPECT_EQ(SetFileUserParam(u"\\none", 42), VX_INVALID_SOURCE_PATH);

  TFileTimeExData times{}, back{};
  times.Enabled = 1;
  times.UseAccess = 1;
  times.Access = date;
  EXPECT_EQ(SetFileTimeEx(&times), VX_OK);
  EXPECT_EQ(GetFileTimeEx(&back), VX_OK);
  // Comparing raw bytes works because the record has no padding. It also shows that the dates
  // whose flags are off come back unchanged.
  EXPECT_EQ(std::memcmp(&times, &back, sizeof times), 0);
  EXPECT_EQ(GetFileTimeEx(nullptr), VX_BAD_PARAMETER);

  int32_t count = 0;
  EXPECT_EQ(GetNumberOfFiles(0, &count), VX_BAD_PARAMETER);
  // The same first argument gives another answer below once the pointer is valid, so the null
  // pointer is reported first.
  EXPECT_EQ(GetNumberOfFiles(1234, nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(GetNumberOfFiles(1234, &count), VX_BAD_REQUEST);

  // Only the low byte counts; with the switch on names repeat, but never a folder's.
  ASSERT_EQ(SetIgnoreFileExist(0x101), VX_OK);
  ASSERT_EQ(Add(a, u""), VX_OK);
  ASSERT_EQ(MakeDir(u"docs", u""), VX_OK);
  EXPECT_EQ(Add(a, u"", u"docs"), VX_FILE_EXISTS);
  EXPECT_EQ(DirExists(u"\\docs"), VX_PATH_EXISTS);
  // The low byte of 0x100 is 0, so the switch goes off, just as 0x101 with its low byte of 1
  // turned it on.
  ASSERT_EQ(SetIgnoreFileExist(0x100), VX_OK);
  ASSERT_EQ(Add(a, u""), VX_OK);
  // Three adds came before: the first and the one with the switch on are both a.txt, and the one
  // with it off was renamed New_a.txt. Two removals of a.txt therefore succeed, and the last finds
  // none.
  EXPECT_EQ(Remove(u"a.txt", u""), VX_OK);
  EXPECT_EQ(Remove(u"a.txt", u""), VX_OK);
  EXPECT_EQ(Remove(u"New_a.txt", u""), VX_OK);
  EXPECT_EQ(Remove(u"a.txt", u""), VX_INVALID_FILE_NAME);
}

TEST_F(Files, WithoutAProject) {
  ASSERT_EQ(DeleteProject(), VX_OK);
  const std::u16string a = Src("a.txt");
  EXPECT_EQ(Add(a, u""), VX_NOT_ALLOWED);
  // A null record is reported even without a project, so that check comes before the one for the
  // project.
  EXPECT_EQ(AddFile(nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(MakeDir(u"d", u""), VX_NOT_ALLOWED);
  EXPECT_EQ(ClearAll(), VX_NOT_ALLOWED);
  EXPECT_EQ(DirExists(u"\\"), VX_NOT_ALLOWED);
  EXPECT_EQ(SetIgnoreFileExist(1), VX_NOT_ALLOWED);
  TFileTimeExData times{};
  EXPECT_EQ(SetFileTimeEx(&times), VX_NOT_ALLOWED);
}

}  // namespace
