// An iris (mode 0: rings from the screen centre outwards) or a sweep by angle (mode 1) driven
// by the per-pixel patterns of the effect tables: each 4 x 4 block takes its weight from the
// pattern value at its corner plus a level that rises with the time. The sweep starts its level
// at -512, so it runs one and a half times its duration.
#pragma once

#include "framework/image/CAlphaPlane.h"
#include "platform/base/Types.h"
#include "scene/transition/CTransition.h"

class CDirectDrawSurface;

class CUpdateCircle : public CTransition {
 public:
  CUpdateCircle();

  // A mode other than 1 counts as 0. Without a destination, without effect tables built for
  // the destination's size, or without memory for the mask, the completion is called at once
  // (answer 1).
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, int mode, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
            CDirectDrawSurface* newPicture, CGameTask* owner) {
    if (!Prepare(duration, mode, destination, oldPicture, newPicture)) return Refuse<Completion>(owner);
    return Launch<Completion>(owner);
  }

  void OnDraw();

  // The level of a mode after `elapsed` ms of `duration` (at most 1023, below 0 at first in
  // mode 1), and a block's mask byte for its pattern value plus the level.
  static int Level(int mode, DWORD elapsed, DWORD duration);
  static BYTE MaskValue(int v);

 private:
  bool Prepare(DWORD duration, int mode, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
               CDirectDrawSurface* newPicture);

  CDirectDrawSurface* m_destination = nullptr;
  CDirectDrawSurface* m_old = nullptr;
  CDirectDrawSurface* m_new = nullptr;
  const int16_t* m_pattern = nullptr;
  // Kept from the first start on: every run has the screen's size.
  CAlphaPlane m_mask;
  int m_mode = 0;
};
