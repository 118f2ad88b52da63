/*
 * Turns the text of drive.ini into a DriveConfig. ParseDriveIni takes the text line by line, joins
 * the current section and the key into a name such as "disc.type" and looks it up in the table
 * that Keys() holds. The setter found there converts the value, mostly through Number, Flag or
 * Ranges, stores it in the config and tells whether it was good. The first bad line ends the
 * parse, and rules that tie two settings together are checked after the last line, when both are
 * known.
 */
#include "config.h"

#include <charconv>
#include <functional>
#include <map>

namespace platform::simulator {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The back also loses '\r', so that a file with CRLF line ends parses like one with LF: lines
  // are cut at '\n' only.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // Only A to Z change, whatever the locale; bytes of UTF-8 text pass through as they are.
  for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// Takes the whole trimmed text or nothing: from_chars stops quietly at the first character it
// cannot use, so "12x" gives 12 with no error and only the end pointer shows the rest. Empty text
// and a value too large for T come back through ec.
template <typename T>
std::optional<T> Number(std::string_view s) {
  s = Trim(s);
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<bool> Flag(std::string_view s) {
  const auto v = Lower(Trim(s));
  if (v == "1" || v == "true" || v == "yes") return true;
  if (v == "0" || v == "false" || v == "no") return false;
  return std::nullopt;
}

// "100-103, 500": inclusive ranges and single blocks.
std::optional<std::vector<BlockRange>> Ranges(std::string_view s) {
  std::vector<BlockRange> ranges;
  // A comma at the end is accepted, since nothing is left after it, but an empty item between two
  // commas fails in Number. Empty text gives an empty list, not an error.
  while (!Trim(s).empty()) {
    const auto comma = s.find(',');
    const auto item = Trim(s.substr(0, comma));
    s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
    // The search starts at the second character because a dash in front is a sign: "-150--1"
    // splits at index 4 into -150 and -1.
    const auto dash = item.find('-', 1);
    const auto first = Number<int64_t>(item.substr(0, dash));
    const auto last =
        dash == std::string_view::npos ? first : Number<int64_t>(item.substr(dash + 1));
    // A range that runs backwards, such as "103-100", refuses the whole list.
    if (!first || !last || *last < *first) return std::nullopt;
    ranges.push_back({*first, *last});
  }
  return ranges;
}

using Setter = std::function<bool(DriveConfig&, std::string_view)>;

// Each setter returns false for a bad value and may by then have stored a fallback such as 0 in
// the config. That does no harm, because ParseDriveIni then drops the config. The table is built
// once, on the first call.
const std::map<std::string, Setter>& Keys() {
  static const std::map<std::string, Setter> keys{
      {"disc.type",
       [](DriveConfig& c, std::string_view v) {
         const auto type = ParseMediumType(Lower(v));
         if (type) c.type = *type;
         return type.has_value();
       }},
      {"disc.image",
       [](DriveConfig& c, std::string_view v) {
         c.image = std::string(v);
         return !v.empty();
       }},
      {"disc.format",
       [](DriveConfig& c, std::string_view v) {
         c.mountRainier = Lower(v) == "mount-rainier";
         return c.mountRainier;
       }},
      {"disc.capacity",
       [](DriveConfig& c, std::string_view v) {
         const auto blocks = Number<int64_t>(v);
         if (blocks) c.capacity = *blocks;
         // Zero is refused here although it is the field's default: "as its kind" is asked for by
         // leaving the key out.
         return blocks && *blocks > 0;
       }},
      {"faults.unreadable",
       [](DriveConfig& c, std::string_view v) {
         auto r = Ranges(v);
         // The list replaces an earlier one, so with two such lines the last one counts.
         if (r) c.faults.unreadable = std::move(*r);
         return r.has_value();
       }},
      {"faults.write_error",
       [](DriveConfig& c, std::string_view v) {
         c.faults.writeError = Number<int64_t>(v);
         return c.faults.writeError.has_value();
       }},
      {"faults.busy",
       [](DriveConfig& c, std::string_view v) {
         const auto n = Number<int>(v);
         c.faults.busy = n.value_or(0);
         return n && *n >= 0;
       }},
      {"faults.close_error",
       [](DriveConfig& c, std::string_view v) {
         const auto f = Flag(v);
         c.faults.closeError = f.value_or(false);
         return f.has_value();
       }},
      {"faults.ignores_test_write",
       [](DriveConfig& c, std::string_view v) {
         const auto f = Flag(v);
         c.faults.ignoresTestWrite = f.value_or(false);
         return f.has_value();
       }},
      {"faults.blank_error",
       [](DriveConfig& c, std::string_view v) {
         const auto f = Flag(v);
         c.faults.blankError = f.value_or(false);
         return f.has_value();
       }},
      {"faults.removed_after_writes",
       [](DriveConfig& c, std::string_view v) {
         c.faults.removedAfterWrites = Number<int>(v);
         return c.faults.removedAfterWrites && *c.faults.removedAfterWrites >= 0;
       }},
      {"speed.write_delay_ms",
       [](DriveConfig& c, std::string_view v) {
         const auto n = Number<int64_t>(v);
         c.timing.writeDelay = std::chrono::milliseconds(n.value_or(0));
         return n && *n >= 0;
       }},
      {"speed.operation_ms",
       [](DriveConfig& c, std::string_view v) {
         const auto n = Number<int64_t>(v);
         c.timing.operation = std::chrono::milliseconds(n.value_or(0));
         return n && *n >= 0;
       }},
  };
  return keys;
}

}  // namespace

std::optional<DriveConfig> ParseDriveIni(std::string_view text, const std::string& folder,
                                         std::string* error) {
  DriveConfig config;
  std::string section;
  int number = 0;
  const auto fail = [&](const std::string& why) -> std::optional<DriveConfig> {
    if (error) *error = "drive.ini line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++number;
    const auto eol = text.find('\n');
    auto line = Trim(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    // A comment has to start its line; a ';' or '#' after a value belongs to the value.
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return fail("unclosed section");
      section = Lower(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return fail("no '='");
    // "[Disc]" and "Type" give "disc.type". A key before the first section gives a name that
    // starts with a dot, which no table entry has, and so fails as unknown.
    const auto key = section + "." + Lower(Trim(line.substr(0, equals)));
    // The case is kept because an image path needs it; setters that compare words lower them on
    // their own. Only the first '=' splits the line, so a value may hold more of them.
    const auto value = Trim(line.substr(equals + 1));
    const auto setter = Keys().find(key);
    if (setter == Keys().end()) return fail("unknown key " + key);
    if (!setter->second(config, value)) return fail("bad value for " + key);
  }
  // Done after the loop, so that the error messages above and the setter need not know the folder.
  // With the folder "/d", "a.iso" becomes "/d/a.iso", and a path that starts with '/' stays.
  if (!config.image.empty() && config.image.front() != '/')
    config.image = folder + "/" + config.image;
  if (!config.image.empty() && config.type == MediumType::None) {
    if (error) *error = "drive.ini: an image needs a disc type";
    return std::nullopt;
  }
  // The type may come on a later line than the format, so the pair can only be judged here.
  if (config.mountRainier && config.type != MediumType::CdRw) {
    if (error) *error = "drive.ini: only a CD-RW is formatted Mount Rainier";
    return std::nullopt;
  }
  return config;
}

}  // namespace platform::simulator
