// Every dialog and every page, as the engine's texts fill them: no "##key##" is left anywhere.
#include <gtest/gtest.h>

#include "api/dialogs.h"
#include "cddb_replies.h"
#include "dialog_stops.h"
#include "recorded_audio_cd.h"

namespace {

class DialogTexts : public recorded::RecordedAudioCD {
 protected:
  void SetUp() override {
    // A drive that the burn and the erase dialog can write to, after the recorded CD (D:).
    drives_.AddDisc("c", "cd-rw");
    recorded::RecordedAudioCD::SetUp();
    ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  }
};

TEST_F(DialogTexts, NoDialogOrPageShowsAKey) {
  cddbreplies::Server server(cddbreplies::kListsTwo);
  QStringList seen, keys, all;
  const QStringList missed =
      dialogtour::Tour(api::DialogsTableFor(cddbreplies::SettingsFor(server.get())),
                       dialogtour::EveryDialog(), [&](const QString& name, QDialog* dialog) {
                         seen << name;
                         for (const QString& text : dialogtour::TextsOf(dialog)) {
                           if (text.contains("##")) keys << name + " " + text;
                           all << text.section(": ", 1);
                         }
                       });
  EXPECT_TRUE(missed.isEmpty()) << "never shown: " << missed.join(", ").toStdString();
  EXPECT_TRUE(keys.isEmpty()) << keys.join("\n").toStdString();
  // The texts were read where the keys stood: titles, captions, column heads.
  for (const char* text : {"CD/DVD Burner", "CD/DVD Eraser", "Tags from network", "Disc ID"}) {
    EXPECT_TRUE(all.contains(text)) << text;
  }
  for (const QString& page : dialogtour::kBurnPages) {
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const QString& name) {
      return name.endsWith("-" + page);
    })) << page.toStdString();
  }
}

}  // namespace
