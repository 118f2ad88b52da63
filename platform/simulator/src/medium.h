#pragma once
// The kinds of disc the drive takes and what each allows. Variation between media is this
// table; the recording code asks it rather than naming media.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::simulator {

enum class MediumType {
  None,
  CdRom,
  CdR,
  CdRw,
  DvdRom,
  DvdR,
  DvdRDl,
  DvdRw,
  DvdRam,
  DvdPlusR,
  DvdPlusRDl,
  DvdPlusRw,
  BdRom,
  BdR,
  BdRe,
};

enum class Family { None, Cd, Dvd, Bd };

// How user data reaches the disc.
enum class Recording {
  ReadOnly,
  Sequential,  // tracks and sessions written at their next writable address
  Random,      // formatted, then written anywhere
  Either,      // DVD-RW: sequential when blanked, restricted overwrite when formatted
};

struct MediumInfo {
  MediumType type;
  std::string_view name;  // as written in drive.ini
  Family family;
  Recording recording;
  uint16_t profile;  // MMC-5 5.3.1; DVD-RW and BD-R change theirs with the format
  bool erasable;     // BLANK or FORMAT can make it new again
  bool blankable;    // takes BLANK (CD-RW, DVD-RW)
  bool testWrite;    // the write parameters' test bit records nothing
  int layers;
  int64_t capacity;  // user blocks of a blank disc
  uint8_t bookType;  // DVD physical format, book type (ECMA-267 / -349 / -364)
  int alignment;     // blocks of a link unit: ECC block of DVD, cluster of BD
};

const MediumInfo& Info(MediumType type);
std::optional<MediumType> ParseMediumType(std::string_view name);

namespace profile {
inline constexpr uint16_t kNone = 0x0000, kCdRom = 0x0008, kCdR = 0x0009, kCdRw = 0x000A,
                          kDvdRom = 0x0010, kDvdR = 0x0011, kDvdRam = 0x0012,
                          kDvdRwOverwrite = 0x0013, kDvdRwSequential = 0x0014,
                          kDvdRDlSequential = 0x0015, kDvdPlusRw = 0x001A, kDvdPlusR = 0x001B,
                          kDvdPlusRDl = 0x002B, kBdRom = 0x0040, kBdRSequential = 0x0041,
                          kBdRe = 0x0043;
}  // namespace profile

// Every profile the drive can be, in the order of GET CONFIGURATION's profile list.
inline constexpr uint16_t kAllProfiles[] = {
    profile::kBdRe,
    profile::kBdRSequential,
    profile::kBdRom,
    profile::kDvdPlusRDl,
    profile::kDvdPlusR,
    profile::kDvdPlusRw,
    profile::kDvdRDlSequential,
    profile::kDvdRwSequential,
    profile::kDvdRwOverwrite,
    profile::kDvdRam,
    profile::kDvdR,
    profile::kDvdRom,
    profile::kCdRw,
    profile::kCdR,
    profile::kCdRom,
};

}  // namespace platform::simulator
