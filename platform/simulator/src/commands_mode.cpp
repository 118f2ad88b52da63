// MODE SENSE(10) and MODE SELECT(10) (SPC-3 6.10, 6.12) over the pages of MMC-5 7: error
// recovery (01h), write parameters (05h) and the legacy capabilities page (2Ah).
#include <algorithm>
#include <cstring>

#include "commands.h"
#include "speeds.h"

namespace platform::simulator {
namespace {

// Builds MODE SENSE replies from the drive's state and takes MODE SELECT lists back into it.
// ModeSense10 appends an empty header, lets one helper for each requested page append its bytes to
// c.in, and patches the header last, when the total size is known. ModeSelect10 works on copies of
// the drive's two settable pages and stores them only after the whole list has passed, so a
// refused list changes neither page. Both directions copy the page structs as raw bytes, so their
// layout is the wire format.
constexpr uint8_t kErrorRecovery = 0x01, kWriteParameters = 0x05, kCapabilities = 0x2A,
                  kAllPages = 0x3F;
constexpr uint8_t kCurrent = 0, kChangeable = 1, kDefault = 2, kSaved = 3;

// SPC-3 7.4.3: the mode parameter header of the ten-byte commands.
struct ModeHeader10 {
  Be16 dataLength;
  uint8_t mediumType;
  uint8_t deviceSpecific;
  uint8_t reserved[2];
  Be16 blockDescriptorLength;
};
// The header is appended and read as raw bytes, so padding would shift every page behind it.
static_assert(sizeof(ModeHeader10) == 8);

// The page describes the medium's family, or CD when the drive is empty. Only the changeable mask
// is treated apart, so default values come out the same as current ones.
void AppendCapabilities(Context& c, uint8_t control) {
  auto& d = c.drive;
  const auto family = d.MediumPresent() ? d.disc.Medium().family : Family::Cd;
  const auto speeds = WriteSpeeds(family);
  // 32 fixed bytes, then four for each write speed: four speeds make 48 bytes, and the length byte
  // says 46 because it leaves out itself and the page code.
  const size_t length = 32 + 4 * speeds.size();
  std::vector<uint8_t> p(length);
  p[0] = kCapabilities;
  p[1] = static_cast<uint8_t>(length - 2);
  // The changeable mask stays all zero past the page's first two bytes, in line with ModeSelect10,
  // which refuses this page.
  if (control != kChangeable) {
    p[2] = 0x3F;  // reads CD-R, CD-RW, Method 2, DVD-ROM, DVD-R, DVD-RAM
    p[3] = 0x37;  // writes CD-R, CD-RW, DVD-R, DVD-RAM; test write
    p[4] = 0xF1;  // buffer underrun protection, multi-session, Mode 2 Form 1 and 2, audio play
    p[5] = 0x7F;  // UPC, ISRC, C2 pointers, R-W, accurate CD-DA
    p[6] = static_cast<uint8_t>(0x29 | (d.preventers > 0 ? 0x02 : 0));  // tray, eject, lock
    const auto put16 = [&](size_t at, uint16_t v) {
      p[at] = static_cast<uint8_t>(v >> 8);
      p[at + 1] = static_cast<uint8_t>(v);
    };
    put16(8, MaxReadSpeed(family));
    put16(10, 256);
    put16(12, 4096);
    // SetCdSpeed and SetStreaming store what the host asked for, up to 0xFFFF, so the value is
    // capped here to what the medium's family allows.
    put16(14, std::min(d.readSpeed, MaxReadSpeed(family)));
    put16(18, speeds[0]);
    put16(20, WriteSpeedFor(family, d.writeSpeed));
    put16(28, WriteSpeedFor(family, d.writeSpeed));
    put16(30, static_cast<uint16_t>(speeds.size()));
    // The first two bytes of each descriptor stay zero. The second speed, i = 1, lands in bytes 38
    // and 39.
    for (size_t i = 0; i < speeds.size(); ++i) put16(32 + 4 * i + 2, speeds[i]);
  }
  c.in.Append(p);
}

void AppendErrorRecovery(Context& c, uint8_t control) {
  ErrorRecoveryPage page = control == kDefault ? ErrorRecoveryPage{} : c.drive.errorRecovery;
  if (control == kChangeable) {
    page.flags = 0xFF;
    page.readRetryCount = 0xFF;
    page.writeRetryCount = 0xFF;
    page.recoveryTimeLimit.Set(0xFFFF);
  }
  c.in.Append(page);
}

void AppendWriteParameters(Context& c, uint8_t control) {
  WriteParametersPage page = c.drive.writeParameters;
  if (control == kDefault) {
    page = WriteParametersPage{};
    page.flags = DefaultWriteType(c.drive.disc.type);
  }
  if (control == kChangeable) {
    auto* bytes = reinterpret_cast<uint8_t*>(&page);
    // Skips the page code and length, which keep their real values even in a mask. The lines below
    // then take out the bits that cannot change.
    std::memset(bytes + 2, 0xFF, sizeof page - 2);
    page.flags = 0x7F;
    page.dataBlockType = 0x0F;
    page.applicationCode = 0x3F;
    page.reserved6 = page.reserved9 = 0;
  }
  c.in.Append(page);
}

}  // namespace

Outcome ModeSense10(Context& c) {
  const uint8_t control = c.cdb[2] >> 6;
  const uint8_t page = c.cdb[2] & 0x3F;
  c.allocation = Cdb16(c.c(), 7);
  if (control == kSaved) return sense::kSavingNotSupported;
  c.in.Append(ModeHeader10{});
  bool any = false;
  if (page == kErrorRecovery || page == kAllPages) {
    AppendErrorRecovery(c, control);
    any = true;
  }
  if (page == kWriteParameters || page == kAllPages) {
    AppendWriteParameters(c, control);
    any = true;
  }
  if (page == kCapabilities || page == kAllPages) {
    AppendCapabilities(c, control);
    any = true;
  }
  if (!any) return sense::kInvalidFieldInCdb;
  ModeHeader10 header{};
  // The length does not count its own two bytes: the header with a 48-byte page gives 56 - 2 = 54.
  header.dataLength.Set(c.in.size() - 2);
  c.in.Patch(0, header);
  return std::nullopt;
}

Outcome ModeSelect10(Context& c) {
  auto& d = c.drive;
  const size_t length = Cdb16(c.c(), 7);
  if (!(c.cdb[1] & 0x10)) return sense::kInvalidFieldInCdb;  // pages are MMC pages (PF)
  if (c.cdb[1] & 0x01) return sense::kSavingNotSupported;
  if (!c.OutIs(length)) return sense::kInvalidFieldInCdb;
  const View list(c.out);
  if (length < sizeof(ModeHeader10)) return sense::kParameterLengthError;
  const auto header = list.read<ModeHeader10>(0);
  // Block descriptors are skipped unread: with 8 bytes of them, the first page starts at 16.
  size_t at = sizeof(ModeHeader10) + header.blockDescriptorLength.Get();
  // Check every page before any takes effect.
  auto writeParameters = d.writeParameters;
  auto errorRecovery = d.errorRecovery;
  while (at < length) {
    const uint8_t code = list[at] & 0x3F;
    const size_t pageLength = size_t{list[at + 1]} + 2;
    const auto page = list.slice(at, pageLength);
    switch (code) {
      case kWriteParameters:
        // A longer page is accepted; its extra bytes are ignored, and the step at the end of the
        // loop passes over them.
        if (pageLength < sizeof(WriteParametersPage)) return sense::kParameterLengthError;
        std::memcpy(&writeParameters, page.data(), sizeof writeParameters);
        // The host's byte may carry either of the two top bits that the switch masked off, so the
        // plain code is put back.
        writeParameters.pageCode = kWriteParameters;
        writeParameters.pageLength = 0x32;
        // Clears bit 4, the test write bit, before the check, so the check and the drive both see
        // the altered flags.
        if (d.config.faults.ignoresTestWrite) writeParameters.flags &= 0xEF;
        if (auto bad = CheckWriteParameters(writeParameters,
                                            d.MediumPresent() ? d.disc.type : MediumType::None))
          return bad;
        break;
      case kErrorRecovery:
        if (pageLength < sizeof(ErrorRecoveryPage)) return sense::kParameterLengthError;
        std::memcpy(&errorRecovery, page.data(), sizeof errorRecovery);
        errorRecovery.pageCode = kErrorRecovery;
        break;
      default:
        return sense::kInvalidFieldInParameters;
    }
    at += pageLength;
  }
  // From here nothing can fail. The parameters are stored before Testing() is asked, so that it
  // answers for the new mode.
  d.writeParameters = writeParameters;
  d.errorRecovery = errorRecovery;
  if (!d.Testing()) d.simulation.reset();
  return std::nullopt;
}

}  // namespace platform::simulator
