/*
 * Checks two pure functions against tables of expected answers: the path rule that turns a chosen
 * name into the files to write, and the choice of project kinds that are written as a bin/cue
 * pair. No dialog or engine call is needed.
 */
#include "dialogs/image_target.h"

#include <gtest/gtest.h>

#include "vxdata.h"

namespace {

using dialogs::ImageTargetFor;
using dialogs::WritesBinCue;

TEST(ImageTarget, TheChosenNameLosesItsExtensionAndGetsTheImagesOwn) {
  struct Row {
    const char* chosen;
    bool binCue;
    QStringList files;
  };
  const Row rows[] = {
      {"/tmp/out/new.iso", false, {"/tmp/out/new.iso"}},
      {"/tmp/out/new", false, {"/tmp/out/new.iso"}},
      {"/tmp/out/new.bin", true, {"/tmp/out/new.bin", "/tmp/out/new.cue"}},
      {"/tmp/out/new.cue", true, {"/tmp/out/new.bin", "/tmp/out/new.cue"}},
      {"/tmp/out/disc.one.iso", false, {"/tmp/out/disc.one.iso"}},
      // A dot of a folder, or a leading dot, is no extension.
      {"/tmp/out.d/new", true, {"/tmp/out.d/new.bin", "/tmp/out.d/new.cue"}},
      {"/tmp/out/.hidden", false, {"/tmp/out/.hidden.iso"}},
  };
  for (const Row& row : rows) {
    const auto target = ImageTargetFor(QString::fromLatin1(row.chosen), row.binCue);
    EXPECT_EQ(target.files, row.files) << row.chosen;
    // The image is the first of the files, so a bin/cue row must list the .bin before the .cue.
    EXPECT_EQ(target.image, row.files.first()) << row.chosen;
  }
}

TEST(ImageTarget, AudioAndVideoCdKindsMakeBinImages) {
  // Walks the whole number range, so a kind lying between the two ends is checked too, and must
  // answer false unless named here.
  for (int32_t type = VX_PROJECT_AUDIO; type <= VX_PROJECT_NONE; ++type) {
    const bool bin = type == VX_PROJECT_AUDIO || type == VX_PROJECT_VCD ||
                     type == VX_PROJECT_SVCD || type == VX_PROJECT_MIXED_MODE;
    EXPECT_EQ(WritesBinCue(type), bin) << type;
  }
  EXPECT_FALSE(WritesBinCue(-1));
}

}  // namespace
