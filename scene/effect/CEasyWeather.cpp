/*
 * Supplies the common direction, the spawning line and the random start values of the weather
 * effects. SetDirection rebuilds the line before it re-aims the particles, and SpawnPosition later
 * picks points from that stored geometry.
 */
#include "scene/effect/CEasyWeather.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Crt.h"

CEasyWeather::CEasyWeather(const char* className, const char* description, int count, int direction, int spread)
    : m_count(std::clamp(count, 0, kMaxCount)),
      m_direction(CMathTable::FoldAngle(direction)),
      m_spread(std::clamp(spread, 1, kMaxSpread)) {
  SetNames(className, description);
  // AimParticles is left out because it is pure virtual here and the derived particles do not
  // exist yet.
  AimLine();
}

int CEasyWeather::Stop() {
  End();
  return 1;
}

void CEasyWeather::SetCount(int count) { m_count = std::clamp(count, 0, kMaxCount); }

void CEasyWeather::SetDirection(int degrees) {
  m_direction = CMathTable::FoldAngle(degrees);
  AimLine();
  AimParticles();
}

void CEasyWeather::SetSpread(int degrees) { m_spread = std::clamp(degrees, 1, kMaxSpread); }

void CEasyWeather::AimLine() {
  int across = (m_direction + 90) % CMathTable::kEntries;
  CMathTable::Polar behind = m_math.GetPolar(m_direction, -kBehind);
  m_step = m_math.GetPolar(across, 1.0);
  // Starting 600 pixels to one side lets steps 0..1399 run from -600 to 799 across the middle.
  m_origin = CMathTable::Polar{behind.x - kBehind * m_step.x, behind.y - kBehind * m_step.y};
  m_unit = m_math.GetPolar(m_direction, 1.0);
}

int CEasyWeather::Truncate(double v) {
  constexpr double kLimit = 1 << 24;
  // Written as a negation so that NaN also ends here and never reaches the cast.
  if (!(v > -kLimit)) return -(1 << 24);
  if (!(v < kLimit)) return 1 << 24;
  return static_cast<int>(v);
}

int CEasyWeather::StartDelay() { return crt::rand() % 800; }

void CEasyWeather::SpawnPosition(int prefill, double* x, double* y) const {
  int d = crt::rand() % kLineLength;
  *x = d * m_step.x + m_origin.x + 400.0;
  *y = d * m_step.y + m_origin.y + 300.0;
  if (prefill) {
    // This extra draw from crt::rand happens only in prefill mode.
    int e = crt::rand() % 1000;
    *x += e * m_unit.x;
    *y += e * m_unit.y;
  }
}

// The sum is not folded: base 355 with spread 10 can give 364.
int CEasyWeather::ParticleDirection() const { return m_direction + crt::rand() % m_spread; }
