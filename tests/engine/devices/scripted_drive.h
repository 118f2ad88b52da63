#pragma once
// A drive for tests of the command layer: it records every command it is sent and answers
// from a script (expected command blocks with canned replies, in order) or, past the script,
// from a responder by operation code.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/logger.h"
#include "devices/sg_device.h"
#include "devices/sg_driver.h"
#include "platform/clock.h"
#include "platform/scsi.h"

namespace DrvLib::testing {

using platform::scsi::Command;
using platform::scsi::Reply;

// What the drive answers to one command.
struct Answer {
  std::vector<uint8_t> data;  // sent back for data in
  uint8_t status = 0;         // SCSI status
  std::vector<uint8_t> sense;
  Reply::Transport transport = Reply::Transport::Ok;
};

inline Answer Good(std::vector<uint8_t> data = {}) {
  Answer answer;
  answer.data = std::move(data);
  return answer;
}
// CHECK CONDITION with fixed-format sense.
inline Answer Check(uint8_t key, uint8_t asc, uint8_t ascq) {
  std::vector<uint8_t> sense(18);
  sense[0] = 0x70;
  sense[2] = key;
  sense[7] = 10;
  sense[12] = asc;
  sense[13] = ascq;
  Answer answer;
  answer.status = 2;
  answer.sense = std::move(sense);
  return answer;
}
inline Answer NotReady() { return Check(0x02, 0x04, 0x01); }

// A standard INQUIRY reply of 36 bytes: the device type and the strings from byte 8 on.
inline std::vector<uint8_t> InquiryReply(std::string_view strings, uint8_t type = 0x05) {
  std::vector<uint8_t> reply(36);
  reply[0] = type;
  reply[4] = 31;
  std::copy(strings.begin(), strings.end(), reply.begin() + 8);
  return reply;
}

// A SCSI drive as the system lists it.
inline platform::scsi::DriveInfo DriveAt(std::string path, char letter, int host, int target) {
  platform::scsi::DriveInfo info;
  info.path = std::move(path);
  info.letter = letter;
  info.host = host;
  info.target = target;
  info.lun = 0;
  info.bus = "SCSI";
  return info;
}

// One command as the drive saw it.
struct Sent {
  std::vector<uint8_t> cdb;
  platform::scsi::Direction direction;
  std::vector<uint8_t> out;
  size_t length;
  std::chrono::milliseconds timeout;
  platform::TimePoint at;
};

struct DriveState {
  // Expected command blocks (a prefix of the block is enough) and their answers, in order.
  std::vector<std::pair<std::vector<uint8_t>, Answer>> script;
  // Answers past the script; without one every command is GOOD without data.
  std::function<Answer(const Sent&)> responder;
  std::vector<Sent> sent;
  int opens = 0;
  bool lockHeldElsewhere = false;
  bool opensRefused = false;
  bool locked = false;

  std::vector<uint8_t> OperationCodes() const {
    std::vector<uint8_t> codes;
    for (const auto& s : sent) codes.push_back(s.cdb[0]);
    return codes;
  }
  size_t Count(uint8_t op) const {
    return static_cast<size_t>(
        std::count_if(sent.begin(), sent.end(), [&](const Sent& s) { return s.cdb[0] == op; }));
  }
};

class ScriptedDrive final : public platform::scsi::Device {
 public:
  ScriptedDrive(std::shared_ptr<DriveState> state, platform::scsi::DriveInfo info)
      : state_(std::move(state)), info_(std::move(info)) {
    ++state_->opens;
  }

  Reply Execute(const Command& command) override {
    Sent sent{{command.cdb.begin(), command.cdb.begin() + command.cdbLength},
              command.direction,
              {},
              command.data.size(),
              command.timeout,
              platform::GetClock().Now()};
    if (command.direction == platform::scsi::Direction::Out) {
      sent.out.assign(command.data.begin(), command.data.end());
    }
    state_->sent.push_back(sent);
    Answer answer;
    if (!state_->script.empty()) {
      auto [expected, canned] = state_->script.front();
      state_->script.erase(state_->script.begin());
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sent.cdb.begin(),
                             sent.cdb.begin() + std::min(expected.size(), sent.cdb.size())) &&
                  expected.size() <= sent.cdb.size())
          << "unexpected command " << Hex(sent.cdb) << ", expected " << Hex(expected);
      answer = canned;
    } else if (state_->responder) {
      answer = state_->responder(sent);
    }
    Reply reply;
    reply.transport = answer.transport;
    reply.status = answer.status;
    const size_t n = std::min(answer.sense.size(), reply.sense.size());
    std::copy_n(answer.sense.begin(), n, reply.sense.begin());
    reply.senseLength = static_cast<uint8_t>(n);
    if (command.direction == platform::scsi::Direction::In) {
      const size_t count = std::min(answer.data.size(), command.data.size());
      std::copy_n(answer.data.begin(), count, command.data.begin());
      reply.transferred = count;
    } else if (command.direction == platform::scsi::Direction::Out) {
      reply.transferred = command.data.size();
    }
    return reply;
  }
  bool LockExclusive() override {
    if (state_->lockHeldElsewhere) return false;
    state_->locked = true;
    return true;
  }
  void UnlockExclusive() override { state_->locked = false; }
  const platform::scsi::DriveInfo& Info() const override { return info_; }

  static std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (const uint8_t b : bytes) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      text += kDigits[b >> 4];
      text += kDigits[b & 15];
      text += ' ';
    }
    return text;
  }

 private:
  std::shared_ptr<DriveState> state_;
  platform::scsi::DriveInfo info_;
};

// An engine log of the test's own, at level 0 so that every line shows.
class RecordingLog {
 public:
  RecordingLog() { logger_.SetLevel(0); }
  operator ILogger&() { return logger_; }  // NOLINT: handed to devices as their log
  bool Has(std::u16string_view line) const {
    return logger_.Contents().find(std::u16string(line) + u"\r\n") != std::u16string::npos;
  }
  size_t LineCount() const {
    const std::u16string text = logger_.Contents();
    size_t count = 0;
    for (size_t at = text.find(u"\r\n"); at != std::u16string::npos;
         at = text.find(u"\r\n", at + 2)) {
      ++count;
    }
    return count;
  }
  KLogger& Logger() { return logger_; }

 private:
  KLogger logger_;
};

// A device on one scripted drive, "E:" with the given vendor and product.
struct ScriptedDevice {
  explicit ScriptedDevice(std::string_view vendor = "VENDOR  ",
                          std::string_view product = "PRODUCT         ", std::string bus = "ATAPI")
      : state(std::make_shared<DriveState>()) {
    platform::scsi::DriveInfo info;
    info.path = "/dev/sr1";
    info.letter = 'E';
    info.host = 1;
    info.bus = std::move(bus);
    driver = SGDriver::Create(
        log,
        {[info] { return std::vector{info}; },
         [this](const platform::scsi::DriveInfo& d) -> std::unique_ptr<platform::scsi::Device> {
           if (state->opensRefused) return nullptr;
           return std::make_unique<ScriptedDrive>(state, d);
         }});
    SGDeviceRecord record;
    record.drive = info;
    record.identity.displayName = u"E:";
    std::copy(vendor.begin(), vendor.end(), record.identity.vendor.begin());
    std::copy(product.begin(), product.end(), record.identity.product.begin());
    device = std::make_unique<SGDevice>(driver, record,
                                        std::make_unique<ScriptedDrive>(state, info), log);
  }

  std::shared_ptr<DriveState> state;
  RecordingLog log;
  std::shared_ptr<SGDriver> driver;
  std::unique_ptr<SGDevice> device;
};

}  // namespace DrvLib::testing
