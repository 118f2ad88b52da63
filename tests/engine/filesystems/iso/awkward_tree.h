#pragma once
// An awkward tree of host files for the ISO reader tests, and what a reader of a disc made
// from it should find: names by kind, bytes and modification times.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/fs_object.h"
#include "filesystems/iso/iso_builder.h"
#include "platform/files.h"
#include "support/scratch.h"

namespace isotest {

namespace fs = std::filesystem;
using namespace FileSys::ISOLib;

// A zone west of Greenwich with summer time, so that no offset can pass for another.
inline constexpr const char* kZone = "<-0330>3:30<-0230>,M3.2.0,M11.1.0";

inline std::string Bytes(size_t count, unsigned seed) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 97) & 0xFF);
  return bytes;
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder below `base` (the temporary folder by default), removed afterwards.
class Scratch {
 public:
  explicit Scratch(const std::string& name, const fs::path& base = fs::temp_directory_path())
      : dir_(base / ("iso-readers-" + name)) {
    testsupport::RemoveTree(dir_);
    fs::create_directories(dir_);
  }
  ~Scratch() { testsupport::RemoveTree(dir_); }
  const fs::path& operator*() const { return dir_; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }

 private:
  fs::path dir_;
};

// Runs a shell command; its output, with a failure when it did not exit with `expected`. The
// checkers read and write names in the locale's character set, which without a locale (a
// minimal system) is ASCII: they get UTF-8.
inline std::string ShellStatus(const std::string& command, int expected) {
  const fs::path out = fs::temp_directory_path() / ("iso-readers-out-" + std::to_string(getpid()));
  const int status =
      std::system(("export LC_ALL=C.UTF-8; " + command + " >'" + out.string() + "' 2>&1").c_str());
  std::string text = ReadAll(out);
  fs::remove(out);
  EXPECT_EQ(status, expected << 8) << command << "\n" << text;
  return text;
}

inline std::string Shell(const std::string& command) { return ShellStatus(command, 0); }

// Names that collide once converted, case, long and non-ASCII names, dot files, empty files
// and folders, a directory of many sectors, odd characters and deep folders.
inline void MakeAwkwardTree(const fs::path& root) {
  unsigned seed = 1;
  int64_t time = 946684800;  // 2000-01-01 00:00:00 UTC; the times alternate winter and summer
  const auto file = [&](const std::string& path, size_t size) {
    const fs::path full = root / path;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << Bytes(size, seed++);
    ASSERT_TRUE(platform::files::SetTimes(full.string(), time, time));
    time += 86400 * 23 + 3607;
  };
  file("Readme.txt", 100);
  file("README.TXT", 200);
  file("readme.txt.bak", 3);
  file("a b.txt", 10);
  file("a_b.txt", 11);
  file("a+b.txt", 12);
  file(".gitignore", 5);
  file(".git/config", 50);
  file(".git/HEAD", 23);
  file("v1.1/x", 3);
  file("v1.2/x", 4);
  file("caf\xC3\xA9.txt", 2049);
  file("na\xC3\xAFve r\xC3\xA9sum\xC3\xA9.doc", 777);
  file(
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83"
      "\xAB.txt",
      1234);
  file("\xF0\x9F\x98\x80 smile.txt", 42);
  file("empty.dat", 0);
  fs::create_directories(root / "emptydir");
  file(std::string(150, 'L') + ".data", 2048);
  file(std::string(150, 'L') + "2.data", 4096);
  file(std::string(64, 'J') + "tail one.txt", 7);
  file(std::string(64, 'J') + "tail two.txt", 8);
  file("semi;colon.txt", 9);
  file("co:lon*star?.txt", 13);
  file("back\\slash.txt", 14);
  file("UPPER.TXT", 15);
  file("upper.txt", 16);
  file("a/b/c/d/e/f/g/deep file.txt", 17);
  for (int i = 0; i < 300; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "many/entry %03d with a longer name.txt", i);
    file(name, static_cast<size_t>(i) * 7);
  }
}

enum class Names { ISO, Joliet, RockRidge };

// What a reader should find: relative path -> the source file (empty for a folder).
using Expected = std::map<std::string, std::string>;

// How a reader shows a name: as written, without the version, in an 8-bit character set,
// or without the version and in small letters (Linux's ISO 9660 names).
enum class Shown { AsWritten, NoVersion, Latin1, Lowered };

struct Reader {
  Names names;
  Shown shown;
  // With Rock Ridge names: the records whose name a reader finds without following a
  // continuation entry; the others it knows by their ISO name. Null: it finds them all.
  const std::set<std::string>* namesInRecords = nullptr;
};

inline void Collect(const FileSys::Directory& dir, const std::string& prefix,
                    const std::string& isoPrefix, const Reader& reader, Expected& out) {
  for (const auto& child : dir.Children()) {
    const std::string isoPath = isoPrefix + GetISOName(*child).GetUTF8();
    Names names = reader.names;
    if (names == Names::RockRidge && reader.namesInRecords &&
        !reader.namesInRecords->contains(isoPath)) {
      names = Names::ISO;
    }
    KWideString name = names == Names::Joliet      ? GetJolietName(*child)
                       : names == Names::RockRidge ? GetRockRidgeName(*child)
                                                   : GetISOName(*child);
    if (reader.shown == Shown::Lowered) name.MakeLower();
    if ((reader.shown == Shown::NoVersion || reader.shown == Shown::Lowered) &&
        name.EndsWith(u";1")) {
      name.Truncate(name.GetLength() - 2);
    }
    if (reader.shown == Shown::Latin1) {
      for (char16_t& unit : name.str()) {
        if (unit > 0xFF) unit = u'_';
      }
    }
    const std::string path = prefix + name.GetUTF8();
    if (const auto* file = child->AsFile()) {
      out[path] = file->GetSourcePath().GetHost();
    } else {
      out[path] = "";
      Collect(*child->AsDirectory(), path + "/", isoPath + "/", reader, out);
    }
  }
}

inline Expected ExpectedOf(const FileSys::Directory& root, const Reader& reader) {
  Expected expected;
  Collect(root, "", "", reader, expected);
  return expected;
}

inline std::string Latin1ToUTF8(const std::string& bytes) {
  std::u16string text(bytes.begin(), bytes.end());
  for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<uint8_t>(bytes[i]);
  return KWideString(text).GetUTF8();
}

// Compares an extracted folder with what the reader should have found: names, bytes and
// modification times.
inline void CheckExtracted(const fs::path& folder, const Expected& expected) {
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = fs::relative(entry.path(), folder).string();
    found.insert(path);
    const auto it = expected.find(path);
    if (it == expected.end()) {
      ADD_FAILURE() << "unexpected " << path;
      continue;
    }
    if (it->second.empty()) {
      EXPECT_TRUE(entry.is_directory()) << path;
      continue;
    }
    EXPECT_EQ(ReadAll(entry.path()), ReadAll(it->second)) << path;
    struct stat ours {
    }, theirs{};
    ASSERT_EQ(stat(entry.path().c_str(), &ours), 0);
    ASSERT_EQ(stat(it->second.c_str(), &theirs), 0);
    EXPECT_EQ(ours.st_mtime, theirs.st_mtime) << path;
  }
  for (const auto& [path, source] : expected)
    EXPECT_TRUE(found.contains(path)) << "missing " << path;
}

}  // namespace isotest
