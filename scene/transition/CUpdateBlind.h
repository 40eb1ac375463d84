// Blinds of 16-pixel strips: each step starts one more strip, and every strip passes through
// 16 levels (a row or column more of the new picture, or 16 more of opacity) even when a frame
// skips steps, so the edge of the blind is always a ramp of 16 strips.
#pragma once

#include "platform/base/Types.h"
#include "scene/transition/CTransition.h"

class CDirectDrawSurface;

class CUpdateBlind : public CTransition {
 public:
  static constexpr int kStrip = 16;

  CUpdateBlind();

  // Vertical: horizontal strips running downward; else vertical strips running to the right.
  // The work surface receives the old picture at Start and is built up strip by strip. A missing
  // destination or work surface calls the completion at once (answer 1).
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, int vertical, int alpha, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
            CDirectDrawSurface* newPicture, CDirectDrawSurface* work, CGameTask* owner) {
    if (!Prepare(duration, vertical, alpha, destination, oldPicture, newPicture, work)) {
      return Refuse<Completion>(owner);
    }
    return Launch<Completion>(owner);
  }

  void OnDraw();

  DWORD GetTotal() const { return m_total; }
  // Steps for a side: (side + 256) / 16.
  static DWORD TotalSteps(int side) { return static_cast<DWORD>((side + 256) / kStrip); }

 private:
  bool Prepare(DWORD duration, int vertical, int alpha, CDirectDrawSurface* destination,
               CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, CDirectDrawSurface* work);
  void DrawStrip(int strip, int level);
  void ShowNew();

  CDirectDrawSurface* m_destination = nullptr;
  CDirectDrawSurface* m_old = nullptr;
  CDirectDrawSurface* m_new = nullptr;
  CDirectDrawSurface* m_work = nullptr;
  int m_vertical = 0;
  int m_alpha = 0;
  int m_size = 0;
  DWORD m_total = 1;
  DWORD m_last = 0;
};
