// A cross-fade shaped by a grey rule picture over 512 steps: in the first half each pixel
// goes to a share of the new picture in proportion to its rule value, in the second half every
// pixel goes on to the new picture.
#pragma once

#include "framework/image/CAlphaPlane.h"
#include "platform/base/Types.h"
#include "scene/transition/CTransition.h"

class CDirectDrawSurface;

class CUpdateImageCross : public CTransition {
 public:
  static constexpr DWORD kCap = 511;

  CUpdateImageCross();

  // The rule is copied at Start, cut or padded with 0 to the destination's size. A missing
  // destination or rule, or no memory for the planes, calls the completion at once (answer 1).
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, const CAlphaPlane* rule, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
            CDirectDrawSurface* newPicture, CGameTask* owner) {
    if (!Prepare(duration, rule, destination, oldPicture, newPicture)) return Refuse<Completion>(owner);
    return Launch<Completion>(owner);
  }

  void OnDraw();
  // The new picture exactly, the planes freed, the end.
  void Finish();

  // The map byte of a rule value at a position 0..511.
  static int MapValue(int rule, int position) {
    if (position <= 255) return (rule * position) >> 8;
    return (255 * (position - 256) + rule * (512 - position)) >> 8;
  }

 private:
  bool Prepare(DWORD duration, const CAlphaPlane* rule, CDirectDrawSurface* destination,
               CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture);

  CDirectDrawSurface* m_destination = nullptr;
  CDirectDrawSurface* m_old = nullptr;
  CDirectDrawSurface* m_new = nullptr;
  CAlphaPlane m_rule;
  CAlphaPlane m_map;
};
