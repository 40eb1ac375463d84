#include "scene/transition/CUpdateWater.h"

#include <cmath>

#include "scene/transition/testing/TransitionTestWorld.h"

namespace {

using namespace transition_test;

class WaterTest : public World {};

// The shift of the block at (x, y), straight from the wave's description: rings of 64 pixels
// of distance round the centre, 1024 phase units a wave, the strength scaling a sine of 0..254.
int ExpectedShift(int x, int y, int phase, int amplitude) {
  const double pi = 3.14159265358979323846;
  int distance = static_cast<int>(0.5 * std::hypot(y - kH / 2.0, kW / 2.0 - x)) * 32;
  int j = (distance + phase) & 1023;
  int wave = static_cast<int>((std::sin(j * 2 * pi / 1024) + 1) * 127);
  return amplitude * (wave - 128) / 255;
}

TEST_F(WaterTest, TheStrengthRisesAndFalls) {
  EXPECT_EQ(CUpdateWater::Amplitude(0), 0);
  EXPECT_EQ(CUpdateWater::Amplitude(1), 2);
  EXPECT_EQ(CUpdateWater::Amplitude(127), 254);
  EXPECT_EQ(CUpdateWater::Amplitude(128), 254);
  EXPECT_EQ(CUpdateWater::Amplitude(200), 110);
  EXPECT_EQ(CUpdateWater::Amplitude(255), 0);
}

TEST_F(WaterTest, BlocksAreShiftedAlongTheRings) {
  for (int code : {8888, 565}) {
    SCOPED_TRACE(code);
    // The same picture before and after, whose colour tells the column, so that the cross-fade
    // in the work surface (which the MMX road darkens by one) does too.
    auto back = Make(code, 0, 0, 0), picture = Make(code, 0, 0, 0), same = Make(code, 0, 0, 0),
         work = Make(code, 0, 0, 0);
    for (int x = 0; x < kW; ++x) {
      picture->FillRect(x, 0, 1, kH, (x & 31) << 3, (x >> 5) << 3, 0);
      same->FillRect(x, 0, 1, kH, (x & 31) << 3, (x >> 5) << 3, 0);
    }
    Owner owner;
    CUpdateWater water;
    DWORD start = timeGetTime();
    ASSERT_EQ(water.Start<&Owner::Resume>(3000, back.get(), picture.get(), same.get(), work.get(), &owner), 0);
    m_app.GetTaskList().RunPhase(1);
    EXPECT_EQ(Raw(*back, 5, 5), Colour(code, 0, 0, 0)) << "progress 0 draws nothing";
    // 3000 ms: step 11, factor 1; at 11 x 64 ms the opacity is 64 and the strength 128.
    Frame(11 * 64);
    int phase = -static_cast<int>((timeGetTime() - start) / 10);
    int shifted = 0;
    for (int y : {0, 100, 300, 420, 598}) {
      for (int x : {0, 2, 150, 400, 402, 650, 798}) {
        int sx = std::clamp(x + ExpectedShift(x, y, phase, 128), 0, kW - 2);
        EXPECT_EQ(water.Shift(x, y, phase, 128), ExpectedShift(x, y, phase, 128));
        EXPECT_EQ(Raw(*back, x, y), Raw(*work, sx, y)) << x << ", " << y;
        EXPECT_EQ(Raw(*back, x + 1, y + 1), Raw(*work, sx + 1, y)) << x << ", " << y;
        shifted += sx != x ? 1 : 0;
      }
    }
    EXPECT_GT(shifted, 10);
    // 3000 ms on the 256-step timing end at 2805.
    Frame(2804 - (timeGetTime() - start));
    EXPECT_EQ(owner.resumed, 0);
    Frame(1);
    EXPECT_EQ(owner.resumed, 1);
    EXPECT_EQ(owner.resumedAt - start, 2805u);
  }
}

TEST_F(WaterTest, TheEndShowsTheNewPicture) {
  auto back = Make(8888, 0, 0, 0), oldPicture = Make(8888, 255, 0, 0), newPicture = Make(8888, 0, 0, 255),
       work = Make(8888, 0, 0, 0);
  for (int x = 0; x < kW; x += 2) newPicture->FillRect(x, 0, 1, kH, 0, 255, 0);
  Owner owner;
  CUpdateWater water;
  water.Start<&Owner::Resume>(100, back.get(), oldPicture.get(), newPicture.get(), work.get(), &owner);
  Frame(128);
  EXPECT_EQ(owner.resumed, 1);
  for (int x : {0, 1, 2, 401, 799}) EXPECT_EQ(Raw(*back, x, 300), Raw(*newPicture, x, 300)) << x;
}

}  // namespace
