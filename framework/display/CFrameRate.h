// The frame pacer of the display: waits out the rest of each frame period. The period is in
// milliseconds, 16.16 fixed point, and the fractions add up from frame to frame, so that 30
// frames per second step 33, 33, 33, 34, then 33, 33, 34 repeating. 0 frames per second means
// no waiting at all (the skip mode).
#pragma once

#include "platform/base/Types.h"

class CFrameRate {
 public:
  // A frame later than this restarts the schedule from now instead of being caught up.
  static constexpr DWORD kStallMilliseconds = 250;

  CFrameRate();
  // Base time now, accumulator 0, 60 frames per second.
  void Reset();
  // Base time now; unless fps is 0, the accumulator is cleared and the period becomes
  // 65536000 / fps. With 0 the old period stays but is not used.
  void SetFps(DWORD fps);
  // Sleeps until the next frame is due and moves the base time on by one frame step.
  void Wait();

  DWORD GetFps() const { return m_fps; }
  DWORD GetPeriod() const { return m_period; }
  DWORD GetBaseTime() const { return m_baseTime; }

 private:
  DWORD m_fps = 60;
  DWORD m_period = 0;
  DWORD m_baseTime = 0;
  DWORD m_accumulator = 0;
};
