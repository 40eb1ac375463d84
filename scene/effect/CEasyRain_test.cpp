/*
 * Checks the arithmetic behind a rain streak and the pixels of one drawn streak. The first test
 * fills a Streak by hand, while the others drive a CEasyRain through its setters, Reset and OnDraw
 * with a seeded crt::rand. Where an app is registered, the rain lives in an inner block so that it
 * is destroyed before SetApp(nullptr).
 */
#include "scene/effect/CEasyRain.h"

#include <gtest/gtest.h>

#include "framework/app/CQBLApp.h"
#include "platform/base/Crt.h"
#include "scene/effect/testing/WeatherTestWorld.h"

namespace {

TEST(CEasyRain, StreakStrengthAndIntensity) {
  struct Case {
    int length, opacity, strength, intensity;
  };
  // The intensity never falls below 15, however short or faint the streak.
  const Case cases[] = {{10, 30, 3, 15}, {99, 100, 99, 40}, {20, 100, 20, 24}, {50, 60, 30, 27},
                        {99, 1, 0, 15},  {10, 100, 10, 15}, {12, 100, 12, 15}, {40, 100, 40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.length << " at " << c.opacity);
    CEasyRain::Streak s;
    s.length = c.length;
    // Repeats Spawn's integer arithmetic: opacity 60 and length 50 give 30, and the intensity is
    // then 90 * 30 / 100 = 27.
    s.strength = c.opacity * c.length / 100;
    EXPECT_EQ(s.strength, c.strength);
    EXPECT_EQ(CEasyRain::Intensity(s), c.intensity);
  }
}

TEST(CEasyRain, SpawnedStreaksTakeLengthBonusAndStrengthFromTheOpacity) {
  CQBLApp app;
  SetApp(&app);
  {
    CEasyRain rain;
    rain.SetParams(1999, 0, 0, 5, 30);
    crt::srand(9);
    // Reset only stores the target, so null will do here. It fills all 2000 records whatever the
    // count, which lets the loop check every one.
    rain.Reset(nullptr, 1);
    bool shortest = false, longest = false;
    for (int i = 0; i < CEasyWeather::kRecords; ++i) {
      const CEasyRain::Streak& s = rain.GetStreak(i);
      ASSERT_EQ(s.active, 1);
      ASSERT_GE(s.length, 10);
      ASSERT_LE(s.length, 99);
      EXPECT_EQ(s.speedBonus, s.length / 2 * 3);
      EXPECT_EQ(s.strength, 30 * s.length / 100);
      EXPECT_EQ(s.startDelay, 0);
      shortest = shortest || s.length == 10;
      longest = longest || s.length == 99;
    }
    EXPECT_TRUE(shortest && longest);
  }
  SetApp(nullptr);
}

TEST(CEasyRain, OpacityIsClampedAndTheScriptPassesThirty) {
  CEasyRain rain;
  const int in[] = {0, -4, 1, 55, 100, 250};
  const int out[] = {1, 1, 1, 55, 100, 100};
  for (int i = 0; i < 6; ++i) {
    rain.SetOpacity(in[i]);
    EXPECT_EQ(rain.GetOpacity(), out[i]) << in[i];
  }
  WeatherEffectRecord r{1, 5000, 12, -30, 0};
  // The last SetOpacity call left 100, so the 30 expected below must come from kScriptOpacity. Of
  // the record's values, 5000, -30 and 0 come back as 1999, 330 and 1.
  rain.SetFromRecord(r);
  EXPECT_EQ(rain.GetCount(), 1999);
  EXPECT_EQ(rain.GetSpeed(), 12);
  EXPECT_EQ(rain.GetDirection(), 330);
  EXPECT_EQ(rain.GetSpread(), 1);
  EXPECT_EQ(rain.GetOpacity(), 30);
}

TEST(CEasyRain, AStreakIsAWhiteningLineAlongItsDirection) {
  CQBLApp app;
  SetApp(&app);
  {
    weather_test::Display display(8888);
    auto target = display.Surface(800, 600, 0x000000, 0);
    ASSERT_TRUE(target);
    CEasyRain rain;
    // Spread 1 makes the random part of the direction zero, and speed 0 leaves speedBonus as the
    // whole step.
    rain.SetParams(1, 0, 0, 1, 30);
    // A streak that is on the screen after its first step.
    unsigned seed = 1;
    for (;; ++seed) {
      crt::srand(seed);
      rain.Reset(target.get(), 1);
      const CEasyRain::Streak& s = rain.GetStreak(0);
      double y = s.y + s.speedBonus;
      // Both ends of the line must lie on the surface, or clipping would shorten the column
      // counted below. The margin in x keeps the neighbour columns readable.
      if (s.x >= 10 && s.x < 790 && y >= 0 && y + 2 * s.length < 600) break;
      ASSERT_LT(seed, 2000u);
    }
    rain.SetVisible(1);
    rain.OnDraw();
    const CEasyRain::Streak& s = rain.GetStreak(0);
    int x = CEasyWeather::Truncate(s.x), y = CEasyWeather::Truncate(s.y);
    std::vector<BYTE> bytes = weather_test::Bytes(*target);
    auto at = [&](int px, int py) { return bytes[(static_cast<size_t>(py) * 800 + px) * 4]; };
    // Straight down: the column below the streak's head is lightened, its neighbours are not.
    int lit = 0;
    for (int py = 0; py < 600; ++py) {
      if (at(x, py) != 0) ++lit;
      EXPECT_EQ(at(x - 1, py), 0);
      EXPECT_EQ(at(x + 1, py), 0);
    }
    EXPECT_GE(lit, 2 * s.length - 1);
    EXPECT_LE(lit, 2 * s.length + 1);
    EXPECT_NE(at(x, y + s.length), 0);
    // Lightened toward white by the intensity: every channel alike, far from white.
    BYTE b = at(x, y + 1);
    EXPECT_EQ(bytes[(static_cast<size_t>(y + 1) * 800 + x) * 4 + 1], b);
    EXPECT_EQ(bytes[(static_cast<size_t>(y + 1) * 800 + x) * 4 + 2], b);
    // At opacity 30 every length ends at the minimum intensity of 15: even length 70 only reaches
    // 70 * 21 / 100 = 14.
    EXPECT_LT(b, 60);
  }
  SetApp(nullptr);
}

}  // namespace
