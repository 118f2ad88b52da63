#pragma once
// The kinds of medium that the burning stack tells apart, and how a drive's current profile
// (MMC GET CONFIGURATION) names them.
#include <cstdint>

namespace multirecorder {

// In this order: callers and settings may hold the numbers.
enum class Medium : uint8_t {
  Unknown,
  CdRom,
  CdR,
  CdRw,
  DvdRom,
  DvdR,
  DvdRam,
  DvdRw,  // never detected: a DVD-RW reports restricted overwrite or sequential recording
  DvdRwRestrictedOverwrite,
  DvdRwSequential,
  DvdPlusRw,
  DvdPlusR,
  DvdPlusRDualLayer,
  BdRom,
  BdRSequential,
  BdRRandom,
  BdRe,
  HdDvdRom,
  HdDvdR,
  HdDvdRam,
  DdCdRom,
  DdCdR,
  DdCdRw,
};

// The medium of an MMC profile number; Unknown for every profile the stack does not burn or
// name (0, no medium; 15h, DVD-R dual layer; ...).
Medium MediumFromProfile(uint16_t profile);

}  // namespace multirecorder
