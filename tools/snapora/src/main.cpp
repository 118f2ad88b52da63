// snapora: reads a disc into an ISO image, or into a BIN image with a cue sheet.
#include "command_line.h"
#include "snapora_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  return window::RunToolWithLine<snapora::SnaporaWindow>(argc, argv, "snapora",
                                                         &snapora::CommandLine::exitAfterJob);
}
