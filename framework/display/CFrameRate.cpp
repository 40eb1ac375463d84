#include "framework/display/CFrameRate.h"

#include <cstdint>

#include "framework/util/GetTime.h"
#include "platform/mm/Time.h"

namespace {

constexpr DWORD kFixedOneSecond = 65536000;  // 1000 ms in 16.16 fixed point

}  // namespace

CFrameRate::CFrameRate() { Reset(); }

void CFrameRate::Reset() {
  m_baseTime = GetTime();
  m_accumulator = 0;
  m_fps = 60;
  m_period = kFixedOneSecond / m_fps;
}

void CFrameRate::SetFps(DWORD fps) {
  m_baseTime = GetTime();
  m_fps = fps;
  if (fps == 0) return;
  m_accumulator = 0;
  m_period = kFixedOneSecond / fps;
}

void CFrameRate::Wait() {
  DWORD now = GetTime();
  if (m_fps == 0) return;
  m_accumulator = (m_accumulator & 0xFFFF) + m_period;
  DWORD step = m_accumulator >> 16;
  // Compared as a signed difference: a base time a little ahead of the clock (a sleep that
  // came back early) is an early frame, not a lateness of 49 days that would throw the
  // schedule away; one far ahead (the clock moved back) restarts the schedule from now.
  int32_t elapsed = static_cast<int32_t>(now - m_baseTime);
  if (elapsed < 0 && static_cast<DWORD>(-static_cast<int64_t>(elapsed)) >= kStallMilliseconds) {
    m_baseTime = now;
    elapsed = 0;
  }
  if (elapsed < static_cast<int32_t>(step)) {
    Sleep(static_cast<DWORD>(static_cast<int32_t>(step) - elapsed));
    m_baseTime += step;
    return;
  }
  // Late: a frame less than a stall late keeps the schedule, so the next frames do not sleep
  // until the game has caught up; a stall gives up the lost time.
  DWORD over = static_cast<DWORD>(elapsed) - step;
  if (over >= kStallMilliseconds) over = 0;
  m_baseTime = now - over;
}
