// Imports and verifies of the session open for listing, over the real engine: they read the
// device the session was opened on, a drive or an image file, and report through the events.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "../tools_test_support.h"
#include "framework/sdk/yarrowkin_sdk.h"

namespace framework::sdk {
namespace {

using toolstest::RunUntil;

// An ISO image, made by an independent tool, holding readme.txt with `text`.
void MakeIso(const QString& iso, const QByteArray& text) {
  QTemporaryDir tree;
  toolstest::WriteFile(tree.filePath(QStringLiteral("readme.txt")), text);
  QProcess maker;
  maker.start(QStringLiteral("xorriso"),
              {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
               QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-o"), iso, tree.path()});
  ASSERT_TRUE(maker.waitForFinished(-1));
  ASSERT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The events of one job, until its JobDone; connected while the object lives.
struct Events {
  QObject context;
  explicit Events(TYarrowkinSDK& sdk) {
    QObject::connect(&sdk, &TYarrowkinSDK::OnBurnDone, &context,
                     [this](const QString& e) { error = e; });
    QObject::connect(&sdk, &TYarrowkinSDK::OnBurnFile, &context,
                     [this](const QString& f) { written.append(f); });
    QObject::connect(&sdk, &TYarrowkinSDK::OnVerifyFile, &context,
                     [this](const QString& f) { verified.append(f); });
    QObject::connect(&sdk, &TYarrowkinSDK::OnJobDone, &context, [this] { done = true; });
  }
  QString error;
  QStringList written, verified;
  bool done = false;
};

TEST(SdkSessionJobsTest, ImportAndVerifyReadTheDriveTheSessionCameFrom) {
  toolstest::SimulatedDrives drives;
  for (const char* name : {"a", "b"}) {
    const QString drive = drives.Add(QString::fromLatin1(name), QStringLiteral("dvd-rom"));
    MakeIso(drive + QStringLiteral("/disc.iso"), QByteArray("The disc in drive ") + name);
    toolstest::WriteFile(drive + QStringLiteral("/drive.ini"),
                         "[disc]\ntype = dvd-rom\nimage = disc.iso\n");
  }
  QTemporaryDir out;
  TYarrowkinSDK sdk;
  sdk.SetActive(true);
  ASSERT_EQ(sdk.DeviceCount(), 2);
  EXPECT_FALSE(sdk.ImportFile(QStringLiteral("\\readme.txt"), out.path()));
  EXPECT_EQ(sdk.LastError(), 3);

  sdk.SetBurnDevice(2);
  sdk.SetReadDevice(1);
  sdk.SetDiskSession(1);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  // The other drive becomes the read device while the session of the first stays open.
  sdk.SetReadDevice(2);
  {
    Events events(sdk);
    ASSERT_TRUE(sdk.ImportFile(QStringLiteral("\\readme.txt"), out.path()))
        << sdk.LastErrorText().toStdString();
    RunUntil([&] { return events.done; });
    EXPECT_EQ(events.error, QString());
    EXPECT_EQ(events.written, QStringList{QStringLiteral("\\readme.txt")});
  }
  EXPECT_EQ(Contents(out.filePath(QStringLiteral("readme.txt"))), "The disc in drive a");
  {
    Events events(sdk);
    ASSERT_TRUE(sdk.VerifyFile(QStringLiteral("\\")));
    RunUntil([&] { return events.done; });
    EXPECT_EQ(events.verified, QStringList{QStringLiteral("\\readme.txt")});
  }
}

TEST(SdkSessionJobsTest, ImageFileIsReadAsTheReadDevice) {
  toolstest::SimulatedDrives drives;  // no drive at all
  QTemporaryDir folder;
  const QString iso = folder.filePath(QStringLiteral("image.iso"));
  MakeIso(iso, "The image's own text");
  TYarrowkinSDK sdk;
  sdk.SetImageDevice(true);
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.SetReadImage(iso)) << sdk.LastErrorText().toStdString();
  EXPECT_TRUE(sdk.ReadsImage());
  ASSERT_TRUE(sdk.GetMediumInformation(-2));
  sdk.SetDiskSession(1);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  const QString out = folder.filePath(QStringLiteral("out"));
  Events events(sdk);
  ASSERT_TRUE(sdk.ImportFile(QStringLiteral("\\readme.txt"), out))
      << sdk.LastErrorText().toStdString();
  RunUntil([&] { return events.done; });
  EXPECT_EQ(events.error, QString());
  EXPECT_EQ(Contents(out + QStringLiteral("/readme.txt")), "The image's own text");
}

}  // namespace
}  // namespace framework::sdk
