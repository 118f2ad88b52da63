// An ASPI module with one scripted recorder at 0:0:0 that answers what a drive may answer but a
// careful host must not trust: mode pages that claim more bytes than the reply holds, sense in
// descriptor format, a drive number that names no letter, a disc without sessions; and it knows
// neither profiles nor the ATIP. It keeps the last MODE SELECT it was sent and the time-out
// of the last command, for the test to read; on the test's word it stops answering INQUIRY, or
// leaves the next command pending and completes it later.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/aspi.h"

namespace {

using namespace platform::aspi;

std::vector<uint8_t> gModeSelect;
uint32_t gLastTimeoutMs = 0;
bool gInquiryFails = false;
bool gLeaveNextPending = false;
ExecuteRequest* gPending = nullptr;

// A MODE SENSE (10) reply of `total` bytes: the header announces 8 bytes of block descriptor,
// and the page after them claims 255 bytes. The mode data length says the drive holds `whole`
// bytes.
std::vector<uint8_t> ModeReply(uint8_t page, size_t total, size_t whole) {
  std::vector<uint8_t> reply(total, 0xEE);
  std::fill_n(reply.begin(), 16, 0);
  reply[0] = static_cast<uint8_t>((whole - 2) >> 8);
  reply[1] = static_cast<uint8_t>(whole - 2);
  reply[7] = 8;
  reply[16] = page;
  reply[17] = 255;
  return reply;
}

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}

uint8_t Answer(ExecuteRequest& r) {
  std::vector<uint8_t> in;
  switch (r.cdb[0]) {
    case 0x12:  // INQUIRY
      if (gInquiryFails) {
        r.hostStatus = kHostSelectionTimeout;
        return kStatusError;
      }
      in.assign(64, 0);
      in[0] = 5;
      std::memcpy(in.data() + 8, "SCRIPTEDASPI RECORDER   0001", 28);
      break;
    case 0x5A:  // MODE SENSE (10)
      if ((r.cdb[2] & 0x3F) == 0x2A) {
        // More than was asked for: the reply ends with the allocation.
        in = ModeReply(0x2A, 128, 16 + 2 + 255);
        in[16 + 4] = 0x80;  // buffer-underrun-free recording
        Put16(in, 16 + 8, 4155);
        Put16(in, 16 + 14, 2770);
        Put16(in, 16 + 18, 5540);
        Put16(in, 16 + 20, 4155);
      } else {
        // The drive's page is 52 bytes long, whatever its length byte says.
        in = ModeReply(0x05, 16 + 52, 16 + 52);
      }
      break;
    case 0x55:  // MODE SELECT (10)
      gModeSelect.assign(r.buffer, r.buffer + r.bufferLength);
      break;
    case 0x46:    // GET CONFIGURATION
    case 0x43: {  // READ TOC/PMA/ATIP: neither is known to this drive
      const uint8_t sense[] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0x00};
      std::memcpy(r.sense, sense, sizeof sense);
      r.targetStatus = 2;
      return kStatusError;
    }
    case 0x51:  // READ DISC INFORMATION: erasable, no session at all, the last one empty
      in.assign(64, 0);
      in[1] = 32;
      in[2] = 0x10;
      break;
    case 0x00: {  // TEST UNIT READY: not ready, becoming ready, in descriptor format
      const uint8_t sense[] = {0x72, 0x02, 0x04, 0x01, 0, 0, 0, 0};
      std::memcpy(r.sense, sense, sizeof sense);
      r.targetStatus = 2;
      return kStatusError;
    }
    default:
      break;
  }
  const size_t moved = std::min<size_t>(in.size(), r.bufferLength);
  if (r.flags & kFlagDataIn) std::copy_n(in.begin(), moved, r.buffer);
  r.bufferLength = static_cast<uint32_t>(moved);
  return kStatusDone;
}

uint8_t Carry(void* request) {
  switch (*static_cast<uint8_t*>(request)) {
    case kCommandAdapterInquiry: {
      auto& r = *static_cast<AdapterInquiry*>(request);
      r.adapterCount = 1;
      return r.status = kStatusDone;
    }
    case kCommandDiskInformation: {
      auto& r = *static_cast<DiskInformation*>(request);
      if (r.hostAdapter != 0 || r.target != 0 || r.lun != 0) return r.status = kStatusNoDevice;
      r.driveNumber = 200;
      return r.status = kStatusDone;
    }
    case kCommandExecute: {
      auto& r = *static_cast<ExecuteRequest*>(request);
      gLastTimeoutMs = r.timeoutMs;
      if (gLeaveNextPending) {
        gLeaveNextPending = false;
        gPending = &r;
        return r.status = kStatusPending;
      }
      r.hostStatus = kHostOk;
      r.targetStatus = 0;
      r.status =
          r.hostAdapter == 0 && r.target == 0 && r.lun == 0 ? Answer(r) : uint8_t{kStatusNoDevice};
      if (r.flags & kFlagNotify) CompletionEvent::Signal(r.completion);
      return r.status;
    }
    default:
      return kStatusInvalidCommand;
  }
}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) uint32_t SendASPI32Command(void* request) {
  return Carry(request);
}
__attribute__((visibility("default"))) uint32_t GetASPI32SupportInfo() {
  return uint32_t{kStatusDone} << 8 | 1;
}
__attribute__((visibility("default"))) uint32_t ScriptedAspiLastTimeout() { return gLastTimeoutMs; }
__attribute__((visibility("default"))) void ScriptedAspiFailInquiry(bool fail) {
  gInquiryFails = fail;
}
__attribute__((visibility("default"))) void ScriptedAspiLeaveNextPending() {
  gLeaveNextPending = true;
}
// Completes the request left pending, late: its buffer filled with EEh, its sense written, its
// event signalled.
__attribute__((visibility("default"))) void ScriptedAspiCompleteLate() {
  if (!gPending) return;
  ExecuteRequest& r = *gPending;
  gPending = nullptr;
  std::fill_n(r.buffer, r.bufferLength, uint8_t{0xEE});
  std::fill_n(r.sense, sizeof r.sense, uint8_t{0xEE});
  r.status = kStatusDone;
  if (r.flags & kFlagNotify) CompletionEvent::Signal(r.completion);
}
// The parameter list of the last MODE SELECT, and its length.
__attribute__((visibility("default"))) const uint8_t* ScriptedAspiModeSelect(size_t* length) {
  *length = gModeSelect.size();
  return gModeSelect.data();
}
}
