/*
 * Fills the degree tables once at construction, so a lookup needs only a fold and two
 * multiplications.
 */
#include "scene/effect/CMathTable.h"

#include <cmath>

CMathTable::CMathTable() {
  for (int i = 0; i < kEntries; ++i) {
    m_radians[i] = i * 3.14 / 180.0;
    m_sine[i] = std::sin(m_radians[i]);
    m_cosine[i] = std::cos(m_radians[i]);
  }
}

int CMathTable::FoldAngle(int degrees) {
  int r = degrees % kEntries;
  // The remainder keeps the sign of the dividend: -390 % 360 is -30, which becomes 330.
  return r < 0 ? r + kEntries : r;
}

CMathTable::Polar CMathTable::GetPolar(int degrees, double radius) const {
  int i = FoldAngle(degrees);
  return Polar{radius * m_sine[i], radius * m_cosine[i]};
}
