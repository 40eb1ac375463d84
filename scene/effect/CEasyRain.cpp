/*
 * Takes each rain streak through waiting, spawning and moving, and draws it as a line. Reset
 * prepares the records; OnDraw then advances each streak in use by one stage per call, and a
 * streak that leaves the box is spawned again on a later call. Spawn works out length, speed bonus
 * and strength together, so a new opacity reaches a streak only when it next spawns.
 */
#include "scene/effect/CEasyRain.h"

#include <algorithm>

#include "framework/image/CDirectDrawSurface.h"
#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"

CEasyRain::CEasyRain() : CEasyWeather("CEasyRain", u8"CEasyRain::【簡易雨クラス】"_sj, kMaxCount, 0, 5) {
  SetHandler<&CEasyRain::OnDraw>(1);
}

int CEasyRain::Start(CDirectDrawSurface* target, DWORD priority, int prefill, int visible) {
  int result = CGameTask::Start(priority);
  Reset(target, prefill);
  // Has to follow Reset, which clears the visible flag.
  SetVisible(visible);
  return result;
}

void CEasyRain::Reset(CDirectDrawSurface* target, int prefill) {
  m_target = target;
  m_visible = 0;
  for (Streak& s : m_streaks) {
    s = Streak{};
    if (prefill) {
      Spawn(&s, 1);
    } else {
      s.startDelay = StartDelay();
    }
  }
}

void CEasyRain::SetOpacity(int percent) { m_opacity = std::clamp(percent, 1, 100); }

void CEasyRain::SetParams(int count, int direction, int speed, int spread, int opacity) {
  SetCount(count);
  SetDirection(direction);
  SetSpeed(speed);
  SetSpread(spread);
  SetOpacity(opacity);
}

void CEasyRain::SetFromRecord(const WeatherEffectRecord& record) {
  SetParams(record.power, record.angle, record.speed, record.spread, kScriptOpacity);
}

int CEasyRain::Intensity(const Streak& streak) {
  // Length 99 with strength 99 gives 41 * 99 / 100 = 40; length 10 with strength 10 gives 13,
  // raised to 15.
  return std::max((140 - streak.length) * streak.strength / 100, kMinIntensity);
}

void CEasyRain::Spawn(Streak* s, int prefill) {
  s->active = 1;
  SpawnPosition(prefill, &s->x, &s->y);
  if (prefill) s->startDelay = 0;
  s->length = 10 + crt::rand() % 90;
  // Halves in whole numbers first: length 99 gives 49 * 3 = 147.
  s->speedBonus = (s->length / 2) * 3;
  s->direction = ParticleDirection();
  s->strength = m_opacity * s->length / 100;
}

void CEasyRain::AimParticles() {
  for (int i = 0; i < m_count; ++i) m_streaks[i].direction = ParticleDirection();
}

void CEasyRain::OnDraw() {
  if (!m_visible || !m_target) return;
  for (int i = 0; i < m_count; ++i) {
    Streak& s = m_streaks[i];
    if (s.startDelay > 0) {
      s.startDelay -= 1;
      continue;
    }
    if (!s.active) {
      // The spawning frame neither moves nor draws the streak; that starts a frame later.
      Spawn(&s, 0);
      continue;
    }
    CMathTable::Polar unit = m_math.GetPolar(s.direction, 1.0);
    double v = static_cast<double>(m_speed) + s.speedBonus;
    s.x += v * unit.x;
    s.y += v * unit.y;
    // A streak that leaves is still drawn in this frame.
    if (Outside(s.x, s.y)) s.active = 0;
    int x1 = Truncate(s.x), y1 = Truncate(s.y);
    // The line reaches ahead of the position by twice the length, so length 50 spans 100 pixels.
    int x2 = Truncate(s.x + 2.0 * s.length * unit.x), y2 = Truncate(s.y + 2.0 * s.length * unit.y);
    if (m_mask) {
      m_target->DrawLineMasked(x1, y1, x2, y2, Intensity(s), m_mask);
    } else {
      m_target->DrawLine(x1, y1, x2, y2, Intensity(s));
    }
  }
}
