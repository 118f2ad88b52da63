#pragma once
// Tracks and sessions written one after the other at their next writable address: what
// CD-R/RW, DVD-R/RW, DVD+R and BD-R have in common.
#include <cstdint>

#include "disc.h"
#include "sense.h"

namespace platform::simulator {

// Where the next track and session start, for a family of media.
struct Layout {
  int alignment;             // a track ends on a link unit
  int64_t trackGap;          // CD: the pre-gap the drive records before the next track
  int64_t firstSessionGap;   // from the lead-out of session 1 to the start of session 2
  int64_t nextSessionGap;    // the same after later sessions
  int64_t leadOutBlocks[2];  // CD: the lead-out after the first and after later sessions
};
const Layout& LayoutFor(Family family);

inline int64_t AlignUp(int64_t v, int64_t a) { return (v + a - 1) / a * a; }

// The open track whose next writable address is `lba`.
Track* WritableTrackAt(Disc& disc, int64_t lba);
// Room left in a track from `lba`: the reserved size or the end of the disc.
Outcome CheckRoom(const Disc& disc, const Track& track, int64_t lba, int64_t blocks);
// Pads the track to its link unit and closes it; a new invisible track follows the invisible one.
void CloseTrack(Disc& disc, Track& track);
// A fixed size for the invisible track; the next one follows it.
Outcome ReserveInvisible(Disc& disc, int64_t blocks);
// BD-R: a new track from `lba`, cut off the open track of the open session that holds it.
Outcome ReserveAtAddress(Disc& disc, int64_t lba);
// Closes the open session; `allowNext` leaves the disc open for another.
Outcome CloseSession(Disc& disc, bool allowNext);
// The tracks of the open session that are written but not closed.
bool HasIncompleteTrack(const Disc& disc);
bool SessionHasData(const Disc& disc);

}  // namespace platform::simulator
