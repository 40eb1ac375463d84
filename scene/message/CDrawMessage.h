// The task that puts the top layers of the game screen on the back buffer in the draw phase:
// the blinking eyes, the zoom objects and the message windows, in that order. It has no
// drawing of its own: the game supplies the three layers. Running as a task after the game's
// own (priority 0x90000000) puts them over the composed scene, and suspending this one task
// hides all three at once (under the configuration screen or the right-click menu).
#pragma once

#include "framework/task/CGameTask.h"

class CDirectDrawSurface;

class CDrawMessage : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0x90000000u;

  // The game's drawing of the three layers; each answers what its drawing answers.
  class Layers {
   public:
    virtual ~Layers() = default;
    virtual int DrawEyes(CDirectDrawSurface* target) = 0;
    virtual int DrawZoomObjects(CDirectDrawSurface* target) = 0;
    virtual int DrawWindows(CDirectDrawSurface* target) = 0;
  };

  CDrawMessage();
  ~CDrawMessage() override = default;

  // Borrowed; without layers the task draws nothing.
  void SetLayers(Layers* layers) { m_layers = layers; }
  // Draws on `surface` (borrowed) from now on; CGameTask::Start's result.
  int Start(CDirectDrawSurface* surface);
  // CGameTask::Suspend; always 1.
  int Suspend(int flag) {
    CGameTask::Suspend(flag);
    return 1;
  }
  // Ends the task without calling anyone back, when it is listed. Always 1.
  int Stop();
  // Eyes, zoom objects, windows on the target.
  void OnDraw();
  void OnUpdate() {}

  CDirectDrawSurface* GetTarget() const { return m_target; }

 private:
  CDirectDrawSurface* m_target = nullptr;
  Layers* m_layers = nullptr;
};
