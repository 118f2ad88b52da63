#pragma once
// What the burn tests share: a host folder of awkward names and contents, the tree that a disc
// or image holds as independent readers extract it, and the events of a job as a caller of the
// C interface receives them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "vxdata.h"

namespace burntest {

namespace fs = std::filesystem;

// UTF-8 host text as the engine takes it.
inline std::u16string U16(std::string_view utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    uint32_t code = c;
    size_t extra = 0;
    if (c >= 0xF0) {
      code = c & 0x07, extra = 3;
    } else if (c >= 0xE0) {
      code = c & 0x0F, extra = 2;
    } else if (c >= 0xC0) {
      code = c & 0x1F, extra = 1;
    }
    for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k) {
      code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += extra + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

// The engine's text of a result code, as BurnDone carries it.
inline std::u16string TextOf(int32_t code) {
  vx_char buffer[512] = {};
  int32_t length = 512;
  if (GetText(code, buffer, &length) != VX_OK) return {};
  return buffer;
}

// The caller's record with every field at its leave-unchanged marker.
inline PravikProjectOptions UnchangedOptions() {
  PravikProjectOptions options;
  std::memset(&options, 0xFF, sizeof options);
  std::memcpy(options.VolumeLabel, u"BS_NDEF", 8 * sizeof(vx_char));
  std::memcpy(options.BootImage, u"BS_NDEF", 8 * sizeof(vx_char));
  return options;
}

// Adds everything in a host folder to the root of the current compilation.
inline VxResult AddFolder(const fs::path& folder) {
  const std::u16string source = U16(folder.string() + "/");
  TAddDirData add{};
  add.SourceDirPath = source.c_str();
  add.DestinationPath = u"\\";
  add.FileSpecification = u"*";
  add.FileAttributes = 0x10 | 0x20;
  add.Recursive = 1;
  add.SavePath = VX_SAVE_PATH_NONE;
  return AddDir(&add);
}

// A new compilation of everything in a host folder (a data disc unless `type` says otherwise),
// with the options that `adjust` makes of the defaults (the disc is not ejected).
inline VxResult CompileFolder(const fs::path& folder,
                              const std::function<void(PravikProjectOptions&)>& adjust = {},
                              int32_t type = VX_PROJECT_DATA) {
  if (const VxResult result = CreateProject(type, -1)) return result;
  PravikProjectOptions options = UnchangedOptions();
  options.EjectAfterBurn = 0;
  if (adjust) adjust(options);
  if (const VxResult result = SetOptions(&options)) return result;
  return AddFolder(folder);
}

// Options that leave the disc open and in the drive after the burn, written with `method`;
// the volume label too when one is given.
inline VxResult SetOpenSessionOptions(int32_t method = VX_WRITE_METHOD_TAO,
                                      std::u16string_view label = {}) {
  PravikProjectOptions options = UnchangedOptions();
  options.EjectAfterBurn = 0;
  options.Finalize = 0;
  options.WriteMethod = method;
  if (!label.empty()) {
    std::memset(options.VolumeLabel, 0, sizeof options.VolumeLabel);
    std::memcpy(options.VolumeLabel, label.data(),
                std::min(label.size(), std::size(options.VolumeLabel) - 1) * sizeof(vx_char));
  }
  return SetOptions(&options);
}

// Sets the UDF revision and partition kind of the current compilation.
inline VxResult SetUDFKind(int32_t revision, int32_t partition) {
  TUDFOptionsExData udf{};
  udf.Size = sizeof udf;
  udf.Mask = VX_UDF_MASK_VERSION | VX_UDF_MASK_PARTITION_TYPE;
  udf.Version = revision;
  udf.PartitionType = partition;
  return SetUDFOptionsEx(&udf);
}

// A Blu-ray compilation of UDF 2.60 labelled MOVIE, for a BD-R in pseudo-overwrite: it
// continues the disc's last session (`session` 0) or starts a new disc (-1).
inline void CreatePseudoOverwriteProject(int32_t session) {
  ASSERT_EQ(CreateProject(VX_PROJECT_BLURAY, session), VX_OK);
  ASSERT_EQ(SetOpenSessionOptions(VX_WRITE_METHOD_TAO, u"MOVIE"), VX_OK);
  ASSERT_EQ(SetUDFKind(VX_UDF_260, VX_UDF_PHYSICAL), VX_OK);
}

// The name of a test case of a UDF or bridge disc: the kind, the disc type, the revision and
// the partition, with "+" and "-" of the type in a form a test name can hold.
inline std::string UDFCaseName(int32_t project, const char* type, int32_t revision,
                               int32_t partition) {
  std::string name = std::string(project == VX_PROJECT_ISO_UDF ? "bridge_" : "udf_") + type + "_" +
                     std::to_string(revision) + "_" + std::to_string(partition);
  for (char& c : name) {
    if (c == '-' || c == '+') c = c == '+' ? 'p' : '_';
  }
  return name;
}

// Runs a command of the shell, quietly, in a UTF-8 locale; it must succeed.
inline void Shell(const std::string& command) {
  ASSERT_EQ(std::system(("LC_ALL=C.UTF-8 " + command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// The names of a folder of an open session (`path` below it; null for its root), in the
// folder's order.
inline std::vector<std::u16string> FolderNames(uint64_t session, const char16_t* path) {
  uint64_t folder = 0;
  EXPECT_EQ(OpenDirectory(session, path, &folder), VX_OK);
  int32_t count = 0;
  EXPECT_EQ(GetNumberOfFiles(folder, &count), VX_OK);
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < count; ++i) {
    TFileEntryData entry;
    EXPECT_EQ(ReadDirectory(folder, i, &entry), VX_OK);
    names.emplace_back(entry.FileName);
  }
  EXPECT_EQ(CloseDirectory(folder), VX_OK);
  return names;
}

// What a command of the shell prints on both its outputs, and its exit status.
inline std::string CommandOutput(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

// Relative paths ("/"-separated, UTF-8) and their contents; nullopt stands for a folder.
using Tree = std::map<std::string, std::optional<std::string>>;

inline std::string Bytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// Writes the tree under `root` (which must not exist yet).
inline void WriteTree(const fs::path& root, const Tree& tree) {
  fs::create_directories(root);
  for (const auto& [path, content] : tree) {
    const fs::path target = root / fs::path(path);
    if (!content) {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << *content;
  }
}

// At most `limit` bytes from the start: a formatted rewritable disc's user.img is sparse and
// as large as the disc, and what a test looks for lies near its start.
inline std::string FileBytes(const fs::path& path, size_t limit = SIZE_MAX) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char chunk[1 << 16];
  while (in && bytes.size() < limit) {
    in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, limit - bytes.size())));
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
  }
  return bytes;
}

// What a folder of the host holds, in the form of Tree.
inline Tree ReadTree(const fs::path& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = fs::relative(entry.path(), root).generic_string();
    tree[path] = entry.is_directory() ? std::nullopt : std::optional(FileBytes(entry.path()));
  }
  return tree;
}

// The paths where two trees differ, so that a failure names them instead of printing bytes.
inline std::vector<std::string> Differences(const Tree& found, const Tree& expected) {
  std::vector<std::string> paths;
  for (const auto& [path, content] : expected) {
    const auto it = found.find(path);
    if (it == found.end() || it->second != content) paths.push_back(path);
  }
  for (const auto& entry : found) {
    if (!expected.contains(entry.first)) paths.push_back(entry.first);
  }
  return paths;
}

// The password of the stored-file tests: "sésame" in Windows-1252.
inline constexpr char kStoredPassword[] = "s\xE9same";

// Files to store compressed or encrypted: empty, incompressible, compressible and uneven ones,
// in folders.
inline Tree StoredTree() {
  std::string text;
  while (text.size() < 150000) text += "Every line of this text is like the one before it.\n";
  Tree tree = {{"empty.bin", std::string()},           {"noise.bin", Bytes(70001, 5)},
               {"one byte", std::string("x")},         {"docs/text.txt", text},
               {"docs/exact.bin", Bytes(8192 * 2, 6)}, {"docs/deeper/last.dat", Bytes(3000, 7)}};
  tree["docs"] = std::nullopt;
  tree["docs/deeper"] = std::nullopt;
  return tree;
}

// A Blu-ray movie's folders: the BDMV files, a clip and its stream, the backup copy and a
// folder beside BDMV.
inline Tree BDMVTree() {
  return {{"BDMV", std::nullopt},
          {"BDMV/index.bdmv", Bytes(300, 1)},
          {"BDMV/MovieObject.bdmv", Bytes(200, 2)},
          {"BDMV/CLIPINF", std::nullopt},
          {"BDMV/CLIPINF/00000.clpi", Bytes(400, 3)},
          {"BDMV/STREAM", std::nullopt},
          {"BDMV/STREAM/00000.m2ts", Bytes(300000, 4)},
          {"BDMV/BACKUP", std::nullopt},
          {"BDMV/BACKUP/index.bdmv", Bytes(300, 1)},
          {"CERTIFICATE", std::nullopt},
          {"CERTIFICATE/id.bdmv", Bytes(100, 5)}};
}

// A tree that puts a file system's naming and layout to the test: names that clash when case is
// ignored, names too long for ISO 9660 and alike in their first eight characters, names beyond
// ASCII, dot files and folders, empty files and folders, a folder whose records fill several
// sectors, nesting, and contents of awkward lengths.
inline Tree AwkwardTree() {
  Tree tree;
  uint32_t seed = 1;
  const auto file = [&](const std::string& path, size_t size) { tree[path] = Bytes(size, seed++); };
  file("Clash.txt", 10);
  file("clash.TXT", 20);
  file("longfilename_alpha.txt", 2049);
  file("longfilename_beta.txt", 2048);
  file("A name of sixty-four characters that Joliet still holds whole.xy", 5000);
  file("Grüße aus Köln.txt", 1);
  file("日本語のファイル名.dat", 70000);
  file("Ελληνικά/κείμενο.txt", 300);
  file(".hidden", 33);
  file(".config/settings.ini", 44);
  file("empty.bin", 0);
  file("nested/a/b/c/d/e/deep.txt", 4096);
  file("nested/a/zero", 0);
  file("big/payload.bin", 300000);
  tree["empty folder"] = std::nullopt;
  tree["nested/a/b/hollow"] = std::nullopt;
  for (int i = 0; i < 120; ++i) {
    file("many/entry number " + std::to_string(i) + " of a folder of many.txt",
         static_cast<size_t>(i * 37));
  }
  // Every folder a path passes through is a folder of the tree.
  for (const auto& [path, content] : Tree(tree)) {
    for (fs::path p = fs::path(path).parent_path(); !p.empty(); p = p.parent_path()) {
      tree[p.generic_string()] = std::nullopt;
    }
  }
  return tree;
}

// The tree as the compilation holds it after AddDir: of two names that differ only in case,
// the one listed second is "New_" and its name.
inline Tree CompiledTree(Tree tree) {
  if (auto node = tree.extract("clash.TXT")) tree["New_clash.TXT"] = node.mapped();
  return tree;
}

// Extracts an ISO 9660 image (or a disc's user.img) with an independent reader: "xorriso" or
// "7zz"; xorriso reads the session that starts at `session`. The folder is made anew.
inline bool Extract(const std::string& tool, const fs::path& image, const fs::path& folder,
                    uint32_t session = 0) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::string command = "LC_ALL=C.UTF-8 ";
  if (tool == "xorriso") {
    command += "xorriso -osirrox on -load sbsector " + std::to_string(session) + " -indev '" +
               image.string() + "' -extract / '" + folder.string() + "' >/dev/null 2>&1";
  } else {
    command += "7zz x -y -o'" + folder.string() + "' '" + image.string() + "' >/dev/null 2>&1";
  }
  const bool ok = std::system(command.c_str()) == 0;
  // Extracted files keep the image's read-only modes.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
  }
  return ok;
}

// The tree that the readers (both, unless `tools` names fewer) find in the image; with a later
// `session`, the one xorriso finds in that session (7-Zip reads the first one only).
inline void ExpectImageHolds(const fs::path& image, const Tree& expected, const fs::path& scratch,
                             uint32_t session = 0,
                             std::initializer_list<const char*> tools = {"xorriso", "7zz"}) {
  for (const std::string tool : tools) {
    if (session != 0 && tool != "xorriso") continue;
    SCOPED_TRACE(tool);
    const fs::path out = scratch / ("extract-" + tool);
    ASSERT_TRUE(Extract(tool, image, out, session));
    const Tree found = ReadTree(out);
    std::vector<std::string> wrong;
    for (const auto& [path, content] : expected) {
      const auto it = found.find(path);
      if (it == found.end()) {
        wrong.push_back("missing: " + path);
      } else if (it->second != content) {
        wrong.push_back("differs: " + path);
      }
    }
    for (const auto& [path, content] : found) {
      if (!expected.contains(path)) wrong.push_back("unexpected: " + path);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " entries, the first: " << wrong.front();
    fs::remove_all(out);
  }
}

// The events of jobs as the callbacks deliver them, in order.
class JobEvents {
 public:
  struct End {
    std::vector<std::string> order;  // "EraseDone", "BurnDone", "JobDone"
    std::u16string burnDone;         // the text; empty on success
    std::u16string eraseDone;
    std::vector<std::u16string> burnFiles;
    std::vector<std::u16string> infoTexts;
    // The verification: the files, the errors ("name: text"), the steps that were not good,
    // and VerifyDone's count (-1 when it did not come).
    std::vector<std::u16string> verifyFiles;
    std::vector<std::u16string> verifyErrors;
    std::vector<double> badSectors;
    int32_t verifyErrorCount = -1;
  };

  // Registers with the engine, which must exist.
  void Register() {
    SetBurnDoneEventCallback(&JobEvents::OnBurnDone, this);
    SetEraseDoneEventCallback(&JobEvents::OnEraseDone, this);
    SetJobDoneEventCallback(&JobEvents::OnJobDone, this);
    SetBurnFileEventCallback(&JobEvents::OnBurnFile, this);
    SetInfoTextEventCallback(&JobEvents::OnInfoText, VX_LEVEL_INFO, this);
    SetStartVerifyEventCallback(&JobEvents::OnStartVerify, this);
    SetVerifyFileEventCallback(&JobEvents::OnVerifyFile, this);
    SetVerifyErrorEventCallback(&JobEvents::OnVerifyError, this);
    SetVerifySectorEventCallback(&JobEvents::OnVerifySector, this);
    SetVerifyDoneEventCallback(&JobEvents::OnVerifyDone, this);
  }

  // Waits for the next JobDone; what came since the last one.
  End WaitForJobDone() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return done_ > taken_; });
    ++taken_;
    End end = std::move(current_);
    current_ = End{};
    return end;
  }

 private:
  static void OnBurnDone(const vx_char* text, void* self) {
    static_cast<JobEvents*>(self)->Add("BurnDone", [&](End& e) { e.burnDone = text ? text : u""; });
  }
  static void OnEraseDone(const vx_char* text, void* self) {
    static_cast<JobEvents*>(self)->Add("EraseDone",
                                       [&](End& e) { e.eraseDone = text ? text : u""; });
  }
  static void OnJobDone(void* self) {
    auto& events = *static_cast<JobEvents*>(self);
    std::lock_guard guard(events.lock_);
    events.current_.order.emplace_back("JobDone");
    ++events.done_;
    events.changed_.notify_all();
  }
  static void OnBurnFile(const vx_char* name, void* self) {
    auto& events = *static_cast<JobEvents*>(self);
    std::lock_guard guard(events.lock_);
    events.current_.burnFiles.emplace_back(name ? name : u"");
  }
  static void OnInfoText(const vx_char* text, int32_t, void* self) {
    auto& events = *static_cast<JobEvents*>(self);
    std::lock_guard guard(events.lock_);
    events.current_.infoTexts.emplace_back(text ? text : u"");
  }
  static void OnStartVerify(void* self) {
    static_cast<JobEvents*>(self)->Add("StartVerify", [](End&) {});
  }
  static void OnVerifyFile(const vx_char* name, void* self) {
    static_cast<JobEvents*>(self)->Update([&](End& e) { e.verifyFiles.emplace_back(name); });
  }
  static void OnVerifyError(const vx_char* name, const vx_char* text, void* self) {
    static_cast<JobEvents*>(self)->Update([&](End& e) {
      e.verifyErrors.push_back(std::u16string(name) + u": " + std::u16string(text));
    });
  }
  static void OnVerifySector(double sector, double, uint8_t good, void* self) {
    static_cast<JobEvents*>(self)->Update([&](End& e) {
      if (!good) e.badSectors.push_back(sector);
    });
  }
  static void OnVerifyDone(int32_t errors, void* self) {
    static_cast<JobEvents*>(self)->Add("VerifyDone", [&](End& e) { e.verifyErrorCount = errors; });
  }
  template <typename F>
  void Update(F&& fill) {
    std::lock_guard guard(lock_);
    fill(current_);
  }
  template <typename F>
  void Add(const char* what, F&& fill) {
    std::lock_guard guard(lock_);
    current_.order.emplace_back(what);
    fill(current_);
  }

  std::mutex lock_;
  std::condition_variable changed_;
  End current_;
  int done_ = 0;
  int taken_ = 0;
};

// A WAVE file of 44,100 Hz stereo 16-bit PCM.
inline std::string Wave(const std::string& pcm) {
  std::string out;
  const auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  };
  out += "RIFF";
  put(static_cast<uint32_t>(36 + pcm.size()), 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(2, 2);  // channels
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);  // bytes a frame
  put(16, 2);
  out += "data";
  put(static_cast<uint32_t>(pcm.size()), 4);
  return out + pcm;
}

// Adds the host folder's contents to the current compilation and burns it; the job must end
// without a failure.
inline void BurnFolder(const fs::path& folder, JobEvents& events) {
  ASSERT_EQ(AddFolder(folder), VX_OK);
  ASSERT_EQ(Burn(), VX_OK);
  ASSERT_EQ(events.WaitForJobDone().burnDone, u"");
}

// Imports the whole of the read device's last session, as `fileSystem` (VX_SESSION_FS_*) reads
// it, into the host folder `target`: the job ends without a failure and gives the tree.
inline void ExpectLastSessionImports(const Tree& expected, const fs::path& target,
                                     JobEvents& events, int32_t fileSystem = 0) {
  uint64_t session = 0;
  ASSERT_EQ(OpenDiskSession(-2, -1, &session, fileSystem), VX_OK);
  ASSERT_NE(session, 0u);
  ASSERT_EQ(ImportFile(session, u"", U16(target.string()).c_str()), VX_OK);
  EXPECT_EQ(events.WaitForJobDone().burnDone, u"");
  EXPECT_EQ(Differences(ReadTree(target), expected), std::vector<std::string>{});
}

// A scratch folder of the test's own.
inline fs::path ScratchFolder(const std::string& what) {
  static int counter = 0;
  const fs::path path =
      fs::temp_directory_path() / ("quillmere-burn-" + what + "-" + std::to_string(::getpid()) +
                                   "-" + std::to_string(counter++));
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

}  // namespace burntest
