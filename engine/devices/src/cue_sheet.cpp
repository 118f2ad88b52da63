#include "devices/cue_sheet.h"

int32_t CueSheetTrack::GetSectorSize() const {
  switch (dataType) {
    case CueTrackType::Cdg:
      return 2448;
    case CueTrackType::Mode1_2048:
      return 2048;
    case CueTrackType::Mode2_2336:
    case CueTrackType::Cdi_2336:
      return 2336;
    case CueTrackType::Audio:
    case CueTrackType::Mode1_2352:
    case CueTrackType::Mode2_2352:
    case CueTrackType::Cdi_2352:
      break;
  }
  return 2352;
}
