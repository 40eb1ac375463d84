/*
 * Runs the snow on a test clock with flakes that count their phases and deletions in the fixture's
 * counters. The tests cover the 32 ms tick, the thinning out with its ownership of flakes, and the
 * transform.
 */
#include "scene/effect/CSnowEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/TestMode.h"

namespace {

// A flake that counts its phases into shared counters and its deletion.
struct CountingFlake : CSnowFlake {
  CountingFlake(int* updates, int* draws, int* deleted) : updates(updates), draws(draws), deleted(deleted) {
    SetHandler<&CountingFlake::Update>(0);
    SetHandler<&CountingFlake::Draw>(1);
  }
  // Counting in the destructor shows when the list really deletes a flake, as opposed to only
  // marking it ended.
  ~CountingFlake() override { *deleted += 1; }
  void Update() { *updates += 1; }
  void Draw() { *draws += 1; }
  int* updates;
  int* draws;
  int* deleted;
};

class SnowEffectTest : public ::testing::Test {
 protected:
  // The clock starts at 5000, far more than 32 ms after the initial last tick of 0, so the first
  // OnUpdate always ticks.
  void SetUp() override { platform::test::Enable(true, 5000); }
  void TearDown() override { platform::test::Enable(false); }
  int updates = 0, draws = 0, deleted = 0;
};

TEST_F(SnowEffectTest, UpdatesTickEvery32MsAndDrawsRunEveryFrame) {
  CSnowEffect snow;
  EXPECT_EQ(snow.IsActive(), 1);
  EXPECT_EQ(snow.GetVector(1).z, -2.0f);
  EXPECT_EQ(snow.GetValue(2), 10.0f);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(snow.AddFlake(std::make_unique<CountingFlake>(&updates, &draws, &deleted)), 0);
  }
  snow.OnUpdate();  // the first tick
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(draws, 3);
  // One millisecond short of the tick, so only the draw phase runs; the next single millisecond
  // completes it.
  platform::test::AdvanceClock(31);
  snow.OnUpdate();
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(draws, 6);
  platform::test::AdvanceClock(1);
  snow.OnUpdate();
  EXPECT_EQ(updates, 6);
  EXPECT_EQ(draws, 9);
  // An inactive snow returns before either phase, so the draws stop as well.
  snow.SetActive(0);
  platform::test::AdvanceClock(100);
  snow.OnUpdate();
  EXPECT_EQ(draws, 9);
}

TEST_F(SnowEffectTest, RemovalThinsOutOnlyFlakesNotKeptAndDeletesThem) {
  int kept = 0;
  {
    CSnowEffect snow;
    for (int i = 0; i < 5; ++i) {
      auto f = std::make_unique<CountingFlake>(&updates, &draws, &deleted);
      f->SetKeep(i % 2 == 0);  // flakes 0, 2, 4 kept
      ASSERT_EQ(snow.AddFlake(std::move(f)), 0);
    }
    // Asks for five, but only flakes 1 and 3 are not kept, so three removals stay outstanding.
    snow.RemoveFlakes(5);
    snow.OnUpdate();
    EXPECT_EQ(snow.CountFlakes(), 3);
    EXPECT_EQ(snow.GetToRemove(), 3);  // only two could go
    platform::test::AdvanceClock(40);
    // The ended flakes are deleted by the list in later runs, not in the update that marked them.
    snow.OnUpdate();
    platform::test::AdvanceClock(40);
    snow.OnUpdate();
    EXPECT_EQ(deleted, 2);
    kept = snow.CountFlakes();
    EXPECT_EQ(snow.AddFlake(nullptr), 1);
  }
  EXPECT_EQ(kept, 3);
  // Leaving the block destroyed the snow and with it the three kept flakes: 2 + 3.
  EXPECT_EQ(deleted, 5);
}

TEST_F(SnowEffectTest, TheTransformFollowsTheNegatedVectors) {
  CSnowEffect snow;
  snow.SetPosition(CVector3(3.0f, -4.0f, 5.0f));
  // The rotation starts with z at -2, so it is set to zero to leave the translation as the only
  // change.
  snow.SetRotation(CVector3(0.0f, 0.0f, 0.0f));
  snow.OnUpdate();
  CMatrix4 expected;
  expected.Identity();
  expected.TranslateXYZ(-3.0f, 4.0f, -5.0f);
  expected.RotateXYZ(0.0f, 0.0f, 0.0f);
  CMatrix4 moved = snow.GetTransform();
  CMatrix4 identity;
  identity.Identity();
  // The matrices are compared byte for byte, so the expected one is built by the same steps in the
  // same order.
  EXPECT_EQ(std::memcmp(&moved, &expected, sizeof moved), 0);
  EXPECT_NE(std::memcmp(&moved, &identity, sizeof moved), 0);
}

}  // namespace
