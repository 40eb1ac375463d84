/*
 * Turns a mover's frame counter into values: points between two ends, eased distances and shake
 * offsets, plus a separate velocity motion slowed by friction. Step is the per-frame entry: it
 * computes the value for the current step, replaces it with the end value once the count is
 * reached, and only then advances the counter. Progress lives in the caller's records, while the
 * random shake also draws from crt::rand, so the order of those draws decides its offsets.
 */
#include "scene/object/CMoveManager.h"

#include <cmath>
#include <cstdint>

#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"

namespace {

// The truncation toward zero of a double that lies between two ints (the interpolated value
// always lies between the two ends of the move).
int Truncate(double value) { return static_cast<int>(value); }

// Needs count > 0, since each branch divides by it; GetPos checks that first. From 0 to 100 at
// step 5 of 10, curve 1 gives 25, curve 2 gives 75 and the others 50.
int Interpolate(int step, int count, int from, int to, int curve) {
  int64_t d = static_cast<int64_t>(to) - from;
  int64_t squareCount = static_cast<int64_t>(count) * count;
  double offset;
  if (curve == 1) {
    int64_t squareStep = static_cast<int64_t>(step) * step;
    offset = static_cast<double>(d) / static_cast<double>(squareCount) * static_cast<double>(squareStep);
  } else if (curve == 2) {
    int64_t left = static_cast<int64_t>(step) - count;
    offset = static_cast<double>(d) -
             static_cast<double>(d) / static_cast<double>(squareCount) * static_cast<double>(left * left);
  } else {
    // Integer division truncates toward zero: -7 over 2 steps is -3 at step 1.
    offset = static_cast<double>(d * step / count);
  }
  // The offset is cut before the start is added, so rounding leans toward the start: from 10 to 0
  // at step 1 of 3 on curve 1, -1.11 becomes -1 and the result is 9, where cutting the sum 8.89
  // would give 8.
  return Truncate(static_cast<double>(from) + std::trunc(offset));
}

// One axis of a random shake of amplitude a: a - (r1 mod a) with a sign from r2.
void ShakeAxes(const MoverRecord& mover, int* x, int* y) {
  // The test keeps the modulo away from zero. With amplitude 8 the remainder is 0 to 7, so the
  // size is 1 to 8 and an odd step never rests at 0.
  if (mover.fromX > 0) {
    int r1 = crt::rand();
    int r2 = crt::rand();
    int v = mover.fromX - r1 % mover.fromX;
    *x = r2 % 2 == 0 ? -v : v;
  }
  if (mover.fromY > 0) {
    int r1 = crt::rand();
    int r2 = crt::rand();
    int m = r1 % mover.fromY;
    *y = r2 % 2 == 0 ? m - mover.fromY : mover.fromY - m;
  }
}

// sin(phase) x amplitude, truncated; a phase that is not finite leaves the offset at 0.
int SineOffset(double phase, int amplitude) {
  double v = std::sin(phase) * amplitude;
  return std::isfinite(v) ? Truncate(v) : 0;
}

}  // namespace

CMoveManager::CMoveManager() { SetNames("CMoveManager", u8"CMoveManager::【移動管理クラス】"_sj); }

POINT CMoveManager::GetPos(int step, int count, int x0, int y0, int x1, int y1, int curveX, int curveY) {
  if (step >= count || count <= 0) return POINT{0, 0};
  return POINT{Interpolate(step, count, x0, x1, curveX), Interpolate(step, count, y0, y1, curveY)};
}

POINT CMoveManager::GetLinearPos(int step, int count, int x0, int y0, int x1, int y1) {
  return GetPos(step, count, x0, y0, x1, y1, 0, 0);
}

// Unlike GetPos, this keeps the fraction and answers the full distance, not zero, at or past the
// count.
double CMoveManager::EaseIn(int step, int count, double distance) {
  if (step >= count || count <= 0) return distance;
  double s = step, c = count;
  return distance * (s * s) / (c * c);
}

double CMoveManager::EaseOut(int step, int count, double distance) {
  if (step >= count || count <= 0) return distance;
  double left = static_cast<double>(count) - step, c = count;
  return distance - distance * (left * left) / (c * c);
}

int CMoveManager::Step(MoverRecord* mover, MoverKind kind, int* x, int* y) {
  if (!mover || !mover->active || !x || !y) return 0;
  switch (kind) {
    case MoverKind::kCurve: {
      // At the last step GetPos answers (0, 0); the end block below overwrites it in the same
      // call, so that zero never reaches the caller.
      POINT p = GetPos(mover->step, mover->stepCount, mover->fromX, mover->fromY, mover->toX, mover->toY,
                       mover->curveX, mover->curveY);
      *x = p.x;
      *y = p.y;
      break;
    }
    case MoverKind::kLinear:
      *x = GetLinearPos(mover->step, mover->stepCount, mover->fromX, mover->fromY, mover->toX, mover->toY).x;
      break;
    case MoverKind::kShake:
      if (mover->shakeMode == 1) {
        *x = SineOffset(mover->phaseX, mover->fromX);
        *y = SineOffset(mover->phaseY, mover->fromY);
        // Advanced after use, so the first frame shows the sine of the starting phase itself.
        mover->phaseX += mover->phaseStepX;
        mover->phaseY += mover->phaseStepY;
      } else if (mover->step % 2 == 0) {
        *x = 0;
        *y = 0;
      } else {
        ShakeAxes(*mover, x, y);
      }
      break;
  }
  // Tests the step before it is advanced, so a count of 0 ends on the first call.
  if (mover->step >= mover->stepCount) {
    *x = mover->toX;
    if (kind != MoverKind::kLinear) *y = mover->toY;
    mover->active = 0;
  }
  // A mover left running past the int range would wrap into a negative step and restart.
  if (mover->step < 0x7FFFFFFF) mover->step += 1;
  return 1;
}

void CMoveManager::InitMotion(MotionRecord* motion, int x, int y, double velocityX, double velocityY) {
  if (!motion) return;
  motion->active = 1;
  motion->x = x;
  motion->y = y;
  motion->velocityX = velocityX;
  motion->velocityY = velocityY;
}

void CMoveManager::StepMotion(MotionRecord* motion) {
  if (!motion) return;
  motion->x += motion->velocityX;
  motion->y += motion->velocityY;
  if (motion->frictionX == 1) motion->velocityX = ApplyFriction(motion->velocityX);
  if (motion->frictionY == 1) motion->velocityY = ApplyFriction(motion->velocityY);
}

double CMoveManager::ApplyFriction(double velocity) {
  double whole = std::trunc(velocity);
  if (whole > 0.0) {
    double v = velocity - 0.1;
    // The second whole-part test makes the stop: 1.05 becomes 0.95, whose whole part is 0, so the
    // axis halts instead of creeping.
    return std::trunc(v) > 0.0 ? v : 0.0;
  }
  if (whole < 0.0) {
    double v = velocity + 0.1;
    return std::trunc(v) < 0.0 ? v : 0.0;
  }
  return velocity;
}
