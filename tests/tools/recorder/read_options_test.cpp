// The reading options: their settings with bad values, what they ask of the engine, and the
// page that edits them for a tool with every part and for one with the retries only.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

#include "framework/language.h"
#include "framework/settings.h"
#include "recorder/read_options.h"

namespace recorder {
namespace {

// The tests cover three layers in turn: loading and storing through an ini file in a temporary
// folder, the conversion into engine counts and bytes, and the page's controls. ReadOptionParts
// runs through loading, storing and the page and settles which values take part; a
// default-constructed one stands for the retries, All() for everything. Expected values are mostly
// built from a default ReadOptions, so they follow a change of the defaults.
const QString kSection = QString::fromLatin1(framework::kSharedSection);

class ReadOptionsTest : public ::testing::Test {
 protected:
  // Each call opens the same path again, while gtest builds a new fixture, and so a new folder,
  // for each test.
  framework::Settings Store() { return framework::Settings(folder_.filePath("quillmere.ini")); }
  QTemporaryDir folder_;
};

TEST_F(ReadOptionsTest, StoredValuesOutOfRangeGiveTheDefaults) {
  struct Case {
    const char *key, *value;
    ReadOptions expected;
  };
  const auto with = [](auto change) {
    ReadOptions o;
    change(o);
    return o;
  };
  // The limits are tried on both sides: 4 and 5 for a retry index, 1024 and 1025 for the cache.
  // 99999999999 does not fit a 32-bit int. The whole struct is compared, so a rejected value must
  // leave the other fields at their defaults too.
  const Case cases[] = {
      {"HardwareRetry", "4", with([](ReadOptions& o) { o.hardwareRetry = 4; })},
      {"HardwareRetry", "5", {}},
      {"SoftwareRetry", "-1", {}},
      {"SoftwareRetry", "two", {}},
      {"CacheSize", "1024", with([](ReadOptions& o) { o.cacheMiB = 1024; })},
      {"CacheSize", "1025", {}},
      {"CacheSize", "99999999999", {}},
      {"CacheSize", "", {}},
      {"Retry", "0", with([](ReadOptions& o) { o.retry = false; })},
      {"FullCapacity", "0", with([](ReadOptions& o) { o.fullCapacity = false; })},
      {"LowRead", "1", with([](ReadOptions& o) { o.lowestSpeed = true; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    // Nothing is saved here, so a case must not find the key of an earlier one: FullCapacity
    // expects retry at its default although Retry=0 came just before.
    framework::Settings s = Store();
    s.SetText(kSection, QString::fromLatin1(c.key), QString::fromLatin1(c.value));
    EXPECT_EQ(LoadReadOptions(s, ReadOptionParts::All()), c.expected);
  }
}

TEST_F(ReadOptionsTest, OnlyTheToolsPartsAreReadAndStored) {
  framework::Settings s = Store();
  s.SetText(kSection, QStringLiteral("CacheSize"), QStringLiteral("200"));
  s.SetText(kSection, QStringLiteral("LowRead"), QStringLiteral("1"));
  const ReadOptionParts retriesOnly;
  EXPECT_EQ(LoadReadOptions(s, retriesOnly), ReadOptions{}) << "a tool without a cache reads none";

  // A second path keeps the CacheSize set above from being found by the checks below.
  framework::Settings fresh(folder_.filePath("other.ini"));
  ReadOptions o;
  o.retry = false;
  o.hardwareRetry = 4;
  o.softwareRetry = 0;
  o.blank = true;
  o.cacheMiB = 512;
  StoreReadOptions(fresh, o, retriesOnly);
  ASSERT_TRUE(fresh.Save());
  // Reading through a new object checks what reached the file, not what the first one holds in
  // memory.
  framework::Settings reread(fresh.Path());
  EXPECT_FALSE(reread.Find(kSection, QStringLiteral("CacheSize")).has_value());
  EXPECT_FALSE(reread.Find(kSection, QStringLiteral("FullCapacity")).has_value());
  // Each fallback differs from the value expected, so a key that was not written fails the check.
  EXPECT_EQ(reread.Integer(kSection, QStringLiteral("HardwareRetry"), -1), 4);
  EXPECT_EQ(reread.Integer(kSection, QStringLiteral("SoftwareRetry"), -1), 0);
  EXPECT_FALSE(reread.Boolean(kSection, QStringLiteral("Retry"), true));
  EXPECT_TRUE(reread.Boolean(kSection, QStringLiteral("Blank"), false));

  StoreReadOptions(fresh, o, ReadOptionParts::All());
  ASSERT_TRUE(fresh.Save());
  EXPECT_EQ(LoadReadOptions(framework::Settings(fresh.Path()), ReadOptionParts::All()), o);
}

TEST(ReadOptionsEngineTest, CountsAreIndexesPlusOneAndTheCacheDoesNotWrap) {
  ReadOptions o;
  o.hardwareRetry = 4;
  o.softwareRetry = 0;
  o.blank = true;
  o.cacheMiB = ReadOptions::kMaxCacheMiB;
  const auto c = o.Correction();
  EXPECT_TRUE(c.ErrorCorrection);
  EXPECT_TRUE(c.BlankBadSectors);
  // The fields are list indexes from 0 and the engine takes counts: index 4 is 5 tries, index 0 is
  // 1.
  EXPECT_EQ(c.HardwareRetryCount, 5);
  EXPECT_EQ(c.SoftwareRetryCount, 1);
  // 1024 MiB times 1048576 is 1073741824, or 2^30.
  EXPECT_EQ(o.CacheBytes(), int64_t{1} << 30);
  EXPECT_EQ(o.ReadSpeed(), 0);
  o.lowestSpeed = true;
  EXPECT_EQ(o.ReadSpeed(), 1);
}

TEST(ReadOptionsPageTest, RetryGreysItsListsWhichKeepTheirValues) {
  ReadOptionsPage page(ReadOptionParts::All());
  ReadOptions o;
  o.hardwareRetry = 4;
  page.Show(o);
  // The list shows the count, so index 4 reads as "5".
  EXPECT_EQ(page.hardware->currentText(), QStringLiteral("5"));
  page.retry->setChecked(false);
  EXPECT_FALSE(page.hardware->isEnabled());
  EXPECT_FALSE(page.software->isEnabled());
  EXPECT_TRUE(page.blank->isEnabled()) << "blanking is no part of the retries";
  const auto values = page.Values(ReadOptions{});
  ASSERT_TRUE(values.has_value());
  EXPECT_FALSE(values->retry);
  EXPECT_EQ(values->hardwareRetry, 4);
  page.retry->setChecked(true);
  EXPECT_TRUE(page.hardware->isEnabled());
}

TEST(ReadOptionsPageTest, AnEmptyCacheGivesNoValuesAndTheDefaultsFillOnlyTheControls) {
  ReadOptionsPage page(ReadOptionParts::All());
  ReadOptions o;
  o.cacheMiB = 300;
  o.fullCapacity = false;
  page.Show(o);
  // The text goes in through the spin box's inner line edit because setValue clamps to the range
  // and could produce neither an empty field nor 2000.
  page.cache->findChild<QLineEdit*>()->clear();
  EXPECT_FALSE(page.Values(o).has_value()) << "an empty field is no value, not the last one";
  page.cache->findChild<QLineEdit*>()->setText(QStringLiteral("2000"));
  EXPECT_FALSE(page.Values(o).has_value()) << "the field holds up to 1024";

  page.Show(ReadOptions{});
  // The base still holds 300 and false, so getting the defaults back proves that the controls win
  // over the base.
  const auto values = page.Values(o);
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(*values, ReadOptions{});
}

TEST(ReadOptionsPageTest, AToolWithTheRetriesOnlyKeepsItsOtherValues) {
  ReadOptionsPage page(ReadOptionParts{});
  EXPECT_EQ(page.cache, nullptr);
  EXPECT_EQ(page.fullCapacity, nullptr);
  EXPECT_EQ(page.lowestSpeed, nullptr);
  framework::TextTable texts;
  page.AddTexts(texts);
  EXPECT_EQ(texts.Entries().size(), 4u);
  texts.Apply(framework::Language());
  EXPECT_EQ(page.retry->text(), QStringLiteral("Retry to read bad sector"));

  ReadOptions base;
  // These two have no control on this page; they survive only if Values starts from the base it is
  // given.
  base.cacheMiB = 7;
  base.lowestSpeed = true;
  page.blank->setChecked(true);
  const auto values = page.Values(base);
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ(values->cacheMiB, 7);
  EXPECT_TRUE(values->lowestSpeed);
  EXPECT_TRUE(values->blank);
}

}  // namespace
}  // namespace recorder
