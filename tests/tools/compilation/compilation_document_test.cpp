// The compilation file: what is saved comes back, dates in one form and read leniently, and a
// file that is not a compilation refused with its line.
#include "compilation/compilation_document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <limits>

#include "framework/host_paths.h"

namespace compilation {
namespace {

const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9));

TEST(CompilationDocumentTest, WhatIsSavedIsLoadedBack) {
  CompilationTree tree;
  tree.Root().name = QStringLiteral("Backup <&> \"2024\"");
  tree.RootExtra().emplace_back(QStringLiteral("version"), QStringLiteral("3"));
  Entry* docs = tree.Attach(tree.Root(), MakeFolder(QStringLiteral("Docs"), kMoment));
  docs->hidden = true;
  docs->priority = 75;
  Entry* file =
      tree.Attach(*docs, MakeFile(QStringLiteral("ä b.txt"), QStringLiteral("/home/u/ä b.txt"),
                                  5'000'000'000, kMoment.addDays(1)));
  file->parameter = QStringLiteral("x");
  file->extra.emplace_back(QStringLiteral("checksum"), QStringLiteral("abc"));
  auto other = MakeFile(QStringLiteral("old"), QStringLiteral("/o"), 3, {});
  other->tag = QStringLiteral("track");  // any element but "dir" is a file
  tree.Attach(tree.Root(), std::move(other));

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("a.vxfl"));
  ASSERT_FALSE(SaveCompilation(tree, path));
  const LoadResult loaded = LoadCompilation(path);
  ASSERT_FALSE(loaded.error) << loaded.error.detail.toStdString();
  const CompilationTree& back = *loaded.tree;
  EXPECT_EQ(back.Root().name, tree.Root().name);
  EXPECT_EQ(back.Total(), tree.Total());
  EXPECT_EQ(back.Total(), (Totals{5'000'000'003, 1, 2}));
  const Entry& docsBack = *back.Root().children[0];
  EXPECT_TRUE(docsBack.folder);
  EXPECT_TRUE(docsBack.hidden);
  EXPECT_EQ(docsBack.priority, 75);
  EXPECT_EQ(docsBack.date, kMoment);
  const Entry& fileBack = *docsBack.children[0];
  EXPECT_EQ(fileBack.name, file->name);
  EXPECT_EQ(fileBack.source, file->source);
  EXPECT_EQ(fileBack.parameter, QStringLiteral("x"));
  EXPECT_EQ(fileBack.date, kMoment.addDays(1));
  EXPECT_EQ(fileBack.extra, file->extra);
  EXPECT_EQ(back.Root().children[1]->tag, QStringLiteral("track"));
  // Saved again, the file is the same bytes: nothing is lost or reordered on the way.
  EXPECT_EQ(FormatCompilation(back), FormatCompilation(tree));
  // The date is written in the one fixed form.
  EXPECT_TRUE(FormatCompilation(tree).contains(DateText(kMoment).toUtf8()));
  EXPECT_TRUE(DateText(kMoment).startsWith(QStringLiteral("2024-03-05T14:07:09")));
}

TEST(CompilationDocumentTest, ASourcePathThatIsNotUtf8ComesBackByteForByte) {
  CompilationTree tree;
  const QString source = framework::FromHostPath(QByteArray("/home/u/caf\xE9 & co.txt"));
  // Its name, taken from the host, reads with the replacement character.
  tree.Attach(tree.Root(), MakeFile(framework::FromHostPath("caf\xE9"), source, 1, {}));
  tree.Attach(tree.Root(), MakeFile(QStringLiteral("plain"), QStringLiteral("/home/u/é"), 1, {}));
  const LoadResult loaded = ParseCompilation(FormatCompilation(tree));
  ASSERT_FALSE(loaded.error);
  EXPECT_EQ(framework::ToHostPath(loaded.tree->Root().children[0]->source),
            QByteArray("/home/u/caf\xE9 & co.txt"));
  EXPECT_EQ(loaded.tree->Root().children[0]->name, QStringLiteral("caf\uFFFD"));
  EXPECT_EQ(loaded.tree->Root().children[1]->source, QStringLiteral("/home/u/é"));
  // Only such a path carries its bytes.
  EXPECT_EQ(FormatCompilation(tree).count("sourcebytes"), 1);
}

TEST(CompilationDocumentTest, DatesAreReadInTheFormsFilesHeldThem) {
  const QLocale system = QLocale::system();
  const QString systemForm =
      system.toString(kMoment, system.dateFormat(QLocale::ShortFormat) + QStringLiteral(" ") +
                                   QStringLiteral("HH:mm:ss"));
  const std::vector<QString> readable = {
      DateText(kMoment),
      QStringLiteral("2024-03-05T14:07:09"),
      QStringLiteral("2024-03-05 14:07:09"),
      QStringLiteral("05.03.2024 14:07:09"),
      QStringLiteral("3/5/2024 2:07:09 PM"),
      QStringLiteral("  2024-03-05T14:07:09  "),
      systemForm,
  };
  for (const QString& text : readable) {
    EXPECT_EQ(ReadDate(text), kMoment) << text.toStdString();
  }
  for (const char* bad : {"yesterday", "31.02.2024 10:00:00", "2024-13-01T00:00:00", "14:07"}) {
    EXPECT_FALSE(ReadDate(QString::fromLatin1(bad)).isValid()) << bad;
  }
  EXPECT_FALSE(ReadDate(QString()).isValid());
  // The short form of a locale whose years have two digits.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(ReadDate(QStringLiteral("3/5/24 2:07:09 PM")), kMoment);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ReadDate(QStringLiteral("05.03.24 14:07:09")), kMoment);
  QLocale::setDefault(before);
}

TEST(CompilationDocumentTest, AFileThatIsNotACompilationIsRefusedWithItsLine) {
  using Kind = DocumentError::Kind;
  const std::vector<std::tuple<const char*, Kind, int64_t>> cases = {
      {"", Kind::NotXml, 1},
      {"not xml at all", Kind::NotXml, 1},
      {"<compilation name=\"a\">\n<dir name=\"x\">\n</compilation>", Kind::NotXml, 3},
      {"<list name=\"a\"/>", Kind::NoCompilation, 1},
      {"<compilation>\n<file name=\"a\" size=\"12kB\"/></compilation>", Kind::BadSize, 2},
      {"<compilation>\n<file name=\"a\" size=\"-1\"/></compilation>", Kind::BadSize, 2},
      // Each size is a count, but together they are none: no folder's total could hold them.
      {"<compilation><dir size=\"9223372036854775807\">\n<file size=\"1\"/></dir></compilation>",
       Kind::BadSize, 2},
      {"<compilation>\n\n<file name=\"a\" date=\"soon\"/></compilation>", Kind::BadDate, 3},
      {"<compilation><dir name=\"a\" priority=\"high\"/></compilation>", Kind::BadPriority, 1},
  };
  for (const auto& [text, kind, line] : cases) {
    const LoadResult loaded = ParseCompilation(QByteArray(text));
    EXPECT_EQ(loaded.error.kind, kind) << text;
    EXPECT_EQ(loaded.error.line, line) << text;
    EXPECT_EQ(loaded.tree, nullptr) << text;
  }
  const LoadResult largest = ParseCompilation(
      "<compilation><dir size=\"9223372036854775806\"><file size=\"1\"/></dir></compilation>");
  ASSERT_NE(largest.tree, nullptr);
  EXPECT_EQ(largest.tree->Total().bytes, std::numeric_limits<int64_t>::max());
  // Missing values are no fault: a file without them is an entry of no size, date or priority.
  const LoadResult bare =
      ParseCompilation("<compilation><dir name=\"d\"><file name=\"f\"/></dir></compilation>");
  ASSERT_FALSE(bare.error);
  EXPECT_EQ(bare.tree->Total(), (Totals{0, 1, 1}));
  EXPECT_EQ(LoadCompilation(QStringLiteral("/nonexistent/a.vxfl")).error.kind, Kind::CannotOpen);
  // A file larger than any compilation is not read at all (sparse here: nothing is written).
  QTemporaryDir folder;
  QFile huge(folder.filePath(QStringLiteral("huge.vxfl")));
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  ASSERT_TRUE(huge.resize(kMaxFileBytes + 1));
  huge.close();
  EXPECT_EQ(LoadCompilation(huge.fileName()).error.kind, Kind::TooLarge);
}

// Attributes are kept by their names without a prefix, as they are saved: of two that share a
// name in different namespaces the first is kept, and one that is no attribute alone ("a:0",
// "a:xmlns") is left, so that the saved file loads again as it was.
TEST(CompilationDocumentTest, AttributesOfOtherNamespacesSaveAsAFileThatLoads) {
  const LoadResult loaded = ParseCompilation(
      "<compilation xmlns:a=\"u\" xmlns:b=\"v\" a:v=\"1\" b:v=\"2\">"
      "<a:file name=\"f\" a:x=\"1\" b:x=\"2\" x=\"3\" a:0=\"4\" a:xmlns=\"5\"/></compilation>");
  ASSERT_FALSE(loaded.error) << loaded.error.detail.toStdString();
  const LoadResult again = ParseCompilation(FormatCompilation(*loaded.tree));
  ASSERT_FALSE(again.error) << again.error.detail.toStdString();
  const std::vector<std::pair<QString, QString>> root = {{"v", "1"}}, file = {{"x", "1"}};
  EXPECT_EQ(again.tree->RootExtra(), root);
  ASSERT_EQ(again.tree->Root().children.size(), 1u);
  EXPECT_EQ(again.tree->Root().children[0]->extra, file);
  EXPECT_EQ(again.tree->Root().children[0]->tag, QStringLiteral("file"));
  EXPECT_EQ(FormatCompilation(*again.tree), FormatCompilation(*loaded.tree));
}

TEST(CompilationDocumentTest, TotalsAreSummedFromEverySizeWhenLoaded) {
  const LoadResult loaded = ParseCompilation(
      "<compilation name=\"n\">"
      "<dir name=\"a\" size=\"0\"><dir name=\"b\" size=\"0\"><file name=\"x\" size=\"10\"/>"
      "</dir><file name=\"y\" size=\"5\"/></dir><file name=\"z\" size=\"1\"/></compilation>");
  ASSERT_FALSE(loaded.error);
  const Entry& a = *loaded.tree->Root().children[0];
  EXPECT_EQ(a.inside, (Totals{15, 1, 2}));
  EXPECT_EQ(loaded.tree->Total(), (Totals{16, 2, 3}));
}

TEST(CompilationDocumentTest, ASaveThatFailsSaysSo) {
  CompilationTree tree;
  const DocumentError error = SaveCompilation(tree, QStringLiteral("/nonexistent/folder/a.vxfl"));
  EXPECT_EQ(error.kind, DocumentError::Kind::CannotWrite);
  EXPECT_FALSE(error.detail.isEmpty());
}

}  // namespace
}  // namespace compilation
