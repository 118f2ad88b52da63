// imprina: burns an ISO, CUE/BIN, NRG, IMG or DMG image onto a disc.
#include "imprina_command_line.h"
#include "imprina_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  return window::RunToolWithLine<imprina::ImprinaWindow>(argc, argv, "imprina",
                                                         &imprina::CommandLine::exitAfterRun);
}
