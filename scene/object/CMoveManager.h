// The interpolation of movers: linear, ease-in and ease-out per axis in whole pixels, the
// shake offsets, and a velocity-with-friction motion. It holds no state; every call works on
// the values or records its caller passes.
//
// The products of the interpolation (distance x step, count x count) are taken in 64 bits:
// a long move over many frames overflows 32 bits, and the result is then still the point on
// the line between the two ends.
#pragma once

#include "framework/task/CGameTask.h"
#include "platform/base/Types.h"
#include "scene/object/MotionRecord.h"
#include "scene/object/MoverRecord.h"

class CMoveManager : public CGameTask {
 public:
  CMoveManager();

  // The interpolated point of the step (per axis curve 0 linear, 1 ease-in, 2 ease-out, any
  // other curve counts as linear); (0, 0) when step >= count, where the mover takes its end.
  static POINT GetPos(int step, int count, int x0, int y0, int x1, int y1, int curveX, int curveY);
  // Linear interpolation on both axes; (0, 0) when step >= count.
  static POINT GetLinearPos(int step, int count, int x0, int y0, int x1, int y1);
  // distance x step² / count² while step < count, else the distance.
  static double EaseIn(int step, int count, double distance);
  // distance - distance x (count - step)² / count² while step < count, else the distance.
  static double EaseOut(int step, int count, double distance);

  // One frame of an active mover: the value of this frame into *x and *y (a shake axis with
  // amplitude 0, and the y of the linear kind, keep what they hold). On the frame where the
  // step reaches the count the value is the end value and the mover stops. So a count of n
  // shows the start in the first frame and the end in frame n + 1. 1 when the mover ran, 0
  // for an inactive or missing mover (nothing changes then).
  static int Step(MoverRecord* mover, MoverKind kind, int* x, int* y);

  // active = 1 with the position and velocities; the friction flags stay as they are.
  static void InitMotion(MotionRecord* motion, int x, int y, double velocityX, double velocityY);
  // The position moves by the velocity, then friction slows each axis that has it on.
  static void StepMotion(MotionRecord* motion);
  // One frame of friction: 0.1 toward zero while the whole part is not zero, and zero once the
  // whole part would be; |v| < 1 is left as it is (1.05 -> 0, 5.3 -> 5.2, 0.5 -> 0.5).
  static double ApplyFriction(double velocity);
};
