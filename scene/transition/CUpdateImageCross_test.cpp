/*
 * Checks the rule-shaped fade first as plain arithmetic on MapValue, then as drawn pixels in a
 * 32-bit and a 16-bit format, each with MMX forced off and on. Frames are placed at the start, at
 * the midpoint, one step before the end and at the end.
 */
#include "scene/transition/CUpdateImageCross.h"

#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

class ImageCrossTest : public World {};

TEST_F(ImageCrossTest, TheMapFollowsTheRuleThenGoesToTheNewPicture) {
  // At 511 every rule value maps to 254 or 255; only 255 maps to 255.
  for (int r = 0; r < 256; ++r) {
    // (255 * 255 + r) >> 8 reaches 255 only when r is 255, because 65025 + 255 = 65280 = 255 *
    // 256.
    EXPECT_EQ(CUpdateImageCross::MapValue(r, 511), r == 255 ? 255 : 254) << r;
    EXPECT_EQ(CUpdateImageCross::MapValue(r, 256), r) << r;
    EXPECT_EQ(CUpdateImageCross::MapValue(r, 128), r / 2) << r;
  }
  for (int code : {8888, 565}) {
    for (int mmx : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << code << " mmx " << mmx);
      ForceMmxAvailable(mmx);
      auto back = Make(code, 0, 0, 0), oldPicture = Make(code, 250, 0, 60), newPicture = Make(code, 0, 180, 250);
      // In the first 256 columns the rule value equals x, so a sampled column names its own rule
      // value.
      auto rule = MakePlane(kW, kH, [](int x, int) { return x & 0xFF; });
      uint32_t o = Raw(*oldPicture, 0, 0), n = Raw(*newPicture, 0, 0);
      Owner owner;
      CUpdateImageCross cross;
      DWORD start = timeGetTime();
      // 1000 ms on the 512-step timing: step 1, factor 1.
      ASSERT_EQ(cross.Start<&Owner::Resume>(1000, rule.get(), back.get(), oldPicture.get(), newPicture.get(), &owner),
                0);
      EXPECT_EQ(cross.GetStep(), 1u);
      EXPECT_EQ(cross.GetFactor(), 1u);
      // No time has passed, so the position is 0, the map is all 0 and the old picture shows.
      m_app.GetTaskList().RunPhase(1);
      EXPECT_EQ(Raw(*back, 200, 0), o);
      Frame(256);
      for (int x : {0, 1, 100, 200, 255}) EXPECT_EQ(Raw(*back, x, 3), MaskOf(code, o, n, x)) << x;
      Frame(254);  // 510
      for (int x : {0, 200, 255}) {
        EXPECT_EQ(Raw(*back, x, 3), MaskOf(code, o, n, (255 * 254 + x * 2) >> 8)) << x;
      }
      EXPECT_EQ(owner.resumed, 0);
      Frame(1);
      EXPECT_EQ(owner.resumed, 1);
      EXPECT_EQ(owner.resumedAt - start, 511u);
      // The end shows the new picture exactly on both roads.
      EXPECT_EQ(Raw(*back, 0, 0), n);
      // Rule value 254 maps only to 254 at position 511, so an exact match here needs the plain
      // copy made by Finish.
      EXPECT_EQ(Raw(*back, 254, 599), n);
    }
  }
}

}  // namespace
