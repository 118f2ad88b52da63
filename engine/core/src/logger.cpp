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

// A chunk of the log text holds at least this many bytes.
constexpr size_t kChunkBytes = size_t{1} << 20;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// UTF-16 as UTF-8, a surrogate that is not half of a pair encoded like any other unit.
void AppendUtf8(std::string& out, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const char32_t code = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00);
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
}

// The reverse of AppendUtf8, for the bytes it made.
void AppendUtf16(std::u16string& out, std::string_view bytes) {
  const auto at = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(bytes[i])); };
  for (size_t i = 0; i < bytes.size();) {
    const char32_t lead = at(i);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      i += 1;
    } else if (lead < 0xE0) {
      out += static_cast<char16_t>(((lead & 0x1F) << 6) | (at(i + 1) & 0x3F));
      i += 2;
    } else if (lead < 0xF0) {
      out += static_cast<char16_t>(((lead & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) |
                                   (at(i + 2) & 0x3F));
      i += 3;
    } else {
      const char32_t code = (((lead & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) |
                             ((at(i + 2) & 0x3F) << 6) | (at(i + 3) & 0x3F)) -
                            0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      i += 4;
    }
  }
}

}  // namespace

// ---- ILogger ----------------------------------------------------------------------------

void ILogger::Line(int32_t level, std::u16string_view head, std::u16string_view text) {
  if (level < GetLevel()) return;
  std::u16string line(head);
  line += text;
  Line(level, line);
}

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
  chunks_.clear();
}

std::u16string KLogger::Contents() const {
  std::lock_guard guard(lock_);
  size_t bytes = 0;
  for (const std::string& chunk : chunks_) bytes += chunk.size();
  std::u16string text;
  text.reserve(bytes);
  for (const std::string& chunk : chunks_) AppendUtf16(text, chunk);
  return text;
}

int32_t KLogger::SaveToFile(const KWideString& path) {
  auto file = platform::files::File::Open(path.GetHost(), platform::files::File::Mode::Create);
  if (!file) return VX_CANNOT_OPEN_FILE;
  std::vector<uint8_t> bytes;
  {
    std::lock_guard guard(lock_);
    std::u16string text;
    for (const std::string& chunk : chunks_) {
      text.clear();
      AppendUtf16(text, chunk);
      for (const char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
      }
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

void KLogger::Line(int32_t level, std::u16string_view head, std::u16string_view text) {
  if (level < GetLevel()) return;
  std::lock_guard guard(lock_);
  Append(head, text);
}

void KLogger::Append(std::u16string_view head, std::u16string_view text) {
  line_.clear();
  if (blocks_.empty()) {
    // Lines come many to a second: the time is written out once a second.
    const int64_t time = platform::UnixTimeNow();
    if (time != stampTime_) {
      const platform::LocalTime now = platform::ToLocalTime(time);
      stamp_ = core::Format(u"%02d:%02d:%02d ", now.hour, now.minute, now.second).str();
      stampTime_ = time;
    }
    AppendUtf8(line_, stamp_);
  } else {
    line_.append(blocks_.size(), '\t');
  }
  AppendUtf8(line_, head);
  AppendUtf8(line_, text);
  line_ += "\r\n";
  if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < line_.size()) {
    chunks_.emplace_back().reserve(std::max(kChunkBytes, line_.size()));
  }
  chunks_.back() += line_;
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
