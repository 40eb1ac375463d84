// The cover that hides the game at a glance: while it shows, its picture is copied over the
// back buffer at the very end of every draw phase. The game's sound and its quit question
// follow whether it shows.
#pragma once

#include "framework/task/CGameTask.h"

class CDirectDrawSurface;

class CPanicManager : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0xFFFFFFFDu;
  // The part of the picture that is copied, clipped to both surfaces.
  static constexpr int kCoverWidth = 1280;
  static constexpr int kCoverHeight = 720;

  CPanicManager();
  // Listed after every task but the display's; the cover is off.
  int Start(CDirectDrawSurface* target, CDirectDrawSurface* picture);
  // The switch, as the player left it.
  int IsActive() const { return m_active; }
  void SetActive(int flag) { m_active = flag ? 1 : 0; }
  // 1 exactly while the cover is drawn: switched on, with a target and a picture that hold
  // surfaces.
  int IsShowing() const;
  // The panic command: switches the cover when there is a picture to show; without one it
  // does nothing (0).
  int Toggle();
  void OnDraw();

 private:
  bool HasPicture() const;

  int m_active = 0;
  CDirectDrawSurface* m_target = nullptr;
  CDirectDrawSurface* m_picture = nullptr;
};
