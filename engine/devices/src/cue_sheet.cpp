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

KWideString CueSheetPathFor(const KWideString& imagePath) {
  // Only a dot of the file's own name starts an extension, not one of a folder's.
  const int dot = imagePath.ReverseFind(u'.');
  const int slash = imagePath.ReverseFind(u'/');
  if (dot < 0 || dot < slash) return imagePath + u".cue";
  return imagePath.Left(dot) + u".cue";
}
