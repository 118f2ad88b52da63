#pragma once
// The text of the KException VX_GENERAL_ERROR that an action throws, or "" when it throws
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "core/exception.h"
#include "platform/text.h"
#include "vxdata.h"

template <typename Action>
std::string ThrownText(Action action) {
  try {
    action();
  } catch (const KException& e) {
    EXPECT_EQ(e.Code(), VX_GENERAL_ERROR);
    return platform::text::Utf16ToUtf8(e.Message().GetWide());
  }
  return "";
}
