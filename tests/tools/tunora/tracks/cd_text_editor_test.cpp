// The CD-Text editor as a user meets it: codes checked where they are typed, OK refused on an
// incomplete one, and what OK stores.
#include "tunora/cd_text_editor.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace tunora {
namespace {

// The ISRC stays unset here, so a test that later finds one on a stored track knows it came from
// the editor.
Track Sample() {
  Track track;
  track.name = QStringLiteral("01 song.flac");
  track.sourcePath = QStringLiteral("/music/01 song.flac");
  track.seconds = 200;
  track.title = QStringLiteral("Song");
  track.performer = QStringLiteral("Band");
  track.pause = 2;
  return track;
}

TEST(CdTextCodes, ValidatorTakesWhatMayStillFit) {
  struct Case {
    CodeValidator::Code code;
    const char* typed;
    QValidator::State state;
    const char* kept;
  };
  using C = CodeValidator::Code;
  // The last column is the text after the check. ISRC input is put in upper case even when it is
  // refused, as "u1" becoming "U1" shows. That one fails at its second character, which must be a
  // letter, while "us" is only too short.
  const Case cases[] = {
      {C::kIsrc, "", QValidator::Acceptable, ""},
      {C::kIsrc, "us", QValidator::Intermediate, "US"},
      {C::kIsrc, "usrc17607839", QValidator::Acceptable, "USRC17607839"},
      {C::kIsrc, "u1", QValidator::Invalid, "U1"},
      {C::kIsrc, "USRC176078391", QValidator::Invalid, "USRC176078391"},
      {C::kMcn, "072438", QValidator::Intermediate, "072438"},
      {C::kMcn, "0724384960650", QValidator::Acceptable, "0724384960650"},
      {C::kMcn, "07a", QValidator::Invalid, "07a"},
  };
  for (const Case& c : cases) {
    CodeValidator validator(c.code, nullptr);
    // The validator rewrites the text in place, so each case needs a string of its own that can be
    // changed.
    QString text = QString::fromLatin1(c.typed);
    int pos = 0;
    EXPECT_EQ(validator.validate(text, pos), c.state) << c.typed;
    EXPECT_EQ(text, QString::fromLatin1(c.kept));
  }
}

TEST(CdTextEditorWindow, TypedCodesAreCheckedAndOkRefusesAnIncompleteOne) {
  const Track track = Sample();
  Album album;
  CdTextEditor editor(&track, album);
  editor.show();
  EXPECT_TRUE(editor.TrackShown());
  EXPECT_EQ(editor.TrackEdit(CdTextEditor::kTitle).text(), QStringLiteral("Song"));
  EXPECT_EQ(editor.PauseBox().value(), 2);

  QLineEdit& isrc = editor.IsrcEdit();
  // Each key is checked against the text so far: "1" fails because the first character must be a
  // letter, "-" fits nowhere, and "xyz" comes after the twelfth character, when the code is full.
  QTest::keyClicks(&isrc, QStringLiteral("1us-rc17607839xyz"));  // the bad characters are not taken
  EXPECT_EQ(isrc.text(), QStringLiteral("USRC17607839"));
  isrc.clear();
  QTest::keyClicks(&isrc, QStringLiteral("gbabc123"));
  // "gbabc123" is 8 of 12 characters. A dialog's result starts as Rejected, so the result together
  // with the window still being visible shows that OK did not close it.
  editor.accept();
  EXPECT_FALSE(editor.Refusal().isEmpty());
  EXPECT_EQ(editor.result(), QDialog::Rejected);
  EXPECT_TRUE(editor.isVisible());
  QTest::keyClicks(&isrc, QStringLiteral("4567"));
  EXPECT_TRUE(editor.Refusal().isEmpty());  // typing again clears the refusal

  QLineEdit& mcn = editor.McnEdit();
  // Eleven digits are taken, "A" is skipped, "50" fills the number to 13 and the remaining "12345"
  // finds no room.
  QTest::keyClicks(&mcn, QStringLiteral("07243849606A5012345"));
  EXPECT_EQ(mcn.text(), QStringLiteral("0724384960650"));
  // The ISRC is complete by now, so only these four digits can cause the next refusal. The nine
  // typed afterwards are appended and make 13.
  mcn.setText(QStringLiteral("0724"));
  editor.accept();
  EXPECT_FALSE(editor.Refusal().isEmpty());
  EXPECT_EQ(editor.Tabs().currentIndex(), 1);  // the disc tab, where the number is
  QTest::keyClicks(&mcn, QStringLiteral("384960650"));

  QSpinBox& pause = editor.PauseBox();
  // With the old "2" selected, the first accepted key replaces it; "x" is not accepted, so the
  // value becomes 99.
  pause.selectAll();
  QTest::keyClicks(&pause, QStringLiteral("x99"));
  EXPECT_EQ(pause.value(), 99);
  editor.TrackEdit(CdTextEditor::kComposer).setText(QStringLiteral(" Comp "));
  editor.DiscEdit(CdTextEditor::kTitle).setText(QStringLiteral("Album"));
  editor.accept();
  EXPECT_EQ(editor.result(), QDialog::Accepted);

  TrackList list;
  list.Append(Sample());
  list.Append(Sample());
  // Store writes to the row it is given, not to the track the editor was opened on. Row 0 holds
  // the same sample and must stay as it was.
  editor.Store(list, 1, album);
  EXPECT_EQ(list.At(1).isrc, QStringLiteral("GBABC1234567"));
  EXPECT_EQ(list.At(1).pause, 99);
  EXPECT_EQ(list.At(1).composer, QStringLiteral(" Comp "));  // stored as typed
  EXPECT_EQ(list.At(1).name, track.name);
  EXPECT_EQ(list.At(0).isrc, QString());
  EXPECT_EQ(album.title, QStringLiteral("Album"));
  EXPECT_EQ(album.ean, QStringLiteral("0724384960650"));
}

TEST(CdTextEditorWindow, WithoutASelectedRowOnlyTheAlbumIsEdited) {
  Album album;
  album.performer = QStringLiteral("Various");
  CdTextEditor editor(nullptr, album);
  EXPECT_FALSE(editor.TrackShown());
  EXPECT_FALSE(editor.Tabs().isTabVisible(0));
  EXPECT_EQ(editor.DiscEdit(CdTextEditor::kPerformer).text(), QStringLiteral("Various"));
  editor.IsrcEdit().setText(QStringLiteral("bad"));  // hidden: never refuses, never stored
  editor.DiscEdit(CdTextEditor::kMessage).setText(QStringLiteral("Live"));
  editor.accept();
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  TrackList list;
  list.Append(Sample());
  // Row 0 exists, yet an editor opened without a track must leave it alone: neither "bad" nor the
  // empty hidden title field may replace what is there.
  editor.Store(list, 0, album);
  EXPECT_EQ(list.At(0).isrc, QString());
  EXPECT_EQ(list.At(0).title, QStringLiteral("Song"));
  EXPECT_EQ(album.message, QStringLiteral("Live"));
  EXPECT_EQ(album.performer, QStringLiteral("Various"));
}

}  // namespace
}  // namespace tunora
