// blankora: erases a rewritable disc, quickly or whole.
#include "blankora_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  return window::RunTool<blankora::BlankoraWindow>(argc, argv, "blankora");
}
