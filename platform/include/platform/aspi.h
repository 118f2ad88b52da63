#pragma once
// The ASPI layer: the machine's drives as host adapters, targets and logical units, reached by
// request blocks that the caller fills and the layer completes. It is a module of its own
// (kModule), loaded at run time by whoever wants this way to the drives; it sits on the same
// SCSI transport as every other way (platform/scsi.h), so simulated drives are reached through
// it too. The engine looks its two entry points up by name.
//
// A request is one packed block whose first byte says what it asks. The layer writes the
// request's status into byte 1 and returns it. An execute request that asks for notification
// (kFlagNotify) also signals the completion event named in the block once it is complete; the
// caller waits for that event only while the status still reads kStatusPending. This layer
// completes every request before its call returns, so a request is never left pending and the
// block and its buffer are never touched after the call.
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace platform::aspi {

static_assert(std::endian::native == std::endian::little, "the request blocks are little-endian");

inline constexpr const char* kModule = "libquillmere_aspi.so";
inline constexpr const char* kExecuteEntry = "SendASPI32Command";
inline constexpr const char* kSupportInfoEntry = "GetASPI32SupportInfo";

// What a request asks (its byte 0).
enum Command : uint8_t {
  kCommandAdapterInquiry = 0x00,
  kCommandExecute = 0x02,
  kCommandDiskInformation = 0x06,
};

// A request's status (its byte 1), and the high byte of the support information.
enum Status : uint8_t {
  kStatusPending = 0x00,
  kStatusDone = 0x01,
  kStatusAborted = 0x02,
  kStatusAbortFailed = 0x03,
  kStatusError = 0x04,  // the host adapter and target status say why
  kStatusInvalidCommand = 0x80,
  kStatusInvalidAdapter = 0x81,
  kStatusNoDevice = 0x82,
  kStatusInvalidRequest = 0xE0,  // a malformed block: CDB length, data without a direction
  kStatusBufferAlignment = 0xE1,
  kStatusBusy = 0xE5,
  kStatusBufferTooBig = 0xE6,  // more than kMaxTransfer bytes
  kStatusNoAdapters = 0xE8,    // support information only
};

// Host adapter status of an execute request that ended in kStatusError.
enum HostStatus : uint8_t {
  kHostOk = 0x00,
  kHostTimeout = 0x09,  // the command did not complete within its time-out
  kHostCommandTimeout = 0x0B,
  kHostMessageRejected = 0x0D,
  kHostBusReset = 0x0E,
  kHostParityError = 0x0F,
  kHostRequestSenseFailed = 0x10,  // CHECK CONDITION without sense data that tells why
  kHostSelectionTimeout = 0x11,    // the drive did not answer at all
  kHostDataOverrun = 0x12,
  kHostUnexpectedBusFree = 0x13,  // the transport failed otherwise
};

// Flags of an execute request (its byte 3).
enum Flags : uint8_t {
  kFlagDataIn = 0x08,
  kFlagDataOut = 0x10,
  kFlagNotify = 0x40,  // signal the completion event
};

inline constexpr uint8_t kNoDriveNumber = 0x80;
inline constexpr uint8_t kTargetsPerAdapter = 8;
inline constexpr uint8_t kUnitsPerTarget = 8;
inline constexpr size_t kSenseAreaSize = 32;
inline constexpr uint32_t kMaxTransfer = 64 * 1024;
inline constexpr std::chrono::milliseconds kDefaultTimeout{120'000};

#pragma pack(push, 1)

// Command 0: the number of host adapters. The count is answered whatever adapter is named.
struct AdapterInquiry {
  uint8_t command;  // kCommandAdapterInquiry
  uint8_t status;
  uint8_t hostAdapter;
  uint8_t flags;
  uint8_t reserved[4];
  uint8_t adapterCount;  // written by the layer
  uint8_t reserved2[51];
};
static_assert(sizeof(AdapterInquiry) == 60);
static_assert(offsetof(AdapterInquiry, adapterCount) == 8);

// Command 6: the drive letter of a unit, as a number (0 = A:), or kNoDriveNumber.
struct DiskInformation {
  uint8_t command;  // kCommandDiskInformation
  uint8_t status;
  uint8_t hostAdapter;
  uint8_t flags;
  uint8_t reserved[4];
  uint8_t target;
  uint8_t lun;
  uint8_t driveFlags;
  uint8_t driveNumber;  // written by the layer
  uint8_t reserved2[12];
};
static_assert(sizeof(DiskInformation) == 24);
static_assert(offsetof(DiskInformation, driveNumber) == 11);

// Command 2: one SCSI command to one unit.
struct ExecuteRequest {
  uint8_t command;  // kCommandExecute
  uint8_t status;
  uint8_t hostAdapter;
  uint8_t flags;  // Flags
  // How long the transport waits for the command, in milliseconds; 0 is kDefaultTimeout.
  uint32_t timeoutMs;
  uint8_t target;
  uint8_t lun;
  uint8_t reserved[2];
  // The data buffer's size; the layer writes back the bytes that were moved.
  uint32_t bufferLength;
  uint8_t* buffer;
  uint8_t senseLength;  // at most kSenseAreaSize
  uint8_t cdbLength;
  uint8_t hostStatus;    // HostStatus, written by the layer
  uint8_t targetStatus;  // the SCSI status byte, written by the layer
  // The completion event (CompletionEvent::Handle) that kFlagNotify signals.
  uint32_t completion;
  uint8_t reserved2[20];
  uint8_t cdb[16];
  uint8_t sense[kSenseAreaSize];  // written by the layer; fixed or descriptor format
  uint8_t reserved3;
};
static_assert(sizeof(ExecuteRequest) == 101);
static_assert(offsetof(ExecuteRequest, target) == 8);
static_assert(offsetof(ExecuteRequest, bufferLength) == 12);
static_assert(offsetof(ExecuteRequest, buffer) == 16);
static_assert(offsetof(ExecuteRequest, senseLength) == 24);
static_assert(offsetof(ExecuteRequest, completion) == 28);
static_assert(offsetof(ExecuteRequest, cdb) == 52);
static_assert(offsetof(ExecuteRequest, sense) == 68);

#pragma pack(pop)

extern "C" {
// Carries out the request that `request` points at; its status.
using ExecuteFn = uint32_t (*)(void* request);
// kStatusDone in bits 8-15 and the number of host adapters in bits 0-7; kStatusNoAdapters in
// bits 8-15 when there is none.
using SupportInfoFn = uint32_t (*)();
}

// A manual-reset event that one module signals and another waits for, known to both by a
// 32-bit handle.
class CompletionEvent {
 public:
  // Not signalled. Valid() tells whether the system gave one.
  CompletionEvent();
  ~CompletionEvent();
  CompletionEvent(const CompletionEvent&) = delete;
  CompletionEvent& operator=(const CompletionEvent&) = delete;

  bool Valid() const { return handle_ >= 0; }
  uint32_t Handle() const { return static_cast<uint32_t>(handle_); }
  // Waits until the event is signalled or `timeout` has passed on platform::GetClock(); true
  // when signalled.
  bool Wait(std::chrono::milliseconds timeout);
  void Reset();

  // Signals the event of `handle`.
  static void Signal(uint32_t handle);

 private:
  int handle_;
};

}  // namespace platform::aspi
