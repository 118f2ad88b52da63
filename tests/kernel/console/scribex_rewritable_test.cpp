// The console burner run twice on one simulated DVD+RW: each burn leaves a UDF volume that
// udfinfo takes without a remark and that the kernel mounts with the burn's files whole (the
// second volume replaces the first on a disc written in place).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../tools/console/scribex_run.h"

namespace {

namespace fs = std::filesystem;

QByteArray Pattern(qsizetype size, int seed) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) >> 2);
  return bytes;
}

void Write(const fs::path& path, const QByteArray& bytes) {
  fs::create_directories(path.parent_path());
  QFile file(QString::fromStdString(path.string()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

class KernelScribexRewritable : public ::testing::Test {
 protected:
  // On the guest's own file system: the machine's files are read-only there.
  void SetUp() override {
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "drives" / "a");
    std::ofstream(scratch_ / "drives" / "a" / "drive.ini") << "[disc]\ntype = dvd+rw\n";
    ::setenv("QUILLMERE_DRIVES", (scratch_ / "drives").c_str(), 1);
  }
  void TearDown() override {
    Shell("umount '" + (scratch_ / "mnt").string() + "' 2>/dev/null");
    ::unsetenv("QUILLMERE_DRIVES");
    fs::remove_all(scratch_);
  }

  // Burns `source` with scribex, then checks the recorded volume with udfinfo and mounts it:
  // it holds exactly `files` (name on the disc: source file).
  void BurnAndMount(const fs::path& source, const std::map<std::string, fs::path>& files) {
    const auto run = scribextest::RunScribex(
        {QString::fromStdString(source.string()) + "/*", QStringLiteral("Rewritten")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const fs::path recorded = scratch_ / "drives" / "a" / "user.img";
    QProcess udfinfo;
    udfinfo.setProcessChannelMode(QProcess::MergedChannels);
    udfinfo.start(QStringLiteral("udfinfo"), {QString::fromStdString(recorded.string())});
    ASSERT_TRUE(udfinfo.waitForFinished(-1));
    const QString info = QString::fromUtf8(udfinfo.readAll());
    EXPECT_EQ(udfinfo.exitCode(), 0) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("Warning"))) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("Error"))) << info.toStdString();

    const fs::path mounted = scratch_ / "mnt";
    fs::create_directories(mounted);
    ASSERT_EQ(
        Shell("mount -t udf -o loop,ro '" + recorded.string() + "' '" + mounted.string() + "'"), 0);
    size_t found = 0;
    for (const auto& entry : fs::recursive_directory_iterator(mounted)) {
      if (entry.is_regular_file()) ++found;
    }
    EXPECT_EQ(found, files.size());
    for (const auto& [name, original] : files) {
      EXPECT_EQ(Shell("cmp -s '" + (mounted / name).string() + "' '" + original.string() + "'"), 0)
          << name << " differs from its source";
    }
    EXPECT_EQ(Shell("umount '" + mounted.string() + "'"), 0);
  }

  const fs::path scratch_ = fs::path("/run") / "scribex-rewritable";
};

TEST_F(KernelScribexRewritable, EachBurnIsAVolumeUdfinfoAndTheKernelTake) {
  Write(scratch_ / "first" / "notes.txt", Pattern(5000, 1));
  Write(scratch_ / "first" / "sub" / "big.bin", Pattern(777777, 2));
  BurnAndMount(scratch_ / "first", {{"notes.txt", scratch_ / "first" / "notes.txt"},
                                    {"sub/big.bin", scratch_ / "first" / "sub" / "big.bin"}});

  Write(scratch_ / "second" / "other.bin", Pattern(300001, 3));
  BurnAndMount(scratch_ / "second", {{"other.bin", scratch_ / "second" / "other.bin"}});
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
