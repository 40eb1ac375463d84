/*
 * Checks the sliding gradient by map byte and by drawn pixel. The first test works out, for each
 * direction, where the gradient's corner must lie at a given step and compares sampled points
 * inside and outside it. The second follows one run from the left past the point where the
 * gradient has left the screen, up to the exact millisecond of the completion.
 */
#include "scene/transition/CUpdateImageCross_Direction.h"

#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

class DirectionTest : public World {};

// Rises from 0 to 255 across the width and shifts by one per row, so a gradient laid at a wrong x
// or y shows up in the samples.
int Gradient(int x, int y) { return (x * 255 / (kW - 1) + y) & 0xFF; }

TEST_F(DirectionTest, TheGradientSlidesInStepsOfEightPixels) {
  struct Case {
    int direction;
    // For 1000 ms the travel is 3 * 800 / 8 = 300 with step 1000 / 300 = 3 across, and 3 * 600 / 8
    // = 225 with step 4 down. A c of 25 is offset 200, which puts 200 gradient rows on the screen.
    DWORD travel, step, c;
  };
  // At a sixth of the travel the gradient is half on the screen, at a third it covers it.
  const Case cases[] = {{0, 300, 3, 50}, {0, 300, 3, 100}, {2, 300, 3, 50}, {2, 300, 3, 100},
                        {1, 225, 4, 25}, {1, 225, 4, 75},  {3, 225, 4, 25}, {3, 225, 4, 75}};
  auto gradient = MakePlane(kW, kH, Gradient);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "direction " << c.direction << " c " << c.c);
    auto back = Make(8888, 0, 0, 0), oldPicture = Make(8888, 255, 0, 0), newPicture = Make(8888, 0, 0, 255);
    Owner owner;
    CUpdateImageCross_Direction cross;
    ASSERT_EQ(cross.Start<&Owner::Resume>(1000, gradient.get(), back.get(), oldPicture.get(), newPicture.get(),
                                          c.direction, &owner),
              0);
    EXPECT_EQ(cross.GetTravel(), c.travel);
    EXPECT_EQ(cross.GetStep(), c.step);
    EXPECT_EQ(cross.GetFactor(), 1u);
    // With factor 1, c advances once per step milliseconds, so step * c lands exactly on the
    // wanted c.
    Frame(c.step * c.c);
    // Where the gradient's corner lies, and which side of it has been passed (255).
    int offset = static_cast<int>(8 * c.c);
    int gx = 0, gy = 0;
    if (c.direction == 0) gx = offset - kW;
    if (c.direction == 2) gx = kW - offset;
    if (c.direction == 1) gy = offset - kH;
    if (c.direction == 3) gy = kH - offset;
    for (int y : {0, 150, 299, 300, 301, 599}) {
      for (int x : {0, 1, 399, 400, 401, 799}) {
        int u = x - gx, v = y - gy;
        int expect;
        if (u >= 0 && u < kW && v >= 0 && v < kH) {
          expect = Gradient(u, v);
        } else if (c.direction == 0 || c.direction == 1) {
          // From the left or top the passed side lies before the corner; from the right or bottom
          // it lies beyond the gradient, so the two fills change places.
          expect = u < 0 || v < 0 ? 255 : 0;
        } else {
          expect = u < 0 || v < 0 ? 0 : 255;
        }
        ASSERT_EQ(cross.GetMap().GetRow(y)[x], expect) << x << ", " << y;
        EXPECT_EQ(Raw(*back, x, y), MaskOf(8888, 0xFF0000, 0x0000FF, expect)) << x << ", " << y;
      }
    }
  }
}

TEST_F(DirectionTest, FromTheLeftTheMapIsAllNewFromTwoThirdsOfTheTravelOnAndEndsAtIt) {
  auto gradient = MakePlane(kW, kH, Gradient);
  auto back = Make(565, 0, 0, 0), oldPicture = Make(565, 255, 0, 0), newPicture = Make(565, 0, 0, 255);
  Owner owner;
  CUpdateImageCross_Direction cross;
  DWORD start = timeGetTime();
  cross.Start<&Owner::Resume>(1000, gradient.get(), back.get(), oldPicture.get(), newPicture.get(), 0, &owner);
  Frame(600);  // c = 200: the gradient has left on the right
  for (int x : {0, 400, 799}) EXPECT_EQ(cross.GetMap().GetRow(300)[x], 255);
  EXPECT_EQ(Raw(*back, 799, 599), MaskOf(565, Raw(*oldPicture, 0, 0), Raw(*newPicture, 0, 0), 255));
  // 899 ms is still c = 299, one short of the travel; the next millisecond makes it 300.
  Frame(299);
  EXPECT_EQ(owner.resumed, 0);
  Frame(1);
  EXPECT_EQ(owner.resumed, 1);
  EXPECT_EQ(owner.resumedAt - start, 900u) << "300 steps of 3 ms";
  EXPECT_EQ(Raw(*back, 0, 0), Raw(*newPicture, 0, 0));
}

}  // namespace
