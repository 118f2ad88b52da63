/*
 * Expands printf-style format strings into UTF-16 text, taking the arguments as typed variants
 * instead of C varargs. FormatArgs walks the format, collects each conversion's flags, width and
 * precision in a Spec, and hands it with the next argument to Convert. Convert picks a formatter
 * by the conversion letter and checks that the argument's type suits it, and Pad then brings the
 * result to the requested width. A conversion that cannot be carried out is copied to the output
 * as it was written, so a bad format string shows up in the text instead of failing the call.
 */
#include "core/format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text.h"

namespace core {
namespace {

struct Spec {
  bool left = false, plus = false, space = false, zero = false, alternate = false;
  int width = 0;
  // Negative means that no precision was given, which is different from an explicit 0: integers
  // then still honour the zero flag, and reals get 6 digits.
  int precision = -1;
  char16_t conversion = 0;
  bool narrowText = false;  // "%hs"
};

// Width is a minimum, so a longer body is never cut. Left alignment wins over zero fill, and text
// that is not numeric is filled with spaces even when the zero flag is set.
void Pad(std::u16string& out, std::u16string_view body, const Spec& spec, bool numeric) {
  const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
  if (body.size() >= width) {
    out += body;
    return;
  }
  const size_t fill = width - body.size();
  if (spec.left) {
    out += body;
    out.append(fill, u' ');
  } else if (spec.zero && numeric) {
    // Zeros go after a sign or a 0x prefix.
    size_t prefix = 0;
    // With width 8 and the zero flag, "0x1f" becomes "0x00001f"; with width 5, "+42" becomes
    // "+0042".
    if (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) prefix = 1;
    if (body.size() >= prefix + 2 && body[prefix] == u'0' &&
        (body[prefix + 1] == u'x' || body[prefix + 1] == u'X')) {
      prefix += 2;
    }
    out += body.substr(0, prefix);
    out.append(fill, u'0');
    out += body.substr(prefix);
  } else {
    out.append(fill, u' ');
    out += body;
  }
}

// Widens char by char without any code page, so it is only right for ASCII, such as the digits and
// signs built below.
std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::u16string FormatInteger(const Spec& spec, const FormatArg& arg) {
  const bool isSigned = spec.conversion == u'd' || spec.conversion == u'i';
  uint64_t magnitude;
  bool negative = false;
  if (const auto* s = std::get_if<int64_t>(&arg)) {
    negative = isSigned && *s < 0;
    // Negating in unsigned arithmetic keeps the smallest int64_t well defined, where negating the
    // signed value would overflow.
    magnitude = negative ? 0 - static_cast<uint64_t>(*s) : static_cast<uint64_t>(*s);
    // So -1 prints as ffffffff with %x and as 4294967295 with %u, not as a 64-bit number.
    if (!isSigned && *s < 0) magnitude = static_cast<uint32_t>(*s);  // as a 32-bit value
  } else {
    magnitude = std::get<uint64_t>(arg);
  }
  const unsigned base = spec.conversion == u'x' || spec.conversion == u'X' ? 16
                        : spec.conversion == u'o'                          ? 8
                                                                           : 10;
  const char* digits = spec.conversion == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string body;
  // The body runs before the test, so zero still yields one digit.
  do {
    body.insert(body.begin(), digits[magnitude % base]);
    magnitude /= base;
  } while (magnitude);
  // Precision is a minimum count of digits, filled before any prefix or sign goes in front: 5 with
  // %+.3d gives "+005".
  if (spec.precision >= 0 && body.size() < static_cast<size_t>(spec.precision)) {
    body.insert(0, static_cast<size_t>(spec.precision) - body.size(), '0');
  }
  if (spec.alternate && base == 16 && body != "0")
    body.insert(0, spec.conversion == u'X' ? "0X" : "0x");
  if (negative) {
    body.insert(body.begin(), '-');
  } else if (isSigned && spec.plus) {
    body.insert(body.begin(), '+');
  } else if (isSigned && spec.space) {
    body.insert(body.begin(), ' ');
  }
  return Ascii(body);
}

std::u16string FormatReal(const Spec& spec, double value) {
  // Infinities and NaN return early, and Convert has Pad fill them with spaces, since zeros in
  // front of "inf" would make no sense.
  if (std::isnan(value)) return u"nan";
  if (std::isinf(value)) return value < 0 ? u"-inf" : spec.plus ? u"+inf" : u"inf";
  const char16_t c = spec.conversion;
  const auto form = c == u'e' || c == u'E'   ? std::chars_format::scientific
                    : c == u'g' || c == u'G' ? std::chars_format::general
                                             : std::chars_format::fixed;
  // Fixed notation of a large double can need over 300 characters. The buffer grows from 32 to 128
  // to 512 and so on until the conversion fits.
  std::string body(32, '\0');
  for (;;) {
    const auto r = std::to_chars(body.data(), body.data() + body.size(), value, form,
                                 spec.precision >= 0 ? spec.precision : 6);
    if (r.ec == std::errc()) {
      body.resize(static_cast<size_t>(r.ptr - body.data()));
      break;
    }
    body.resize(body.size() * 4);
  }
  if (c == u'E' || c == u'G') {
    for (auto& ch : body) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  // The sign bit is tested instead of value < 0 because negative zero already carries its minus
  // sign from to_chars; a plus must not be put before it.
  if (!std::signbit(value) && spec.plus)
    body.insert(body.begin(), '+');
  else if (!std::signbit(value) && spec.space)
    body.insert(body.begin(), ' ');
  return Ascii(body);
}

// The decimal digits at `i` into `value`, `i` past them; false when the number exceeds an int.
bool ReadNumber(std::u16string_view format, size_t& i, int& value) {
  bool fits = true;
  for (; i < format.size() && format[i] >= u'0' && format[i] <= u'9'; ++i) {
    const int digit = format[i] - u'0';
    // Tests before multiplying, so the int never overflows. At 214748364 a further 7 still fits
    // and gives 2147483647, while an 8 does not. The remaining digits are consumed either way,
    // which leaves the index at the conversion letter.
    if (value > (std::numeric_limits<int>::max() - digit) / 10) fits = false;
    if (fits) value = value * 10 + digit;
  }
  return fits;
}

bool IsNumber(const FormatArg& arg) {
  return std::holds_alternative<int64_t>(arg) || std::holds_alternative<uint64_t>(arg);
}

// Appends one conversion; false when the argument does not fit it.
bool Convert(std::u16string& out, const Spec& spec, const FormatArg& arg) {
  switch (spec.conversion) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o':
      if (!IsNumber(arg)) return false;
      // An explicit precision turns zero fill off for integers: 5 with %08.3d gives five spaces
      // and "005".
      Pad(out, FormatInteger(spec, arg), spec, spec.precision < 0);
      return true;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G': {
      double value;
      if (const auto* d = std::get_if<double>(&arg))
        value = *d;
      else if (const auto* s = std::get_if<int64_t>(&arg))
        value = static_cast<double>(*s);
      else if (const auto* u = std::get_if<uint64_t>(&arg))
        value = static_cast<double>(*u);
      else
        return false;
      Pad(out, FormatReal(spec, value), spec, std::isfinite(value));
      return true;
    }
    case u'c': {
      if (!IsNumber(arg)) return false;
      const auto* s = std::get_if<int64_t>(&arg);
      // Keeps only the low 16 bits, so one argument always gives exactly one UTF-16 unit.
      const char16_t c =
          static_cast<char16_t>(s ? static_cast<uint64_t>(*s) : std::get<uint64_t>(arg));
      Pad(out, std::u16string_view(&c, 1), spec, false);
      return true;
    }
    case u's':
    case u'S': {
      std::u16string text;
      if (const auto* w = std::get_if<std::u16string_view>(&arg))
        text = *w;
      else if (const auto* n = std::get_if<std::string_view>(&arg))
        text = platform::text::Cp1252ToUtf16(*n);
      else
        return false;
      // Precision is a maximum here and counts UTF-16 units after conversion: "abcdef" with %.3s
      // gives "abc".
      if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) {
        text.resize(static_cast<size_t>(spec.precision));
      }
      Pad(out, text, spec, false);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

KWideString FormatArgs(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  out.reserve(format.size() + 16 * args.size());
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      out += format[i];
      continue;
    }
    // Remembers where the percent sign stands, so that the whole conversion can be copied out
    // unchanged if it fails.
    const size_t start = i++;
    if (i < format.size() && format[i] == u'%') {
      out += u'%';
      continue;
    }
    Spec spec;
    // Flags may come in any order and repeat. A leading 0 is taken here as a flag, so in "%08d"
    // the width that follows is 8.
    for (; i < format.size(); ++i) {
      const char16_t f = format[i];
      if (f == u'-')
        spec.left = true;
      else if (f == u'+')
        spec.plus = true;
      else if (f == u' ')
        spec.space = true;
      else if (f == u'0')
        spec.zero = true;
      else if (f == u'#')
        spec.alternate = true;
      else
        break;
    }
    bool fits = ReadNumber(format, i, spec.width);
    if (i < format.size() && format[i] == u'.') {
      // A dot without digits means precision 0, not the default.
      spec.precision = 0;
      // ReadNumber stands before the && so that the precision's digits are skipped even when the
      // width was already too large.
      fits = ReadNumber(format, ++i, spec.precision) && fits;
    }
    for (; i < format.size(); ++i) {
      const char16_t m = format[i];
      // Size modifiers are skipped without effect, because the variant already knows the
      // argument's real type.
      if (m == u'h' || m == u'l' || m == u'z' || m == u'j' || m == u'L') continue;
      if (m == u'I' && format.substr(i, 3) == u"I64") {
        i += 2;
        continue;
      }
      break;
    }
    // The format ended inside a conversion; its beginning is copied as it stands.
    if (i >= format.size()) {
      out += format.substr(start);
      break;
    }
    spec.conversion = format[i];
    // The end test must come before the dereference. Convert appends nothing when it returns
    // false, so the copied conversion is not mixed with partial output.
    if (!fits || next == args.end() || !Convert(out, spec, *next)) {
      out += format.substr(start, i - start + 1);
    }
    // A failed conversion still uses up its argument, which keeps the later ones aligned: "%q %d"
    // with 1 and 2 gives "%q 2".
    if (next != args.end()) ++next;
  }
  return KWideString(std::move(out));
}

}  // namespace core
