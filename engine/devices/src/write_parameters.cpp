/*
 * Builds the write parameters page for a disc and sends it to the drive. The drive's current page
 * is read first, and its bytes are then adjusted for the medium, so some bits pass through from
 * the drive. The blocks run one after another on the same mode and track bytes, and a later block
 * overrides an earlier one, so their order matters. The pause, catalogue number and ISRC go in
 * last, just before the page is sent.
 */
#include "devices/write_parameters.h"

#include <algorithm>

#include "devices/capabilities.h"
#include "devices/isrc.h"
#include "devices/medium_type.h"
#include "devices/tracks.h"

namespace DrvLib {
namespace {

// Page byte 2.
constexpr uint8_t kUnderrunFree = 0x40;
constexpr uint8_t kLinkSizeValid = 0x20;
constexpr uint8_t kTestWrite = 0x10;
constexpr uint8_t kWriteTypeBits = 0x0F;
constexpr uint8_t kPacket = 0, kTrackAtOnce = 1, kSessionAtOnce = 2;
// Page byte 3.
constexpr uint8_t kMultiSessionBits = 0xC0;
constexpr uint8_t kFixedPacket = 0x20;
constexpr uint8_t kTrackModeBits = 0x0F;
constexpr uint8_t kDataTrack = 4, kDVDTrack = 5;

// Byte offsets into the page; the packet size takes four bytes and the pause length two.
constexpr size_t kPacketSize = 10, kPauseLength = 14, kCatalogueEntry = 16, kIsrcEntry = 32;
constexpr uint16_t kPause = 150;
constexpr uint8_t kLinkSize = 16;
// MMC-6 7.5.4.12: the session format of a CD-ROM XA disc, and the data block types of Mode 2
// XA sectors (10 to 13) that make one.
constexpr size_t kSessionFormat = 8;
constexpr uint8_t kCDROMXA = 0x20;
constexpr uint8_t kFirstXABlock = 10, kLastXABlock = 13;

void SetBits(uint8_t& byte, uint8_t mask, bool on) {
  byte = static_cast<uint8_t>(on ? (byte | mask) : (byte & ~mask));
}
void SetWriteType(uint8_t& byte, uint8_t type) {
  byte = static_cast<uint8_t>((byte & ~kWriteTypeBits) | type);
}

// The entry starts zeroed and is copied even for an empty text, which clears a code left in the
// page by an earlier job.
template <typename Set>
void SetEntry(WriteParametersPage& page, size_t at, const KWideString& text, Set set) {
  WriteParametersCode entry{};
  if (!text.IsEmpty()) set(entry, text);
  std::copy(entry.begin(), entry.end(), page.begin() + static_cast<ptrdiff_t>(at));
}

}  // namespace

// Answers false when the page cannot be read or set, or when a CD drive's capabilities cannot be
// read.
bool ConfigureWriteParams(MMDevice& device, bool testWrite, bool underrunProtection, bool keepOpen,
                          uint8_t mediumCode, uint8_t dataBlockType,
                          const KWideString& catalogueNumber, const KWideString& isrc) {
  WriteParametersPage page{};
  if (!device.GetWriteParams(page)) return false;
  // References into the page: changes to these two names land directly in the buffer that is sent.
  uint8_t& modes = page[2];
  uint8_t& track = page[3];

  if (mediumCode == MediumType::kDVDR) {
    modes = static_cast<uint8_t>((modes & ~(kLinkSizeValid | kTestWrite)) | kUnderrunFree);
    track = static_cast<uint8_t>((track & kFixedPacket) | kDVDTrack);
    // An open disc ends with track byte 0xE5 (0xC0, 0x20 and 5). A closed one gets 0x05 for a
    // first session and 0x25 for a later one.
    if (keepOpen) {
      SetWriteType(modes, kPacket);
      track |= kMultiSessionBits | kFixedPacket;
    } else {
      track &= static_cast<uint8_t>(~kMultiSessionBits);
      // Disc at once for a first session, incremental for a later one.
      const bool first = GetSessionCount(device) == 0;
      SetWriteType(modes, first ? kSessionAtOnce : kPacket);
      SetBits(track, kFixedPacket, !first);
    }
  } else {
    // The starting point for every medium but DVD-R; the blocks below replace it where a medium
    // needs another write type.
    modes = static_cast<uint8_t>((modes & 0x81) | kTrackAtOnce);
    track = dataBlockType != 0 ? kDataTrack : 0;
  }
  page[5] = 0;
  std::fill_n(page.begin() + kPacketSize, 4, uint8_t{0});
  // Only the low four bits of the block type fit here; the high half is cleared near the end.
  page[4] = static_cast<uint8_t>((page[4] & 0xF0) | (dataBlockType & 0x0F));

  // Returns before SetWriteParams, so for this medium the changes made so far are dropped and the
  // drive keeps its own page.
  if (mediumCode == MediumType::kDVDRWRestrictedOverwrite) return true;
  if (mediumCode == MediumType::kDVDRWSequential) {
    modes |= kUnderrunFree;
    track = static_cast<uint8_t>((track & ~kTrackModeBits) | kDVDTrack);
    if (keepOpen) {
      SetWriteType(modes, kPacket);
      modes = static_cast<uint8_t>((modes | kLinkSizeValid) & ~kTestWrite);
      track |= kMultiSessionBits | kFixedPacket;
    } else {
      SetWriteType(modes, kSessionAtOnce);
      modes &= static_cast<uint8_t>(~(kLinkSizeValid | kTestWrite));
      track &= static_cast<uint8_t>(~(kMultiSessionBits | kFixedPacket));
    }
  }
  if (mediumCode == MediumType::kDVDRAM) {
    // Keeping only the top three bits clears both the test bit and the write type, which leaves
    // packet writing (0).
    modes = static_cast<uint8_t>((modes & 0xE0) | kUnderrunFree | kLinkSizeValid);
    track = keepOpen ? 0xE5 : 0x25;
  }
  if (mediumCode == MediumType::kDVDPlusRW || mediumCode == MediumType::kDVDPlusR ||
      mediumCode == MediumType::kDVDPlusRDL) {
    // The mask drops the underrun and link size bits; the track byte becomes 0xC4 for an open disc
    // and 0x04 for a closed one.
    modes = static_cast<uint8_t>((modes & 0x82) | kSessionAtOnce);
    track = keepOpen ? 0xC4 : kDataTrack;
  }
  if (IsCD(mediumCode)) {
    // A test write keeps the multi-session setting as it was.
    if (!testWrite) {
      track = static_cast<uint8_t>((track & ~kMultiSessionBits) | (keepOpen ? 0xC0 : 0));
    }
    uint64_t offered = 0;
    const uint64_t wanted = Capability::WriteTest | Capability::UnderrunProtection;
    if (!device.GetCapabilities(offered, wanted)) return false;
    // Both bits need the caller's wish and the drive's offer. A wish the drive does not offer
    // clears the bit and does not fail the call.
    SetBits(modes, kUnderrunFree,
            underrunProtection && (offered & Capability::UnderrunProtection) != 0);
    SetBits(modes, kTestWrite, testWrite && (offered & Capability::WriteTest) != 0);
  }
  // Has to follow the blocks above, which clear the test bit for these two media.
  if (mediumCode == MediumType::kDVDR || mediumCode == MediumType::kDVDRWSequential) {
    SetBits(modes, kTestWrite, testWrite);
  }
  // Clears bytes 6 to 13. The session format is byte 8, so it must be set after this.
  std::fill_n(page.begin() + 6, 8, uint8_t{0});
  // A CD of XA sectors is a CD-ROM XA disc, which its table of contents must say.
  if (IsCD(mediumCode) && (dataBlockType & 0x0F) >= kFirstXABlock &&
      (dataBlockType & 0x0F) <= kLastXABlock) {
    page[kSessionFormat] = kCDROMXA;
  }
  modes &= 0x7F;
  page[4] &= 0x0F;
  // Relies on the numeric order of the medium codes: every code between the two ends gets the link
  // size, and the others keep the 0 set earlier.
  if (mediumCode >= MediumType::kDVDR && mediumCode <= MediumType::kDVDRWSequential) {
    page[5] = kLinkSize;
  }
  // High byte first: 150 is 0x0096, so byte 14 gets 0x00 and byte 15 gets 0x96. At 75 frames a
  // second this is two seconds.
  page[kPauseLength] = kPause >> 8;
  page[kPauseLength + 1] = kPause & 0xFF;
  SetEntry(page, kCatalogueEntry, catalogueNumber, SetMCN);
  SetEntry(page, kIsrcEntry, isrc, SetISRC);
  return device.SetWriteParams(page);
}

}  // namespace DrvLib
