// imagent: makes ISO 9660, UDF, bridge and bootable image files from a compilation.
#include "command_line.h"
#include "main_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  return window::RunToolWithLine<imagent::ImagentWindow>(argc, argv, "imagent",
                                                         &imagent::CommandLine::exitAfterJob);
}
