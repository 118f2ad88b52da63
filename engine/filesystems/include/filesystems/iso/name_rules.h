#pragma once
// The limits of an ISO 9660 level: name lengths for files and folders, the largest file and
// the deepest folder. One checker per level; a decorator lengthens names to 207 characters.
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/unique_name_generator.h"
#include "vxdata.h"

namespace FileSys::ISOLib {

class IISOLevelChecker {
 public:
  virtual ~IISOLevelChecker() = default;
  virtual bool IsFileSizeAllowed(uint64_t size) const = 0;
  virtual NamingRule GetFileRule() const = 0;
  virtual NamingRule GetDirectoryRule() const = 0;
  // `depth` 1 for the root's children; true whatever the depth when `many` is set.
  virtual bool IsDepthAllowed(int32_t depth, bool many) const;
  // Identifiers keep small letters (Romeo) instead of being upper-cased.
  virtual bool KeepsCase() const { return false; }
};

// 8.3 names, folders 8 characters, files below 2 GiB.
class ISOLevel1Checker : public IISOLevelChecker {
 public:
  bool IsFileSizeAllowed(uint64_t size) const override;
  NamingRule GetFileRule() const override { return {8, 3, 12}; }
  NamingRule GetDirectoryRule() const override { return {8, 0, 8}; }
};

// 32 characters, files below 2 GiB.
class ISOLevel2Checker : public IISOLevelChecker {
 public:
  bool IsFileSizeAllowed(uint64_t size) const override;
  NamingRule GetFileRule() const override { return {31, 31, 32}; }
  NamingRule GetDirectoryRule() const override { return {32, 0, 32}; }
};

// 128 characters, files of any size (several extents above 2^31 - 1 bytes).
class ISOLevel3Checker : public IISOLevelChecker {
 public:
  bool IsFileSizeAllowed(uint64_t) const override { return true; }
  NamingRule GetFileRule() const override { return {127, 127, 128}; }
  NamingRule GetDirectoryRule() const override { return {128, 0, 128}; }
};

// 128 characters with their case kept, files below 2 GiB.
class ISORomeoChecker : public IISOLevelChecker {
 public:
  bool IsFileSizeAllowed(uint64_t size) const override;
  NamingRule GetFileRule() const override { return {127, 127, 128}; }
  NamingRule GetDirectoryRule() const override { return {128, 0, 128}; }
  bool KeepsCase() const override { return true; }
};

// Forwards everything to the checker it wraps.
class ISOCheckerDecoratorBase : public IISOLevelChecker {
 public:
  explicit ISOCheckerDecoratorBase(std::unique_ptr<IISOLevelChecker> inner)
      : inner_(std::move(inner)) {}
  bool IsFileSizeAllowed(uint64_t size) const override { return inner_->IsFileSizeAllowed(size); }
  NamingRule GetFileRule() const override { return inner_->GetFileRule(); }
  NamingRule GetDirectoryRule() const override { return inner_->GetDirectoryRule(); }
  bool IsDepthAllowed(int32_t depth, bool many) const override {
    return inner_->IsDepthAllowed(depth, many);
  }

 private:
  std::unique_ptr<IISOLevelChecker> inner_;
};

// Names of up to 207 characters (ISO 9660:1999), upper-cased at every level.
class ISOLongNamesCheckerDecorator : public ISOCheckerDecoratorBase {
 public:
  using ISOCheckerDecoratorBase::ISOCheckerDecoratorBase;
  NamingRule GetFileRule() const override { return {206, 206, 207}; }
  NamingRule GetDirectoryRule() const override { return {207, 0, 207}; }
};

// Level 1-3, or 4 for Romeo; wrapped for long names. Null for any other level.
std::unique_ptr<IISOLevelChecker> CreateISOLevelChecker(int32_t level, bool longNames);

// Joliet's rule: 64 characters, or 103 with long Joliet names. Rock Ridge's: 128.
NamingRule JolietNamingRule(bool longNames);
inline constexpr NamingRule kRockRidgeNamingRule = {128, 128, 128};

// A rule no longer than `maxTotal` in all: what is left of a directory record once its fixed
// part and the room it must keep (a Rock Ridge continuation entry) are taken.
NamingRule CapRule(NamingRule rule, int64_t maxTotal);

// ECMA-119 9.3: the order of the records in a directory. The name parts (up to the first
// ".") are compared as if padded with blanks, then the extensions (up to ";"), then the
// version numbers, the higher first. Joliet identifiers go by their UCS-2 values.
int CompareFileIdentifiers(std::string_view a, std::string_view b);
int CompareFileIdentifiers(std::u16string_view a, std::u16string_view b);

// An identifier split once into the parts CompareFileIdentifiers compares, for sorting many.
template <typename C>
struct IdentifierKey {
  std::basic_string_view<C> name;
  std::basic_string_view<C> extension;
  uint64_t version = 0;
  std::basic_string_view<C> whole;
};
IdentifierKey<char> MakeIdentifierKey(std::string_view id);
IdentifierKey<char16_t> MakeIdentifierKey(std::u16string_view id);
int CompareIdentifierKeys(const IdentifierKey<char>& a, const IdentifierKey<char>& b);
int CompareIdentifierKeys(const IdentifierKey<char16_t>& a, const IdentifierKey<char16_t>& b);
// ECMA-119 6.9.1: directory identifiers in a path table, compared as if padded with blanks.
int ComparePaddedIdentifiers(std::string_view a, std::string_view b);
int ComparePaddedIdentifiers(std::u16string_view a, std::u16string_view b);

}  // namespace FileSys::ISOLib
