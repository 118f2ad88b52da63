// ripola: saves the tracks of an audio CD as audio files, or the whole disc as a BIN image.
#include "ripola_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  return window::RunTool<ripola::RipolaWindow>(argc, argv, "ripola");
}
