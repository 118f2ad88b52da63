/*
 * Translates between the engine's options record and the fields that the settings pages show. The
 * Read functions mark a field as enabled when the project uses it, with exceptions for image mode,
 * and bring numbers into the range of their controls. The Write functions leave the record's entry
 * alone where a field is disabled, so the flags from reading must be kept until writing. The
 * number of copies has no such flag and is always written.
 */
#include "dialogs/page_fields.h"

#include <algorithm>
#include <cstring>

#include "dialogs/engine_link.h"

namespace dialogs {
namespace {

// The value of a switch that is to be left unchanged; otherwise 0 is off and anything else on.
constexpr uint8_t kUnchangedSwitch = 255;
constexpr char16_t kUnchangedText[] = u"BS_NDEF";

// A switch the project uses, unless `alsoDisabled`.
Field SwitchField(uint8_t value, bool alsoDisabled = false) {
  Field field;
  // The marker 255 gives a disabled 0, and 2 gives an enabled 1. With alsoDisabled a 1 keeps its
  // value but is disabled, so the box shows it checked and greyed.
  field.enabled = value != kUnchangedSwitch && !alsoDisabled;
  field.value = value != 0 && value != kUnchangedSwitch ? 1 : 0;
  return field;
}

void WriteSwitch(const Field& field, uint8_t& target) {
  // A disabled field leaves the target as it is, a marker of 255 included.
  if (field.enabled) target = field.value ? 1 : 0;
}

bool IsUnchangedText(const vx_char* text) {
  // The size counts the closing zero, so eight units are compared and a longer name that merely
  // begins with the marker is a real name.
  return std::char_traits<char16_t>::compare(text, kUnchangedText, std::size(kUnchangedText)) == 0;
}

}  // namespace

MediumFields ReadMedium(const PravikProjectOptions& options, bool imageMode) {
  MediumFields fields;
  fields.nameEnabled = !IsUnchangedText(options.VolumeLabel) && !imageMode;
  if (fields.nameEnabled) {
    fields.name = QString::fromUtf16(
        options.VolumeLabel,
        static_cast<qsizetype>(std::char_traits<char16_t>::length(options.VolumeLabel)));
  }
  fields.bootable = SwitchField(options.Bootable, imageMode);
  // The caller's number of copies stays what it is; a project without one gets a single copy.
  if (options.NCopies != -1) fields.copies = std::clamp(+options.NCopies, kMinCopies, kMaxCopies);
  return fields;
}

BurningFields ReadBurning(const PravikProjectOptions& options, bool imageMode) {
  BurningFields fields;
  fields.simulate = SwitchField(options.TestBurn);
  // An image file can always be finalised, whatever the project says.
  fields.finalize = SwitchField(options.Finalize);
  // Even a marker of 255 thus becomes writable: it reads as 0, and WriteBurning replaces it with 0
  // or 1.
  if (imageMode) fields.finalize.enabled = true;
  fields.burnProof = SwitchField(options.UnderrunProtection);
  // A method outside this range counts as unused, and WriteBurning then leaves it in place.
  fields.writeMethod.enabled =
      options.WriteMethod >= VX_WRITE_METHOD_TAO && options.WriteMethod <= VX_WRITE_METHOD_DAO96;
  if (fields.writeMethod.enabled) fields.writeMethod.value = options.WriteMethod;
  return fields;
}

GeneralFields ReadGeneral(const PravikProjectOptions& options, bool imageMode) {
  GeneralFields fields;
  fields.eject = SwitchField(options.EjectAfterBurn);
  fields.joliet = SwitchField(options.JolietFileSystem, imageMode);
  fields.rockRidge = SwitchField(options.RockRidgeFileSystem, imageMode);
  fields.verify = SwitchField(options.VerifyAfterBurn, imageMode);
  fields.autoErase = SwitchField(options.AutoErase);
  fields.padDataTracks = SwitchField(options.PadDataTracks, imageMode);
  // The division rounds down to a whole step: a size of two and a half steps shows as position 2,
  // if the limits allow, and is written back as two steps.
  fields.cachePosition.enabled = options.CacheSize != -1;
  fields.cachePosition.value =
      fields.cachePosition.enabled
          ? std::clamp(options.CacheSize / kCacheStep, kMinCachePosition, kMaxCachePosition)
          : kMinCachePosition;
  return fields;
}

void WriteMedium(const MediumFields& fields, PravikProjectOptions& options) {
  if (fields.nameEnabled) {
    // At most 127 units, and never half of a character.
    QString name16 = fields.name.left(std::size(options.VolumeLabel) - 1);
    // A cut after unit 127 can part a surrogate pair; dropping its first half leaves 126 units.
    if (!name16.isEmpty() && name16.back().isHighSurrogate()) name16.chop(1);
    const std::u16string name = ToVx(name16);
    // Clears the rest of a longer old name and leaves the closing zero after the new one.
    std::fill(std::begin(options.VolumeLabel), std::end(options.VolumeLabel), u'\0');
    std::copy(name.begin(), name.end(), options.VolumeLabel);
  }
  WriteSwitch(fields.bootable, options.Bootable);
  // Replaces a marker of -1, too, so the record always ends up with a definite number.
  options.NCopies = std::clamp(fields.copies, kMinCopies, kMaxCopies);
}

void WriteBurning(const BurningFields& fields, PravikProjectOptions& options) {
  WriteSwitch(fields.simulate, options.TestBurn);
  WriteSwitch(fields.finalize, options.Finalize);
  WriteSwitch(fields.burnProof, options.UnderrunProtection);
  if (fields.writeMethod.enabled) options.WriteMethod = fields.writeMethod.value;
}

void WriteGeneral(const GeneralFields& fields, PravikProjectOptions& options) {
  WriteSwitch(fields.eject, options.EjectAfterBurn);
  WriteSwitch(fields.joliet, options.JolietFileSystem);
  WriteSwitch(fields.rockRidge, options.RockRidgeFileSystem);
  WriteSwitch(fields.verify, options.VerifyAfterBurn);
  WriteSwitch(fields.autoErase, options.AutoErase);
  WriteSwitch(fields.padDataTracks, options.PadDataTracks);
  if (fields.cachePosition.enabled) options.CacheSize = fields.cachePosition.value * kCacheStep;
}

}  // namespace dialogs
