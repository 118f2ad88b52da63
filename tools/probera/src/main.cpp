// probera: tells what the disc in a drive holds and what the drive can do.
#include "probera_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  return window::RunTool<probera::ProberaWindow>(argc, argv, "probera");
}
