// scribex: burns a folder or a file from a terminal as a UDF disc on the first recorder.
#include <QCoreApplication>

#include "console_burner.h"
#include "framework/host_paths.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  console::ConsoleBurner burner(framework::HostArguments(argc, argv));
  return burner.Run();
}
