/*
 * Moves snowflakes and adds their pictures onto the target. Reset scatters the flakes or gives
 * them delays; OnDraw then counts a delay down, spawns an inactive flake, or draws and moves an
 * active one. Depth feeds both the drawn size and the speed, and it is updated from the flake's
 * drift after each move.
 */
#include "scene/effect/CEasySnow.h"

#include "framework/image/CDirectDrawSurface.h"
#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"

CEasySnow::CEasySnow() : CEasyDepthWeather("CEasySnow", u8"CEasySnow::【簡易雪クラス】"_sj, 1000, 0, 5) {
  SetHandler<&CEasySnow::OnDraw>(1);
  m_speed = 0.0;
  m_firstPercent = 50;
  m_drawPercent = 20;
  m_drift = 0.0;
}

int CEasySnow::Start(CDirectDrawSurface* target, DWORD priority, int prefill, int visible) {
  int result = CGameTask::Start(priority);
  Reset(target, prefill);
  SetVisible(visible);
  return result;
}

void CEasySnow::Reset(CDirectDrawSurface* target, int prefill) {
  m_target = target;
  m_visible = 0;
  for (Flake& f : m_flakes) {
    f = Flake{};
    if (prefill) {
      Spawn(&f, 1);
    } else {
      f.startDelay = StartDelay();
    }
  }
}

void CEasySnow::SetParams(int count, int direction, double speed, int spread, int firstPercent, int drawPercent,
                          double drift) {
  SetCount(count);
  SetDirection(direction);
  SetSpeed(speed);
  SetSpread(spread);
  SetFirstPercent(firstPercent);
  SetDrawPercent(drawPercent);
  SetDrift(drift);
  SetGroundLine(1);
}

void CEasySnow::SetFromRecord(const WeatherEffectRecord& record) {
  SetParams(record.power, record.angle, record.speed, record.spread, kScriptFirstPercent, kScriptDrawPercent, 0.0);
}

void CEasySnow::Spawn(Flake* f, int prefill) {
  f->active = 1;
  SpawnPosition(prefill, &f->x, &f->y);
  if (prefill) f->startDelay = 0;
  Depth d = SpawnDepth();
  f->drift = d.drift;
  f->depth = d.depth;
  f->index = d.index;
  f->direction = d.direction;
  // Depth 20 gives 2 + 1 = 3, plus 0 or 1 at random.
  f->speedFactor = f->depth * 0.1 + 1 + crt::rand() % 2;
  f->size = FirstSize(f->depth);
}

void CEasySnow::AimParticles() {
  for (int i = 0; i < m_count; ++i) m_flakes[i].direction = ParticleDirection();
}

void CEasySnow::OnDraw() {
  // Without the first picture everything stands still, start delays included.
  if (!m_visible || !m_target || !HasPicture(m_sprites[0])) return;
  for (int i = 0; i < m_count; ++i) {
    Flake& f = m_flakes[i];
    if (f.startDelay > 0) {
      f.startDelay -= 1;
      continue;
    }
    if (!f.active) {
      Spawn(&f, 0);
      continue;
    }
    int s = DrawnSize(f.depth);
    CDirectDrawSurface* picture = &m_sprites[f.index];
    // A flake with no picture or no size is not drawn but still moves.
    if (s > 0 && HasPicture(*picture)) {
      // The position is the flake's centre: size 9 at x 100 starts at 96.
      int x = Truncate(f.x) - s / 2, y = Truncate(f.y) - s / 2;
      if (m_mask) {
        m_target->StretchBltAddMasked(x, y, s, s, picture, m_mask);
      } else {
        m_target->StretchBltAdd(x, y, s, s, picture);
      }
    }
    CMathTable::Polar unit = m_math.GetPolar(f.direction, 1.0);
    // Uses the factor from the spawn or the previous frame; the next one is rolled only after the
    // move.
    double v = m_speed + f.speedFactor;
    f.x += v * unit.x;
    f.y += v * unit.y;
    f.depth = Drift(f.depth, f.drift);
    f.speedFactor = f.depth * 0.1 + 1 + crt::rand() % 2;
    f.size = FirstSize(f.depth);
    if (Outside(f.x, f.y) || BelowGround(f.y, f.depth, kFloor)) f.active = 0;
  }
}
