// What every screen transition shares: a task at the game screen's priority whose draw phase
// does all the work, the borrowed destination and pictures, and the integer timing by which a
// nominal duration becomes steps of progress. Scripts and saves see these real durations (a
// 1000 ms fade ends after 765 ms), so the arithmetic is kept exactly as it is.
#pragma once

#include "framework/task/CGameTask.h"
#include "platform/base/Types.h"
#include "scene/transition/CTransitionTarget.h"

class CAlphaPlane;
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

  // The draw phase runs on the target: the game area fetched before, the frame copied back
  // after (unless the frame ended the transition, which copied it already).
  void Dispatch(int phase) override;
  // The task's end. Ended by its own frame, the frame is copied onto the destination first: the
  // completion it calls may read the destination or draw over it. Ended from outside (a screen
  // cut short), it draws nothing, as the task's end never did.
  void End();

  DWORD GetDuration() const { return m_timing.duration; }
  // Whether the running transition draws on a work surface for a larger destination.
  int IsDrawingOnWork() const { return m_target.IsWorking(); }
  DWORD GetStep() const { return m_timing.step; }
  DWORD GetFactor() const { return m_timing.factor; }

 protected:
  CTransition(const char* name);

  // The first half of every Start: the start time and the timing; the previous target is let go.
  void BeginStart(DWORD duration, int shift = 8);
  // The surface the transition draws on for `destination`, whose game area has the picture's
  // size (CTransitionTarget::Bind); null when there is none.
  CDirectDrawSurface* BindTarget(CDirectDrawSurface* destination, const CDirectDrawSurface* picture) {
    return m_target.Bind(destination, picture);
  }

  // The second half: the owner, its completion and the task at the game screen's priority.
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Launch(CGameTask* owner) {
    SetParent(owner);
    SetEndCallback<Completion>();
    return CGameTask::Start(kPriority);
  }

  // A start that cannot run (a value that leaves nothing to show, a picture or buffer that is
  // missing): the owner is called back at once, so a caller that waits for the completion goes
  // on instead of waiting for ever. Answers 1, as a refused task start does.
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Refuse(CGameTask* owner) {
    SetParent(owner);
    SetEndCallback<Completion>();
    End();
    return 1;
  }

  // A caller's rule, mask or gradient plane copied into `out` at w x h: cropped when larger,
  // padded with 0 right and below when smaller, so that no per-pixel loop reads past the
  // caller's bytes. false when there is no source plane or no memory.
  static bool FitPlane(const CAlphaPlane* source, int w, int h, CAlphaPlane* out);

  DWORD Elapsed() const;
  // Whether a release of Enter or of either button asked to finish at once.
  bool SkipRequested() const { return GetClick2() != 0; }

  Timing m_timing;
  DWORD m_startTime = 0;

 private:
  CTransitionTarget m_target;
  bool m_drawing = false;
  bool m_presented = false;
};
