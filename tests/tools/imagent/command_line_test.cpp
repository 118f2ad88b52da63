// The image tool's command line: its forms, the refusals that protect the sources, and what a
// source names.
#include "command_line.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "program_run.h"
#include "tools_test_support.h"

namespace imagent {
namespace {

using toolstest::Args;

TEST(CommandLine, Forms) {
  // No arguments is a valid call: the type falls back to DATA and no error is set.
  const auto none = CommandLine::Parse({});
  EXPECT_EQ(none.compilationType, QStringLiteral("DATA"));
  EXPECT_TRUE(none.error.isEmpty());

  const auto boot = CommandLine::Parse(Args({"boot"}));
  EXPECT_TRUE(boot.BootMode());

  // Type and switch are accepted in lower case, and the type comes out in capitals, so later
  // comparisons need one spelling.
  const auto full = CommandLine::Parse(Args({"udf", "/data/*", "/out.iso", "-x"}));
  EXPECT_EQ(full.compilationType, QStringLiteral("UDF"));
  EXPECT_EQ(full.path, QStringLiteral("/data/*"));
  EXPECT_EQ(full.target, QStringLiteral("/out.iso"));
  EXPECT_TRUE(full.exitAfterJob);
  EXPECT_TRUE(full.error.isEmpty());

  const auto stay = CommandLine::Parse(Args({"ISO", "/data", "/out.iso"}));
  EXPECT_FALSE(stay.exitAfterJob);
  EXPECT_TRUE(stay.error.isEmpty());
}

TEST(CommandLine, AnExpandedFolderIsRefused) {
  // "imagent ISO dir/* out.iso -X" with the star left to the shell.
  const auto many = CommandLine::Parse(Args({"ISO", "d/a", "d/b", "d/c", "out.iso", "-X"}));
  // Six arguments fit no form, so the call is refused, yet the closing "-X" still counts and an
  // unattended run can end.
  EXPECT_FALSE(many.error.isEmpty());
  EXPECT_TRUE(many.exitAfterJob);
  // Three entries fill exactly four arguments: the fourth is not "-X".
  const auto four = CommandLine::Parse(Args({"ISO", "d/a", "d/b", "d/c"}));
  EXPECT_FALSE(four.error.isEmpty());
  EXPECT_FALSE(four.exitAfterJob);
}

TEST(CommandLine, TargetWithinASource) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  toolstest::WriteFile(data + QStringLiteral("/a.txt"), "a");
  EXPECT_TRUE(TargetWithin(data + QStringLiteral("/a.txt"), data + QStringLiteral("/a.txt")));
  // The target need not exist yet; its place inside the folder is enough.
  EXPECT_TRUE(TargetWithin(data + QStringLiteral("/new.iso"), data));
  // Dot parts are resolved first, giving data/a.txt, although sub does not exist.
  EXPECT_TRUE(TargetWithin(data + QStringLiteral("/./sub/../a.txt"), data));
  // These two names merely begin with the same letters as the folder, so a plain prefix comparison
  // would wrongly match them.
  EXPECT_FALSE(TargetWithin(dir.filePath(QStringLiteral("data.iso")), data));
  EXPECT_FALSE(TargetWithin(dir.filePath(QStringLiteral("database/x.iso")), data));
  // Through a link to the folder.
  const QString link = dir.filePath(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(data, link));
  // The paths differ as text and name one file, so links must be resolved before comparing, or the
  // image could overwrite its own source.
  EXPECT_TRUE(TargetWithin(link + QStringLiteral("/a.txt"), data + QStringLiteral("/a.txt")));
}

TEST(CommandLine, WhatASourceNames) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  toolstest::WriteFile(data + QStringLiteral("/b.txt"), "b");
  toolstest::WriteFile(data + QStringLiteral("/.hidden"), "h");
  QDir().mkpath(data + QStringLiteral("/sub"));
  EXPECT_EQ(KindOfSource(data + QStringLiteral("/*")), SourceKind::FolderEntries);
  EXPECT_EQ(KindOfSource(data), SourceKind::Folder);
  // The kind comes from the name's ending, whatever its case; the file does not exist. A missing
  // path of no special kind counts as a File.
  EXPECT_EQ(KindOfSource(QStringLiteral("/x/List.VXFL")), SourceKind::CompilationFile);
  EXPECT_EQ(KindOfSource(QStringLiteral("/x/templist.tmp")), SourceKind::TempList);
  EXPECT_EQ(KindOfSource(QStringLiteral("/x/missing.txt")), SourceKind::File);

  // A star takes in hidden entries and subfolders, in name order, while the bare folder below
  // stays a single path.
  EXPECT_EQ(SourcePaths(data + QStringLiteral("/*"), {}),
            QStringList({data + QStringLiteral("/.hidden"), data + QStringLiteral("/b.txt"),
                         data + QStringLiteral("/sub")}));
  EXPECT_EQ(SourcePaths(data, {}), QStringList{data});

  // The list is read from the settings folder, whatever folder came with its name, and goes.
  const QString settings = dir.filePath(QStringLiteral("settings"));
  // Mixed line ends and an empty line: the carriage return must not stay in a path, and the empty
  // line must not become one.
  toolstest::WriteFile(settings + QStringLiteral("/templist.tmp"), "/one\r\n/two\n\n");
  EXPECT_EQ(SourcePaths(QStringLiteral("/elsewhere/templist.tmp"), settings),
            QStringList({QStringLiteral("/one"), QStringLiteral("/two")}));
  EXPECT_FALSE(QFile::exists(settings + QStringLiteral("/templist.tmp")));
  // Reading removed the list, so a second read finds nothing and returns an empty result.
  EXPECT_TRUE(SourcePaths(QStringLiteral("templist.tmp"), settings).isEmpty());
}

}  // namespace
}  // namespace imagent
