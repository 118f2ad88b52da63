#pragma once
// Quick-erasing the rewritable medium in a burner's recorder: CD-RW and DVD-RW are blanked by
// the drive, DVD+RW and BD-RE formatted and their first MiB overwritten with zeros, DVD-RAM its
// first 8 MiB overwritten. The thread is joined by its owner. It opens the drive for itself
// and lets it go before its end: the handle is then closed after each command again.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

#include "multirecorder/burn_state.h"
#include "multirecorder/device.h"
#include "multirecorder/joined_thread.h"
#include "multirecorder/medium.h"

namespace multirecorder {

// FORMAT UNIT parameter lists (MMC 6.5): a list header (options 82h, format options valid and
// immediate; list length 8) and one format descriptor (blocks, type << 2 | subtype,
// parameter).
inline constexpr std::array<uint8_t, 12> kDvdPlusRwFormatList = {
    0x00, 0x82, 0x00, 0x08, 0x00, 0x23, 0x05, 0x40, 0x98, 0x00, 0x00, 0x00};  // type 26h
inline constexpr std::array<uint8_t, 12> kBdReFormatList = {
    0x00, 0x82, 0x00, 0x08, 0x00, 0x00, 0x02, 0x80, 0xC0, 0x00, 0x10, 0x00};  // type 30h
inline constexpr uint8_t kFormatWithList = 0x11;  // FORMAT UNIT byte 1: list follows, code 1

// Zero packets written after the format (1 MiB) and for a DVD-RAM (8 MiB).
inline constexpr uint32_t kZeroPacketsAfterFormat = 16;
inline constexpr uint32_t kZeroPacketsDvdRam = 128;

// How a medium is erased.
enum class EraseMethod { Blank, FormatAndZero, Zero };
EraseMethod EraseMethodFor(Medium medium);

class EraseThread {
 public:
  // The thread holds `driveMutex` while it uses the drive. `done` is called once, on this
  // thread, after the burner is idle again and the drive is let go.
  EraseThread(BurnState& state, ScsiDevice& device, std::mutex& driveMutex, bool quick,
              std::function<void(bool failed)> done);
  ~EraseThread();  // joins
  EraseThread(const EraseThread&) = delete;
  EraseThread& operator=(const EraseThread&) = delete;

  void Start();
  void Join();
  // Whether the caller runs on this thread (a call from its end event).
  bool IsCurrentThread() const { return thread_.IsCurrent(); }

 private:
  void Execute();
  // Each true when the medium ended erased: a failed zero write, a refused blank or a poll
  // that does not end in a good status is a failure.
  bool FormatAndZero(Medium medium);
  bool ZeroDvdRam();
  bool BlankDisc();

  BurnState& state_;
  ScsiDevice& device_;
  std::mutex& driveMutex_;
  bool quick_;
  std::function<void(bool)> done_;
  JoinedThread thread_;
};

}  // namespace multirecorder
