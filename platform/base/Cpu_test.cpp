#include "platform/base/Cpu.h"

#include <gtest/gtest.h>

namespace {

TEST(Cpu, FeaturesComeInTheirOrderAndUnknownOnesAreAbsent) {
  // A processor with a later extension has the earlier ones it builds on.
  if (IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE)) {
    EXPECT_TRUE(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE));
  }
  if (IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)) {
    EXPECT_TRUE(IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE));
    EXPECT_TRUE(IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE));
  }
  EXPECT_FALSE(IsProcessorFeaturePresent(9999));
}

}  // namespace
