// One value moving from a start to an end over a number of frames, inside an image or zoom
// object's record. Kept in memory only: save files do not hold movers. Which kind a mover is
// follows from where it sits in the object's record (see MoverKind).
#pragma once

struct MoverRecord {
  int fromX = 0;  // start value; for the shake kind the amplitude in pixels
  int fromY = 0;
  int toX = 0;    // end value; for the shake kind the offsets set when it ends
  int toY = 0;
  double phaseX = 0.0;      // shake kind, sine mode: current phase in radians
  double phaseY = 0.0;
  double phaseStepX = 0.0;  // shake kind, sine mode: phase added per frame
  double phaseStepY = 0.0;
  int step = 0;       // frames done so far
  int stepCount = 0;  // frames the change takes
  int active = 0;
  int curveX = 0;  // 0 linear, 1 ease-in, 2 ease-out
  int curveY = 0;
  int shakeMode = 0;  // 0 random, 1 sine
};

// How a mover is stepped: position, size and rate movers run both axes along their curves,
// the alpha mover runs x linearly, the shake mover makes offsets.
enum class MoverKind { kCurve, kLinear, kShake };
