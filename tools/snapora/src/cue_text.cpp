/*
 * Pairs the track numbers of the first session with the CD-Text tags the component holds. The
 * session is read first, because its track range bounds the loop; if that read fails, the result
 * is empty.
 */
#include "cue_text.h"

#include "framework/sdk/yarrowkin_sdk.h"

namespace snapora {

CueTexts ReadCueTexts(framework::sdk::TYarrowkinSDK& sdk) {
  CueTexts texts;
  if (!sdk.GetSessionInformation(0, 1)) return texts;
  const int first = sdk.SessionInformation().FirstTrack;
  const int last = sdk.SessionInformation().LastTrack;
  const bool haveText = sdk.GetCDTextTags(0);
  // Entry 0 is the disc; entry k the k-th track of the disc, counted from its first track.
  const auto entry = [&](int index) -> const framework::sdk::TCDTextTags* {
    return haveText && index >= 0 && index < sdk.CDTextTagsCount() ? &sdk.CDTextTags(index)
                                                                   : nullptr;
  };
  // Entries count from the disc's first track: if that is 3, track 5 takes entry 5 - 3 + 1 = 3.
  const int discFirst =
      sdk.MediumInformation().FirstTrack > 0 ? sdk.MediumInformation().FirstTrack : first;
  if (const auto* disc = entry(0)) {
    texts.title = disc->Title;
    texts.performer = disc->Performer;
  }
  for (int number = first; number <= last && number > 0; ++number) {
    TrackText track{number, {}, {}};
    if (const auto* tags = entry(number - discFirst + 1)) {
      track.title = tags->Title;
      track.performer = tags->Performer;
    }
    texts.tracks.push_back(track);
  }
  return texts;
}

}  // namespace snapora
