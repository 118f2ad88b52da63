#include "core/logger.h"

#include <array>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/system.h"
#include "vxdata.h"

namespace {

struct MachineNames {
  std::string_view machine;
  std::u16string_view architecture;
  std::u16string_view processorType;
};

// The kernel's hardware names, in the log's words for architecture and processor type.
constexpr std::array<MachineNames, 7> kMachines{{
    {"x86_64", u"AMD64", u"AMD X8664"},
    {"i386", u"IA32", u"368"},
    {"i486", u"IA32", u"486"},
    {"i586", u"IA32", u"Pentium"},
    {"i686", u"IA32", u"Pentium"},
    {"ia64", u"IA64", u"IA64"},
    {"", u"Unknown architecture", u"Unknown processor"},
}};

const MachineNames& FindMachine(std::string_view machine) {
  for (const auto& names : kMachines) {
    if (names.machine == machine) return names;
  }
  return kMachines.back();
}

}  // namespace

// ---- ILogger ----------------------------------------------------------------------------

void ILogger::NameValue(int32_t level, std::u16string_view name, std::u16string_view value) {
  if (level < GetLevel()) return;
  std::u16string line(name);
  line += u" : ";
  line += value;
  Line(level, line);
}

void ILogger::NameValue(int32_t level, std::u16string_view name, double value) {
  if (level < GetLevel()) return;
  Line(level, std::u16string(name) + core::Format(u" : %f", value).str());
}

void ILogger::NameValue(int32_t level, std::u16string_view name, int32_t value) {
  if (level < GetLevel()) return;
  Line(level, std::u16string(name) + core::Format(u" : %i", value).str());
}

void ILogger::HexDump(int32_t level, std::u16string_view title, std::span<const uint8_t> bytes) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  constexpr size_t kGroup = 16;
  KLogBlock block(*this, level, title);
  for (size_t start = 0; start < bytes.size(); start += kGroup) {
    std::u16string line;
    for (const uint8_t byte : bytes.subspan(start, std::min(kGroup, bytes.size() - start))) {
      line += kDigits[byte >> 4];
      line += kDigits[byte & 0x0F];
    }
    Line(level, line);
  }
}

// ---- KLogger ----------------------------------------------------------------------------

KLogger& KLogger::Instance() {
  static KLogger logger;
  return logger;
}

void KLogger::Clear() {
  std::lock_guard guard(lock_);
  text_.clear();
}

std::u16string KLogger::Contents() const {
  std::lock_guard guard(lock_);
  return text_;
}

int32_t KLogger::SaveToFile(const KWideString& path) {
  auto file = platform::files::File::Open(path.GetHost(), platform::files::File::Mode::Create);
  if (!file) return VX_CANNOT_OPEN_FILE;
  std::vector<uint8_t> bytes;
  {
    std::lock_guard guard(lock_);
    bytes.reserve(text_.size() * 2);
    for (const char16_t unit : text_) {
      bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
      bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  const bool written = file->Write(bytes);
  const bool closed = file->Close();
  return written && closed ? VX_OK : VX_BAD_REQUEST;
}

bool KLogger::BeginBlock(int32_t level, std::u16string_view title) {
  if (level < GetLevel()) return false;
  lock_.lock();  // released by the matching EndBlock
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  Append(title);
  blocks_.push_back(level);
  return true;
}

void KLogger::EndBlock(int32_t level) {
  // Only the thread that holds the log has open blocks; for any other thread, and for a
  // level whose block was never opened, there is nothing to close.
  if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id()) return;
  if (blocks_.empty() || blocks_.back() != level) return;
  blocks_.pop_back();
  if (blocks_.empty()) owner_.store(std::thread::id{}, std::memory_order_relaxed);
  lock_.unlock();
}

void KLogger::Line(int32_t level, std::u16string_view text) {
  if (level < GetLevel()) return;
  std::lock_guard guard(lock_);
  Append(text);
}

void KLogger::Append(std::u16string_view text) {
  if (blocks_.empty()) {
    const platform::LocalTime now = platform::GetLocalTime();
    text_ += core::Format(u"%02d:%02d:%02d ", now.hour, now.minute, now.second).str();
  } else {
    text_.append(blocks_.size(), u'\t');
  }
  text_ += text;
  text_ += u"\r\n";
}

void KLogger::WriteSystemInformation() {
  KLogBlock block(*this, u"System information");
  const auto facts = platform::system::GetFacts();
  if (!facts) {
    Line(u"Error getting OS Version");
    return;
  }
  Printf(u"%ls %ls %ls", KWideString::FromUTF8(facts->systemName),
         KWideString::FromUTF8(facts->release), KWideString::FromUTF8(facts->machine));
  const MachineNames& machine = FindMachine(facts->machine);
  Printf(u"Processor: %d CPU(s), architecture: %ls, processor type: %ls", facts->processors,
         machine.architecture, machine.processorType);
  Printf(u"Memory: %u MiB", facts->memoryBytes / (1024 * 1024));
}
