// Host paths that are not UTF-8 survive the tools and reach the engine as the same file.
#include "framework/host_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>

#include "framework/sdk/yarrowkin_sdk.h"
#include "tools_test_support.h"

namespace framework {
namespace {

TEST(HostPathsTest, BytesThatAreNotUtf8SurviveTheRoundTrip) {
  for (const QByteArray& bytes : {QByteArray("/tmp/plain"), QByteArray("/tmp/caf\xc3\xa9"),
                                  QByteArray("/tmp/\xff\xfe name"), QByteArray("/tmp/\xc3")}) {
    EXPECT_EQ(ToHostPath(FromHostPath(bytes)), bytes);
  }
  EXPECT_EQ(FromHostPath("/tmp/caf\xc3\xa9"), QString::fromUtf8("/tmp/caf\xc3\xa9"));
  const char* argv[] = {"scribex", "/x/\xff", "Label"};
  EXPECT_EQ(HostArguments(3, argv),
            QStringList({QStringLiteral("/x/") + QChar(0xDCFF), QStringLiteral("Label")}));
}

// The engine finds a file whose name is no UTF-8.
TEST(HostPathsTest, EngineAddsAFileWhoseNameIsNotUtf8) {
  QTemporaryDir folder;
  const QByteArray name = QFile::encodeName(folder.path()) + "/data\xff.bin";
  std::ofstream(name.toStdString()) << "x";
  toolstest::SimulatedDrives drives;
  sdk::TYarrowkinSDK engine;
  engine.SetImageDevice(true);
  engine.SetActive(true);
  ASSERT_TRUE(engine.Active());
  engine.SetProjectType(sdk::TProjectType::ptData);
  EXPECT_TRUE(engine.AddFile(FromHostPath(name), QStringLiteral("\\"), QString(), false,
                             sdk::TSavePath::spDontSavePath))
      << engine.LastErrorText().toStdString();
  std::remove(name.constData());
}

}  // namespace
}  // namespace framework
