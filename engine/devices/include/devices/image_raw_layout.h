#pragma once
// The raw track records that write an image file as it is stored: the image reader's own
// description of the image (its tracks, their sector sizes, pre-gaps and places in the data
// file) turned into the records of a raw project whose data file is the image's. Nothing is
// guessed: what the records cannot describe is refused, with the reason.
#include <cstdint>
#include <string>
#include <vector>

#include "devices/image_reader.h"
#include "vxdata.h"

namespace DrvLib {

// The parts of a stored sector of `format` (VX_RAW_TRACK_*) that make `storedSize` bytes,
// from the parts a raw record may name; 0 when no set of them does.
uint32_t RawPartsOfStoredSector(int32_t format, uint32_t storedSize);

// Fills `records` for the image behind `image`, in disc order, each record's offset the place
// of its first sector in the image's data file (image.GetImagePath()). VX_OK; VX_NOT_SUPPORTED
// with `reason` for an image that raw records cannot write as it is: more than one session,
// sectors stored scrambled or with their sub-channel, a sector size no set of parts makes, a
// pre-gap partly stored, tracks that overlap or are shorter than a track can be, or a track
// whose sector form cannot be read; the code of a failed track query otherwise.
int32_t DescribeRawImage(VDImageDevice& image, std::vector<TRawTrackToAdd>& records,
                         std::u16string& reason);

}  // namespace DrvLib
