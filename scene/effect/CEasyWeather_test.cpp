// The behaviour the three weather kinds share, run for each: the setters' limits, the task at
// the weather priority, the spawning line, the start delays, the frames one seed gives, and
// drawing that never leaves the target.
#include "scene/effect/CEasyWeather.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/app/CQBLApp.h"
#include "platform/base/Crt.h"
#include "scene/effect/CEasyLeaf.h"
#include "scene/effect/CEasyRain.h"
#include "scene/effect/CEasySnow.h"
#include "scene/effect/testing/WeatherTestWorld.h"

namespace {

// What a test needs to see of one kind: its pictures and its particles' positions.
template <typename T>
struct Kind;

template <>
struct Kind<CEasyRain> {
  // Rain draws plain lines and needs no pictures, so this cannot fail.
  static bool Dress(CEasyRain&, weather_test::Display&) { return true; }
  static const CEasyRain::Streak& Particle(const CEasyRain& e, int i) { return e.GetStreak(i); }
};

template <>
struct Kind<CEasySnow> {
  static bool Dress(CEasySnow& e, weather_test::Display& d) {
    return d.Make(e.GetSprite(0), 8, 8, 0x606060, 255) && d.Make(e.GetSprite(1), 12, 12, 0x404080, 255) &&
           d.Make(e.GetSprite(2), 6, 6, 0x805030, 255);
  }
  static const CEasySnow::Flake& Particle(const CEasySnow& e, int i) { return e.GetFlake(i); }
};

template <>
struct Kind<CEasyLeaf> {
  static bool Dress(CEasyLeaf& e, weather_test::Display& d) {
    bool made = d.Make(e.GetSprite(0), 480, 64, 0xC04020, 255) && d.Make(e.GetSprite(1), 640, 80, 0xA06010, 255) &&
                d.Make(e.GetSprite(2), 896, 48, 0x803000, 255);
    e.SetScriptSprites();
    return made;
  }
  static const CEasyLeaf::Leaf& Particle(const CEasyLeaf& e, int i) { return e.GetLeaf(i); }
};

// Each typed test runs once for every kind, with an app of its own. Tests either start an effect
// themselves and step it with Frames, or call Run, which builds display, target and effect afresh
// so that two runs can be compared byte by byte.
template <typename T>
class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override { SetApp(&m_app); }
  void TearDown() override {
    m_app.GetTaskList().RemoveAll();
    SetApp(nullptr);
  }
  void Frames(int n) {
    // One run of phase 1 is one frame, since the effects hang their OnDraw on that phase.
    for (int i = 0; i < n; ++i) m_app.GetTaskList().RunPhase(1);
  }
  // The target's bytes after `frames` frames of a fresh effect started from seed `seed`.
  std::vector<BYTE> Run(int code, unsigned seed, int frames) {
    weather_test::Display display(code);
    auto target = display.Surface(320, 240, 0x102030, 0);
    // An empty result means that the setup failed; the caller checks for it before trusting a
    // comparison.
    if (!target) return {};
    auto effect = std::make_unique<T>();
    if (!Kind<T>::Dress(*effect, display)) return {};
    // Seeded right before Start, so the first random number goes to the first particle whatever
    // ran earlier.
    crt::srand(seed);
    effect->Start(target.get(), CEasyWeather::kPriority, 1, 1);
    Frames(frames);
    effect->Stop();
    // The list is emptied while the effect still exists; the effect is destroyed when this
    // function returns.
    m_app.GetTaskList().RemoveAll();
    return weather_test::Bytes(*target);
  }

  CQBLApp m_app;
};

using Kinds = ::testing::Types<CEasyRain, CEasySnow, CEasyLeaf>;
TYPED_TEST_SUITE(WeatherTest, Kinds);

TYPED_TEST(WeatherTest, SettersKeepTheirLimits) {
  struct Case {
    int in, count, spread, direction;
  };
  // The same input goes to all three setters. Count and spread are clamped but the direction
  // wraps: 5000 - 13 * 360 = 320, and INT_MIN leaves a remainder of -128, which folds to 232.
  const Case cases[] = {{5000, 1999, 360, 320},  {1999, 1999, 360, 1999 % 360}, {0, 0, 1, 0},
                        {-5, 0, 1, 355},         {-30, 0, 1, 330},              {361, 361, 360, 1},
                        {INT_MIN, 0, 1, 232},    {INT_MAX, 1999, 360, 127},     {7, 7, 7, 7}};
  TypeParam e;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    e.SetCount(c.in);
    e.SetSpread(c.in);
    e.SetDirection(c.in);
    EXPECT_EQ(e.GetCount(), c.count);
    EXPECT_EQ(e.GetSpread(), c.spread);
    EXPECT_EQ(e.GetDirection(), c.direction);
  }
}

TYPED_TEST(WeatherTest, StartsAtTheWeatherPriorityAndStops) {
  weather_test::Display display(8888);
  auto target = display.Surface(64, 48, 0, 0);
  ASSERT_TRUE(target);
  TypeParam e;
  EXPECT_EQ(e.Start(target.get(), CEasyWeather::kPriority, 0, 1), 0);
  EXPECT_EQ(e.GetPriority(), 0xA0000000u);
  EXPECT_EQ(e.GetTarget(), target.get());
  EXPECT_EQ(e.IsVisible(), 1);
  EXPECT_EQ(e.Stop(), 1);
  // No phase runs between the two calls, so Stop itself must have marked the task.
  EXPECT_EQ(e.IsKilled(), 1);
}

TYPED_TEST(WeatherTest, NewDirectionMovesTheLineAndReaimsTheParticlesInUse) {
  TypeParam e;
  e.SetCount(50);
  e.SetSpread(10);
  crt::srand(3);
  e.SetDirection(-315);  // 45
  CMathTable m;
  CMathTable::Polar unit = m.GetPolar(45, 1.0), step = m.GetPolar(135, 1.0), behind = m.GetPolar(45, -600.0);
  EXPECT_DOUBLE_EQ(e.GetMotionUnit().x, unit.x);
  EXPECT_DOUBLE_EQ(e.GetSpawnStep().y, step.y);
  // The line starts 600 pixels back along the direction and another 600 to the side, hence both
  // terms.
  EXPECT_DOUBLE_EQ(e.GetSpawnOrigin().x, behind.x - 600.0 * step.x);
  EXPECT_DOUBLE_EQ(e.GetSpawnOrigin().y, behind.y - 600.0 * step.y);
  bool varied = false;
  for (int i = 0; i < 50; ++i) {
    int d = Kind<TypeParam>::Particle(e, i).direction;
    EXPECT_GE(d, 45);
    // Spread 10 adds 0..9 to the base of 45.
    EXPECT_LE(d, 54);
    varied = varied || d != 45;
  }
  // Guards against every particle getting the bare base direction, which the range check alone
  // would accept.
  EXPECT_TRUE(varied);
  // Record 50 is the first one past the count, so it must still hold its default direction.
  EXPECT_EQ(Kind<TypeParam>::Particle(e, 50).direction, 0);
}

TYPED_TEST(WeatherTest, WithoutPrefillParticlesWaitThenEnterOnTheSpawningLine) {
  weather_test::Display display(8888);
  auto target = display.Surface(800, 600, 0, 0);
  ASSERT_TRUE(target);
  TypeParam e;
  ASSERT_TRUE(Kind<TypeParam>::Dress(e, display));
  e.SetCount(400);
  e.SetDirection(0);
  crt::srand(11);
  e.Start(target.get(), CEasyWeather::kPriority, 0, 1);
  std::vector<int> delays;
  for (int i = 0; i < 400; ++i) {
    const auto& p = Kind<TypeParam>::Particle(e, i);
    EXPECT_EQ(p.active, 0);
    EXPECT_GE(p.startDelay, 0);
    EXPECT_LT(p.startDelay, 800);
    // Kept aside because the next frame counts the delays down in the particles themselves.
    delays.push_back(p.startDelay);
  }
  this->Frames(1);
  // At direction 0 the line lies across the screen, so s.x is not zero and the division below is
  // possible.
  CMathTable::Polar o = e.GetSpawnOrigin(), s = e.GetSpawnStep();
  int entered = 0;
  for (int i = 0; i < 400; ++i) {
    const auto& p = Kind<TypeParam>::Particle(e, i);
    if (delays[i] > 0) {
      EXPECT_EQ(p.startDelay, delays[i] - 1);
      EXPECT_EQ(p.active, 0);
      continue;
    }
    ++entered;
    // The frame that spawns a particle does not move it, so its position can still be checked
    // against the line.
    EXPECT_EQ(p.active, 1);
    // On the line: a whole number of steps from its start, within its 1400 pixels.
    double d = (p.x - 400.0 - o.x) / s.x;
    EXPECT_NEAR(d, std::round(d), 1e-6);
    EXPECT_GE(d, -1e-6);
    EXPECT_LT(d, 1400.0);
    EXPECT_NEAR(p.y, std::round(d) * s.y + o.y + 300.0, 1e-6);
  }
  // With 800 possible delays, 400 particles give a zero about once in two runs, so more than five
  // would mean that the delays are not spread out.
  EXPECT_LE(entered, 5);
}

TYPED_TEST(WeatherTest, OneSeedGivesTheSameFramesInEachFormat) {
  for (int code : {8888, 565}) {
    SCOPED_TRACE(code);
    // Zero frames give the untouched background, which shows below that the six frames really drew
    // something.
    std::vector<BYTE> blank = this->Run(code, 1, 0);
    std::vector<BYTE> a = this->Run(code, 1234, 6);
    std::vector<BYTE> b = this->Run(code, 1234, 6);
    // Another seed must give another picture; otherwise equal results for a and b would prove
    // little.
    std::vector<BYTE> c = this->Run(code, 4321, 6);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, blank);
  }
}

TYPED_TEST(WeatherTest, NothingIsWrittenOutsideTheTarget) {
  struct Case {
    int width, height, direction;
    double speed;
  };
  // Targets smaller than the screen, and streams so fast that every particle is far outside
  // after one step.
  const Case cases[] = {{160, 120, 0, 0.0}, {37, 23, 135, 3.0}, {800, 600, 270, 0.0},
                        {90, 70, 10, 4000.0}, {1, 1, 300, 0.0}, {120, 90, 90, -3000.0}};
  for (int code : {8888, 565}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << code << ": " << c.width << " x " << c.height);
      weather_test::Display display(code);
      auto target = display.Surface(c.width, c.height, 0x202020, 0);
      ASSERT_TRUE(target);
      auto e = std::make_unique<TypeParam>();
      ASSERT_TRUE(Kind<TypeParam>::Dress(*e, display));
      e->SetCount(1999);
      e->SetSpread(360);
      e->SetDirection(c.direction);
      // CEasyRain::SetSpeed takes an int, hence the cast; the table holds whole numbers, so
      // nothing is lost.
      e->SetSpeed(static_cast<int>(c.speed));
      // The marking comes before the snapshot, so that it cannot be counted as a change to the
      // target.
      weather_test::MarkOutside(*target, 0xA5);
      std::vector<BYTE> before = weather_test::Bytes(*target);
      crt::srand(77);
      e->Start(target.get(), CEasyWeather::kPriority, 1, 1);
      // A rain or snow particle thrown out of the box is spawned again on the next frame and then
      // moves again, so eight frames take the fast streams through several rounds.
      this->Frames(8);
      EXPECT_TRUE(weather_test::OutsideUntouched(*target, 0xA5));
      // Drawing is demanded only on the larger targets at speed 0. On a tiny target, or with a
      // very fast stream, it may happen that no particle lands inside.
      if (c.width >= 160 && c.speed == 0.0) {
        EXPECT_GT(weather_test::Changed(*target, before), 0);
      }
      e->Stop();
      // Empties the list before e is destroyed at the end of the loop body and the next case
      // starts its own task.
      this->m_app.GetTaskList().RemoveAll();
    }
  }
}

TYPED_TEST(WeatherTest, HiddenOrWithoutTargetNothingMoves) {
  weather_test::Display display(8888);
  auto target = display.Surface(200, 150, 0, 0);
  ASSERT_TRUE(target);
  TypeParam e;
  ASSERT_TRUE(Kind<TypeParam>::Dress(e, display));
  crt::srand(5);
  // Prefilled, so particle 0 has no delay and would move on the first frame if the effect were
  // visible.
  e.Start(target.get(), CEasyWeather::kPriority, 1, 0);
  double y = Kind<TypeParam>::Particle(e, 0).y;
  std::vector<BYTE> before = weather_test::Bytes(*target);
  this->Frames(3);
  EXPECT_EQ(Kind<TypeParam>::Particle(e, 0).y, y);
  e.SetVisible(1);
  // Now the effect is visible but has no target, which tests the other half of the condition.
  e.SetTarget(nullptr);
  this->Frames(3);
  EXPECT_EQ(Kind<TypeParam>::Particle(e, 0).y, y);
  EXPECT_EQ(weather_test::Bytes(*target), before);
  e.SetTarget(target.get());
  this->Frames(1);
  // The counter-check: with both conditions met, a single frame moves the particle, so it was the
  // missing flag or target that held it still before.
  EXPECT_NE(Kind<TypeParam>::Particle(e, 0).y, y);
}

}  // namespace
