/*
 * Runs the falling leaves as a task whose handler, OnDraw, sorts the leaves into depth bands and
 * then passes each one to Step, which draws it and moves it on. A leaf waits out its start delay,
 * is spawned, falls until it leaves the picture or sinks below the ground line, and is spawned
 * again on the next frame. Start wipes the sheet entries through Reset, so SetSprite or
 * SetScriptSprites has to come after it.
 */
#include "scene/effect/CEasyLeaf.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/image/CDirectDrawSurface.h"
#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"

CEasyLeaf::CEasyLeaf() : CEasyDepthWeather("CEasyLeaf", u8"CEasyLeaf::【簡易葉クラス】"_sj, 300, 10, 10) {
  SetHandler<&CEasyLeaf::OnDraw>(1);
  m_speed = 5.0;
  m_firstPercent = 50;
  m_drawPercent = 80;
  m_drift = 0.0;
  m_spin = 0.2;
}

int CEasyLeaf::Start(CDirectDrawSurface* target, DWORD priority, int prefill, int visible) {
  int result = CGameTask::Start(priority);
  Reset(target, prefill);
  // Reset clears m_visible, so the caller's flag can only be applied after it.
  SetVisible(visible);
  return result;
}

void CEasyLeaf::Reset(CDirectDrawSurface* target, int prefill) {
  m_target = target;
  m_visible = 0;
  for (SpriteEntry& e : m_entries) e = SpriteEntry{};
  for (Leaf& l : m_leaves) {
    l = Leaf{};
    if (prefill) {
      // The entries were just set back to one frame, so a prefilled leaf keeps frame count 1 until
      // it is spawned again.
      Spawn(&l, 1);
    } else {
      l.startDelay = StartDelay();
    }
  }
}

int CEasyLeaf::SetSprite(int index, int frameWidth, int frameHeight, int frameCount, int frameDelay) {
  if (index < 0 || index >= kSprites || frameCount < 1) return 0;
  m_entries[index] = SpriteEntry{frameWidth, frameHeight, frameCount, frameDelay};
  return 1;
}

int CEasyLeaf::SetSpin(double spin) {
  if (!std::isfinite(spin)) return 0;
  m_spin = spin;
  return 1;
}

void CEasyLeaf::SetParams(int count, int direction, double speed, int spread, int firstPercent, int drawPercent,
                          double drift, double spin) {
  SetCount(count);
  SetDirection(direction);
  SetSpeed(speed);
  SetSpread(spread);
  SetFirstPercent(firstPercent);
  SetDrawPercent(drawPercent);
  SetDrift(drift);
  SetSpin(spin);
  SetGroundLine(1);
}

void CEasyLeaf::SetFromRecord(const WeatherEffectRecord& record) {
  SetParams(record.power, record.angle, record.speed, record.spread, kScriptFirstPercent, kScriptDrawPercent, 0.0,
            kScriptSpin);
}

void CEasyLeaf::SetScriptSprites() {
  SetSprite(0, 80, 64, 6, 4);
  SetSprite(1, 80, 80, 8, 5);
  SetSprite(2, 112, 48, 8, 6);
}

void CEasyLeaf::Spawn(Leaf* l, int prefill) {
  l->active = 1;
  SpawnPosition(prefill, &l->x, &l->y);
  if (prefill) l->startDelay = 0;
  Depth d = SpawnDepth();
  l->drift = d.drift;
  l->depth = d.depth;
  l->index = d.index;
  l->direction = d.direction;
  l->speedFactor = l->depth * 0.1 + 1;
  l->size = FirstSize(l->depth);
  l->spinAngle = crt::rand() % 1024;
  l->spinSpeed = m_spin;
  const SpriteEntry& e = m_entries[l->index];
  l->frameCount = e.frames;
  // The remainder needs at least one frame, which SetSprite guarantees by refusing smaller counts.
  l->frame = crt::rand() % e.frames;
  l->frameDelay = e.delay + crt::rand() % 3;
  l->frameTick = 0;
}

void CEasyLeaf::AimParticles() {
  for (int i = 0; i < m_count; ++i) m_leaves[i].direction = ParticleDirection();
}

void CEasyLeaf::Step(Leaf* l) {
  if (l->startDelay > 0) {
    l->startDelay -= 1;
    return;
  }
  if (!l->active) {
    Spawn(l, 0);
    return;
  }
  int s = DrawnSize(l->depth);
  const SpriteEntry& e = m_entries[l->index];
  // Worked out in 64 bits because the width is whatever the caller stored; an offset that does not
  // fit an int skips the drawing, but the leaf still moves.
  int64_t sx = static_cast<int64_t>(l->frame) * e.width;
  if (s > 0 && sx >= 0 && sx <= std::numeric_limits<int>::max()) {
    // A scale of 1024 is full size: 80 percent gives 80 * 1024 / 100 = 819.
    auto scale = static_cast<float>(s * 1024 / 100);
    int x = Truncate(l->x), y = Truncate(l->y), angle = static_cast<int>(l->spinAngle);
    CDirectDrawSurface* sheet = &m_sprites[l->index];
    if (m_mask) {
      m_target->RotateBltMasked(x, y, sheet, static_cast<int>(sx), 0, e.width, e.height, angle, scale, m_mask);
    } else {
      m_target->RotateBlt(x, y, sheet, static_cast<int>(sx), 0, e.width, e.height, angle, scale);
    }
  }
  CMathTable::Polar unit = m_math.GetPolar(l->direction, 1.0);
  // The factor runs from 1 at depth 0 to just under 11, so at speed 5 a leaf of depth 50 moves 5 +
  // 6 = 11 pixels.
  double v = m_speed + l->speedFactor;
  l->x += v * unit.x;
  l->y += v * unit.y;
  l->depth = Drift(l->depth, l->drift);
  l->spinAngle = std::fmod(l->spinAngle + l->spinSpeed, kTurn);
  // fmod keeps the sign of a backward spin, so a turn is added; a tiny negative angle can then
  // round up to exactly 1024, which the next test turns into 0.
  if (l->spinAngle < 0.0) l->spinAngle += kTurn;
  if (!(l->spinAngle < kTurn)) l->spinAngle = 0.0;
  l->speedFactor = l->depth * 0.1 + 1;
  l->size = FirstSize(l->depth);
  l->frameTick += 1;
  if (l->frameTick >= l->frameDelay) {
    l->frameTick = 0;
    l->frame += 1;
    if (l->frame >= l->frameCount) l->frame = 0;
  }
  if (Outside(l->x, l->y) || BelowGround(l->y, l->depth, kFloor)) l->active = 0;
}

void CEasyLeaf::OnDraw() {
  if (!m_visible || !m_target || !HasPicture(m_sprites[0])) return;
  // The bands are taken before anything moves, so that a leaf whose depth drifts (or that is
  // spawned) into a later band is not moved twice in one frame.
  int filled = 0;
  for (int band = 0; band < kBands; ++band) {
    for (int i = 0; i < m_count; ++i) {
      // Depth 37.5 falls in band 3. Depths stay from 0 to below 100, so each leaf lands in exactly
      // one band, waiting and inactive ones too, and Step gets to count them down or spawn them.
      if (Truncate(m_leaves[i].depth) / 10 == band) m_order[filled++] = i;
    }
  }
  for (int k = 0; k < filled; ++k) Step(&m_leaves[m_order[k]]);
}
