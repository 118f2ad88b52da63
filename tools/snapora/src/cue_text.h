#pragma once
// The cue sheet of a BIN image completed with the disc's CD-Text; the sheet's rules are the
// cue writer's, and this tool reads the texts off the disc.
#include "playlist/cue_writer.h"

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace snapora {

using CueTexts = playlist::DiscCueTexts;
using TrackText = playlist::CueTrackText;
using playlist::CompleteCueFile;
using playlist::CompleteCueSheet;
using playlist::QuotedValue;

// The disc's CD-Text for the tracks of its first session, through the component (device
// selector 0: the burn device). A disc without CD-Text gives empty texts.
CueTexts ReadCueTexts(framework::sdk::TYarrowkinSDK& sdk);

}  // namespace snapora
