// The media disc tool burns on a simulated recorder inside the guest, and the guest's kernel
// mounts what it burned: a converted DVD-Video as UDF and as ISO 9660 with the same files in
// both, an AVCHD disc and a BDMV tree on a BD-R as UDF and an MP3 disc as ISO 9660 with Joliet,
// each with its files whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives the status from std::system, which is 0 only when the command ran and succeeded. Callers
// put paths in single quotes, so a path must not contain one.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// Repeatable bytes that depend on the seed: seed 1 begins 0, 33, 65 and seed 2 begins 0, 33, 66,
// so files with different seeds differ from the third byte on.
QByteArray Pattern(qsizetype size, int seed) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) >> 2);
  return bytes;
}

// A failed ASSERT leaves only this function, and the calling test goes on. The file is flushed and
// closed when `file` goes out of scope.
void Write(const fs::path& path, const QByteArray& bytes) {
  fs::create_directories(path.parent_path());
  QFile file(QString::fromStdString(path.string()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The regular files below `folder`, by their path there.
std::map<std::string, fs::path> FilesBelow(const fs::path& folder) {
  std::map<std::string, fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are skipped, so an empty folder on a disc goes unnoticed by the comparisons.
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = entry.path();
  }
  return files;
}

// Each test starts with one simulated drive "a" holding a DVD+R, runs the tool as a separate
// process through Burn, then mounts the drive's user.img and compares files. Burn must come before
// Mount, which needs the recorded image.
class KernelVidora : public ::testing::Test {
 protected:
  // On the guest's own file system: the machine's files are read-only there.
  void SetUp() override {
    // Clears what an interrupted run may have left, so that no old recording is mounted by
    // mistake.
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "drives" / "a");
    fs::create_directories(scratch_ / "appdata");
    std::ofstream(scratch_ / "drives" / "a" / "drive.ini") << "[disc]\ntype = dvd+r\n";
  }
  void TearDown() override {
    // Unmounting comes before the removal, which would otherwise descend into a read-only volume
    // and fail. A test may have used just one of the two folders or unmounted it already, so
    // errors are dropped.
    for (const char* mount : {"udf", "iso"}) {
      Shell("umount '" + (scratch_ / mount).string() + "' 2>/dev/null");
    }
    fs::remove_all(scratch_);
  }

  void Burn(const QStringList& arguments) {
    QProcess process;
    // Begins with the inherited environment because setProcessEnvironment replaces all of it, and
    // the tool would lose PATH and the rest.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("APPDATA"),
                       QString::fromStdString((scratch_ / "appdata").string()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QString::fromStdString((scratch_ / "appdata").string()));
    environment.insert(QStringLiteral("QUILLMERE_DRIVES"),
                       QString::fromStdString((scratch_ / "drives").string()));
    process.setProcessEnvironment(environment);
    // Standard error joins standard output, so the failure message below carries both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(VIDORA_PROGRAM), arguments);
    // No time limit, as a conversion can take long; the result is false when the program could not
    // be started.
    ASSERT_TRUE(process.waitForFinished(-1));
    ASSERT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
  }

  // Mounts the recorded disc as `type` at scratch/`name`; its folder.
  fs::path Mount(const char* type, const char* name) {
    const fs::path at = scratch_ / name;
    fs::create_directories(at);
    // A failed mount still returns the folder, which is then empty, so a following ExpectWhole
    // fails on the number of files too.
    EXPECT_EQ(Shell(std::string("mount -t ") + type + " -o loop,ro '" + Disc().string() + "' '" +
                    at.string() + "'"),
              0)
        << type;
    return at;
  }

  fs::path Disc() const { return scratch_ / "drives" / "a" / "user.img"; }

  // Equal counts together with a match for every expected name mean that the disc has no file
  // missing and none extra. cmp also fails when the mounted file doesn't exist.
  void ExpectWhole(const fs::path& mounted, const std::map<std::string, fs::path>& files) {
    EXPECT_EQ(FilesBelow(mounted).size(), files.size());
    for (const auto& [name, original] : files) {
      EXPECT_EQ(Shell("cmp -s '" + (mounted / name).string() + "' '" + original.string() + "'"), 0)
          << name << " differs from " << original;
    }
  }

  const fs::path scratch_ = fs::path("/run") / "vidora-mount";
};

TEST_F(KernelVidora, AConvertedDvdVideoMountsAsUdfAndAsIso9660Alike) {
  const fs::path clip = scratch_ / "clip.mp4";
  // One second of test picture at 25 frames a second with a 48 kHz tone, made on the spot as the
  // source to convert.
  ASSERT_EQ(Shell("ffmpeg -loglevel error -f lavfi -i testsrc=rate=25 -f lavfi -i "
                  "sine=sample_rate=48000 -t 1 '" +
                  clip.string() + "'"),
            0);
  Burn({QStringLiteral("DVD"), QString::fromStdString(clip.string()), QStringLiteral("-B"),
        QStringLiteral("-X")});
  // The UDF view, kept aside: one disc is mounted once at a time.
  const fs::path udf = Mount("udf", "udf");
  const auto files = FilesBelow(udf);
  EXPECT_TRUE(files.count("VIDEO_TS/VIDEO_TS.IFO"));
  EXPECT_TRUE(files.count("VIDEO_TS/VTS_01_1.VOB"));
  // The target must not exist yet: cp -r would otherwise put the tree one level deeper, in
  // fromudf/udf, and no name would match.
  ASSERT_EQ(Shell("cp -r '" + udf.string() + "' '" + (scratch_ / "fromudf").string() + "'"), 0);
  ASSERT_EQ(Shell("umount '" + udf.string() + "'"), 0);
  // The ISO 9660 view holds the same files, byte for byte (the kernel shows its names in lower
  // case).
  std::map<std::string, fs::path> isoFiles;
  // Only the key is raised to capitals, as "video_ts/video_ts.ifo" to "VIDEO_TS/VIDEO_TS.IFO". The
  // path keeps the kernel's small letters, because cmp opens the file by it.
  for (const auto& [name, path] : FilesBelow(Mount("iso9660", "iso"))) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    isoFiles[upper] = path;
  }
  // The copy of the UDF view stands in the place of the mounted disc, and the files of the ISO
  // 9660 mount serve as the originals.
  ExpectWhole(scratch_ / "fromudf", isoFiles);
}

TEST_F(KernelVidora, AnAvchdDiscMountsAsUdfWithItsTree) {
  Write(scratch_ / "camera" / "BDMV" / "index.bdmv", Pattern(1000, 1));
  Write(scratch_ / "camera" / "BDMV" / "STREAM" / "00000.m2ts", Pattern(777777, 2));
  Burn({QStringLiteral("AVCHD"), QString::fromStdString((scratch_ / "camera" / "BDMV").string()),
        QStringLiteral("-B"), QStringLiteral("-X")});
  std::map<std::string, fs::path> files;
  // Listed from the folder above BDMV, so the names begin with "BDMV/" as they do at the root of
  // the disc.
  for (const auto& [name, path] : FilesBelow(scratch_ / "camera")) files[name] = path;
  ExpectWhole(Mount("udf", "udf"), files);
}

TEST_F(KernelVidora, ABdmvTreeOnABdRMountsAsUdfWithEveryFile) {
  // Replaces the DVD+R that SetUp wrote. The stream is a temporary, so the file is complete before
  // Burn starts the tool.
  std::ofstream(scratch_ / "drives" / "a" / "drive.ini") << "[disc]\ntype = bd-r\n";
  const fs::path camera = scratch_ / "camera";
  Write(camera / "BDMV" / "index.bdmv", Pattern(1000, 1));
  Write(camera / "BDMV" / "MovieObject.bdmv", Pattern(600, 2));
  Write(camera / "BDMV" / "PLAYLIST" / "00000.mpls", Pattern(700, 3));
  Write(camera / "BDMV" / "CLIPINF" / "00000.clpi", Pattern(300, 4));
  Write(camera / "BDMV" / "STREAM" / "00000.m2ts", Pattern(3000001, 5));
  Write(camera / "BDMV" / "BACKUP" / "index.bdmv", Pattern(1000, 1));
  Write(camera / "CERTIFICATE" / "id.bdmv", Pattern(1024, 6));
  Write(camera / "CERTIFICATE" / "BACKUP" / "id.bdmv", Pattern(1024, 6));
  Burn({QStringLiteral("AVCHD"), QString::fromStdString((camera / "BDMV").string()),
        QString::fromStdString((camera / "CERTIFICATE").string()), QStringLiteral("-B"),
        QStringLiteral("-X")});
  const auto files = FilesBelow(camera);
  // Catches a source file that Write failed to make; without it the disc would be compared with a
  // smaller tree and could still pass.
  EXPECT_EQ(files.size(), 8u);
  ExpectWhole(Mount("udf", "udf"), files);
}

TEST_F(KernelVidora, AnMp3DiscMountsAsIso9660WithJoliet) {
  // The space, the small letters and the capital would not survive in plain ISO 9660 names, so a
  // match shows that the Joliet names were read.
  Write(scratch_ / "music" / "First song.mp3", Pattern(300001, 3));
  Write(scratch_ / "music" / "live" / "Encore.mp3", Pattern(5000, 4));
  Burn({QStringLiteral("MP3"), QString::fromStdString((scratch_ / "music").string()),
        QStringLiteral("-B"), QStringLiteral("-X")});
  std::map<std::string, fs::path> files;
  // Listing from the scratch folder keeps "music/" in the names, since the disc holds the folder
  // itself. The filter drops the drive and settings files beside it, and the disc isn't mounted
  // yet, so its files aren't walked.
  for (const auto& [name, path] : FilesBelow(scratch_)) {
    if (name.rfind("music/", 0) == 0) files[name] = path;
  }
  // The kernel reads the Joliet names where they are.
  ExpectWhole(Mount("iso9660", "iso"), files);
}

}  // namespace

// A main of its own keeps a Qt application object alive while the tests use QProcess. No event
// loop runs; waitForFinished does its own waiting.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
