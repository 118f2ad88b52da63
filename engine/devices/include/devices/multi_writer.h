#pragma once
// DrvLib::IMultiWriter: the writing of one stream of packets to several recorders at once.
// Each packet is copied into a ring of 32 slots of 64 KiB, and one writer thread per recorder
// writes every slot to its own recorder at that recorder's pace; a slot is free again once
// every recorder has written it, so the slowest recorder sets the pace. A full ring is told to
// the caller as a recorder that is busy with a long write, and the caller's ordinary retry of
// a busy recorder waits for room.
//
// A refused write is tried again as the burn loop tries one (WriteRetries); a recorder that
// still refuses, or whose flush fails, is given up and named in the log, and from then on the
// writer takes no more packets, so that the job ends with that recorder's failure. An abort
// drops what is not written yet and stops every retry. Writer threads wait on conditions, and
// all of them have been joined when Finish returns or the writer is destroyed.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/logger.h"
#include "devices/mm_device.h"

namespace DrvLib {

class IMultiWriter {
 public:
  static constexpr size_t kSlots = 32;
  static constexpr size_t kSlotBytes = 65536;

  virtual ~IMultiWriter() = default;

  // Queues a packet of `count` sectors at `address` for every recorder; at most kSlotBytes.
  // True with `status` cleared when it is queued. False while the ring stays full for a moment
  // (status 02/04/08, a long write in progress), after an abort (0B/00/00), for a packet too
  // large (05/24/00), and once a recorder has been given up (GetFailure). One thread queues.
  virtual bool Write(int32_t address, uint16_t count, ConstDataBuffer data, SenseData& status) = 0;
  // Waits until every recorder has written every packet or has been given up, lets every
  // recorder left flush its cache, and joins the writer threads. True only when every recorder
  // wrote and flushed everything and nothing was aborted.
  virtual bool Finish() = 0;
  // The ring's bytes, and those of its free slots (all of them while it is empty).
  virtual void GetBufferStatus(uint32_t& total, uint32_t& free) = 0;
  // From any thread: what is not written yet is dropped and no refused write is tried again.
  virtual void Abort() = 0;
  // The first recorder given up, if any.
  virtual std::optional<RecorderFailure> GetFailure() const = 0;
};

// One writer thread per recorder, in the order given; the recorders are borrowed and must
// outlive the writer. With `leadInBound` (raw writing from the lead-in) each recorder is sent
// nothing below the start of its own last lead-in, which it is asked for here. Throws
// KException when the threads cannot be started, std::bad_alloc without memory for the ring.
std::unique_ptr<IMultiWriter> CreateMultiWriter(std::vector<MMDevice*> recorders, bool leadInBound,
                                                ILogger& log);

}  // namespace DrvLib
