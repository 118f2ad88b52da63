#pragma once
// The write parameters mode page (MMC-6 7.5.4) set up for a medium and a way of writing.
#include <cstdint>

#include "core/wide_string.h"
#include "devices/mm_device.h"

namespace DrvLib {

// Reads the drive's page, sets write type, track mode, multi-session, link size, data block
// type (`dataBlockType`), test writing and underrun protection (where a CD drive offers them),
// the catalogue number and the ISRC (empty texts clear them), and writes it back: whether the
// drive took it. A DVD-RW in restricted overwrite takes no page: true without writing one.
// Throws KException VX_GENERAL_ERROR for a catalogue number or ISRC of the wrong length.
bool ConfigureWriteParams(MMDevice& device, bool testWrite, bool underrunProtection, bool keepOpen,
                          uint8_t mediumCode, uint8_t dataBlockType,
                          const KWideString& catalogueNumber, const KWideString& isrc);

}  // namespace DrvLib
