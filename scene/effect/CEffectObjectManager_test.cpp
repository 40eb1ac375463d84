// The emitter system over a memory loader: periodic and chance emitters, the ring of 100
// slots, drift with friction, animations that end and free their slot, and the emitters that
// would divide by zero refused.
#include "scene/effect/CEffectObjectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/app/CQBLApp.h"
#include "platform/base/Crt.h"
#include "scene/object/AnimationDefinitionLayout.h"
#include "scene/object/CAnimation.h"
#include "scene/testing/ObjectTestWorld.h"

namespace {

using object_test::Pixel;

// Two frames of 4 x 4 shown one draw each, played `loops` + 1 times (0: for ever).
std::vector<BYTE> Spark(int loops) {
  AnimationDefinition d;
  // The two frames lie side by side, at x 0 and x 4, and together cover the 8 x 4 picture that
  // SetUp adds.
  d.frames[0] = AnimationFrame{0, 0, 4, 4, 0, 0, 0};
  d.frames[1] = AnimationFrame{4, 0, 4, 4, 0, 0, 0};
  d.loopCount = loops;
  std::strcpy(d.sheetName, "spark.png");
  std::vector<BYTE> b(animation_definition_layout::kSize);
  animation_definition_layout::Write(d, b.data());
  return b;
}

class EffectObjectTest : public object_test::World {
 protected:
  void SetUp() override {
    World::SetUp();
    m_loader.AddPicture("spark.png", {8, 4, [](int, int) { return 0xFF8040u; }, nullptr});
    m_loader.AddFile("once.ani", Spark(1));
    m_loader.AddFile("ever.ani", Spark(0));
  }
  // The managers under test keep this object's address, so it belongs to the fixture and outlives
  // them.
  CAnimation m_animation{&m_loader};
};

TEST_F(EffectObjectTest, EmittersThatWouldDivideByZeroAreRefused) {
  CEffectObjectManager m(&m_animation);
  struct Case {
    int index, templateIndex, period, xRange, yRange;
    double speed;
    int stored;
  };
  // The first two rows are accepted, the second at the highest emitter and template index. Each
  // other row breaks a single rule, so a wrong result points to the check concerned.
  const Case cases[] = {{0, 0, 1, 1, 1, 0.0, 1},  {9, 9, 5, 10, 10, 2.0, 1}, {10, 0, 1, 1, 1, 0.0, 0},
                        {-1, 0, 1, 1, 1, 0.0, 0}, {0, 10, 1, 1, 1, 0.0, 0},  {0, -1, 1, 1, 1, 0.0, 0},
                        {0, 0, 0, 1, 1, 0.0, 0},  {0, 0, 1, 0, 1, 0.0, 0},   {0, 0, 1, 1, -4, 0.0, 0},
                        {0, 0, 1, 1, 1, NAN, 0}};
  for (const Case& c : cases) {
    CEffectObjectManager::Emitter e;
    e.active = 1;
    e.templateIndex = c.templateIndex;
    e.period = c.period;
    e.xRange = c.xRange;
    e.yRange = c.yRange;
    e.speed = c.speed;
    e.x = 77;
    EXPECT_EQ(m.SetEmitter(c.index, e), c.stored) << c.index << " " << c.templateIndex << " " << c.period;
  }
  // The period of the second row, which shows that the record was copied into the slot asked for.
  EXPECT_EQ(m.GetEmitter(9).period, 5);
  EXPECT_EQ(m.LoadTemplate(10, "once.ani"), 0);
  EXPECT_EQ(m.LoadTemplate(0, "missing.ani"), 0);
  EXPECT_EQ(m.LoadTemplate(0, "once.ani"), 1);
}

TEST_F(EffectObjectTest, PeriodicEmitterFillsTheRingAndStopsAtAHundred) {
  CEffectObjectManager m(&m_animation);
  ASSERT_EQ(m.LoadTemplate(2, "ever.ani"), 1);
  CEffectObjectManager::Emitter e;
  e.active = 1;
  e.mode = 0;
  e.period = 3;
  e.count = 40;
  e.templateIndex = 2;
  e.x = 100;
  e.y = 50;
  e.xRange = 20;
  e.yRange = 10;
  ASSERT_EQ(m.SetEmitter(0, e), 1);
  // A fixed seed makes the spawn positions the same on every run.
  crt::srand(1);
  // With period 3 these two updates only raise the counter to 2.
  m.OnUpdate();
  m.OnUpdate();
  EXPECT_EQ(m.CountLoaded(), 0);
  m.OnUpdate();
  EXPECT_EQ(m.CountLoaded(), 40);
  EXPECT_EQ(m.GetRingPosition(), 40);
  // The ring was empty and began at 0, so the 40 particles fill slots 0 to 39. Their velocity is
  // zero because the motion flags were left at 0.
  for (int i = 0; i < 40; ++i) {
    const CEffectObjectManager::Particle& p = m.GetParticle(i);
    EXPECT_GE(p.motion.x, 100);
    EXPECT_LT(p.motion.x, 120);
    EXPECT_GE(p.motion.y, 50);
    EXPECT_LT(p.motion.y, 60);
    EXPECT_EQ(p.motion.velocityX, 0.0);
    EXPECT_EQ(p.state.sheet, m.GetTemplateSheet(2));
  }
  // Nine updates are three more bursts: the first brings 80 particles, the second has room for
  // only 20 of its 40, and the third finds no slot. The counter is reset before spawning, so it
  // ends at 0 even when the ring is full.
  for (int i = 0; i < 9; ++i) m.OnUpdate();
  EXPECT_EQ(m.CountLoaded(), 100);
  EXPECT_EQ(m.GetEmitter(0).counter, 0);
}

TEST_F(EffectObjectTest, ParticlesDriftWithFrictionDrawAndEndWithTheirAnimation) {
  CDirectDrawSurface target;
  Make(target, 200, 100, 0x000000);
  CEffectObjectManager m(&m_animation);
  ASSERT_EQ(m.LoadTemplate(0, "once.ani"), 1);
  CEffectObjectManager::Emitter e;
  e.active = 1;
  e.period = 1000;
  e.count = 1000;  // chance 1000 out of 1000: every update
  e.mode = 1;
  e.x = 10;
  e.y = 20;
  e.motion = e.motion2 = 1;
  // Spawn cuts the speed to 5 before the table lookup, which is why the checks below use a radius
  // of 5.
  e.speed = 5.9;
  e.angle = 90;
  e.frictionX = 1;
  ASSERT_EQ(m.SetEmitter(3, e), 1);
  m.SetTarget(&target);
  m.SetVisible(1);
  crt::srand(2);
  m.OnUpdate();
  // Leaves exactly one particle to follow, whatever updates come later.
  m.StopEmitter(3);
  ASSERT_EQ(m.CountLoaded(), 1);
  // A reference into the live slot, so the checks after OnDraw see the moved particle.
  const CEffectObjectManager::Particle& p = m.GetParticle(0);
  CMathTable math;
  EXPECT_DOUBLE_EQ(p.motion.velocityX, math.GetPolar(90, 5).x);
  EXPECT_EQ(p.motion.frictionX, 1);
  m.OnDraw();
  // Moved by the velocity before drawing, then slowed by 0.1.
  EXPECT_EQ(p.state.x, static_cast<int>(10 + math.GetPolar(90, 5).x));
  EXPECT_NEAR(p.motion.velocityX, math.GetPolar(90, 5).x - 0.1, 1e-12);
  EXPECT_EQ(Pixel(target, p.state.x, p.state.y), 0xFF8040u);
  // The pixel just left of the sprite is still background, so the sprite starts exactly at
  // state.x.
  EXPECT_EQ(Pixel(target, p.state.x - 1, p.state.y), 0u);
  // Two passes of two frames: drawn four times, then the slot is free.
  m.OnDraw();
  m.OnDraw();
  m.OnDraw();
  EXPECT_EQ(m.CountLoaded(), 0);
  m.SetVisible(0);
  // The emitter was stopped, so this update must not refill the freed slot.
  m.OnUpdate();
  EXPECT_EQ(m.CountLoaded(), 0);
}

}  // namespace
