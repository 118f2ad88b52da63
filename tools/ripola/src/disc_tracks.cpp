/*
 * Asks the engine about the disc in the read device and copies the answers into DiscTracks.
 * ReadDiscTracks goes from the medium to CD-Text, then to session 1 and its tracks, and returns
 * early with what it has when the medium or the session cannot be read. The names are made from
 * the copied tags and numbers alone, without the engine.
 */
#include "disc_tracks.h"

#include "framework/sdk/yarrowkin_sdk.h"

namespace ripola {
namespace {

using framework::sdk::TExtendedMediumType;

constexpr int kReadDevice = -2;

// The number is filled with zeros to two digits: 5 gives "05", 12 gives "12" and 123 stays whole.
QString Numbered(const char* prefix, int number) {
  return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

bool Blank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

QString DiscTrack::PlainName() const { return Numbered("Track ", number); }

QString DiscTrack::TagName() const {
  const QString name = Blank(performer) ? title : performer + QStringLiteral(" - ") + title;
  return Blank(name) ? Numbered("Track", number) : name;
}

void UseDrive(framework::sdk::TYarrowkinSDK& sdk, int slot) {
  sdk.SetBurnDevice(slot);
  sdk.SetReadDevice(slot);
}

bool HoldsAudio(TExtendedMediumType type) {
  return type == TExtendedMediumType::emtCD_Audio || type == TExtendedMediumType::emtCD_MixedMode ||
         type == TExtendedMediumType::emtCD_Enhanced;
}

DiscTracks ReadDiscTracks(framework::sdk::TYarrowkinSDK& sdk) {
  DiscTracks disc;
  if (!sdk.GetMediumInformation(kReadDevice) || sdk.MediumInformation().LastSession <= 0) {
    return disc;
  }
  // Needed to turn a track number into a CD-Text entry: on a disc that starts at track 3, track 4
  // has entry 4 - 3 + 1 = 2.
  const int discFirst = sdk.MediumInformation().FirstTrack;
  const bool cdText = sdk.GetCDTextTags(kReadDevice);
  // Entry 0 is the disc; entry k the track FirstTrack + k - 1 of the disc.
  const auto entry = [&](int index) -> const framework::sdk::TCDTextTags* {
    // Null without CD-Text or outside its entries, which leaves the names empty.
    return cdText && index >= 0 && index < sdk.CDTextTagsCount() ? &sdk.CDTextTags(index) : nullptr;
  };
  if (const auto* album = entry(0)) {
    disc.performer = album->Performer;
    disc.title = album->Title;
  }
  if (!sdk.GetSessionInformation(kReadDevice, 1)) return disc;
  const int first = sdk.SessionInformation().FirstTrack;
  const int last = sdk.SessionInformation().LastTrack;
  // A first track of 0 ends the loop before a track is asked about.
  for (int n = first; n <= last && n > 0; ++n) {
    if (!sdk.GetTrackInformation(kReadDevice, n)) continue;
    DiscTrack track;
    track.number = n;
    track.startLba = sdk.TrackInformation().StartLBA;
    track.sectors = sdk.TrackInformation().Size;
    track.audio = sdk.TrackInformation().Format == framework::sdk::TTrackFormatType::tftAudio;
    if (const auto* tags = entry(n - discFirst + 1)) {
      track.performer = tags->Performer;
      track.title = tags->Title;
    }
    disc.tracks.push_back(track);
  }
  return disc;
}

}  // namespace ripola
