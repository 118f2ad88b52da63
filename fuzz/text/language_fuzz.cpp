// The engine's language file, read as SetLanguage reads it (from a file of the scratch folder),
// then the text codes it names asked for as the engine and the callers ask. Beyond not
// crashing: a text from the file fills its placeholders only when they are those of the
// built-in text, with the arguments the engine gives them, and is otherwise taken as it
// stands; a filled text is bounded by the text and its arguments; a caller's buffer is never
// written beyond the capacity it gives, and a buffer too small is left as it was.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/builtin_texts.h"
#include "core/config_container.h"
#include "core/format.h"
#include "core/language_manager.h"
#include "core/texts.h"
#include "fuzz_check.h"
#include "scratch_folder.h"
#include "vxdata.h"

namespace {

constexpr std::string_view kSection = "L.ID_";
constexpr char16_t kGuard = u'\xA5A5';
// What one argument may add to a text: a name of 8 units or a number.
constexpr size_t kArgumentUnits = 32;

// Every code takes the same way through the manager: checking the first few of an input's
// codes keeps an input cheap.
constexpr size_t kCodesPerInput = 8;

// The first text codes the file names: "[L]" then "ID_nnnn = text".
std::set<int32_t> CodesOf(std::string_view file) {
  KConfigContainer texts;
  ParseConfigText(texts, file);
  std::set<int32_t> codes;
  for (const auto& [key, value] : texts.Entries()) {
    if (!key.starts_with(kSection) || key.size() > kSection.size() + 9) continue;
    const std::string digits = key.substr(kSection.size());
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
    codes.insert(static_cast<int32_t>(std::stol(digits)));
    if (codes.size() == kCodesPerInput) break;
  }
  return codes;
}

// The arguments the engine gives a text: one of the kind of each conversion of its built-in
// text (the built-in texts take two at most).
KWideString Filled(const LanguageManager& manager, int32_t code, std::u16string_view builtin) {
  std::vector<core::FormatArg> args;
  for (const std::u16string_view conversion : core::Placeholders(builtin)) {
    switch (conversion.back()) {
      case u's':
        if (conversion.size() > 2 && conversion[conversion.size() - 2] == u'l') {
          args.emplace_back(std::u16string_view(u"ABCDEFGH"));
        } else {
          args.emplace_back(std::string_view("abcdefgh"));
        }
        break;
      case u'f':
        args.emplace_back(-1234.5);
        break;
      default:
        args.emplace_back(int64_t{-1234567});
        break;
    }
  }
  switch (args.size()) {
    case 0:
      return manager.FormatTextArgs(code, {});
    case 1:
      return manager.FormatTextArgs(code, {args[0]});
    default:
      FUZZ_CHECK(args.size() == 2);
      return manager.FormatTextArgs(code, {args[0], args[1]});
  }
}

// The text of `code` through a caller's buffer, which is never written beyond the capacity it
// gives and not at all when that is too small; empty when there is none.
KWideString Copied(const LanguageManager& manager, int32_t code) {
  int32_t length = 0;
  const int32_t asked = manager.GetText(code, nullptr, &length);
  if (asked == VX_UNKNOWN_TEXT_ID) return {};
  FUZZ_CHECK(asked == VX_BUFFER_TOO_SMALL && length >= 0);
  std::u16string text;
  for (const int32_t capacity : {length, length + 1}) {
    std::u16string buffer(static_cast<size_t>(length) + 8, kGuard);
    int32_t given = capacity;
    const int32_t result = manager.GetText(code, buffer.data(), &given);
    FUZZ_CHECK(given == length);
    const auto unwritten = std::find_if(buffer.begin(), buffer.end(),
                                        [](char16_t c) { return c != kGuard; }) == buffer.end();
    const auto beyond = std::all_of(buffer.begin() + capacity, buffer.end(),
                                    [](char16_t c) { return c == kGuard; });
    FUZZ_CHECK(beyond);
    if (capacity == length) {
      FUZZ_CHECK(result == VX_BUFFER_TOO_SMALL && unwritten);
    } else {
      FUZZ_CHECK(result == VX_OK && buffer[static_cast<size_t>(length)] == u'\0');
      text = buffer.substr(0, static_cast<size_t>(length));
    }
  }
  return KWideString(std::move(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LanguageManager manager;
  auto& scratch = fuzz::ScratchFolder::Get();
  scratch.Reset();
  const auto path = scratch.Write("texts.lng", {data, size});
  FUZZ_CHECK(manager.SetLanguage(u"L", KWideString::FromHost(path.string())) == VX_OK);
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(manager.HeldTextCount() <=
             static_cast<size_t>(std::count(file.begin(), file.end(), '=')));

  for (const int32_t code : CodesOf(file)) {
    const KWideString text = Copied(manager, code);
    const std::u16string_view builtin = core::FindBuiltinText(code).value_or(u"");
    if (text.IsEmpty()) FUZZ_CHECK(builtin.empty());
    const KWideString filled = Filled(manager, code, builtin);
    const auto conversions = core::Placeholders(text.str());
    if (conversions != core::Placeholders(builtin)) {
      FUZZ_CHECK(filled == text);
    } else {
      FUZZ_CHECK(filled.str().size() <= text.str().size() + conversions.size() * kArgumentUnits);
    }
  }
  scratch.CheckNothingEscaped();
  return 0;
}
