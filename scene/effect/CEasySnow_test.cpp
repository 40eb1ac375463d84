/*
 * Tests the snow's settings, the loading of its pictures and the result of a single frame. The
 * fixture registers an app and supplies a display that makes the surfaces; started snow is then
 * driven by running phase 1 of the app's task list, which reaches OnDraw. Frame tests copy flakes
 * or pixels beforehand and compare them afterwards.
 */
#include "scene/effect/CEasySnow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/app/CQBLApp.h"
#include "platform/base/Crt.h"
#include "scene/effect/testing/WeatherTestWorld.h"
#include "scene/object/CObjectLoader.h"

namespace {

class SnowTest : public ::testing::Test {
 protected:
  void SetUp() override { SetApp(&m_app); }
  void TearDown() override {
    m_app.GetTaskList().RemoveAll();
    SetApp(nullptr);
  }
  CQBLApp m_app;
  weather_test::Display m_display{8888};
};

// Pictures by name from the test display; every other call fails.
class FlakeLoader : public CObjectLoader {
 public:
  explicit FlakeLoader(weather_test::Display* display) : m_display(display) {}
  int ReadFile(const char*, int, std::vector<BYTE>*) override { return 0; }
  int LoadSurface(const char* name, CDirectDrawSurface* surface) override {
    // Released before the name is checked, so a failed load leaves no earlier picture on the
    // surface.
    surface->Release();
    if (std::string(name) != "flake.bmp") return 0;
    return m_display->Make(surface, 10, 10, 0x808080, 255) ? 1 : 0;
  }
  int GreyFilter(CDirectDrawSurface*) override { return 0; }

 private:
  weather_test::Display* m_display;
};

TEST_F(SnowTest, DefaultsAndTheScriptsValues) {
  CEasySnow snow;
  EXPECT_EQ(snow.GetCount(), 1000);
  EXPECT_EQ(snow.GetSpread(), 5);
  EXPECT_EQ(snow.GetDrawPercent(), 20);
  EXPECT_EQ(snow.GetFirstPercent(), 50);
  // Each limit is crossed once, except by the speed: 725 folds to 5, spread 400 stops at 360, both
  // percentages rise from 0 to 1, and the negative count and drift become 0.
  snow.SetParams(-1, 725, 1.5, 400, 0, 0, -1.0);
  EXPECT_EQ(snow.GetCount(), 0);
  EXPECT_EQ(snow.GetDirection(), 5);
  EXPECT_EQ(snow.GetSpread(), 360);
  EXPECT_EQ(snow.GetFirstPercent(), 1);
  EXPECT_EQ(snow.GetDrawPercent(), 1);
  EXPECT_EQ(snow.GetDrift(), 0.0);
  // The draw percentage was left at 1 above, so the 20 expected below shows that the script's
  // constants are applied along with the record.
  snow.SetFromRecord(WeatherEffectRecord{1, 700, 3, 20, 8});
  EXPECT_EQ(snow.GetCount(), 700);
  EXPECT_EQ(snow.GetSpeed(), 3.0);
  EXPECT_EQ(snow.GetDirection(), 20);
  EXPECT_EQ(snow.GetSpread(), 8);
  EXPECT_EQ(snow.GetDrawPercent(), 20);
  EXPECT_EQ(snow.GetGroundLine(), 1);
}

TEST_F(SnowTest, SpritesComeThroughTheCallersLoader) {
  CEasySnow snow;
  FlakeLoader loader(&m_display);
  EXPECT_EQ(snow.LoadSprite(0, &loader, "flake.bmp"), 1);
  EXPECT_EQ(snow.GetSprite(0)->GetWidth(), 10);
  EXPECT_EQ(snow.LoadSprite(1, &loader, "missing.bmp"), 0);
  EXPECT_EQ(snow.GetSprite(1)->GetSurface(), nullptr);
  // The name is valid in these three calls, so the index or the null loader alone causes the
  // refusal.
  EXPECT_EQ(snow.LoadSprite(5, &loader, "flake.bmp"), 0);
  EXPECT_EQ(snow.LoadSprite(-1, &loader, "flake.bmp"), 0);
  EXPECT_EQ(snow.LoadSprite(2, nullptr, "flake.bmp"), 0);
  EXPECT_EQ(snow.GetSprite(5), nullptr);
}

TEST_F(SnowTest, WithoutTheFirstFlakeNothingIsDrawnOrMoved) {
  auto target = m_display.Surface(400, 300, 0x101010, 0);
  ASSERT_TRUE(target);
  CEasySnow snow;
  // Only the second picture exists. OnDraw tests the first one ahead of its loop, so flakes that
  // would use the second stay put as well.
  ASSERT_TRUE(m_display.Make(snow.GetSprite(1), 8, 8, 0x808080, 255));
  crt::srand(2);
  snow.Start(target.get(), CEasyWeather::kPriority, 1, 1);
  double y = snow.GetFlake(3).y;
  std::vector<BYTE> before = weather_test::Bytes(*target);
  m_app.GetTaskList().RunPhase(1);
  EXPECT_EQ(snow.GetFlake(3).y, y);
  EXPECT_EQ(weather_test::Bytes(*target), before);
}

TEST_F(SnowTest, FlakesAreAddedAtTheirSizeAndJitter) {
  auto target = m_display.Surface(800, 600, 0x000000, 0);
  ASSERT_TRUE(target);
  CEasySnow snow;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_display.Make(snow.GetSprite(i), 8, 8, 0x202020, 255));
  // Speed 0 leaves the speed factor as the whole step, and spread 1 holds every flake at direction
  // 0, so only y changes.
  snow.SetParams(80, 0, 0.0, 1, 50, 100, 0.0);
  crt::srand(6);
  snow.Start(target.get(), CEasyWeather::kPriority, 1, 1);
  // OnDraw draws a flake before moving it, so the pixels have to be compared with these earlier
  // positions and depths.
  std::vector<CEasySnow::Flake> before;
  for (int i = 0; i < 80; ++i) before.push_back(snow.GetFlake(i));
  m_app.GetTaskList().RunPhase(1);
  std::vector<BYTE> bytes = weather_test::Bytes(*target);
  int lone = 0, jitter[2] = {0, 0};
  for (int i = 0; i < 80; ++i) {
    const CEasySnow::Flake& b = before[i];
    const CEasySnow::Flake& a = snow.GetFlake(i);
    // Straight down by the old speed factor; the new one is the depth's plus 0 or 1.
    EXPECT_DOUBLE_EQ(a.x, b.x);
    if (a.active) {
      EXPECT_DOUBLE_EQ(a.y, b.y + b.speedFactor);
    }
    double extra = a.speedFactor - (a.depth * 0.1 + 1);
    // Compared with a tolerance because the subtraction of doubles may not give exactly 0 or 1.
    bool one = std::fabs(extra - 1.0) < 1e-9;
    EXPECT_TRUE(one || std::fabs(extra) < 1e-9) << extra;
    jitter[one ? 1 : 0] += 1;
    // A flake far from every other one: its s x s square at (x - s/2, y - s/2) is lit.
    int s = static_cast<int>(b.depth) + 1;
    int x = static_cast<int>(b.x) - s / 2, y = static_cast<int>(b.y) - s / 2;
    // The pixels just outside the square are read too, so it needs a border of target around it.
    if (x < 1 || y < 1 || x + s >= 799 || y + s >= 599) continue;
    bool alone = true;
    for (int j = 0; j < 80 && alone; ++j) {
      // Half of both sizes plus a margin of 3: squares of 8 and 12 need centres 13 apart in x or
      // y. Closer flakes could overlap, and their added light would spoil the exact values.
      int reach = (s + static_cast<int>(before[j].depth) + 1) / 2 + 3;
      if (j != i && std::fabs(before[j].x - b.x) < reach && std::fabs(before[j].y - b.y) < reach) alone = false;
    }
    if (!alone) continue;
    ++lone;
    auto at = [&](int px, int py) { return bytes[(static_cast<size_t>(py) * 800 + px) * 4]; };
    EXPECT_EQ(at(x, y), 0x20);
    EXPECT_EQ(at(x + s - 1, y + s - 1), 0x20);
    EXPECT_EQ(at(x - 1, y), 0);
    EXPECT_EQ(at(x + s, y + s - 1), 0);
    EXPECT_EQ(at(x, y + s), 0);
  }
  // Keeps the test from passing without having checked the pixels of a single flake.
  EXPECT_GT(lone, 0);
  EXPECT_GT(jitter[0], 0);
  EXPECT_GT(jitter[1], 0);
}

}  // namespace
