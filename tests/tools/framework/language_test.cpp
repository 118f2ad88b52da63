// Language files: read once, looked up by section and key ignoring case, and written as the
// English template from the windows' own tables.
#include "framework/language.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tools_test_support.h"

namespace framework {
namespace {

TEST(LanguageTest, LooksUpBySectionAndKeyElseTheDefault) {
  // The literal is split after \x9f because a hex escape takes every hex digit that follows, and
  // the "e" of "en" is one. Without a Codepage line the bytes are read as UTF-8.
  const Language language = Language::FromText(
      "[Language]\nName=Deutsch\n[Buttons]\nClose = Schlie\xc3\x9f"
      "en\n; Cancel=no\n"
      "[v3.0]\nScan=Laufwerke werden gesucht...\n");
  EXPECT_EQ(
      language.Text(QStringLiteral("buttons"), QStringLiteral("CLOSE"), QStringLiteral("Close")),
      QString::fromUtf8("Schlie\xc3\x9f"
                        "en"));
  // The file's only Cancel line begins with a semicolon, so it counts as a comment and the
  // caller's default comes back instead of "no".
  EXPECT_EQ(
      language.Text(QStringLiteral("Buttons"), QStringLiteral("Cancel"), QStringLiteral("Cancel")),
      QStringLiteral("Cancel"));
  EXPECT_EQ(language.Text(QStringLiteral("v3.0"), QStringLiteral("Scan"), QString()),
            QStringLiteral("Laufwerke werden gesucht..."));
  // A default-constructed Language holds no texts, so every lookup falls back to the default
  // passed in.
  EXPECT_EQ(Language().Text(QStringLiteral("v3.0"), QStringLiteral("Scan"), QStringLiteral("x")),
            QStringLiteral("x"));
}

TEST(LanguageTest, CodePage1252AndTheFileOfTheFolder) {
  QTemporaryDir folder;
  // b.lng is written first, so finding a.lng below cannot come from the order of creation.
  toolstest::WriteFile(folder.filePath(QStringLiteral("b.lng")), "[x]\ny=b\n");
  // The byte E4 is "ä" in code page 1252 but is not valid UTF-8 before a "g", so the text comes
  // out right only if the Codepage line is obeyed.
  toolstest::WriteFile(folder.filePath(QStringLiteral("a.lng")),
                       "[Language]\nCodepage=1252\n[Messages]\nNoDisc=Kein Datentr\xe4ger\n");
  const QString file = Language::FindFile(folder.path());
  EXPECT_TRUE(file.endsWith(QStringLiteral("/a.lng")));
  const Language language = Language::FromFile(file);
  EXPECT_EQ(language.Text(QStringLiteral("Messages"), QStringLiteral("NoDisc"), QString()),
            QString::fromUtf8("Kein Datentr\xc3\xa4ger"));
  EXPECT_TRUE(Language::FindFile(folder.filePath(QStringLiteral("none"))).isEmpty());
}

TEST(LanguageTest, WindowTableAppliesTextsAndWritesTheTemplate) {
  QString caption, button;
  TextTable table;
  // Add returns the table, which allows the chain. The setters hold references to caption and
  // button, so both must outlive any Apply.
  table
      .Add(QStringLiteral("Captions"), QStringLiteral("Gathering"),
           QStringLiteral("Gathering information, please wait..."),
           [&](const QString& text) { caption = text; })
      .Add(QStringLiteral("Buttons"), QStringLiteral("Close"), QStringLiteral("Close"),
           [&](const QString& text) { button = text; });
  // The file translates only Close, and in lower case. The setter of Gathering still runs, with
  // its English default.
  table.Apply(Language::FromText("[buttons]\nclose=Fermer\n"));
  EXPECT_EQ(caption, QStringLiteral("Gathering information, please wait..."));
  EXPECT_EQ(button, QStringLiteral("Fermer"));

  TextTable other;
  // This key differs from the first table's only in case and has the same English text, so the
  // template writes one line, in the spelling met first.
  other.Add(QStringLiteral("Buttons"), QStringLiteral("close"), QStringLiteral("Close"), {});
  const QByteArray english = LanguageTemplate({&table, &other});
  EXPECT_EQ(english,
            "[Language]\nName=English\nCodepage=65001\n\n"
            "[Captions]\nGathering=Gathering information, please wait...\n\n"
            "[Buttons]\nClose=Close\n\n");
  // The template reads back as the texts it was made from.
  EXPECT_EQ(Language::FromText(english).Text(QStringLiteral("Captions"),
                                             QStringLiteral("Gathering"), QString()),
            QStringLiteral("Gathering information, please wait..."));
}

TEST(LanguageTest, CatalogKeepsEveryTableAndTwoEnglishTextsOfAKeyStayComments) {
  TextTable before;
  before.Add(QStringLiteral("v3.0"), QStringLiteral("Scan"), QStringLiteral("Scanning"), {});
  QByteArray english;
  {
    // The catalog has to exist before the tables it collects. The template is made inside this
    // block, while catalog and tables are still alive.
    TextCatalog catalog;
    TextTable first, second;
    first.Add(QStringLiteral("v3.0"), QStringLiteral("Parallo"),
              QStringLiteral("Burn ISO image to multiple recorders."), {});
    second
        .Add(QStringLiteral("V3.0"), QStringLiteral("parallo"),
             QStringLiteral("Write ISO image to multiple recorders."), {})
        .Add(QStringLiteral("v3.0"), QStringLiteral("Parallo"),
             QStringLiteral("Burn ISO image to multiple recorders."), {})
        .Add(QStringLiteral("Buttons"), QStringLiteral("Close"), QStringLiteral("Close"), {});
    // One entry from the first table and three from the second: the catalog keeps repeats, and
    // Scan from the earlier table is absent.
    ASSERT_EQ(catalog.Texts().Entries().size(), 4u);
    english = LanguageTemplate({&catalog.Texts()});
  }
  // A table made before the catalog or after it is not in it.
  TextTable after;
  after.Add(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), {});
  // The three Parallo entries hold two different texts, so LanguageTemplate drops the repeat and
  // writes both as comments, under the first spelling of section and key.
  EXPECT_EQ(english,
            "[Language]\nName=English\nCodepage=65001\n\n"
            "[v3.0]\n; Shown with 2 English texts; one translation serves them all.\n"
            ";Parallo=Burn ISO image to multiple recorders.\n"
            ";Parallo=Write ISO image to multiple recorders.\n\n"
            "[Buttons]\nClose=Close\n\n");
  // Loaded as a language, the template leaves both texts to their places.
  EXPECT_EQ(Language::FromText(english).Text(QStringLiteral("v3.0"), QStringLiteral("Parallo"),
                                             QStringLiteral("x")),
            QStringLiteral("x"));
}

}  // namespace
}  // namespace framework
