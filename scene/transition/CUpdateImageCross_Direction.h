// A grey gradient slid across the screen in steps of 8 pixels from one screen outside an edge
// to two screens past it; where it lies it weighs the old picture against the new one, the side
// it has passed shows the new picture and the side ahead of it the old.
#pragma once

#include "framework/image/CAlphaPlane.h"
#include "platform/base/Types.h"
#include "scene/transition/CTransition.h"

class CDirectDrawSurface;

class CUpdateImageCross_Direction : public CTransition {
 public:
  enum Direction { kFromLeft = 0, kFromTop = 1, kFromRight = 2, kFromBottom = 3 };

  CUpdateImageCross_Direction();

  // The gradient is copied at Start, cut or padded with 0 to the destination's size. A
  // direction outside 0..3, a missing destination or gradient, or no memory for the planes
  // calls the completion at once (answer 1).
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, const CAlphaPlane* gradient, CDirectDrawSurface* destination,
            CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int direction, CGameTask* owner) {
    if (!Prepare(duration, gradient, destination, oldPicture, newPicture, direction)) {
      return Refuse<Completion>(owner);
    }
    return Launch<Completion>(owner);
  }

  void OnDraw();
  void Finish();

  // Steps of 8 pixels from the start to the end: 3/8 of the width or height it runs along.
  DWORD GetTravel() const { return m_travel; }
  const CAlphaPlane& GetMap() const { return m_map; }

 private:
  bool Prepare(DWORD duration, const CAlphaPlane* gradient, CDirectDrawSurface* destination,
               CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int direction);
  void BuildMap(int offset);

  CDirectDrawSurface* m_destination = nullptr;
  CDirectDrawSurface* m_old = nullptr;
  CDirectDrawSurface* m_new = nullptr;
  CAlphaPlane m_gradient;
  CAlphaPlane m_map;
  int m_direction = 0;
  DWORD m_travel = 1;
};
