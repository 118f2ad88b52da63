/*
 * Orders file identifiers and decides which depths, file sizes and name lengths an ISO level
 * permits. Comparison splits an identifier into name, extension and version and compares the parts
 * in that order, so callers may pass strings directly or build keys first and get the same result.
 * Level limits come from checkers made by a factory, which can wrap one in a decorator for long
 * names.
 */
#include "filesystems/iso/name_rules.h"

#include <algorithm>

namespace FileSys::ISOLib {
namespace {

constexpr uint64_t kTwoGiB = uint64_t{1} << 31;
constexpr int32_t kStandardDepth = 8;

// Units compared as unsigned values, the shorter side padded with blanks.
template <typename C>
int ComparePadded(std::basic_string_view<C> a, std::basic_string_view<C> b) {
  using U = std::make_unsigned_t<C>;
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would sort before ASCII.
    const auto x = static_cast<U>(a[i]);
    const auto y = static_cast<U>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // The rest of the longer side against blanks.
  const bool aLonger = a.size() > b.size();
  const auto rest = (aLonger ? a : b).substr(common);
  for (const C c : rest) {
    const auto x = static_cast<U>(c);
    // The first non-blank unit decides, seen from a: "AB" is less than "ABC", but greater than
    // "AB" followed by 0x01, which is below a blank.
    if (x != U{' '}) return (x > U{' '}) == aLonger ? 1 : -1;
  }
  return 0;
}

// The version is cut off before the dot is sought, so a dot after the semicolon never starts an
// extension. "A.B.C;12" gives name "A", extension "B.C" and version 12.
template <typename C>
IdentifierKey<C> Split(std::basic_string_view<C> id) {
  IdentifierKey<C> key;
  key.whole = id;
  const size_t semicolon = id.find(C{';'});
  if (semicolon != id.npos) {
    for (size_t i = semicolon + 1; i < id.size() && id[i] >= C{'0'} && id[i] <= C{'9'}; ++i) {
      key.version = key.version * 10 + static_cast<uint64_t>(id[i] - C{'0'});
    }
    id = id.substr(0, semicolon);
  }
  const size_t dot = id.find(C{'.'});
  key.name = id.substr(0, dot);
  if (dot != id.npos) key.extension = id.substr(dot + 1);
  return key;
}

template <typename C>
int CompareKeys(const IdentifierKey<C>& x, const IdentifierKey<C>& y) {
  if (const int c = ComparePadded(x.name, y.name)) return c;
  if (const int c = ComparePadded(x.extension, y.extension)) return c;
  // Higher versions sort first: "A;2" comes before "A;1".
  if (x.version != y.version) return x.version > y.version ? -1 : 1;
  // Identifiers that differ only in how the version is spelled still get one order.
  return ComparePadded(x.whole, y.whole);
}

}  // namespace

bool IISOLevelChecker::IsDepthAllowed(int32_t depth, bool many) const {
  // Depth 8 still passes and 9 needs many.
  return many || depth <= kStandardDepth;
}

bool ISOLevel1Checker::IsFileSizeAllowed(uint64_t size) const { return size < kTwoGiB; }
bool ISOLevel2Checker::IsFileSizeAllowed(uint64_t size) const { return size < kTwoGiB; }
bool ISORomeoChecker::IsFileSizeAllowed(uint64_t size) const { return size < kTwoGiB; }

std::unique_ptr<IISOLevelChecker> CreateISOLevelChecker(int32_t level, bool longNames) {
  std::unique_ptr<IISOLevelChecker> checker;
  switch (level) {
    case VX_ISO_LEVEL_1:
      checker = std::make_unique<ISOLevel1Checker>();
      break;
    case VX_ISO_LEVEL_2:
      checker = std::make_unique<ISOLevel2Checker>();
      break;
    case VX_ISO_LEVEL_3:
      checker = std::make_unique<ISOLevel3Checker>();
      break;
    case VX_ISO_LEVEL_ROMEO:
      checker = std::make_unique<ISORomeoChecker>();
      break;
    default:
      // Leaving here keeps a null checker out of the decorator; callers must test for null.
      return nullptr;
  }
  if (longNames) checker = std::make_unique<ISOLongNamesCheckerDecorator>(std::move(checker));
  return checker;
}

NamingRule JolietNamingRule(bool longNames) {
  return longNames ? NamingRule{103, 103, 103} : NamingRule{64, 64, 64};
}

// Limits are only ever lowered: 64, 64, 64 capped at 30 becomes 30, 30, 30, while a cap of 100
// changes nothing.
NamingRule CapRule(NamingRule rule, int64_t maxTotal) {
  // A zero or negative cap counts as 1.
  maxTotal = std::max<int64_t>(maxTotal, 1);
  if (rule.maxTotal <= maxTotal) return rule;
  rule.maxTotal = maxTotal;
  rule.maxBase = std::min(rule.maxBase, maxTotal);
  rule.maxExtension = std::min(rule.maxExtension, maxTotal);
  return rule;
}

int CompareFileIdentifiers(std::string_view a, std::string_view b) {
  return CompareKeys(Split(a), Split(b));
}
int CompareFileIdentifiers(std::u16string_view a, std::u16string_view b) {
  return CompareKeys(Split(a), Split(b));
}
// Building keys once spares a sort from splitting both identifiers at every comparison.
IdentifierKey<char> MakeIdentifierKey(std::string_view id) { return Split(id); }
IdentifierKey<char16_t> MakeIdentifierKey(std::u16string_view id) { return Split(id); }
int CompareIdentifierKeys(const IdentifierKey<char>& a, const IdentifierKey<char>& b) {
  return CompareKeys(a, b);
}
int CompareIdentifierKeys(const IdentifierKey<char16_t>& a, const IdentifierKey<char16_t>& b) {
  return CompareKeys(a, b);
}
// Nothing is split here, so "A;1" precedes "A;2", the reverse of CompareFileIdentifiers.
int ComparePaddedIdentifiers(std::string_view a, std::string_view b) { return ComparePadded(a, b); }
int ComparePaddedIdentifiers(std::u16string_view a, std::u16string_view b) {
  return ComparePadded(a, b);
}

}  // namespace FileSys::ISOLib
