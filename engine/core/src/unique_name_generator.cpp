#include "core/unique_name_generator.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/exception.h"
#include "core/utf16.h"
#include "vxdata.h"

namespace FileSys {
namespace {

constexpr size_t kShortBase = 8;
// The names of a generator are kept in chunks of this many units.
constexpr size_t kChunkUnits = 16384;

size_t Limit(int64_t value) { return value > 0 ? static_cast<size_t>(value) : 0; }

// The extension's share of a name: its length and the dot, or nothing without one.
size_t ExtensionPart(std::u16string_view extension) {
  return extension.empty() ? 0 : extension.size() + 1;
}

std::u16string Join(std::u16string_view base, std::u16string_view suffix,
                    std::u16string_view extension) {
  std::u16string name;
  name.reserve(base.size() + suffix.size() + ExtensionPart(extension));
  name += base;
  name += suffix;
  if (!extension.empty()) {
    name += u'.';
    name += extension;
  }
  return name;
}

// Shortens the extension, then the base, until the whole name fits `total`. An extension
// that would keep nothing goes with its dot.
void FitTotal(std::u16string_view& base, std::u16string_view& extension, size_t total) {
  while (base.size() + ExtensionPart(extension) > total) {
    const size_t excess = base.size() + ExtensionPart(extension) - total;
    if (!extension.empty()) {
      extension = excess >= extension.size() ? std::u16string_view()
                                             : core::CutUnits(extension, extension.size() - excess);
    } else {
      base = core::CutUnits(base, base.size() - excess);
    }
  }
}

}  // namespace

void UniqueNameGenerator::NameSet::Reserve(size_t names) {
  names_.reserve(names);
  size_t slots = 16;
  while (slots < 2 * names) slots *= 2;
  if (slots > slots_.size()) Rehash(slots);
}

bool UniqueNameGenerator::NameSet::Contains(std::u16string_view name) const {
  if (slots_.empty()) return false;
  const size_t hash = std::hash<std::u16string_view>{}(name);
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.index == 0) return false;
    if (slot.hash == hash && names_[slot.index - 1] == name) return true;
  }
}

void UniqueNameGenerator::NameSet::Insert(std::u16string_view name) {
  if (2 * (names_.size() + 1) > slots_.size()) Rehash(std::max<size_t>(16, 2 * slots_.size()));
  names_.push_back(name);
  const size_t hash = std::hash<std::u16string_view>{}(name);
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].index != 0) i = (i + 1) & mask;
  slots_[i] = {hash, static_cast<uint32_t>(names_.size())};
}

void UniqueNameGenerator::NameSet::Rehash(size_t slots) {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots));
  const size_t mask = slots - 1;
  for (const Slot& slot : old) {
    if (slot.index == 0) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].index != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

bool UniqueNameGenerator::IsUnused(std::u16string_view name) const {
  return !taken_.Contains(name);
}

std::u16string_view UniqueNameGenerator::Keep(std::u16string_view name) {
  if (chunks_.empty() || name.size() > chunkSize_ - chunkUsed_) {
    chunkSize_ = std::max(kChunkUnits, name.size());
    chunks_.push_back(std::make_unique_for_overwrite<char16_t[]>(chunkSize_));
    chunkUsed_ = 0;
  }
  char16_t* at = chunks_.back().get() + chunkUsed_;
  std::copy(name.begin(), name.end(), at);
  chunkUsed_ += name.size();
  return {at, name.size()};
}

KWideString UniqueNameGenerator::Take(std::u16string name) {
  taken_.Insert(Keep(name));
  return KWideString(std::move(name));
}

KWideString UniqueNameGenerator::Make(std::u16string_view name, const NamingRule& rule) {
  const size_t maxBase = Limit(rule.maxBase);
  const size_t maxExtension = Limit(rule.maxExtension);
  const size_t maxTotal = Limit(rule.maxTotal);
  const size_t dot = name.rfind(u'.');
  std::u16string_view base = dot == std::u16string_view::npos ? name : name.substr(0, dot);
  std::u16string_view extension =
      dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);

  // ECMA-119 7.5.1 allows one dot: a short name with a dot in its base does not fit.
  const bool fits = base.size() <= maxBase && extension.size() <= maxExtension &&
                    name.size() <= maxTotal &&
                    (maxBase != kShortBase || base.find(u'.') == std::u16string_view::npos);
  if (fits && IsUnused(name)) return Take(std::u16string(name));

  if (maxBase == kShortBase) {
    extension = core::CutUnits(extension, maxExtension);
    std::u16string shortBase(core::CutUnits(base, kShortBase));
    std::replace(shortBase.begin(), shortBase.end(), u'.', u'_');
    std::u16string_view cutBase = shortBase;
    FitTotal(cutBase, extension, maxTotal);
    std::u16string candidate = Join(cutBase, {}, extension);
    if (IsUnused(candidate)) return Take(std::move(candidate));
    return Numbered(cutBase, extension, rule, true);
  }

  // The base gives up room for the extension, but keeps at least one unit.
  size_t baseRoom = maxBase;
  if (maxBase > kShortBase) {
    const size_t part = ExtensionPart(extension);
    baseRoom = maxBase > part ? maxBase - part : std::min<size_t>(maxBase, 1);
  }
  base = core::CutUnits(base, baseRoom);
  extension = core::CutUnits(extension, maxExtension);
  FitTotal(base, extension, maxTotal);
  std::u16string candidate = Join(base, {}, extension);
  if (IsUnused(candidate)) return Take(std::move(candidate));
  return Numbered(base, extension, rule, false);
}

// The stem cut to make room for a number (and under the long rules a "_" before it), then
// the number. The widths are tried in turn, each with its own counter per stem, so that every
// candidate is looked at once at most.
KWideString UniqueNameGenerator::Numbered(std::u16string_view stem, std::u16string_view extension,
                                          const NamingRule& rule, bool shortNames) {
  const std::u16string_view separator = shortNames ? u"" : u"_";
  const size_t maxBase = Limit(rule.maxBase);
  const size_t maxTotal = Limit(rule.maxTotal);
  uint64_t low = shortNames ? 0 : 1;
  uint64_t high = 10;
  // The short-name rule keeps one unit of the base free: the stem is cut to 7 minus the digits.
  const size_t keepFree = shortNames ? 1 : 0;
  for (size_t digits = 1; digits <= 19; ++digits, low = high, high *= 10) {
    const size_t numberLength = separator.size() + digits;
    if (maxBase < numberLength + keepFree || maxTotal < numberLength) break;
    std::u16string_view ext = extension;
    if (ExtensionPart(ext) > maxTotal - numberLength) {
      const size_t room = maxTotal - numberLength;
      ext = room > 1 ? core::CutUnits(ext, room - 1) : std::u16string_view();
    }
    const size_t prefixRoom =
        std::min(maxBase - keepFree - numberLength, maxTotal - numberLength - ExtensionPart(ext));
    const std::u16string_view prefix = core::CutUnits(stem, prefixRoom);

    std::u16string key;
    key += static_cast<char16_t>(prefix.size());
    key += prefix;
    key += static_cast<char16_t>(shortNames);
    key += static_cast<char16_t>(digits);
    key += ext;
    auto [slot, inserted] = next_.try_emplace(std::move(key), low);
    for (uint64_t& n = slot->second; n < high; ++n) {
      const std::string number = std::to_string(n);
      std::u16string suffix(separator);
      suffix.append(number.begin(), number.end());
      std::u16string candidate = Join(prefix, suffix, ext);
      if (IsUnused(candidate)) {
        ++n;
        return Take(std::move(candidate));
      }
    }
  }
  throw KException(VX_GENERAL_ERROR, u"no unique name is left under the naming rule");
}

}  // namespace FileSys
