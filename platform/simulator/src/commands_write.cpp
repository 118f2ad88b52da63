// Recording: WRITE(10)/(12) (MMC-5 6.44, 6.45), WRITE AND VERIFY(10) (6.46), SEND CUE SHEET (6.33),
// SEND OPC INFORMATION (6.35), RESERVE TRACK (6.31), CLOSE TRACK/SESSION (6.3) and SYNCHRONIZE
// CACHE (6.41).
#include <array>

#include "commands.h"
#include "reading.h"

namespace platform::simulator {
namespace {

Outcome WriteBlocks(Context& c, int64_t lba, int64_t blocks) {
  auto& d = c.drive;
  const auto& faults = d.config.faults;
  if (faults.removedAfterWrites && d.writes >= *faults.removedAfterWrites) {
    d.Eject();
    return d.NoMedium();
  }
  ++d.writes;
  if (d.config.timing.writeDelay.count() > 0) GetClock().SleepFor(d.config.timing.writeDelay);
  auto w = d.MakeWriting(true);
  const auto outcome = RecorderFor(w.disc).Write(w, lba, blocks, c.out);
  if (!outcome) d.TakeIntoBuffer(static_cast<int64_t>(c.out.size()));
  if (d.Testing()) return outcome;
  if (outcome) {
    d.Save();
  } else {
    d.NoteWrite();
  }
  return outcome;
}

// Works a command out on a copy of the disc: a refusal comes back at once, anything else
// takes effect as the operation ends.
template <typename Step>
Outcome Finish(Context& c, bool immediate, Duration length, Step step) {
  auto& d = c.drive;
  const bool testing = d.Testing();
  Operation op;
  op.result = d.Target();
  auto w = d.MakeWriting(false);
  Writing onCopy{op.result, nullptr, w.params, w.faults};
  op.failure = step(onCopy);
  if (op.failure && op.failure->key == sense::kIllegalRequest) return op.failure;
  op.simulated = testing;
  op.length = length;
  return d.Perform(immediate, std::move(op));
}

}  // namespace

Outcome Write10(Context& c) {
  return WriteBlocks(c, static_cast<int32_t>(Cdb32(c.c(), 2)), Cdb16(c.c(), 7));
}

Outcome Write12(Context& c) {
  return WriteBlocks(c, static_cast<int32_t>(Cdb32(c.c(), 2)), Cdb32(c.c(), 6));
}

// MMC-5 6.46: random-writable media only; the blocks are read back once written.
Outcome WriteAndVerify10(Context& c) {
  if (!c.drive.disc.RandomWritable()) return sense::kCannotWriteIncompatible;
  if (c.cdb[1] & 0x02) return sense::kInvalidFieldInCdb;  // no byte compare in MMC
  const int64_t lba = Cdb32(c.c(), 2);
  const int64_t blocks = Cdb16(c.c(), 7);
  if (auto bad = WriteBlocks(c, lba, blocks)) return bad;
  std::array<uint8_t, kUserBytes> block{};
  for (int64_t i = 0; i < blocks; ++i) {
    if (auto bad = ReadUserBlock(c.drive, lba + i, block)) return bad;
  }
  return std::nullopt;
}

Outcome SendCueSheet(Context& c) {
  auto& d = c.drive;
  if (!c.OutIs(Cdb24(c.c(), 6))) return sense::kInvalidFieldInCdb;
  auto w = d.MakeWriting(false);
  const auto outcome = RecorderFor(w.disc).SendCueSheet(w, View(c.out));
  if (!d.Testing()) d.Save();
  return outcome;
}

Outcome SendOpcInformation(Context& c) {
  if (!c.OutIs(Cdb16(c.c(), 7))) return sense::kInvalidFieldInCdb;
  if (c.drive.disc.Medium().recording == Recording::ReadOnly)
    return sense::kCannotWriteIncompatible;
  return std::nullopt;  // the power calibration always succeeds
}

// MMC-6 6.31: with ARSV (byte 1 bit 0) bytes 2-5 give the address where a new track begins;
// without it bytes 5-8 give the size of the track reserved.
Outcome ReserveTrack(Context& c) {
  auto& d = c.drive;
  const bool byAddress = c.cdb[1] & 0x01;
  auto w = d.MakeWriting(false);
  auto& recorder = RecorderFor(w.disc);
  const auto outcome =
      byAddress ? recorder.ReserveAt(w, Cdb32(c.c(), 2)) : recorder.Reserve(w, Cdb32(c.c(), 5));
  if (!d.Testing()) d.Save();
  return outcome;
}

Outcome CloseTrackSession(Context& c) {
  c.drive.buffered = 0;
  const bool immediate = c.cdb[1] & 0x01;
  const int function = c.cdb[2] & 0x07;
  const int track = static_cast<int>(Cdb16(c.c(), 4));
  return Finish(c, immediate, c.drive.OperationLength(),
                [&](Writing& w) { return RecorderFor(w.disc).Close(w, function, track); });
}

Outcome SynchronizeCache(Context& c) {
  const bool immediate = c.cdb[1] & 0x02;
  auto& d = c.drive;
  d.buffered = 0;
  const size_t closedBefore = d.Target().sessions.size() + d.Target().complete;
  const auto before = Serialize(d.Target());
  // Flushing takes no time unless it writes a lead-out.
  Duration length{};
  {
    Disc probe = d.Target();
    auto w = d.MakeWriting(false);
    Writing onProbe{probe, nullptr, w.params, w.faults};
    RecorderFor(probe).Synchronize(onProbe);
    if (probe.sessions.size() + probe.complete != closedBefore || Serialize(probe) != before)
      length = d.OperationLength();
  }
  return Finish(c, immediate, length,
                [&](Writing& w) { return RecorderFor(w.disc).Synchronize(w); });
}

}  // namespace platform::simulator
