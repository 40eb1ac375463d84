// The cross-fade: the old picture blended into the new one over a rectangle of the
// destination. Every screen fades in and out with it, and the game fades to a new scene.
#pragma once

#include "platform/base/Types.h"
#include "scene/transition/CTransition.h"

class CDirectDrawSurface;

class CUpdateCross : public CTransition {
 public:
  CUpdateCross();

  // Fades `from` into `to` on `destination` over the area (null: the whole 800 x 600 game
  // screen), then calls `Completion` on `owner`. The pictures are borrowed.
  // Answers CGameTask::Start's result.
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(DWORD duration, CDirectDrawSurface* destination, CDirectDrawSurface* from, CDirectDrawSurface* to,
            const Area* area, CGameTask* owner) {
    Prepare(duration, destination, from, to, area);
    return Launch<Completion>(owner);
  }

  void OnDraw();
  // The new picture's area onto the destination, and the end.
  void Finish();

  const Area& GetArea() const { return m_area; }

 private:
  void Prepare(DWORD duration, CDirectDrawSurface* destination, CDirectDrawSurface* from, CDirectDrawSurface* to,
               const Area* area);
  void Copy(CDirectDrawSurface* source);

  CDirectDrawSurface* m_destination = nullptr;
  CDirectDrawSurface* m_from = nullptr;
  CDirectDrawSurface* m_to = nullptr;
  Area m_area;
};
