// What the options dialogs share: a table of check boxes edits each switch it names and no
// other, and the button row accepts, rejects and places Default as the dialog asks.
#include "window/options_parts.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace window {
namespace {

// The two switches start out different, so a box tied to the wrong one shows the wrong state. No
// row names untouched, which lets the test notice a stray write.
struct Switches {
  bool first = false, second = true, untouched = true;
};
struct Boxes {
  QCheckBox* first = nullptr;
  QCheckBox* second = nullptr;
};
// Each row ties a box pointer to a switch through member pointers. The last string is what the box
// reads under a default-constructed Language.
constexpr CheckRow<Boxes, Switches> kRows[] = {
    {&Boxes::first, &Switches::first, "Test", "First", "First switch"},
    {&Boxes::second, &Switches::second, "Test", "Second", "Second switch"},
};

TEST(CheckRows, EachBoxShowsAndTakesItsOwnSwitch) {
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  Boxes boxes;
  framework::TextTable texts;
  AddChecks(kRows, boxes, *layout, texts);
  texts.Apply(framework::Language());
  ASSERT_EQ(layout->count(), 2);
  EXPECT_EQ(layout->itemAt(0)->widget(), boxes.first);
  EXPECT_EQ(boxes.second->text(), QStringLiteral("Second switch"));

  ShowChecks(kRows, boxes, Switches{});
  EXPECT_FALSE(boxes.first->isChecked());
  EXPECT_TRUE(boxes.second->isChecked());
  boxes.first->setChecked(true);
  boxes.second->setChecked(false);
  // Both named switches start opposite to their boxes, so a take that wrote nothing would fail.
  // untouched starts false, against its default of true, so resetting the whole struct would show
  // too.
  Switches taken{false, true, false};
  TakeChecks(kRows, boxes, taken);
  EXPECT_TRUE(taken.first);
  EXPECT_FALSE(taken.second);
  EXPECT_FALSE(taken.untouched);
}

TEST(OptionsButtons, OkAcceptsCancelRejectsAndDefaultStandsWhereAsked) {
  for (const DefaultPlace place : {DefaultPlace::First, DefaultPlace::Last, DefaultPlace::Apart}) {
    QDialog dialog;
    framework::TextTable texts;
    const OptionsButtons buttons = MakeOptionsButtons(dialog, texts, place);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(buttons.row);
    texts.Apply(framework::Language());
    EXPECT_EQ(buttons.defaults->text(), QStringLiteral("Default"));
    EXPECT_EQ(buttons.ok->text(), QStringLiteral("OK"));
    dialog.show();
    EXPECT_TRUE(buttons.ok->isDefault());
    // Applies the pending layout at once, without waiting for the event loop, so the positions
    // read below are settled.
    layout->activate();
    // Left edge in the dialog's coordinates, so buttons compare even if their parents differ.
    const auto x = [&dialog](QWidget* w) { return w->mapTo(&dialog, QPoint()).x(); };
    // Apart, OK and Cancel stand in the platform's order.
    if (place != DefaultPlace::Apart) {
      EXPECT_LT(x(buttons.ok), x(buttons.cancel));
    }
    if (place == DefaultPlace::Last) {
      EXPECT_GT(x(buttons.defaults), x(buttons.cancel));
    } else {
      // Covers First and Apart: Default stands left of OK in both.
      EXPECT_LT(x(buttons.defaults), x(buttons.ok));
    }
    buttons.cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel has hidden the dialog, so it is shown again before OK is clicked; the result must
    // then change from Rejected to Accepted.
    dialog.show();
    buttons.ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
}

}  // namespace
}  // namespace window
