/*
 * Asks the SDK what an image holds and, for an audio disc, lists its tracks with file names and
 * byte sizes. The queries build on the SDK's current image, so they run in order: image, medium,
 * session, tracks. The first to fail ends the load with its step and the SDK's error.
 */
#include "image_loader.h"

#include "framework/sdk/yarrowkin_sdk.h"
#include "image_file.h"

namespace extrava {
namespace {

using framework::sdk::TExtendedMediumType;
using framework::sdk::TYarrowkinSDK;

constexpr int kReadDevice = -2;
constexpr int kAudioSectorBytes = 2352;

// Must run before any further SDK call, which could replace the last error.
ImageLoad Failed(TYarrowkinSDK& sdk, LoadStep step) {
  ImageLoad load;
  load.failed = step;
  load.code = sdk.LastError();
  load.codeText = sdk.LastErrorText();
  return load;
}

}  // namespace

ImageLoad ReadImage(TYarrowkinSDK& sdk, const QString& imagePath) {
  if (!sdk.SetReadImage(imagePath)) return Failed(sdk, LoadStep::ImageFile);
  if (!sdk.GetMediumInformation(kReadDevice)) return Failed(sdk, LoadStep::Medium);
  if (!sdk.GetSessionInformation(kReadDevice, 1)) return Failed(sdk, LoadStep::Session);
  const auto session = sdk.SessionInformation();
  ImageLoad load;
  load.audio = sdk.MediumInformation().ExtendedMediumType == TExtendedMediumType::emtCD_Audio;
  // For a data image track 1 is only queried as a check; the track list stays empty.
  if (!load.audio) {
    if (!sdk.GetTrackInformation(kReadDevice, 1)) return Failed(sdk, LoadStep::Tracks);
    return load;
  }
  const auto titles = TrackTitles(imagePath);
  for (int number = session.FirstTrack; number <= session.LastTrack; ++number) {
    if (!sdk.GetTrackInformation(kReadDevice, number)) return Failed(sdk, LoadStep::Tracks);
    const auto title = titles.find(number);
    // Widened before multiplying: 1,000,000 sectors make 2,352,000,000 bytes, too many for 32
    // signed bits.
    load.tracks.push_back({number,
                           TrackFileName(number, title == titles.end() ? QString() : title->second),
                           int64_t{sdk.TrackInformation().Size} * kAudioSectorBytes});
  }
  return load;
}

QString LoadFailureText(const ImageLoad& load) {
  // Step and code join without a gap: step 3 with code 12 starts "Error 312 - ".
  return QStringLiteral("Error %1").arg(static_cast<int>(load.failed)) +
         QString::number(load.code) + QStringLiteral(" - ") + load.codeText;
}

}  // namespace extrava
