/*
 * Checks the moving soft edge against a separate calculation of the same blend, forward and
 * reversed, in a 32-bit and a 16-bit format. A second test checks how masks smaller and larger
 * than the screen are fitted. Both use a duration of 255 ms, so elapsed milliseconds and threshold
 * steps are the same number.
 */
#include "scene/transition/CUpdateMaskCross.h"

#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

// (g x from + (255 - g) x to) >> 8 on each channel as the format holds it.
uint32_t Edge(int code, uint32_t from, uint32_t to, int g) {
  uint32_t out = 0;
  // A 16-bit pixel is split by its channel masks and mixed at 5 or 6 bits; widening to 8 bits
  // first would round differently.
  if (blit_reference::Is16(code)) {
    for (const auto& c : blit_reference::Channels(code)) {
      uint32_t f = (from & c.mask) >> c.shift, t = (to & c.mask) >> c.shift;
      out |= ((g * f + (255 - g) * t) >> 8) << c.shift;
    }
    return out;
  }
  // Covers the three colour bytes only, so the result's top byte stays 0.
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t f = (from >> shift) & 0xFF, t = (to >> shift) & 0xFF;
    out |= ((g * f + (255 - g) * t) >> 8) << shift;
  }
  return out;
}

class MaskCrossTest : public World {};

TEST_F(MaskCrossTest, LowMaskValuesChangeFirstThroughSevenWeights) {
  for (int code : {8888, 565}) {
    for (int reverse : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << code << " reverse " << reverse);
      auto back = Make(code, 0, 0, 0), oldPicture = Make(code, 200, 100, 40), newPicture = Make(code, 0, 60, 240);
      // Column x holds mask value x up to 255, which lets the test pick a mask value by picking a
      // column.
      auto mask = MakePlane(kW, kH, [](int x, int) { return x & 0xFF; });
      uint32_t o = Raw(*oldPicture, 0, 0), n = Raw(*newPicture, 0, 0);
      Owner owner;
      CUpdateMaskCross cross;
      // 255 ms: the threshold is the elapsed time.
      ASSERT_EQ(cross.Start<&Owner::Resume>(255, mask.get(), back.get(), oldPicture.get(), newPicture.get(), reverse,
                                            &owner),
                0);
      Frame(100);
      // Normal: threshold 100, from the old to the new picture; reverse: 155, from the new to the old.
      int t = reverse ? 155 : 100;
      uint32_t from = reverse ? n : o, to = reverse ? o : n;
      EXPECT_EQ(Raw(*back, t, 0), to) << "at the threshold";
      // Mask value 3 lies far below both thresholds, so the pixel has fully gone to `to`.
      EXPECT_EQ(Raw(*back, 3, 0), reverse ? o : n);
      for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(CUpdateMaskCross::EdgeWeight(k), 36 * k);
        EXPECT_EQ(Raw(*back, t + k, 5), Edge(code, from, to, 36 * k));
      }
      // Eight above the threshold is the first value past the soft edge, and the pixel is still a
      // plain copy of `from`.
      EXPECT_EQ(Raw(*back, t + 8, 0), from);
      EXPECT_EQ(Raw(*back, 250, 599), reverse ? n : o);
      EXPECT_EQ(owner.resumed, 0);
      // 254 ms in all, one short of the duration, so the run must still be open.
      Frame(154);
      EXPECT_EQ(owner.resumed, 0);
      Frame(1);
      EXPECT_EQ(owner.resumed, 1) << "ends when the elapsed time reaches the duration";
      // Going forward, mask value 255 is still in the soft edge at threshold 254, so only the copy
      // in Finish makes it exact.
      EXPECT_EQ(Raw(*back, 255, 0), n);
      EXPECT_EQ(Raw(*back, 799, 599), n);
    }
  }
}

TEST_F(MaskCrossTest, ASmallMaskIsPaddedAndALargeOneCut) {
  for (int size : {1, 100, 1600}) {
    SCOPED_TRACE(size);
    auto back = Make(8888, 0, 0, 0), oldPicture = Make(8888, 255, 0, 0), newPicture = Make(8888, 0, 0, 255);
    auto mask = MakePlane(size, size, [](int, int) { return 200; });
    Owner owner;
    CUpdateMaskCross cross;
    ASSERT_EQ(cross.Start<&Owner::Resume>(255, mask.get(), back.get(), oldPicture.get(), newPicture.get(), 0, &owner),
              0);
    // Threshold 10: 200 is above the soft edge, which ends at 17, and 0 is below the threshold.
    Frame(10);
    // Inside the mask 200 is still far from the threshold; outside it the padding (0) has changed.
    EXPECT_EQ(Raw(*back, 0, 0), 0xFF0000u);
    // The far corner lies inside the mask only at size 1600; for 1 and 100 it is padding.
    EXPECT_EQ(Raw(*back, 799, 599), size >= kW ? 0xFF0000u : 0x0000FFu);
  }
}

}  // namespace
