/*
 * Keeps the tuning values of particles that have depth, and turns a depth into what a frame needs.
 * The setters clamp or refuse bad input, SpawnDepth picks the starting depth, and Drift,
 * BelowGround and the size methods work from that depth as it changes.
 */
#include "scene/effect/CEasyDepthWeather.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Crt.h"
#include "scene/object/CObjectLoader.h"

CEasyDepthWeather::CEasyDepthWeather(const char* className, const char* description, int count, int direction,
                                     int spread)
    : CEasyWeather(className, description, count, direction, spread) {}

int CEasyDepthWeather::SetSpeed(double speed) {
  if (!std::isfinite(speed)) return 0;
  m_speed = speed;
  return 1;
}

void CEasyDepthWeather::SetFirstPercent(int percent) { m_firstPercent = std::clamp(percent, 1, 100); }

void CEasyDepthWeather::SetDrawPercent(int percent) { m_drawPercent = std::clamp(percent, 1, 100); }

void CEasyDepthWeather::SetDrift(double drift) { m_drift = std::isnan(drift) ? 0.0 : std::clamp(drift, 0.0, 100.0); }

CDirectDrawSurface* CEasyDepthWeather::GetSprite(int index) {
  return index >= 0 && index < kSprites ? &m_sprites[index] : nullptr;
}

int CEasyDepthWeather::LoadSprite(int index, CObjectLoader* loader, const char* name) {
  CDirectDrawSurface* sprite = GetSprite(index);
  if (!sprite || !loader || !name) return 0;
  return loader->LoadSurface(name, sprite) ? 1 : 0;
}

CEasyDepthWeather::Depth CEasyDepthWeather::SpawnDepth() const {
  Depth d;
  d.drift = m_drift * 0.2;
  // Five spawns in a hundred land at 90..99, thirty-five at 30..69 and sixty at 0..29; depths
  // 70..89 are reached only through drift.
  int e = crt::rand() % 100;
  if (e <= 4) {
    d.depth = 90 + crt::rand() % 10;
  } else if (e <= 39) {
    d.depth = 30 + crt::rand() % 40;
  } else {
    d.depth = crt::rand() % 30;
  }
  d.index = crt::rand() % 3;
  d.direction = ParticleDirection();
  return d;
}

double CEasyDepthWeather::Drift(double depth, double drift) {
  double next = depth + drift;
  return next < kDepthLimit ? next : std::nextafter(kDepthLimit, 0.0);
}

bool CEasyDepthWeather::BelowGround(double y, double depth, int floor) const {
  if (!m_ground) return false;
  int below = Truncate(y) - m_groundY;
  // With floor 768 and the line at 300, y 534 gives 234 * 50 / 468 = 25, so depths under 25 count
  // as sunk. The floor must be greater than m_groundY, since their difference is the divisor.
  return below > 0 && below * 50 / (floor - m_groundY) > depth;
}

int CEasyDepthWeather::DrawnSize(double depth) const { return Truncate(depth) * m_drawPercent / 100 + 1; }

int CEasyDepthWeather::FirstSize(double depth) const { return Truncate(depth * m_firstPercent * 0.01); }
