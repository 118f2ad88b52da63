/*
 * Fills in the setup of a browser for adding audio tracks: layout and place both use
 * kAudioSection, and wav and wave form one format group while each other extension stands alone.
 */
#include "tunora/add_tracks_browser.h"

namespace tunora {

compilation::BrowserSetup AddTracksSetup() {
  compilation::BrowserSetup setup;
  setup.layoutSection = kAudioSection;
  setup.placeSection = kAudioSection;
  setup.caption = {QStringLiteral("v3.0"), QStringLiteral("AddTracks"),
                   QStringLiteral("Add Tracks")};
  setup.allFormats = {QStringLiteral("v16.0"), QStringLiteral("AudioFormats"),
                      QStringLiteral("All audio formats")};
  setup.filters = compilation::FormatFilters(
      {{"wav", "wave"}, {"mp3"}, {"ogg"}, {"wma"}, {"flac"}, {"m4a"}, {"aac"}, {"ac3"}, {"ape"}});
  return setup;
}

}  // namespace tunora
