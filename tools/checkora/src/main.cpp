// checkora: reads every file of a disc to its end and lists those that cannot be read.
#include "checkora_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  return window::RunTool<checkora::CheckoraWindow>(argc, argv, "checkora");
}
