#pragma once
// Cuts names to the length rules of a disc name space and makes them unique within one folder.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/wide_string.h"

namespace FileSys {

// Longest base (before the last "."), longest extension (after it) and longest whole name, in
// UTF-16 units. A base limit of exactly 8 selects the short-name rule of ISO 9660 level 1.
struct NamingRule {
  int64_t maxBase;
  int64_t maxExtension;
  int64_t maxTotal;
};

// One generator serves one folder: every name it gives is recorded, and no name is given
// twice, whichever rule made it.
//
// A name within the rule that is still free is given unchanged (under the short-name rule a
// name with more than one dot is not within it). Otherwise it is cut to the
// rule: under the short-name rule the extension is cut to its limit, dots left in the base
// become "_" and the base is cut to 8; under the other rules the base limit first gives up
// room for the extension (down to one unit, so a long extension shortens itself instead of
// the base vanishing), and the extension, then the base, are shortened until the total fits.
// When the cut name is taken too, a number is put after the cut base: "LONGFI0.TEX",
// "LONGFI1.TEX", ... under the short-name rule (the base cut to 7 minus the number of digits),
// "name_1.txt", "name_2.txt", ... under the others. Cuts never split a surrogate pair. Each
// stem keeps its own counter, so a name costs about the same however many came before.
class UniqueNameGenerator {
 public:
  UniqueNameGenerator(NamingRule fileRule, NamingRule directoryRule)
      : fileRule_(fileRule), directoryRule_(directoryRule) {}
  // Room for about `names` names, so that a large folder does not grow the table step by step.
  void Reserve(size_t names) { taken_.Reserve(names); }

  KWideString MakeFileName(std::u16string_view name) { return Make(name, fileRule_); }
  KWideString MakeDirectoryName(std::u16string_view name) { return Make(name, directoryRule_); }
  // True when no name given so far equals `name` exactly.
  bool IsUnused(std::u16string_view name) const;

 private:
  KWideString Make(std::u16string_view name, const NamingRule& rule);
  KWideString Numbered(std::u16string_view stem, std::u16string_view extension,
                       const NamingRule& rule, bool shortNames);
  KWideString Take(std::u16string name);

  // A copy of `name` that lives as long as the generator.
  std::u16string_view Keep(std::u16string_view name);

  // The names given: an open-addressing table over views of the kept names, so that a folder
  // of many names costs no allocation per name, to add or to free.
  class NameSet {
   public:
    void Reserve(size_t names);
    bool Contains(std::u16string_view name) const;
    // `name` must outlive the set and not be in it yet.
    void Insert(std::u16string_view name);

   private:
    struct Slot {
      size_t hash = 0;
      uint32_t index = 0;  // 1 + the name's index in names_; 0 for an empty slot
    };
    void Rehash(size_t slots);

    std::vector<std::u16string_view> names_;
    std::vector<Slot> slots_;  // a power of two, at most half full
  };

  NamingRule fileRule_;
  NamingRule directoryRule_;
  // The names given, kept in chunks that never move: one allocation serves many names.
  std::vector<std::unique_ptr<char16_t[]>> chunks_;
  size_t chunkSize_ = 0;
  size_t chunkUsed_ = 0;
  NameSet taken_;
  // The next number to try for each cut stem, extension and number width.
  std::unordered_map<std::u16string, uint64_t> next_;
};

}  // namespace FileSys
