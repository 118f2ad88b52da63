#pragma once
// What the information file (IFO) of a DVD-Video video manager or title set says about where
// the set's own files lie: sector offsets counted from the IFO's first sector. A player seeks to
// these sectors directly, so the layout places the menu, the titles and the backup IFO there.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/fs_object.h"

namespace Projects {

struct IFOPlacement {
  uint32_t lastSector = 0;   // the set's last sector: the backup IFO ends there
  uint32_t menuStart = 0;    // the menu VOB (VIDEO_TS.VOB, VTS_nn_0.VOB); 0 for none
  uint32_t titlesStart = 0;  // a title set's VTS_nn_1.VOB; 0 for none
  // The video manager's start sector of each title set (index = number - 1), 0 where unknown.
  std::vector<uint32_t> titleSetStarts;
};

// The placement an IFO file gives, read from the node's source; nothing when the file does not
// open, is no video manager ("DVDVIDEO-VMG") or title set ("DVDVIDEO-VTS") IFO, or ends inside a
// sector it is read from (its header or the video manager's title search table).
std::optional<IFOPlacement> ReadIFOPlacement(const FileSys::File& ifo);

}  // namespace Projects
