/*
 * Checks that constructing a CDIB refreshes the flag from the processor, and that a pinned value
 * survives it.
 */
#include "framework/image/MmxFlag.h"

#include <gtest/gtest.h>

#include "framework/image/CDIB.h"
#include "platform/base/Cpu.h"

namespace {

TEST(MmxFlag, FollowsTheProcessorUnlessATestPinsIt) {
  int processor = IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE) ? 1 : 0;
  ForceMmxAvailable(-1);
  {
    CDIB dib;
    EXPECT_EQ(CDIB::IsMMX(), processor);
  }
  // The opposite of the processor's answer, so a lost pin would show.
  ForceMmxAvailable(1 - processor);
  {
    CDIB dib;  // a constructor asks again, and the pin holds
    EXPECT_EQ(GetMmxAvailable(), 1 - processor);
  }
  ForceMmxAvailable(-1);
  EXPECT_EQ(GetMmxAvailable(), processor);
}

}  // namespace
