// A row-major 4 x 4 float matrix of the 3-D effects. Points are row vectors multiplied from
// the left (p' = p x M), so the translation lies in the fourth row.
#pragma once

#include "framework/util/CVector3.h"

class CMatrix4 {
 public:
  CMatrix4();
  explicit CMatrix4(const float values[16]);

  void Identity();
  static CMatrix4 Multiply(const CMatrix4& a, const CMatrix4& b);
  // this = this x T, T the identity with (x, y, z, 1) as its fourth row.
  void TranslateXYZ(float x, float y, float z);
  void Translate(const CVector3& v) { TranslateXYZ(v.x, v.y, v.z); }
  // this = this x ((Ry x Rx) x Rz); angles in radians, looked up in the fine sine table.
  void RotateXYZ(float ax, float ay, float az);
  void Rotate(const CVector3& angles) { RotateXYZ(angles.x, angles.y, angles.z); }

  float m[4][4];
};
