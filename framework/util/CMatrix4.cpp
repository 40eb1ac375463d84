/*
 * Builds and combines the transforms of the effects. Each translation or rotation is made as a
 * matrix of its own and multiplied onto the right of the current one, so with row vectors it acts
 * after everything already there, and the order of calls matters.
 */
#include "framework/util/CMatrix4.h"

#include <cmath>

#include "framework/app/CEngineStatics.h"
#include "framework/util/CEffectTable.h"

namespace {

constexpr double kStepsPerRadian = 651.898782528094;  // 4096 steps to a turn

// The angle is cut to a whole step, toward zero. A quarter turn back gives -1024, masked to 3072;
// its cosine is read 1024 entries on, at 4096, so the table must hold 5120 entries and not just
// one turn.
void SinCos(float angle, float& s, float& c) {
  // The mask wraps negative angles into the table as well.
  int index = static_cast<int>(angle * kStepsPerRadian) & 0xFFF;
  const float* table = GetEffectTable().FineSine();
  if (!table) {  // tables not built yet: the same steps, computed
    s = static_cast<float>(std::sin(index * 0.00153398046875));
    c = static_cast<float>(std::sin((index + 1024) * 0.00153398046875));
    return;
  }
  s = table[index];
  c = table[index + 1024];
}

}  // namespace

CMatrix4::CMatrix4() { Identity(); }

CMatrix4::CMatrix4(const float values[16]) {
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = values[i];
}

void CMatrix4::Identity() {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
  }
}

// The result is built in a separate matrix, so either operand may be the object assigned to.
CMatrix4 CMatrix4::Multiply(const CMatrix4& a, const CMatrix4& b) {
  CMatrix4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      out.m[r][c] = sum;
    }
  }
  return out;
}

void CMatrix4::TranslateXYZ(float x, float y, float z) {
  CMatrix4 t;
  t.m[3][0] = x;
  t.m[3][1] = y;
  t.m[3][2] = z;
  *this = Multiply(*this, t);
}

void CMatrix4::RotateXYZ(float ax, float ay, float az) {
  float sx, cx, sy, cy, sz, cz;
  SinCos(ax, sx, cx);
  SinCos(ay, sy, cy);
  SinCos(az, sz, cz);
  const float rx[16] = {1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
  const float ry[16] = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
  const float rz[16] = {cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  *this = Multiply(*this, Multiply(Multiply(CMatrix4(ry), CMatrix4(rx)), CMatrix4(rz)));
}
