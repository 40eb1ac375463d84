/*
 * Checks the iris and the sweep at three depths: the plain arithmetic of Level and MaskValue, the
 * real running time of each mode, and the pixels of a frame in mid-run. The pixel tests recompute
 * the expected weight from the same effect tables and the same two functions, so they check how
 * OnDraw picks pattern values and blends, while the first test pins the numbers themselves.
 */
#include "scene/transition/CUpdateCircle.h"

#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

class CircleTest : public World {};

TEST_F(CircleTest, LevelsAndMaskBytes) {
  EXPECT_EQ(CUpdateCircle::Level(0, 0, 1000), 0);
  // 999 * 1024 / 1000 is 1022.98, rounded down to 1022, so the level reaches its end exactly at
  // the full duration and not a millisecond before.
  EXPECT_EQ(CUpdateCircle::Level(0, 999, 1000), 1022);
  EXPECT_EQ(CUpdateCircle::Level(0, 1000, 1000), 1023);
  EXPECT_EQ(CUpdateCircle::Level(1, 0, 1000), -512);
  EXPECT_EQ(CUpdateCircle::Level(1, 1499, 1000), 1022);
  // 1500 * 1024 / 1000 = 1536, less 512 is 1024, which the cap brings to 1023.
  EXPECT_EQ(CUpdateCircle::Level(1, 1500, 1000), 1023);
  // 32-bit arithmetic kept to 22 bits: 4096 ms of a 1 ms run wraps to level 0.
  EXPECT_EQ(CUpdateCircle::Level(0, 4096, 1), 0);
  EXPECT_EQ(CUpdateCircle::MaskValue(-5), 0);
  EXPECT_EQ(CUpdateCircle::MaskValue(511), 0);
  EXPECT_EQ(CUpdateCircle::MaskValue(512), 0);
  EXPECT_EQ(CUpdateCircle::MaskValue(514), 1);
  EXPECT_EQ(CUpdateCircle::MaskValue(1023), 255);
  EXPECT_EQ(CUpdateCircle::MaskValue(5000), 255);
}

TEST_F(CircleTest, TheIrisRunsItsDurationAndTheSweepOneAndAHalf) {
  struct Case {
    int mode;
    DWORD real;
  };
  // Mode 7 stands for the values other than 1, which run as the iris.
  for (Case c : {Case{0, 1000}, Case{1, 1500}, Case{7, 1000}}) {
    SCOPED_TRACE(c.mode);
    auto back = Make(8888, 0, 0, 0), oldPicture = Make(8888, 255, 0, 0), newPicture = Make(8888, 0, 0, 255);
    Owner owner;
    CUpdateCircle circle;
    DWORD start = timeGetTime();
    ASSERT_EQ(circle.Start<&Owner::Resume>(1000, c.mode, back.get(), oldPicture.get(), newPicture.get(), &owner), 0);
    // One millisecond short of the end must not complete the run; the next one must.
    Frame(c.real - 1);
    EXPECT_EQ(owner.resumed, 0);
    Frame(1);
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_EQ(owner.resumedAt - start, c.real);
  }
}

TEST_F(CircleTest, TheIrisOpensFromTheCentreInBlocksOfFour) {
  for (int code : {8888, 565}) {
    SCOPED_TRACE(code);
    auto back = Make(code, 0, 0, 0), oldPicture = Make(code, 255, 0, 0), newPicture = Make(code, 0, 0, 255);
    uint32_t o = Raw(*oldPicture, 0, 0), n = Raw(*newPicture, 0, 0);
    const int16_t* ring = GetEffectTable().RingPattern();
    Owner owner;
    CUpdateCircle circle;
    circle.Start<&Owner::Resume>(1000, 0, back.get(), oldPicture.get(), newPicture.get(), &owner);
    Frame(100);
    // 100 * 1024 / 1000 gives level 102.
    int level = CUpdateCircle::Level(0, 100, 1000);
    // The centre block has begun, the corners have not; each block takes its corner's value.
    EXPECT_EQ(Raw(*back, 400, 300), MaskOf(code, o, n, CUpdateCircle::MaskValue(ring[300 * kW + 400] + level)));
    EXPECT_EQ(Raw(*back, 403, 303), Raw(*back, 400, 300));
    // Weight 0, which the MMX road takes one below the old picture.
    EXPECT_EQ(Raw(*back, 0, 0), MaskOf(code, o, n, 0));
    EXPECT_EQ(Raw(*back, 799, 599), MaskOf(code, o, n, 0));
    // These x are multiples of 4 and so block corners: the pixel read at (x + 2, 301) must carry
    // the weight of the corner (x, 300), not one of its own.
    for (int x : {100, 200, 380, 396}) {
      EXPECT_EQ(Raw(*back, x + 2, 301), MaskOf(code, o, n, CUpdateCircle::MaskValue(ring[300 * kW + x] + level)));
    }
    // A release ends it without drawing: the last frame stays.
    uint32_t shown = Raw(*back, 400, 300);
    circle.WndProc(nullptr, WM_LBUTTONUP, 0, 0);
    // Another 500 ms would lift the level from 102 to 614, so an unchanged centre pixel shows that
    // the skipping frame did not blend.
    Frame(500);
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_EQ(Raw(*back, 400, 300), shown);
  }
}

TEST_F(CircleTest, TheSweepGoesByAngle) {
  auto back = Make(8888, 0, 0, 0), oldPicture = Make(8888, 255, 0, 0), newPicture = Make(8888, 0, 0, 255);
  const int16_t* angle = GetEffectTable().AnglePattern();
  Owner owner;
  CUpdateCircle circle;
  circle.Start<&Owner::Resume>(1000, 1, back.get(), oldPicture.get(), newPicture.get(), &owner);
  Frame(900);
  // 900 * 1024 / 1000 = 921, less 512 gives level 409, well before the sweep's end at 1500 ms.
  int level = CUpdateCircle::Level(1, 900, 1000);
  // The sample points are block corners, so each pixel can be compared with its own pattern value.
  for (int y : {0, 100, 296, 500}) {
    for (int x : {0, 200, 400, 796}) {
      EXPECT_EQ(Raw(*back, x, y), MaskOf(8888, 0xFF0000, 0x0000FF, CUpdateCircle::MaskValue(angle[y * kW + x] + level)))
          << x << ", " << y;
    }
  }
}

}  // namespace
