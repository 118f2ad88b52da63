#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/logger.h"
#include "core/threads.h"

namespace {

// While one thread holds a block, the lines of others wait and then come at depth 0.
TEST(KLoggerThreads, BlocksOfDifferentThreadsNeverInterleave) {
  constexpr int kThreads = 4;
  constexpr int kBlocks = 50;
  KLogger log;
  KBarrier start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::u16string name(1, static_cast<char16_t>(u'a' + t));
      start.Wait();
      for (int i = 0; i < kBlocks; ++i) {
        KLogBlock block(log, name);
        log.Line(name);
        log.NameValue(name, i);
        log.Line(u"plain");
      }
    });
  }
  for (auto& thread : threads) thread.join();

  // Every title is followed by exactly its own three lines.
  const std::u16string text = log.Contents();
  std::vector<std::u16string> lines;
  for (size_t at = 0, end; (end = text.find(u"\r\n", at)) != std::u16string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), size_t{kThreads * kBlocks * 4});
  for (size_t i = 0; i < lines.size(); i += 4) {
    ASSERT_GE(lines[i].size(), 10u);
    const char16_t name = lines[i].back();
    EXPECT_EQ(lines[i][8], u' ') << "a title carries the time";
    EXPECT_EQ(lines[i + 1], std::u16string(u"\t") + name);
    EXPECT_TRUE(lines[i + 2].starts_with(std::u16string(u"\t") + name + u" : "));
    EXPECT_EQ(lines[i + 3], u"\tplain");
  }
}

TEST(KLoggerThreads, AClosedBlockLetsOthersWriteAgain) {
  KLogger log;
  ASSERT_TRUE(log.BeginBlock(u"Held"));
  log.SetLevel(5);  // a changed level does not keep the block open
  log.EndBlock();
  log.SetLevel(1);
  std::thread([&] { log.Line(u"other thread"); }).join();
  EXPECT_NE(log.Contents().find(u"other thread"), std::u16string::npos);
}

}  // namespace
