#pragma once
// What the audio grabbing tool keeps in the shared settings: the output format and its rate or
// level, the tags, the file names, the cue sheets and the read speed. Each number is the item
// of its list in the options; one outside its list is read as the default, whatever the file
// says, so that no format, rate or level is asked of the engine that the options do not offer.
namespace framework {
class Settings;
}

namespace ripola {

enum class GrabFormat { Mp3, Aac, Ogg, Flac, Wave };
inline constexpr int kFormatCount = 5;
inline constexpr int kBitrates[] = {64, 96, 128, 192, 256, 320};  // kbit/s, by item
inline constexpr int kBitrateCount = 6;
inline constexpr int kQualityCount = 9;  // FLAC levels 1 to 9

struct GrabSettings {
  int format = 0;   // GrabFormat's item
  int bitrate = 5;  // item of kBitrates
  int quality = 0;  // item: the FLAC level less one
  bool cueCdText = true;
  bool tags = true;
  bool tagsAsName = true;
  bool cueTracks = false;
  bool lowestSpeed = false;

  GrabFormat Format() const { return static_cast<GrabFormat>(format); }
  int BitrateKbits() const { return kBitrates[bitrate]; }

  static GrabSettings Load(const framework::Settings& settings);
  // The options dialog's keys, in its order.
  void Save(framework::Settings& settings) const;
};

}  // namespace ripola
