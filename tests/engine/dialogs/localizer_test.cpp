// The dialogs' texts: the "##key##" rule, its 32 keys, and the status line's two lines.
#include "dialogs/localizer.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "dialogs/engine_link.h"
#include "dialogs/gui_thread.h"
#include "dialogs/status_line.h"
#include "engine/dialogs/fake_table.h"
#include "engine/dialogs/offscreen.h"

namespace {

using dialogs::EngineLink;
using dialogs::Localize;

class LocalizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faketable::Reset();
    faketable::SetText(732, u"Device");
    faketable::SetText(700, u"Text unknown");
  }
  const VxDialogsTable table_ = faketable::Table();
  const EngineLink link_{table_};
};

// The keys in the order they are compared, and their texts: the captions the dialogs' layouts
// hold, which a language file translates by number.
TEST(KeyTextId, EachOfTheKeysGivesItsTextAndAnyOtherTextUnknown) {
  const std::pair<const char*, int32_t> keys[] = {
      {"Laufwerk", 732},
      {"Verlauf", 733},
      {"Status", 734},
      {"Schnell", 735},
      {"Vollstaendig", 736},
      {"Beenden", 737},
      {"Einstellungen", 738},
      {"Start", 739},
      {"Stop", 740},
      {"Brennvorgang simulieren", 741},
      {"Medium abschliessen", 742},
      {"Burnproof verwenden", 743},
      {"Geschwindigkeit", 744},
      {"Medium auswerfen", 745},
      {"Joliet-Dateisystem", 746},
      {"Cache-Groesse", 747},
      {"0,5 MB", 748},
      {"64 MB", 749},
      {"Mediumname", 750},
      {"Bootbares Medium erzeugen", 751},
      {"Anzahl der zu erstellenden Medien", 752},
      {"Daten nach dem Brennen verifizieren", 758},
      {"Geschrieben", 760},
      {"Gesamtzeit", 761},
      {"Buffer", 762},
      {"Verbleibend", 763},
      {"Write method", 774},
      {"Rescan", 779},
      {"Auto-erase", 780},
      {"RockRidge-Dateisystem", 781},
      {"Pad-Data-Tracks", 782},
      {"Auswerfen", 783},
  };
  for (const auto& [key, id] : keys)
    EXPECT_EQ(dialogs::KeyTextId(QString::fromUtf8(key)), id) << key;
  // Exactly, with case and without blanks around it.
  for (const char* other : {"laufwerk", "Laufwerk ", "Medium", "", "Write Method", "Auto erase"}) {
    EXPECT_EQ(dialogs::KeyTextId(QString::fromUtf8(other)), dialogs::kTextUnknown) << other;
  }
}

TEST_F(LocalizerTest, AKeyReplacesTheWholeTextAndAnythingElseStaysAsItIs) {
  const std::pair<const char*, const char*> cases[] = {
      {"##Laufwerk##", "Device"},
      // The whole text, not just the key between its delimiters.
      {"Drive: ##Laufwerk## (first)", "Device"},
      // The first key counts.
      {"##Laufwerk##Status##", "Device"},
      {"##laufwerk##", "Text unknown"},
      // An empty key is a key, and not one of the table.
      {"####", "Text unknown"},
      {"###Laufwerk##", "Text unknown"},
      // Without both delimiters the text is no key.
      {"Laufwerk", "Laufwerk"},
      {"##Laufwerk", "##Laufwerk"},
      {"Laufwerk##", "Laufwerk##"},
      {"#Laufwerk#", "#Laufwerk#"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(Localize(QString::fromUtf8(text), link_), QString::fromUtf8(shown)) << text;
  }
}

// Every text a window shows is localized: its title, labels, buttons, boxes, group titles and
// tab titles, however deep they lie.
TEST_F(LocalizerTest, TheTreeLocalizesEveryTextOfTheWindow) {
  faketable::SetText(738, u"Settings");
  faketable::SetText(783, u"Eject");
  faketable::SetText(733, u"Progress");
  faketable::SetText(779, u"Rescan");
  const int32_t code = dialogs::RunModal([&](const dialogs::Done& done) {
    QDialog window;
    window.setWindowTitle(QStringLiteral("##Einstellungen##"));
    auto* layout = new QVBoxLayout(&window);
    auto* group = new QGroupBox(QStringLiteral("##Verlauf##"));
    auto* inner = new QVBoxLayout(group);
    auto* label = new QLabel(QStringLiteral("##Laufwerk##"));
    auto* plain = new QLabel(QStringLiteral("As it is"));
    auto* box = new QCheckBox(QStringLiteral("##Auswerfen##"));
    inner->addWidget(label);
    inner->addWidget(plain);
    inner->addWidget(box);
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("##Rescan##"));
    auto* button = new QPushButton(QStringLiteral("##Unbekannt##"));
    tabs->widget(0)->setLayout(new QVBoxLayout);
    tabs->widget(0)->layout()->addWidget(button);
    layout->addWidget(group);
    layout->addWidget(tabs);
    dialogs::LocalizeTree(&window, link_);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(group->title(), QStringLiteral("Progress"));
    EXPECT_EQ(label->text(), QStringLiteral("Device"));
    EXPECT_EQ(plain->text(), QStringLiteral("As it is"));
    EXPECT_EQ(box->text(), QStringLiteral("Eject"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Rescan"));
    EXPECT_EQ(button->text(), QStringLiteral("Text unknown"));
    done(0);
  });
  EXPECT_EQ(code, 0);
}

// A message stands on the second of the two lines unless it brings its own break; the label
// shows "\r\n" as one line break.
TEST(StatusLine, AMessageStandsOnTheSecondLineUnlessItHasTwo) {
  EXPECT_EQ(dialogs::StatusLineText(QStringLiteral("Ready")), QStringLiteral("\r\nReady"));
  EXPECT_EQ(dialogs::StatusLineText(QStringLiteral("Cannot close\r\nStop first")),
            QStringLiteral("Cannot close\r\nStop first"));
  const int32_t code = dialogs::RunModal([](const dialogs::Done& done) {
    dialogs::StatusLine line;
    line.SetMessage(QStringLiteral("Ready"));
    EXPECT_EQ(line.Message(), QStringLiteral("\r\nReady"));
    EXPECT_EQ(line.text(), QStringLiteral("\nReady"));
    line.SetMessage(QStringLiteral("Cannot close\r\nStop first"));
    EXPECT_EQ(line.text(), QStringLiteral("Cannot close\nStop first"));
    EXPECT_EQ(line.objectName(), QStringLiteral("status"));
    // Both lines fit from the start.
    EXPECT_GE(line.minimumHeight(), 2 * line.fontMetrics().lineSpacing());
    done(0);
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
