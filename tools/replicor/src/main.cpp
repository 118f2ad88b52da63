// replicor: copies a disc onto a blank one, directly or through an image.
#include "replicor_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  return window::RunTool<replicor::ReplicorWindow>(argc, argv, "replicor");
}
