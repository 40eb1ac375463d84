/*
 * Tests the leaves through their public setters and by running phase 1 of the app's task list,
 * which calls OnDraw. The frame tests copy or read the leaf records around a phase and check
 * movement, turning, the ground line and the drawing order against values worked out separately.
 * Seeds are fixed so that the random spawns repeat, and several tests end with a count or flag
 * showing that the case they are about did occur.
 */
#include "scene/effect/CEasyLeaf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/app/CQBLApp.h"
#include "platform/base/Crt.h"
#include "scene/effect/testing/WeatherTestWorld.h"

namespace {

class LeafTest : public ::testing::Test {
 protected:
  void SetUp() override { SetApp(&m_app); }
  void TearDown() override {
    m_app.GetTaskList().RemoveAll();
    SetApp(nullptr);
  }
  // Three sheets of the script's sizes, each its own colour.
  bool Dress(CEasyLeaf& leaf) {
    // The widths are whole strips of the script's frames: 6 x 80 = 480, 8 x 80 = 640 and 8 x 112 =
    // 896.
    return m_display.Make(leaf.GetSprite(0), 480, 64, 0xC00000, 255) &&
           m_display.Make(leaf.GetSprite(1), 640, 80, 0x0000C0, 255) &&
           m_display.Make(leaf.GetSprite(2), 896, 48, 0xC0C0C0, 255);
  }

  CQBLApp m_app;
  weather_test::Display m_display{8888};
};

TEST_F(LeafTest, SpriteEntriesRefuseBadIndicesAndFrameCounts) {
  CEasyLeaf leaf;
  struct Case {
    int index, width, height, frames, delay, stored;
  };
  // The last row stores into entry 2 right after a refusal there, so a refused call must not block
  // a later good one.
  const Case cases[] = {{0, 80, 64, 6, 4, 1}, {4, 10, 10, 1, 0, 1}, {-1, 80, 64, 6, 4, 0}, {5, 80, 64, 6, 4, 0},
                        {1, 80, 80, 0, 5, 0}, {2, 112, 48, -3, 6, 0}, {2, 112, 48, 8, 6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.index << ", " << c.frames);
    // For an index outside 0..4 the getter answers with entry 0, so the refused rows -1 and 5
    // check that entry 0 still has its 6 frames.
    CEasyLeaf::SpriteEntry before = leaf.GetSpriteEntry(c.index);
    EXPECT_EQ(leaf.SetSprite(c.index, c.width, c.height, c.frames, c.delay), c.stored);
    CEasyLeaf::SpriteEntry now = leaf.GetSpriteEntry(c.index);
    if (c.stored) {
      EXPECT_EQ(now.width, c.width);
      EXPECT_EQ(now.height, c.height);
      EXPECT_EQ(now.frames, c.frames);
      EXPECT_EQ(now.delay, c.delay);
    } else {
      EXPECT_EQ(now.frames, before.frames);
      EXPECT_GE(now.frames, 1);
    }
  }
  leaf.Reset(nullptr, 0);
  for (int i = 0; i < CEasyLeaf::kSprites; ++i) {
    CEasyLeaf::SpriteEntry e = leaf.GetSpriteEntry(i);
    EXPECT_EQ(e.width, 64);
    EXPECT_EQ(e.height, 64);
    EXPECT_EQ(e.frames, 1);
    EXPECT_EQ(e.delay, 0);
  }
}

TEST_F(LeafTest, ParamsAreClampedAndNotANumberIsRefused) {
  CEasyLeaf leaf;
  // All but the speed and spin lie outside their limits: the count drops to 1999, -30 degrees
  // wraps to 330, the spread and first percentage rise to 1, and the drawing percentage and drift
  // drop to 100.
  leaf.SetParams(5000, -30, 2.5, 0, 0, 250, 1000.0, 0.5);
  EXPECT_EQ(leaf.GetCount(), 1999);
  EXPECT_EQ(leaf.GetDirection(), 330);
  EXPECT_EQ(leaf.GetSpeed(), 2.5);
  EXPECT_EQ(leaf.GetSpread(), 1);
  EXPECT_EQ(leaf.GetFirstPercent(), 1);
  EXPECT_EQ(leaf.GetDrawPercent(), 100);
  EXPECT_EQ(leaf.GetDrift(), 100.0);
  EXPECT_EQ(leaf.GetSpin(), 0.5);
  EXPECT_EQ(leaf.GetGroundLine(), 1);
  EXPECT_EQ(leaf.GetGroundY(), 300);
  EXPECT_EQ(leaf.SetSpeed(NAN), 0);
  EXPECT_EQ(leaf.SetSpeed(-INFINITY), 0);
  EXPECT_EQ(leaf.SetSpin(INFINITY), 0);
  // Unlike speed and spin, a bad drift is not refused but replaced by 0, so the 100 stored above
  // does not survive.
  leaf.SetDrift(NAN);
  leaf.SetDrift(-3.0);
  EXPECT_EQ(leaf.GetSpeed(), 2.5);
  EXPECT_EQ(leaf.GetSpin(), 0.5);
  EXPECT_EQ(leaf.GetDrift(), 0.0);
  // Percentages, drift and spin come from the script constants, not from the record, and replace
  // the 1, 100 and 0.5 left from above.
  leaf.SetFromRecord(WeatherEffectRecord{1, 300, 5, 10, 10});
  EXPECT_EQ(leaf.GetDrawPercent(), 80);
  EXPECT_EQ(leaf.GetFirstPercent(), 50);
  EXPECT_EQ(leaf.GetSpin(), 0.2);
  EXPECT_EQ(leaf.GetDrift(), 0.0);
}

// Each leaf moves exactly once a frame, far bands first, even when its depth drifts or it is
// spawned into a later band; and a leaf at the deepest band keeps falling.
TEST_F(LeafTest, EveryLeafStepsOnceAFrameAndDeepLeavesDoNotFreeze) {
  auto target = m_display.Surface(800, 600, 0, 0);
  ASSERT_TRUE(target);
  CEasyLeaf leaf;
  ASSERT_TRUE(Dress(leaf));
  // Drift 100 becomes 20 a frame, so a leaf at depth 0 enters band 2 after one step and is held
  // just under 100 by its fifth. It is set before Start because a leaf takes its drift when
  // spawned, and Start prefills here.
  leaf.SetParams(1999, 10, 2.0, 20, 50, 80, 100.0, 3.0);
  crt::srand(21);
  leaf.Start(target.get(), CEasyWeather::kPriority, 1, 1);
  leaf.SetScriptSprites();
  CMathTable math;
  int deepMoved = 0;
  for (int frame = 0; frame < 12; ++frame) {
    std::vector<CEasyLeaf::Leaf> before;
    for (int i = 0; i < 1999; ++i) before.push_back(leaf.GetLeaf(i));
    m_app.GetTaskList().RunPhase(1);
    for (int i = 0; i < 1999; ++i) {
      const CEasyLeaf::Leaf& b = before[i];
      const CEasyLeaf::Leaf& a = leaf.GetLeaf(i);
      ASSERT_LT(a.depth, 100.0);
      // Leaves that waited, were spawned or left the picture during this frame are passed over;
      // the others must have moved by one step.
      if (!b.active || b.startDelay > 0 || !a.active) continue;
      // Step moves a leaf before refreshing its speed factor, so the factor from before the frame
      // applies: depth 50 gives 2 + 6 = 8 pixels. A second step in the same frame would break the
      // equality below.
      CMathTable::Polar unit = math.GetPolar(b.direction, 2.0 + b.speedFactor);
      ASSERT_DOUBLE_EQ(a.x, b.x + unit.x) << i;
      ASSERT_DOUBLE_EQ(a.y, b.y + unit.y) << i;
      ASSERT_NEAR(a.spinAngle, std::fmod(b.spinAngle + 3.0, 1024.0), 1e-9);
      if (b.depth >= 99.0) ++deepMoved;
    }
  }
  // Without leaves at depth 99 or more, the loop would say nothing about the deepest band.
  EXPECT_GT(deepMoved, 0);
}

TEST_F(LeafTest, AStepFollowsItsFramesAndTheGroundLine) {
  auto target = m_display.Surface(800, 600, 0, 0);
  ASSERT_TRUE(target);
  CEasyLeaf leaf;
  ASSERT_TRUE(Dress(leaf));
  crt::srand(4);
  // Without prefill no leaf is spawned inside Start, so all of them are spawned by later frames
  // and find the script's sheet entries in place.
  leaf.Start(target.get(), CEasyWeather::kPriority, 0, 1);
  leaf.SetScriptSprites();
  leaf.SetParams(1999, 0, 6.0, 30, 50, 80, 0.0, 0.2);
  bool below = false;
  for (int frame = 0; frame < 240; ++frame) {
    m_app.GetTaskList().RunPhase(1);
    for (int i = 0; i < 1999; ++i) {
      const CEasyLeaf::Leaf& l = leaf.GetLeaf(i);
      if (!l.active) continue;
      ASSERT_GE(l.frame, 0);
      ASSERT_LT(l.frame, l.frameCount);
      ASSERT_GE(l.spinAngle, 0.0);
      ASSERT_LT(l.spinAngle, 1024.0);
      int sunk = static_cast<int>(l.y) - 300;
      // No leaf stays that far below the line for its depth.
      ASSERT_FALSE(sunk > 0 && sunk * 50 / 468 > l.depth) << i;
      below = below || sunk > 0;
    }
  }
  EXPECT_TRUE(below);
  // Spawned after SetScriptSprites, leaves take their sheet's frames.
  int six = 0;
  for (int i = 0; i < 1999; ++i) {
    const CEasyLeaf::Leaf& l = leaf.GetLeaf(i);
    if (l.active && l.index == 0 && l.frameCount == 6) ++six;
  }
  EXPECT_GT(six, 0);
}

// The frame against the leaves drawn by hand from their states before it: far bands first,
// each band in index order, gives the same picture; plain index order does not.
TEST_F(LeafTest, NearLeavesAreDrawnOverFarOnes) {
  auto target = m_display.Surface(800, 600, 0, 0);
  auto byBand = m_display.Surface(800, 600, 0, 0);
  auto byIndex = m_display.Surface(800, 600, 0, 0);
  ASSERT_TRUE(target && byBand && byIndex);
  CEasyLeaf leaf;
  ASSERT_TRUE(Dress(leaf));
  crt::srand(8);
  leaf.Start(target.get(), CEasyWeather::kPriority, 1, 1);
  leaf.SetScriptSprites();
  // No drift and 100 percent keep the sum simple: a leaf is drawn at its truncated depth plus 1
  // percent. The leaves still move at speed 0 through their depth factor, but only after being
  // drawn, so the copies taken next hold the drawn positions.
  leaf.SetParams(600, 0, 0.0, 40, 50, 100, 0.0, 0.0);
  std::vector<CEasyLeaf::Leaf> before;
  for (int i = 0; i < 600; ++i) before.push_back(leaf.GetLeaf(i));
  m_app.GetTaskList().RunPhase(1);

  // Mirrors the RotateBlt call in Step, with the sheet entry read at drawing time as there.
  auto draw = [&](CDirectDrawSurface* into, const CEasyLeaf::Leaf& l) {
    CEasyLeaf::SpriteEntry e = leaf.GetSpriteEntry(l.index);
    int s = static_cast<int>(l.depth) * 100 / 100 + 1;
    into->RotateBlt(static_cast<int>(l.x), static_cast<int>(l.y), leaf.GetSprite(l.index), l.frame * e.width, 0,
                    e.width, e.height, static_cast<int>(l.spinAngle), static_cast<float>(s * 1024 / 100));
  };
  for (int band = 0; band < 10; ++band) {
    for (const CEasyLeaf::Leaf& l : before) {
      if (static_cast<int>(l.depth) / 10 == band) draw(byBand.get(), l);
    }
  }
  for (const CEasyLeaf::Leaf& l : before) draw(byIndex.get(), l);
  std::vector<BYTE> frame = weather_test::Bytes(*target);
  EXPECT_EQ(frame, weather_test::Bytes(*byBand));
  // Shows that leaves of different bands do overlap here, so the match above depends on the order.
  EXPECT_NE(frame, weather_test::Bytes(*byIndex));
  // Compared with a blank surface, so that two empty pictures cannot pass as a match.
  EXPECT_GT(weather_test::Changed(*target, weather_test::Bytes(*m_display.Surface(800, 600, 0, 0))), 1000);
}

}  // namespace
