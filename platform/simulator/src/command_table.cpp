// The commands the drive knows, by opcode (MMC-5 Table 9 and SPC-3).
#include <algorithm>
#include <array>

#include "commands.h"

namespace platform::simulator {
namespace {

using namespace command;

// The CDB length follows the opcode's group: 6 bytes up to 1Fh, 10 from 20h to 5Fh, 12 from A0h to
// BFh. Flags of 0 mean that the command works without a disc, yet gets no exemption from a running
// immediate operation or a pending unit attention. TEST UNIT READY has kWhileBusy but not
// kNoAttention, so it is still held up by an attention, while REQUEST SENSE and INQUIRY have both.
constexpr std::array kCommands = {
    CommandEntry{0x00, 6, kWhileBusy, TestUnitReady},
    CommandEntry{0x03, 6, kWhileBusy | kNoAttention, RequestSense},
    CommandEntry{0x04, 6, kNeedsMedium | kSpinsUp, FormatUnit},
    CommandEntry{0x12, 6, kWhileBusy | kNoAttention, Inquiry},
    CommandEntry{0x1B, 6, 0, StartStopUnit},
    CommandEntry{0x1E, 6, kWhileBusy, PreventAllowMediumRemoval},
    CommandEntry{0x23, 10, kNeedsMedium, ReadFormatCapacities},
    CommandEntry{0x25, 10, kNeedsMedium, ReadCapacity},
    CommandEntry{0x28, 10, kNeedsMedium | kSpinsUp, Read10},
    CommandEntry{0x2A, 10, kNeedsMedium | kSpinsUp, Write10},
    CommandEntry{0x2E, 10, kNeedsMedium | kSpinsUp, WriteAndVerify10},
    CommandEntry{0x2F, 10, kNeedsMedium | kSpinsUp, Verify10},
    CommandEntry{0x35, 10, kNeedsMedium, SynchronizeCache},
    CommandEntry{0x42, 10, kNeedsMedium, ReadSubChannel},
    CommandEntry{0x43, 10, kNeedsMedium, ReadTocPmaAtip},
    CommandEntry{0x46, 10, kWhileBusy | kNoAttention, GetConfiguration},
    CommandEntry{0x4A, 10, kWhileBusy | kNoAttention, GetEventStatusNotification},
    CommandEntry{0x51, 10, kNeedsMedium, ReadDiscInformation},
    CommandEntry{0x52, 10, kNeedsMedium, ReadTrackInformation},
    CommandEntry{0x53, 10, kNeedsMedium, ReserveTrack},
    CommandEntry{0x54, 10, kNeedsMedium, SendOpcInformation},
    CommandEntry{0x55, 10, 0, ModeSelect10},
    CommandEntry{0x5A, 10, 0, ModeSense10},
    CommandEntry{0x5B, 10, kNeedsMedium, CloseTrackSession},
    CommandEntry{0x5C, 10, 0, ReadBufferCapacity},
    CommandEntry{0x5D, 10, kNeedsMedium, SendCueSheet},
    CommandEntry{0xA1, 12, kNeedsMedium | kSpinsUp, Blank},
    CommandEntry{0xA7, 12, 0, SetReadAhead},
    CommandEntry{0xA8, 12, kNeedsMedium | kSpinsUp, Read12},
    CommandEntry{0xAA, 12, kNeedsMedium | kSpinsUp, Write12},
    CommandEntry{0xAC, 12, 0, GetPerformance},
    CommandEntry{0xAD, 12, kNeedsMedium, ReadDiscStructure},
    CommandEntry{0xB6, 12, 0, SetStreaming},
    CommandEntry{0xBB, 12, 0, SetCdSpeed},
    CommandEntry{0xBD, 12, kWhileBusy, MechanismStatus},
    CommandEntry{0xBE, 12, kNeedsMedium | kSpinsUp, ReadCd},
};

}  // namespace

// The pointer refers to the constant table itself, so it stays valid for the life of the program
// and the caller must not free it.
const CommandEntry* FindCommand(uint8_t opcode) {
  // A linear search in which the first match wins; a second row with the same opcode would never
  // be reached.
  const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                               [&](const CommandEntry& e) { return e.opcode == opcode; });
  // The end iterator must be ruled out before it is dereferenced to take the address.
  return it == kCommands.end() ? nullptr : &*it;
}

}  // namespace platform::simulator
