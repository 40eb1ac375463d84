// The frame every menu screen carries as a member: the running flag by which a screen that
// is open (listed, or suspended out of the list in a fade) refuses a second start, the
// clicked and pressed flags and the state of its draw-phase state machine, the input rules
// of its window messages, the 500 ms cross-fades in and out, and the two ways out: Close,
// which hands control back to the owner through its completion, and Terminate, which does
// not. A screen is a CGameTask of its own and calls these from its handlers; it keeps its own
// rows, pictures and states.
#pragma once

#include <functional>

#include "framework/task/CGameTask.h"
#include "scene/transition/CUpdateCross.h"

class CDirectDrawSurface;

class CScreenFrame {
 public:
  static constexpr DWORD kFadeDuration = 500;
  // The application's work surfaces the fades use: the picture to fade to, and a copy of
  // what the player saw.
  static constexpr int kNewScreenSurface = 0;
  static constexpr int kOldScreenSurface = 1;
  using Painter = std::function<void(CDirectDrawSurface* target)>;

  // Starts the screen over its owner (null: a screen without one), whose member function
  // Completion is called once when the screen closes: 0 and nothing changed when the screen
  // is already open; else 1 with the flags and the state 0.
  template <auto Completion, typename CompletionClass = MemberClassOf<Completion>>
  int Start(CGameTask* screen, CGameTask* owner, DWORD priority) {
    if (!CanStart(screen)) return 0;
    screen->SetParent(owner);
    screen->SetEndCallback<Completion>();
    return Begin(screen, priority);
  }
  int StartWithoutOwner(CGameTask* screen, DWORD priority);
  int IsRunning() const { return m_running; }

  // The first frame: `paint` draws the screen into the new-screen surface, the back buffer is
  // copied to the old-screen surface, the cross-fade starts and the screen leaves the task
  // list until the fade's end calls Resume (a member of the screen that calls ResumeScreen).
  // 1 when the fade started.
  template <auto Resume, typename ResumeClass = MemberClassOf<Resume>>
  int FadeIn(CGameTask* screen, const Painter& paint) {
    if (!PrepareFade(paint)) return 0;
    return LaunchFade<Resume>(screen);
  }
  // The leaving state: the same fade back to what `paint` draws (the game screen under a
  // screen over the game).
  template <auto Resume, typename ResumeClass = MemberClassOf<Resume>>
  int FadeOut(CGameTask* screen, const Painter& paint) {
    return FadeIn<Resume>(screen, paint);
  }
  // Lists the screen again at its start priority after a fade.
  static void ResumeScreen(CGameTask* screen);
  // 1 while one of this frame's fades runs.
  int IsFading() const;

  // Ends the screen: its owner is resumed through the completion (once). The screen
  // releases its own surfaces.
  void Close(CGameTask* screen);
  // Ends an open screen without resuming anyone, also in the middle of a fade (whose end
  // would otherwise list the screen again); always 1.
  int Terminate(CGameTask* screen);

  // The window messages of an open screen, ignored while the yes/no dialog is open: a left
  // press sets the pressed flag, its release the clicked flag; a right release puts the state
  // machine into `leavingState` and is consumed, as is a right press. 1 when consumed.
  int OnMessage(UINT message, int dialogOpen, int leavingState);

  int GetState() const { return m_state; }
  void SetState(int state) { m_state = state; }
  int IsClicked() const { return m_clicked; }
  int IsPressed() const { return m_pressed; }
  void ClearClick() { m_clicked = 0; }
  CUpdateCross& GetCross() { return m_cross; }

 private:
  int CanStart(CGameTask* screen) const;
  int Begin(CGameTask* screen, DWORD priority);
  int PrepareFade(const Painter& paint);
  template <auto Resume, typename ResumeClass = MemberClassOf<Resume>>
  int LaunchFade(CGameTask* screen) {
    if (m_cross.Start<Resume>(kFadeDuration, m_back, m_old, m_new, nullptr, screen) != 0) return 0;
    screen->Suspend(1);
    return 1;
  }

  int m_running = 0;
  int m_state = 0;
  int m_clicked = 0;
  int m_pressed = 0;
  CUpdateCross m_cross;
  CDirectDrawSurface* m_back = nullptr;
  CDirectDrawSurface* m_old = nullptr;
  CDirectDrawSurface* m_new = nullptr;
};
