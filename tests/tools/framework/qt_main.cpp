// The tests of the tools run inside an application object, as the tools do, so that queued
// events reach the main thread's event loop. No test may reach a real drive: the engine sees
// only the simulated drives of an empty folder unless a test names its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir noDrives;
  ::setenv("QUILLMERE_DRIVES", noDrives.path().toLocal8Bit().constData(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
