// What every screen transition shares: a task at the game screen's priority whose draw phase
// does all the work, the borrowed destination and pictures, and the integer timing by which a
// nominal duration becomes steps of progress. Scripts and saves see these real durations (a
// 1000 ms fade ends after 765 ms), so the arithmetic is kept exactly as it is.
#pragma once

#include "framework/task/CGameTask.h"
#include "platform/base/Types.h"

class CDirectDrawSurface;

class CTransition : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0x80000000u;

  // The part of the screen a transition changes.
  struct Area {
    int x = 0, y = 0, w = 800, h = 600;
  };

  // The timing of a nominal duration: progress = (elapsed / step) x factor, capped.
  struct Timing {
    DWORD duration = 1;
    DWORD step = 1;
    DWORD factor = 1;
  };
  // 256-step timing (shift 8) or the 512-step timing (shift 9): step = duration >> shift and
  // factor = (1 << shift) / duration, each raised to 1; a duration of 0 counts as 1 ms.
  static Timing MakeTiming(DWORD duration, int shift = 8);
  // (elapsed / step) x factor capped at `cap`; never overflows, whatever the elapsed time.
  static DWORD Progress(const Timing& timing, DWORD elapsed, DWORD cap = 255);

  DWORD GetDuration() const { return m_timing.duration; }
  DWORD GetStep() const { return m_timing.step; }
  DWORD GetFactor() const { return m_timing.factor; }

 protected:
  CTransition(const char* name);

  // The first half of every Start: the start time and the timing.
  void BeginStart(DWORD duration, int shift = 8);
  // The second half: the owner, its completion and the task at the game screen's priority.
  template <auto Completion>
  int Launch(CGameTask* owner) {
    SetParent(owner);
    SetEndCallback<Completion>();
    return CGameTask::Start(kPriority);
  }

  DWORD Elapsed() const;
  // Whether a release of Enter or of either button asked to finish at once.
  bool SkipRequested() const { return GetClick2() != 0; }

  Timing m_timing;
  DWORD m_startTime = 0;
};
