#pragma once
// Discs for the disc tools' tests: a closed disc holding an ISO image made by an independent
// tool, with faults of the drive if asked, and data sessions burned through the component.
#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>
#include <map>

#include "disc_images.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "recorder/drive_scan.h"
#include "tools_test_support.h"

namespace discfixtures {

using framework::sdk::TBurningOptions;
using framework::sdk::TBurningOptionSwitch;
using framework::sdk::TProjectType;
using framework::sdk::TSavePath;
using framework::sdk::TYarrowkinSDK;
using toolstest::RunUntil;
using toolstest::WriteFile;

// The drive's folder with a closed disc holding an ISO image of `files` (path -> bytes), made
// by an independent tool; `faults` goes to the drive's fault section.
inline void PutIsoDisc(const QString& drive, const std::map<QString, QByteArray>& files,
                       const QString& faults = {}) {
  discimages::MakeIso(drive + QStringLiteral("/disc.iso"), files);
  QString ini = QStringLiteral("[disc]\ntype = dvd-rom\nimage = disc.iso\n");
  if (!faults.isEmpty()) ini += QStringLiteral("[faults]\n") + faults + QLatin1Char('\n');
  WriteFile(drive + QStringLiteral("/drive.ini"), ini.toUtf8());
}

// Three files, one of 150 sectors in a folder.
inline std::map<QString, QByteArray> SampleFiles() {
  QByteArray big(300 * 1024, '\0');
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  return {{QStringLiteral("a.txt"), "hello\n"},
          {QStringLiteral("dir/big.bin"), big},
          {QStringLiteral("dir/c.txt"), "see\n"}};
}

// Burns one data session, leaving the disc open for the next.
inline void BurnSession(TYarrowkinSDK& sdk, const QString& file) {
  sdk.SetProjectType(TProjectType::ptNone);
  sdk.SetProjectType(TProjectType::ptData);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  TBurningOptions options;
  options.VolumeLabel = QStringLiteral("Part");
  options.Switches = {TBurningOptionSwitch::osJolietFileSystem};
  sdk.SetOptions(options);
  ASSERT_TRUE(sdk.AddFile(file, QStringLiteral("\\"), QString(), false, TSavePath::spDontSavePath))
      << sdk.LastErrorText().toStdString();
  ASSERT_TRUE(sdk.Prepare()) << sdk.LastErrorText().toStdString();
  bool done = false;
  QString error;
  // Both connections go with this step: the component outlives the locals they write.
  const auto burnDone =
      QObject::connect(&sdk, &TYarrowkinSDK::OnBurnDone, [&](const QString& e) { error = e; });
  const auto jobDone = QObject::connect(&sdk, &TYarrowkinSDK::OnJobDone, [&] { done = true; });
  const bool started = sdk.Burn();
  if (started) RunUntil([&] { return done; });
  QObject::disconnect(burnDone);
  QObject::disconnect(jobDone);
  ASSERT_TRUE(started) << sdk.LastErrorText().toStdString();
  EXPECT_EQ(error, QString());
}

// Burns one data session of one small file onto the disc in the first recorder, through a
// component of its own that is gone again when this returns.
inline void BurnSmallSession() {
  QTemporaryDir source;
  WriteFile(source.filePath(QStringLiteral("a.txt")), "data\n");
  TYarrowkinSDK sdk;
  ASSERT_FALSE(recorder::ScanDrives(sdk, true).drives.isEmpty());
  sdk.SetBurnDevice(1);
  BurnSession(sdk, source.filePath(QStringLiteral("a.txt")));
}

}  // namespace discfixtures
