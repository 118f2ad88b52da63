// salvara: copies every readable file off the sessions of a disc and names those with holes.
#include "discbrowser/browser_tool.h"
#include "salvara_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  discbrowser::ReadTimeZoneOnce();
  return window::RunTool<salvara::SalvaraWindow>(argc, argv, "salvara");
}
