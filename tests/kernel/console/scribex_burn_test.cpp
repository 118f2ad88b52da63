// The console burner on the guest's DVD+R recorder (/dev/sr1, see guest_drives.h) over the
// kernel's SG_IO: each form of the source burned on a blank disc of its own, the disc read back
// sector by sector through the SCSI transport and checked by udftools and 7-Zip.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "../../tools/console/scribex_run.h"
#include "../guest_drives.h"
#include "platform/scsi.h"

namespace {

using guest::kSector;

// The recorder's tray, opened by the burner at its end, closed again; the disc's recorded
// sectors then.
std::vector<uint8_t> RecordedDisc() {
  const auto drives = platform::scsi::ListDrives();
  EXPECT_EQ(drives.size(), 2u);
  if (drives.size() != 2) return {};
  std::string error;
  const auto recorder = platform::scsi::Open(drives[1], &error);
  EXPECT_TRUE(recorder) << error;
  if (!recorder) return {};
  guest::Send(*recorder, {0x1B, 0, 0, 0, 0x03, 0});  // START STOP UNIT: load, start
  bool ready = false;
  for (int i = 0; i < 100 && !ready; ++i) {
    ready = guest::Send(*recorder, {0x00, 0, 0, 0, 0, 0}).Good();
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(ready) << "the disc did not come back";
  uint8_t capacity[8] = {};
  const auto read = guest::Send(*recorder, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                platform::scsi::Direction::In, capacity);
  EXPECT_TRUE(read.Good()) << guest::Describe(read);
  const uint32_t sectors = guest::Be32(capacity) + 1;
  std::vector<uint8_t> disc(size_t{sectors} * kSector);
  constexpr uint32_t kRun = 32;  // 64 KiB a command
  for (uint32_t lba = 0; lba < sectors; lba += kRun) {
    const uint32_t count = std::min(kRun, sectors - lba);
    const std::span<uint8_t> data(disc.data() + size_t{lba} * kSector, count * kSector);
    const auto reply = guest::Read10(*recorder, lba, data);
    EXPECT_TRUE(reply.Good()) << "sector " << lba << ": " << guest::Describe(reply);
    if (!reply.Good()) return {};
  }
  return disc;
}

struct Form {
  const char* name;
  const char* source;                    // below the test's folder
  const char* label;                     // empty: today's date
  std::map<QString, const char*> files;  // path on the disc: source below the folder
};

void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

class KernelScribex : public ::testing::TestWithParam<Form> {};

TEST_P(KernelScribex, BurnsAUdf201DiscThatIndependentReadersRead) {
  ASSERT_EQ(std::getenv("QUILLMERE_DRIVES"), nullptr) << "simulated drives would hide the guest's";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QDir().mkpath(folder.filePath(QStringLiteral("Data/sub")));
  const auto write = [&](const char* path, const QByteArray& bytes) {
    QFile file(folder.filePath(QString::fromUtf8(path)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  write("Data/readme.txt", "hello\n");
  QByteArray random(777777, '\0');
  for (qsizetype i = 0; i < random.size(); ++i) random[i] = static_cast<char>(i * 7919 >> 3);
  write("Data/sub/random.bin", random);

  const Form& form = GetParam();
  QStringList arguments{folder.filePath(QString::fromUtf8(form.source))};
  if (*form.label) arguments << QString::fromUtf8(form.label);
  const auto run = scribextest::RunScribex(arguments);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("\nE:"))) << "not the recorder\n"
                                                           << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("\nProcess completed successfully!\n")));

  const auto disc = RecordedDisc();
  ASSERT_FALSE(disc.empty());
  const QString image = folder.filePath(QStringLiteral("disc.img"));
  QFile out(image);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(reinterpret_cast<const char*>(disc.data()), static_cast<qint64>(disc.size()));
  out.close();
  std::map<QString, QString> files;
  for (const auto& [path, source] : form.files) {
    files[path] = folder.filePath(QString::fromUtf8(source));
  }
  const QString label = *form.label ? QString::fromUtf8(form.label)
                                    : QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
  scribextest::ExpectUdfDisc(image, label, files);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, KernelScribex,
    ::testing::Values(Form{"Folder",
                           "Data",
                           "Backup",
                           {{QStringLiteral("Data/readme.txt"), "Data/readme.txt"},
                            {QStringLiteral("Data/sub/random.bin"), "Data/sub/random.bin"}}},
                      Form{"Contents",
                           "Data/*",
                           "",
                           {{QStringLiteral("readme.txt"), "Data/readme.txt"},
                            {QStringLiteral("sub/random.bin"), "Data/sub/random.bin"}}},
                      Form{"File",
                           "Data/sub/random.bin",
                           "One",
                           {{QStringLiteral("random.bin"), "Data/sub/random.bin"}}}),
    [](const auto& form) { return std::string(form.param.name); });

}  // namespace

// An application object for the program runs, and the kernel's drives: no simulated ones.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
