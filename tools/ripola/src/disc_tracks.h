#pragma once
// The tracks of the audio CD in the read device: the tracks of its first session, which on a
// mixed-mode CD hold its data track and on an Enhanced CD all of its audio, with their CD-Text,
// and the names the files of each take.
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/sdk/sdk_types.h"

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace ripola {

struct DiscTrack {
  int number = 0;
  int startLba = 0;
  int64_t sectors = 0;
  bool audio = true;
  QString performer, title;  // from CD-Text; empty without

  int64_t Bytes() const { return sectors * 2352; }
  // "Track " and the number in at least two digits ("Track 05").
  QString PlainName() const;
  // The tags as a name: performer, " - " and title, the title alone without a performer, and
  // "Track05" when both are blank.
  QString TagName() const;
  // The caption, also the stem of the file's name.
  QString Caption(bool tagsAsName) const { return tagsAsName ? TagName() : PlainName(); }
};

struct DiscTracks {
  QString performer, title;  // the album's, from CD-Text
  std::vector<DiscTrack> tracks;
};

// Makes the drive of `slot` both the burn device and the read device: the disc is asked about
// through the one, its tracks are read through the other.
void UseDrive(framework::sdk::TYarrowkinSDK& sdk, int slot);

// The discs whose audio tracks are listed.
bool HoldsAudio(framework::sdk::TExtendedMediumType type);

// Reads the tracks of session 1 of the disc in the read device. A track whose information
// cannot be read is left out rather than shown with another track's values.
DiscTracks ReadDiscTracks(framework::sdk::TYarrowkinSDK& sdk);

}  // namespace ripola
