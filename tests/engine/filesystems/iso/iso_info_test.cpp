// The ISO volume information as callers set and read it, and the defaults of a build.
#include "filesystems/iso/iso_info.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "filesystems/iso/iso_builder.h"
#include "iso_image.h"
#include "iso_parse.h"

namespace {

using namespace FileSys::ISOLib;

// These offsets pin the binary layout of the records: resizing, reordering or padding an earlier
// member stops the compilation here.
static_assert(offsetof(TISOInfoExData, SystemIdentifier) == 1240);
static_assert(offsetof(TISOInfoExData, Level) == 1303);
static_assert(offsetof(TISOInfoExData, CreationDateTime) == 1312);
static_assert(offsetof(TISOInfoExData, EffectiveDateTime) == 1369);
static_assert(offsetof(TBootInfoExData, LoadSegment) == 49);
static_assert(offsetof(TBootInfoExData, Reserved) == 65);

// Clears the whole field first, so no tail of an older text remains. The text must fit in N, and
// be shorter than N to stay terminated.
template <size_t N>
void SetText(vx_char (&field)[N], std::u16string_view text) {
  std::memset(field, 0, sizeof field);
  std::copy(text.begin(), text.end(), field);
}

// A record whose texts, switches and level all say "leave as is", so that an import from it
// changes only the dates.
TISOInfoExData LeaveEverything() {
  TISOInfoExData record{};
  for (auto* field :
       {record.AbstractFileIdentifier, record.BiblioIdentifier, record.CopyrightFileIdentifier}) {
    // Eight characters: the seven of the marker and its terminator.
    std::copy_n(u"BS_NDEF", 8, field);
  }
  for (auto* field : {record.ApplicationIdentifier, record.DataPreparerIdentifier,
                      record.PublisherIdentifier, record.SetIdentifier}) {
    std::copy_n(u"BS_NDEF", 8, field);
  }
  std::copy_n(u"BS_NDEF", 8, record.SystemIdentifier);
  // For a switch 255 is the marker, as 0 and 1 are real values; for the level it is 0.
  record.AddSuffix = record.AllowManyDirectories = record.AllowLowercaseNames = 255;
  record.AllowLongISO9660Names = record.AllowLongJolietNames = 255;
  record.UseCreationDateTime = record.UseModificationDateTime = 255;
  record.UseExpirationDateTime = record.UseEffectiveDateTime = 255;
  record.Level = 0;
  // The dates have no marker, so they get values that the test can recognise after the import.
  record.CreationDateTime.Year = 101;
  record.CreationDateTime.Month = 2;
  record.CreationDateTime.Day = 3;
  return record;
}

TEST(ISOInfoEx, MarkersLeaveFieldsAndDatesAreAlwaysTaken) {
  ISOInfoEx info;
  info.publisherIdentifier = u"Publisher";
  info.addSuffix = true;
  info.isoLevel = 3;
  info.useExpirationDate = true;
  info.ImportFrom(LeaveEverything());
  EXPECT_EQ(info.publisherIdentifier, u"Publisher");
  EXPECT_TRUE(info.addSuffix);
  EXPECT_EQ(info.isoLevel, 3);
  EXPECT_TRUE(info.useExpirationDate);
  EXPECT_EQ(info.creationDate.Year, 101);
  EXPECT_EQ(info.creationDate.Day, 3);

  TISOInfoExData record = LeaveEverything();
  // 5 and -1 must import without throwing; the level is compared after the last import, 4, which
  // is Romeo.
  for (const int32_t level : {5, -1, 4}) {
    record.Level = level;
    info.ImportFrom(record);
  }
  EXPECT_EQ(info.isoLevel, VX_ISO_LEVEL_ROMEO);

  record.AllowLowercaseNames = 1;
  record.AddSuffix = 7;                           // any value but 0 and 255 is on
  SetText(record.SystemIdentifier, u"BS_NDEFX");  // only the marker itself leaves a field
  info.ImportFrom(record);
  // This switch runs opposite to its field: 1 in the record imports as false, and true exports as
  // 0 further down.
  EXPECT_FALSE(info.lowerCaseNames);
  EXPECT_TRUE(info.addSuffix);
  EXPECT_EQ(info.systemIdentifier, u"BS_NDEFX");

  TISOInfoExData out;
  // The filler makes a field that the export leaves unwritten show up as neither 0 nor 1.
  std::memset(&out, 0xEE, sizeof out);
  // One character more than the 128 that the field takes, so the export has to cut it.
  info.applicationIdentifier = std::u16string(129, u'b');
  info.lowerCaseNames = true;
  info.ExportTo(out);
  EXPECT_EQ(std::u16string(out.ApplicationIdentifier, 128), std::u16string(128, u'b'));
  // Nine characters take in the terminator after the eight of the text.
  EXPECT_EQ(std::u16string(out.SystemIdentifier, 9), std::u16string(u"BS_NDEFX\0", 9));
  EXPECT_EQ(out.AllowLowercaseNames, 0);
  EXPECT_EQ(out.AddSuffix, 1);
  // EXPECT_EQ binds references to its arguments; the braces hand it a copy of Level, which lies at
  // the odd offset 1303.
  EXPECT_EQ(int32_t{out.Level}, 4);
  EXPECT_EQ(out.CreationDateTime.Year, 101);
}

TEST(ISOBuildOptions, AFreshRecordBuildsAPlainVolumeNamedNew) {
  auto root = FileSys::NewDirectory(FileSys::FileTimes(), 0);
  ISOBuildOptions options;
  options.joliet = true;
  options.bootImagePath = u"/dev/null";  // not bootable, so not used
  ISOBuilder builder(*root, options);
  // Primary, Joliet and terminator, in sectors 16 to 18; a boot record would have made four.
  EXPECT_EQ(builder.GetVolumeDescriptorCount(), 3u);
  // Must come before WriteToImage: it tells the builder where the path tables and directories
  // start and how large the volume is.
  isotest::Layout(builder, *root);
  FileSys::FileSysImage image;
  builder.WriteToImage(image);
  const auto primary = isotest::As<VolumeDescriptor>(isotest::Bytes(image, 16));
  // The primary label is in capitals and padded with spaces to 32 characters, 3 + 29. Joliet keeps
  // the case, two bytes a character, so `New` takes 6 bytes.
  EXPECT_EQ(std::string(primary.volumeIdentifier.begin(), primary.volumeIdentifier.end()),
            "NEW" + std::string(29, ' '));
  const auto joliet = isotest::As<VolumeDescriptor>(isotest::Bytes(image, 17));
  EXPECT_EQ(joliet.type, kSupplementaryDescriptor);
  EXPECT_EQ(isotest::FromUCS2(
                std::string(joliet.volumeIdentifier.begin(), joliet.volumeIdentifier.begin() + 6)),
            u"New");
  EXPECT_EQ(isotest::As<VolumeDescriptor>(isotest::Bytes(image, 18)).type, kTerminatorDescriptor);
}

}  // namespace
