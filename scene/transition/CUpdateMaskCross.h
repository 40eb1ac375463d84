// A cross-fade shaped by a grey mask: pixels with low mask values change first, each through
// a soft edge of seven weights (36, 72, ..., 252 of the old picture); the reverse form makes
// the high values change first.
#pragma once

#include "framework/image/CAlphaPlane.h"
#include "platform/base/Types.h"
#include "scene/transition/CTransition.h"

class CDirectDrawSurface;

class CUpdateMaskCross : public CTransition {
 public:
  CUpdateMaskCross();

  // The mask is copied at Start (cut or padded with 0 to the destination's size), so the
  // caller's plane may be of any size. A missing destination or mask, or no memory for the
  // copy, refuses the start and calls the completion at once (answer 1).
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, const CAlphaPlane* mask, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
            CDirectDrawSurface* newPicture, int reverse, CGameTask* owner) {
    if (!Prepare(duration, mask, destination, oldPicture, newPicture, reverse)) return Refuse<Completion>(owner);
    return Launch<Completion>(owner);
  }

  void OnDraw();
  // The new picture over the whole destination, and the end.
  void Finish();

  // The old picture's share, out of 255, where the mask lies `above` (1..7) over the threshold.
  static int EdgeWeight(int above) { return 36 * above; }

 private:
  bool Prepare(DWORD duration, const CAlphaPlane* mask, CDirectDrawSurface* destination,
               CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int reverse);
  void Blend(CDirectDrawSurface* from, CDirectDrawSurface* to, int threshold);

  CDirectDrawSurface* m_destination = nullptr;
  CDirectDrawSurface* m_old = nullptr;
  CDirectDrawSurface* m_new = nullptr;
  CAlphaPlane m_mask;
  int m_reverse = 0;
};
