#pragma once
// A DVD-Video title set for tests: one second of an NTSC DVD clip that ffmpeg makes, authored
// by dvdauthor (both run as black boxes) into `folder`/VIDEO_TS.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace dvdtest {

// True when VIDEO_TS.IFO, VTS_01_0.IFO, VTS_01_1.VOB and the backups are there.
inline bool AuthorTitle(const std::filesystem::path& folder) {
  const std::filesystem::path clip = folder / "clip.mpg";
  const std::filesystem::path authored = folder / "dvd";
  const std::string quiet = " >/dev/null 2>&1";
  const std::string make =
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
      "sine=frequency=440:sample_rate=48000 -t 1 -target ntsc-dvd '" +
      clip.string() + "'" + quiet + " && VIDEO_FORMAT=NTSC dvdauthor -o '" + authored.string() +
      "' -t '" + clip.string() + "'" + quiet + " && VIDEO_FORMAT=NTSC dvdauthor -o '" +
      authored.string() + "' -T" + quiet;
  if (std::system(make.c_str()) != 0) return false;
  std::filesystem::remove(clip);
  for (const char* name :
       {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB"}) {
    if (!std::filesystem::exists(authored / "VIDEO_TS" / name)) return false;
  }
  return true;
}

}  // namespace dvdtest
