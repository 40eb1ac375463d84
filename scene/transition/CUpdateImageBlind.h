// A wipe shaped by a grey rule picture: bright rule values change first. A weight map, which
// only grows, goes to 255 where rule + progress reaches 255; with the soft flag a pixel passes
// first through a ramp of 20 levels (46, 57, ..., 244).
#pragma once

#include "framework/image/CAlphaPlane.h"
#include "platform/base/Types.h"
#include "scene/transition/CTransition.h"

class CDirectDrawSurface;

class CUpdateImageBlind : public CTransition {
 public:
  CUpdateImageBlind();

  // The rule is copied at Start, cut or padded with 0 to the destination's size. A missing
  // destination or rule, or no memory for the planes, calls the completion at once (answer 1).
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, const CAlphaPlane* rule, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
            CDirectDrawSurface* newPicture, int soft, CGameTask* owner) {
    if (!Prepare(duration, rule, destination, oldPicture, newPicture, soft)) return Refuse<Completion>(owner);
    return Launch<Completion>(owner);
  }

  void OnDraw();
  // The new picture, the planes freed, the end.
  void Finish();

  // The map byte for rule + progress = e, or -1 where the map keeps what it holds.
  static int MapValue(int e, int soft);
  const CAlphaPlane& GetMap() const { return m_map; }

 private:
  bool Prepare(DWORD duration, const CAlphaPlane* rule, CDirectDrawSurface* destination,
               CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int soft);

  CDirectDrawSurface* m_destination = nullptr;
  CDirectDrawSurface* m_old = nullptr;
  CDirectDrawSurface* m_new = nullptr;
  CAlphaPlane m_rule;
  CAlphaPlane m_map;
  int m_soft = 0;
};
