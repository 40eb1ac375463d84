// A free motion with friction: the effect objects' drift, a frame at a time.
#pragma once

struct MotionRecord {
  int active = 0;
  double x = 0.0;
  double y = 0.0;
  double velocityX = 0.0;  // pixels per frame
  double velocityY = 0.0;
  int frictionX = 0;  // 1: friction slows this axis
  int frictionY = 0;
};
