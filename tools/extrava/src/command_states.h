#pragma once
// Which of the window's commands are offered, from what is open and what is selected. Every
// command that works on the list follows the image: with none open (after Close, or a load
// that failed) nothing is offered that would work on an empty list.
namespace extrava {

struct ImageState {
  bool open = false;   // an image is loaded
  bool audio = false;  // it holds an audio disc: its rows are tracks
  int rows = 0;        // rows of the list
  int selected = 0;    // selected rows
};

struct CommandStates {
  bool close = false, checksum = false;
  bool extract = false, extractAll = false, verify = false, properties = false;
  bool selectAll = false;
};

CommandStates CommandsFor(const ImageState& state);

}  // namespace extrava
