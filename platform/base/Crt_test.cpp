/*
 * Checks the generator's first values for seed 1, that reseeding repeats the sequence, and the
 * range of results.
 */
#include "platform/base/Crt.h"

#include <gtest/gtest.h>

namespace {

TEST(Crt, ClassicGeneratorSequence) {
  crt::srand(1);
  // The first value by hand: 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41.
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(crt::rand(), e);
  crt::srand(12345);
  int first = crt::rand();
  crt::srand(12345);
  EXPECT_EQ(crt::rand(), first);
  for (int i = 0; i < 1000; ++i) {
    int r = crt::rand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, crt::RAND_MAX_VALUE);
  }
}

}  // namespace
