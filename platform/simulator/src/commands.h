#pragma once
// What a command handler sees, and the handlers themselves: one function for each command.
#include <array>
#include <cstdint>
#include <span>

#include "bytes.h"
#include "drive.h"
#include "platform/scsi.h"
#include "sense.h"

namespace platform::simulator {

// What the drive keeps for each device that has it open: SPC keeps unit attentions and
// prevention per initiator.
struct Initiator {
  uint64_t loadsSeen = 0;
  uint64_t eventsSeen = 0;
  bool preventing = false;
};

struct Context {
  Drive& drive;
  Initiator& initiator;
  const std::array<uint8_t, 16>& cdb;
  std::span<const uint8_t> out;  // the data the host sent
  size_t inCapacity = 0;         // the room the host gave for data coming back
  Reply in;                      // the data going back
  size_t allocation = 0;         // how much of it the host asked for

  const uint8_t* c() const { return cdb.data(); }
  // The parameter list the CDB announces must be what came.
  bool OutIs(size_t length) const { return out.size() == length; }
};

using Handler = Outcome (*)(Context&);

// Flags of a table entry.
namespace command {
inline constexpr uint8_t kNeedsMedium = 1;  // refused with NOT READY without a disc
inline constexpr uint8_t kWhileBusy = 2;    // answered during an immediate operation
inline constexpr uint8_t kNoAttention = 4;  // not held up by a unit attention
// Reaches the medium itself, so a stopped spindle turns again; what the drive knows of the
// disc (its TOC, the disc and track facts) it answers from memory.
inline constexpr uint8_t kSpinsUp = 8;
}  // namespace command

struct CommandEntry {
  uint8_t opcode;
  uint8_t cdbLength;
  uint8_t flags;
  Handler handler;
};

// The entry for an opcode; null for one the drive does not know.
const CommandEntry* FindCommand(uint8_t opcode);

// Status and identity (commands_status.cpp).
Outcome TestUnitReady(Context& c);
Outcome RequestSense(Context& c);
Outcome Inquiry(Context& c);
Outcome StartStopUnit(Context& c);
Outcome PreventAllowMediumRemoval(Context& c);
Outcome GetEventStatusNotification(Context& c);
Outcome MechanismStatus(Context& c);
// Mode pages (commands_mode.cpp).
Outcome ModeSense10(Context& c);
Outcome ModeSelect10(Context& c);
// Features and profiles (commands_features.cpp).
Outcome GetConfiguration(Context& c);
// Reading (commands_read.cpp).
Outcome ReadCapacity(Context& c);
Outcome Read10(Context& c);
Outcome Read12(Context& c);
Outcome ReadCd(Context& c);
Outcome Verify10(Context& c);
// TOC and sub-channel (commands_toc.cpp).
Outcome ReadTocPmaAtip(Context& c);
Outcome ReadSubChannel(Context& c);
// Disc and track facts (commands_info.cpp).
Outcome ReadDiscInformation(Context& c);
Outcome ReadTrackInformation(Context& c);
Outcome ReadDiscStructure(Context& c);
Outcome ReadFormatCapacities(Context& c);
Outcome ReadBufferCapacity(Context& c);
Outcome GetPerformance(Context& c);
// Recording (commands_write.cpp).
Outcome Write10(Context& c);
Outcome Write12(Context& c);
Outcome WriteAndVerify10(Context& c);
Outcome SendCueSheet(Context& c);
Outcome SendOpcInformation(Context& c);
Outcome ReserveTrack(Context& c);
Outcome CloseTrackSession(Context& c);
Outcome SynchronizeCache(Context& c);
// Formatting and blanking (commands_format.cpp).
Outcome FormatUnit(Context& c);
Outcome Blank(Context& c);
// Speed (commands_speed.cpp).
Outcome SetCdSpeed(Context& c);
Outcome SetStreaming(Context& c);
Outcome SetReadAhead(Context& c);

}  // namespace platform::simulator
