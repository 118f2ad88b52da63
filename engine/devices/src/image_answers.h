#pragma once
// Replies that the image devices build the way a drive would: READ TOC (MMC-6 6.26) and full
// 2352-byte sectors made from what an image stores.
#include <cstdint>
#include <span>
#include <vector>

#include "devices/disc_layout.h"
#include "devices/mm_device.h"
#include "devices/sector_codec.h"
#include "devices/sub_channel.h"

namespace DrvLib::ImageAnswers {

struct TocEntry {
  uint8_t track;
  uint8_t control;  // 4: a data track
  uint32_t start;
};

// READ DISC INFORMATION (MMC-6 6.22.3.1) of a disc whose sessions are all closed: blank
// without any, else complete. Bits 0-1 of the caller's byte 7 are kept.
void FillClosedDisc(DiscStatusBlock& block, const std::vector<DiscLayout::Session>& sessions,
                    bool erasable);

// Format 0: the descriptors of the tracks from `first` (0 from the first track, AAh the
// lead-out alone) and of the lead-out at `leadOut`. Only whole descriptors that fit the
// buffer are written, and the data length says exactly those: the bytes filled, or 0 when
// not even the header fits.
size_t FillTocTracks(DataBuffer buffer, std::span<const TocEntry> tracks, uint32_t leadOut,
                     uint8_t first, bool msf);
// Format 1: sessions 1 to `lastSession` and the first track of the last one.
size_t FillTocSessions(DataBuffer buffer, uint8_t lastSession, const TocEntry& firstOfLast,
                       bool msf);

// The full sector `address` of a track from its stored bytes: a sector stored whole (or with
// sub-channel bytes after it) is copied; user data alone, or a Mode 2 sub-header and its
// data, are completed with sync, header and EDC/ECC (ECMA-130 14).
void RawSector(std::span<const uint8_t> stored, const DiscLayout::Track& track, uint32_t address,
               SectorCodec::Sector out);

// A sector of a pre-gap that the image does not hold, as a drive reads it from a disc: silence
// on an audio track; on a data track a sector of zeros in the track's mode, with its sync,
// header (sector 0 at 00:02:00) and EDC/ECC.
void PregapSector(const DiscLayout::Track& track, uint32_t address, SectorCodec::Sector out);

// The sub-channel of sector `address` of track `number` (from 1) where the image holds none:
// P set through the pre-gap (ECMA-130 22.2), Q its position frame (22.3.3), R-W zero.
RawSubChannel PositionSubChannel(const DiscLayout::Track& track, uint8_t number, uint32_t address);

}  // namespace DrvLib::ImageAnswers
