#pragma once
// The lines of a log as tests compare them: without their "\r\n", a leading time replaced by
// "T ", so that "T Burn done" stands for a timed line and "\tErrors : 3" for one in a block.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/logger.h"
#include "platform/text.h"

using LogLines = std::vector<std::string>;

inline LogLines Lines(const KLogger& log) {
  const std::string text = platform::text::Utf16ToUtf8(log.Contents());
  static const std::regex kTime("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9] ");
  LogLines lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "unterminated line";
    if (end == std::string::npos) break;
    lines.push_back(std::regex_replace(text.substr(start, end - start), kTime, "T ",
                                       std::regex_constants::format_first_only));
    start = end + 2;
  }
  return lines;
}
