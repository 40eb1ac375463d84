// A fade through grey noise in two halves: the old picture into fresh noise, then the noise
// into the new picture, the noise drawn anew every frame.
#pragma once

#include "platform/base/Types.h"
#include "scene/transition/CTransition.h"

class CDirectDrawSurface;

class CUpdateNoise : public CTransition {
 public:
  CUpdateNoise();

  // The noise surface is the work picture the noise is drawn into; area null: the whole
  // 800 x 600 game screen. A missing destination or noise surface calls the completion at once
  // (answer 1).
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
            CDirectDrawSurface* newPicture, CDirectDrawSurface* noise, const Area* area, CGameTask* owner) {
    if (!Prepare(duration, destination, oldPicture, newPicture, noise, area)) return Refuse<Completion>(owner);
    return Launch<Completion>(owner);
  }

  void OnDraw();

  // 0: old picture into noise; 1: noise into the new picture.
  int GetPhase() const { return m_phase; }
  // The timing of one half of a duration.
  static Timing HalfTiming(DWORD duration);

 private:
  bool Prepare(DWORD duration, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
               CDirectDrawSurface* newPicture, CDirectDrawSurface* noise, const Area* area);

  CDirectDrawSurface* m_destination = nullptr;
  CDirectDrawSurface* m_old = nullptr;
  CDirectDrawSurface* m_new = nullptr;
  CDirectDrawSurface* m_noise = nullptr;
  Area m_area;
  int m_phase = 0;
};
