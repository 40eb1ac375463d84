// A small float vector of the 3-D effects.
#pragma once

class CVector3 {
 public:
  CVector3() = default;
  CVector3(float x, float y, float z) : x(x), y(y), z(z) {}
  CVector3 operator-() const { return CVector3(-x, -y, -z); }

  float x = 0;
  float y = 0;
  float z = 0;
};
