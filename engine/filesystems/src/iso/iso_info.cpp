/*
 * Moves volume settings between the object's own fields and the fixed-size record that callers
 * exchange. ExportTo writes a value into each field it covers, while ImportFrom treats certain
 * values as "leave the setting as it is", so a caller can change some settings and keep the rest.
 * The boot options start out with the same markers in their developer ID and boot indicator.
 */
#include "filesystems/iso/iso_info.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "core/fs_object.h"
#include "core/utf16.h"
#include "platform/clock.h"

namespace FileSys::ISOLib {
namespace {

constexpr uint8_t kLeaveSwitch = 255;
constexpr std::u16string_view kLeaveText = u"BS_NDEF";

// A text field holds its units up to the first zero, or all of them.
std::u16string_view FieldText(std::span<const vx_char> field) {
  // A field with no zero is valid and gives its full length. The result points into the field, so
  // it must not outlive the record.
  const auto end = std::find(field.begin(), field.end(), u'\0');
  return {field.data(), static_cast<size_t>(end - field.begin())};
}

void PutText(std::span<vx_char> field, std::u16string_view text) {
  const std::u16string_view cut = core::CutUnits(text, field.size());
  // The rest of the field is zeroed so that nothing of a longer earlier text remains. A text that
  // fills the field gets no terminator, which FieldText allows for.
  std::fill(std::copy(cut.begin(), cut.end(), field.begin()), field.end(), u'\0');
}

// Only the marker text leaves the target alone; an empty field does replace it, with an empty
// text. The match is exact, so a longer text that merely begins with the marker is taken as a
// value.
template <size_t N>
void TakeText(KWideString& target, const vx_char (&field)[N]) {
  const std::u16string_view text = FieldText(field);
  if (text != kLeaveText) target = KWideString(text);
}

// 0 turns the switch off, 255 leaves it, and any other value, such as 1 or 2, turns it on.
void TakeSwitch(bool& target, uint8_t value) {
  if (value != kLeaveSwitch) target = value != 0;
}

}  // namespace

ISOInfoEx::ISOInfoEx() {
  // The clock is read once, so all four dates start out equal.
  const TPackedDateTime now = MakePackedDate(platform::UnixTimeNow());
  creationDate = modificationDate = expirationDate = effectiveDate = now;
}

void ISOInfoEx::ExportTo(TISOInfoExData& record) const {
  PutText(record.AbstractFileIdentifier, abstractFileIdentifier);
  PutText(record.ApplicationIdentifier, applicationIdentifier);
  PutText(record.BiblioIdentifier, bibliographicFileIdentifier);
  PutText(record.CopyrightFileIdentifier, copyrightFileIdentifier);
  PutText(record.DataPreparerIdentifier, dataPreparerIdentifier);
  PutText(record.PublisherIdentifier, publisherIdentifier);
  PutText(record.SetIdentifier, volumeSetIdentifier);
  PutText(record.SystemIdentifier, systemIdentifier);
  record.AddSuffix = addSuffix;
  record.Level = isoLevel;
  record.AllowManyDirectories = manyDirectories;
  // Written as 0 whatever the settings are; ImportFrom does not read this field back.
  record.AllowLowercaseNames = 0;
  record.AllowLongISO9660Names = longISONames;
  record.AllowLongJolietNames = longJolietNames;
  record.UseCreationDateTime = useCreationDate;
  record.CreationDateTime = creationDate;
  record.UseModificationDateTime = useModificationDate;
  record.ModificationDateTime = modificationDate;
  record.UseExpirationDateTime = useExpirationDate;
  record.ExpirationDateTime = expirationDate;
  record.UseEffectiveDateTime = useEffectiveDate;
  record.EffectiveDateTime = effectiveDate;
}

void ISOInfoEx::ImportFrom(const TISOInfoExData& record) {
  TakeText(abstractFileIdentifier, record.AbstractFileIdentifier);
  TakeText(applicationIdentifier, record.ApplicationIdentifier);
  TakeText(bibliographicFileIdentifier, record.BiblioIdentifier);
  TakeText(copyrightFileIdentifier, record.CopyrightFileIdentifier);
  TakeText(dataPreparerIdentifier, record.DataPreparerIdentifier);
  TakeText(publisherIdentifier, record.PublisherIdentifier);
  TakeText(volumeSetIdentifier, record.SetIdentifier);
  TakeText(systemIdentifier, record.SystemIdentifier);
  TakeSwitch(addSuffix, record.AddSuffix);
  // A level outside the known range is ignored without an error, and the previous level stays.
  if (record.Level >= VX_ISO_LEVEL_1 && record.Level <= VX_ISO_LEVEL_ROMEO) {
    isoLevel = record.Level;
  }
  TakeSwitch(manyDirectories, record.AllowManyDirectories);
  TakeSwitch(longISONames, record.AllowLongISO9660Names);
  TakeSwitch(longJolietNames, record.AllowLongJolietNames);
  TakeSwitch(useCreationDate, record.UseCreationDateTime);
  TakeSwitch(useModificationDate, record.UseModificationDateTime);
  TakeSwitch(useExpirationDate, record.UseExpirationDateTime);
  TakeSwitch(useEffectiveDate, record.UseEffectiveDateTime);
  // Dates have no marker for "leave": all four are overwritten, even when the matching switch is
  // 255 or off. A caller that wants to keep them must pass the current ones, for example from
  // ExportTo.
  creationDate = record.CreationDateTime;
  modificationDate = record.ModificationDateTime;
  expirationDate = record.ExpirationDateTime;
  effectiveDate = record.EffectiveDateTime;
}

// The entry is zeroed first, so fields not set here are 0.
ISOBuildOptions::ISOBuildOptions() : bootEntry{} {
  PutText(bootEntry.DeveloperID, kLeaveText);
  bootEntry.BootIndicator = kLeaveSwitch;
  // As a real-mode segment this is address 0x7C00 (0x7C0 * 16), where a PC BIOS conventionally
  // loads a boot sector.
  bootEntry.LoadSegment = 0x7C0;
  bootEntry.PlatformID = 0;
  bootEntry.Emulation = VX_BOOT_EMULATION_FLOPPY_144;
  bootEntry.SectorCount = 1;
}

}  // namespace FileSys::ISOLib
