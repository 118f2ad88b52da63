// parallo: burns one ISO image to up to eight recorders at once.
#include "parallo_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  return window::RunTool<parallo::ParalloWindow>(argc, argv, "parallo");
}
