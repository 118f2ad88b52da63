/*
 * Formats rewritable DVDs and BD media through the drive's FORMAT UNIT command. Each public
 * function picks a descriptor for its medium, gets the drive ready, sends the command and reports
 * start and end to the callbacks. BD and DVD-RW go through FormatAndWait, which polls until the
 * format has ended. DVD+RW has a sequence of its own, which returns once the drive has accepted
 * the command.
 */
#include "devices/formatting.h"

#include "core/exception.h"
#include "devices/device_result.h"
#include "devices/medium_type.h"
#include "devices/write_parameters.h"
#include "platform/clock.h"

namespace DrvLib {
namespace {

using namespace std::chrono_literals;

constexpr Milliseconds kReadyCheck = 5000ms;
constexpr Milliseconds kReadyWait = 30000ms;
constexpr Milliseconds kReadyStep = 5000ms;
constexpr std::chrono::seconds kProgressPoll = 5s;
constexpr uint8_t kDataBlockMode1 = 8;
constexpr uint8_t kDebugType = 1;

// FORMAT UNIT descriptors (MMC-6 6.5.4): format type in bits 2-7 of byte 8, sub-type below.
constexpr uint8_t kBDRFormat = 0x00;            // type 00h, the sub-type picks the mode
// The type sits above two sub-type bits: 0x31 << 2 is 0xC4.
constexpr uint8_t kBDREFormat = 0xC4;           // type 31h
constexpr uint8_t kDVDRWGrowSession = 0x4C;     // type 13h
constexpr uint8_t kDVDRWQuick = 0x54;           // type 15h
constexpr uint8_t kDVDPlusRWBackground = 0x98;  // type 26h
constexpr uint32_t kDVDRWPacketSize = 0x10;     // ECC blocks of 16 sectors

FormatList Descriptor(uint32_t blocks, uint8_t type, uint32_t parameter = 0) {
  FormatList list;
  list.blocks = blocks;
  list.formatType = type;
  list.typeParameter = parameter;
  return list;
}

void Report(CallBacks& callbacks, int32_t textId, std::u16string_view medium = {}) {
  LogDebugMessage(callbacks.Texts().FormatText(textId, medium), kDebugType, callbacks);
}

bool ReadyForFormat(MMDevice& device) {
  // The longer wait of up to 30 seconds is entered only when the first check fails.
  return device.TestUnitReady(kReadyCheck) || device.WaitForReady(kReadyWait, kReadyStep);
}

// The drive reports the format "in progress" (not ready) until it ends; then it answers again,
// or reports why the format failed. A disc taken out or a lost drive is a failure too.
int32_t WaitForFormat(MMDevice& device) {
  platform::Clock& clock = platform::GetClock();
  const platform::TimePoint deadline = clock.Now() + kFormatTimeLimit;
  for (;;) {
    // Sleeping comes first, so even a format that ends at once takes one poll interval.
    clock.SleepFor(kProgressPoll);
    DiscStatusBlock block{};
    if (device.ReadDiscInformation(block)) return VX_OK;
    // Only "not ready" means that the format is still running; any other sense ends the wait as a
    // failure.
    if (device.GetSenseCode().asc != Sense::kAscNotReady) return VX_FORMAT_ERROR;
    // Tested after the drive was asked, so a format that ends just before the deadline still
    // counts as done.
    if (clock.Now() >= deadline) return VX_TIMEOUT;
  }
}

// The sequence the BD and DVD-RW formats share; `prepare` sets up the drive before it is
// asked to be ready.
template <typename Prepare>
int32_t FormatAndWait(CallBacks& callbacks, MMDevice& device, std::u16string_view medium,
                      Prepare prepare, const FormatList* list) {
  Report(callbacks, VX_TEXT_FORMATTING, medium);
  // The answer is not used here; the check that decides comes after `prepare`.
  device.TestUnitReady(kReadyCheck);
  prepare();
  if (!ReadyForFormat(device)) return VX_FORMAT_ERROR;
  int32_t result = VX_FORMAT_ERROR;
  // A null list means that no descriptor fits the medium: nothing is sent and the result stays
  // VX_FORMAT_ERROR.
  if (list && device.FormatUnit(*list)) result = WaitForFormat(device);
  Report(callbacks, VX_TEXT_FORMATTING_DONE);
  return result;
}

}  // namespace

void PrepareFormatWrite(MMDevice& device, uint32_t speed, uint8_t mediumCode) {
  device.SetWriteSpeed(speed);
  ConfigureWriteParams(device, false, false, false, mediumCode, kDataBlockMode1, {}, {});
}

int32_t FormatBDR(CallBacks& callbacks, MMDevice& device, uint32_t speed, uint8_t subType) {
  static constexpr std::u16string_view kModes[] = {u"BD-R SRM+POW", u"BD-R SRM-POW", u"BD-R RRM"};
  // Must come before kModes is indexed; the sub-types allowed are 0, 1 and 2.
  if (subType >= std::size(kModes)) throw KException(VX_GENERAL_ERROR);
  const FormatList list = Descriptor(0, static_cast<uint8_t>(kBDRFormat | subType));
  return FormatAndWait(
      callbacks, device, kModes[subType],
      [&] { PrepareFormatWrite(device, speed, MediumType::kBDR); }, &list);
}

int32_t FormatBDRE(CallBacks& callbacks, MMDevice& device, uint32_t speed) {
  const FormatList list = Descriptor(0, kBDREFormat);
  return FormatAndWait(
      callbacks, device, u"BD-RE", [&] { PrepareFormatWrite(device, speed, MediumType::kBDRE); },
      &list);
}

int32_t FormatDVDRWMinus(CallBacks& callbacks, MMDevice& device, uint32_t speed,
                         uint8_t mediumCode) {
  const FormatList grow = Descriptor(0, kDVDRWGrowSession, kDVDRWPacketSize);
  const FormatList quick = Descriptor(0, kDVDRWQuick, kDVDRWPacketSize);
  // Only these two modes have a descriptor. Any other code still runs the preparation but ends in
  // VX_FORMAT_ERROR.
  const FormatList* list = mediumCode == MediumType::kDVDRWRestrictedOverwrite ? &grow
                           : mediumCode == MediumType::kDVDRWSequential        ? &quick
                                                                               : nullptr;
  // This compares the numeric values of the medium codes, so it depends on their order in
  // MediumType.
  const bool knownMode = mediumCode >= MediumType::kDVDRAM &&
                         mediumCode <= MediumType::kDVDRWSequential &&
                         mediumCode != MediumType::kDVDRW;
  return FormatAndWait(
      callbacks, device, u"DVD-RW",
      [&] {
        device.LoadMedium(false);
        // Speed and write parameters are set only for codes outside the known modes.
        if (!knownMode) PrepareFormatWrite(device, speed, mediumCode);
      },
      list);
}

int32_t FormatDVDRWPlus(CallBacks& callbacks, MMDevice& device, uint32_t speed) {
  Report(callbacks, VX_TEXT_FORMATTING, u"DVD+RW");
  device.TestUnitReady(kReadyCheck);
  // The code is read before the second readiness check, and that check decides whether the
  // function goes on.
  const uint8_t code = device.GetMediumType();
  if (!device.TestUnitReady(kReadyCheck)) return VX_FORMAT_ERROR;
  if (code != MediumType::kDVDRAM) PrepareFormatWrite(device, speed, code);
  if (!ReadyForFormat(device)) return VX_FORMAT_ERROR;
  // The format runs on in the background, so VX_OK means that the drive took the command, not that
  // the format has ended.
  const bool accepted = device.FormatUnit(Descriptor(0xFFFFFFFF, kDVDPlusRWBackground));
  Report(callbacks, VX_TEXT_FORMATTING_DONE);
  return accepted ? VX_OK : DeviceSenseToResultCode(device);
}

}  // namespace DrvLib
