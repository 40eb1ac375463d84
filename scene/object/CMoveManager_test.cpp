// The interpolation on hand-worked points, the stepping of each kind of mover frame by frame,
// the shake with the game's generator and the friction table.
#include "scene/object/CMoveManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/base/Crt.h"

namespace {

// The two axes of a row often carry different curves, so a single call also shows that one axis
// does not leak into the other.
TEST(CMoveManager, GetPosOnHandWorkedPoints) {
  struct Case {
    int step, count, x0, y0, x1, y1, curveX, curveY;
    int wantX, wantY;
  };
  // In the last row the distance is 4294967295; half of it, cut to 2147483647 and added to
  // INT_MIN, gives -1.
  const Case cases[] = {
      {5, 10, 0, 0, 100, 100, 0, 0, 50, 50},
      {5, 10, 0, 0, 100, 100, 1, 0, 25, 50},
      {5, 10, 0, 0, 100, 100, 2, 0, 75, 50},
      {5, 10, 0, 0, 100, 100, 2, 1, 75, 25},
      {1, 2, 0, 0, -7, -7, 0, 0, -3, -3},     // toward zero, not -4
      {1, 3, 10, 20, 0, 0, 1, 2, 9, 9},        // 10 - trunc(10/9) = 9; 20 - trunc(20 - 20 x 4/9) = 9
      {10, 10, 0, 0, 100, 100, 0, 0, 0, 0},    // at the count: the caller takes the end value
      {11, 10, 3, 3, 100, 100, 0, 0, 0, 0},
      {0, 0, 3, 3, 100, 100, 0, 0, 0, 0},
      {0, 10, 7, -4, 100, 100, 2, 1, 7, -4},   // step 0 is the start on every curve
      // Products past 32 bits: d x step and count x count.
      {50000, 100000, 0, 0, 2000000000, -2000000000, 0, 0, 1000000000, -1000000000},
      {50000, 100000, 0, 0, 2000000000, 2000000000, 1, 2, 500000000, 1500000000},
      {1, 2, INT_MIN, 0, INT_MAX, 0, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    POINT p = CMoveManager::GetPos(c.step, c.count, c.x0, c.y0, c.x1, c.y1, c.curveX, c.curveY);
    EXPECT_EQ(p.x, c.wantX) << "step " << c.step << " of " << c.count << " curve " << c.curveX;
    EXPECT_EQ(p.y, c.wantY) << "step " << c.step << " of " << c.count << " curve " << c.curveY;
  }
  // Both halves are cut toward zero: -3.5 becomes -3 and 4.5 becomes 4.
  POINT linear = CMoveManager::GetLinearPos(1, 2, 0, 0, -7, 9);
  EXPECT_EQ(linear.x, -3);
  EXPECT_EQ(linear.y, 4);
}

TEST(CMoveManager, EaseCurves) {
  EXPECT_DOUBLE_EQ(CMoveManager::EaseIn(5, 10, 100.0), 25.0);
  EXPECT_DOUBLE_EQ(CMoveManager::EaseOut(5, 10, 100.0), 75.0);
  // A negative distance keeps its sign: -16 x 9 / 16 is -9.
  EXPECT_DOUBLE_EQ(CMoveManager::EaseIn(3, 4, -16.0), -9.0);
  // Three of four steps are left, so 16 - 16 x 9 / 16 is 7.
  EXPECT_DOUBLE_EQ(CMoveManager::EaseOut(1, 4, 16.0), 7.0);
  EXPECT_DOUBLE_EQ(CMoveManager::EaseIn(4, 4, 16.0), 16.0);
  EXPECT_DOUBLE_EQ(CMoveManager::EaseOut(9, 4, 16.0), 16.0);
  EXPECT_DOUBLE_EQ(CMoveManager::EaseIn(100000, 200000, 8.0), 2.0) << "squares past 32 bits";
}

TEST(CMoveManager, ACountOfNShowsTheStartInFrameOneAndTheEndInFrameNPlusOne) {
  // With a count of 0 there is no start frame: the first call already lands on the end, which is
  // why the start is checked only for n > 0.
  for (int n : {0, 1, 3}) {
    MoverRecord mover;
    mover.fromX = 10;
    mover.fromY = 40;
    mover.toX = 40;
    mover.toY = 10;
    mover.stepCount = n;
    mover.active = 1;
    int x = -1, y = -1, frames = 0;
    int firstX = 0, firstY = 0;
    // The call that ends the mover still returns 1; the next one returns 0 and leaves the loop, so
    // the frames counted are n + 1.
    while (CMoveManager::Step(&mover, MoverKind::kCurve, &x, &y)) {
      if (++frames == 1) {
        firstX = x;
        firstY = y;
      }
      // Keeps a mover that fails to stop from looping forever.
      ASSERT_LE(frames, n + 1);
    }
    EXPECT_EQ(frames, n + 1) << "count " << n;
    if (n > 0) {
      EXPECT_EQ(firstX, 10);
      EXPECT_EQ(firstY, 40);
    }
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(mover.active, 0);
  }
}

TEST(CMoveManager, TheLinearKindMovesXAndLeavesY) {
  MoverRecord alpha;
  alpha.fromX = 0;
  alpha.toX = 255;
  // Both y ends are 99 while the caller's y is 7, so a write to y by this kind would show.
  alpha.fromY = 99;
  alpha.toY = 99;
  alpha.stepCount = 2;
  alpha.active = 1;
  int values[3], y = 7;
  // Three calls for a count of 2: the start, then 255 x 1 / 2 cut to 127, then the end.
  for (int& v : values) ASSERT_EQ(CMoveManager::Step(&alpha, MoverKind::kLinear, &v, &y), 1);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 127);
  EXPECT_EQ(values[2], 255);
  EXPECT_EQ(y, 7);
  int x = 5;
  EXPECT_EQ(CMoveManager::Step(&alpha, MoverKind::kLinear, &x, &y), 0) << "an ended mover does nothing";
  EXPECT_EQ(x, 5);
  EXPECT_EQ(CMoveManager::Step(nullptr, MoverKind::kLinear, &x, &y), 0);
}

TEST(CMoveManager, ARandomShakeAlternatesZeroAndAnOffsetWithinTheAmplitude) {
  // A fixed seed makes the run repeatable, so that seeing both signs does not depend on luck.
  crt::srand(12345);
  MoverRecord shake;
  shake.fromX = 8;
  shake.fromY = 0;
  shake.stepCount = 40;
  shake.active = 1;
  int x = 0, y = 3;
  bool sawNegative = false, sawPositive = false;
  // The steps run from 0 to 39 and stay below the count of 40, so the end value does not cut in
  // here.
  for (int frame = 0; frame < 40; ++frame) {
    ASSERT_EQ(CMoveManager::Step(&shake, MoverKind::kShake, &x, &y), 1);
    if (frame % 2 == 0) {
      EXPECT_EQ(x, 0) << "frame " << frame;
      EXPECT_EQ(y, 0) << "even steps zero both axes";
      y = 3;
    } else {
      // The lower bound is 1, not 0, because 8 - r1 % 8 cannot reach 0.
      EXPECT_GE(std::abs(x), 1);
      EXPECT_LE(std::abs(x), 8);
      EXPECT_EQ(y, 3) << "an axis of amplitude 0 keeps its offset";
      (x < 0 ? sawNegative : sawPositive) = true;
    }
  }
  EXPECT_TRUE(sawNegative && sawPositive);
  // The offsets follow the generator: the same seed gives the same run.
  crt::srand(12345);
  // Two draws in the order the shake takes them: the first gives the size, the second the sign.
  int r1 = crt::rand(), r2 = crt::rand();
  int want = 8 - r1 % 8;
  crt::srand(12345);
  MoverRecord again;
  again.fromX = 8;
  again.stepCount = 5;
  again.active = 1;
  // Step 1 is odd, so the very first call draws an offset.
  again.step = 1;
  ASSERT_EQ(CMoveManager::Step(&again, MoverKind::kShake, &x, &y), 1);
  EXPECT_EQ(x, r2 % 2 == 0 ? -want : want);
}

TEST(CMoveManager, ASineShakeFollowsItsPhaseAndEndsOnTheEndOffsets) {
  MoverRecord shake;
  shake.shakeMode = 1;
  shake.fromX = 10;
  shake.fromY = 4;
  shake.phaseStepX = 3.14159265358979 / 2;
  shake.phaseStepY = 3.14159265358979 / 2;
  // Y starts a quarter turn ahead of x, so one axis is at its peak while the other crosses zero.
  shake.phaseY = 3.14159265358979 / 2;
  shake.stepCount = 2;
  shake.active = 1;
  int x = 0, y = 0;
  CMoveManager::Step(&shake, MoverKind::kShake, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 4);
  CMoveManager::Step(&shake, MoverKind::kShake, &x, &y);
  // The sine has to come out as exactly 1.0 here, since anything below would be cut to 9.
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
  // The third call finds the step at the count of 2, so the end offsets replace the sine.
  CMoveManager::Step(&shake, MoverKind::kShake, &x, &y);
  EXPECT_EQ(x, 0) << "the end offsets";
  EXPECT_EQ(shake.active, 0);
}

TEST(CMoveManager, ApplyFriction) {
  struct Case {
    double in, want;
  };
  // 1.1 is the edge of the rule: 1.0 still has a whole part and is kept, and one more call would
  // take it to 0.
  const Case cases[] = {{1.05, 0.0}, {5.3, 5.2}, {-3.3, -3.2}, {-1.05, 0.0}, {0.5, 0.5},
                        {0.9, 0.9},  {-0.9, -0.9}, {0.0, 0.0}, {1.1, 1.0}, {2.0, 1.9}};
  for (const Case& c : cases) EXPECT_NEAR(CMoveManager::ApplyFriction(c.in), c.want, 1e-12) << c.in;
}

TEST(CMoveManager, MotionMovesThenSlowsOnlyTheAxesWithFriction) {
  MotionRecord motion;
  // Set before InitMotion, to show that starting a motion does not clear it.
  motion.frictionX = 1;
  CMoveManager::InitMotion(&motion, 10, 20, 3.5, -2.5);
  EXPECT_EQ(motion.active, 1);
  EXPECT_EQ(motion.frictionX, 1) << "the flags stay";
  CMoveManager::StepMotion(&motion);
  // The move uses the full 3.5; friction lowers the velocity to 3.4 only for the next frame.
  EXPECT_DOUBLE_EQ(motion.x, 13.5);
  EXPECT_DOUBLE_EQ(motion.y, 17.5);
  EXPECT_NEAR(motion.velocityX, 3.4, 1e-12);
  EXPECT_DOUBLE_EQ(motion.velocityY, -2.5);
}

TEST(CMoveManager, Names) {
  CMoveManager manager;
  EXPECT_EQ(manager.GetClassNameText(), "CMoveManager");
}

}  // namespace
