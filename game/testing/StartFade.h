// Test support: a game's start fades its scene in with the game task out of the list, and the
// task is listed again when the fade ends. Tests that play the running game from the frame
// they start it skip that fade as a click on it does: it ends in that frame's draw, and the
// game runs from the next frame on with nothing of the fade's timing left to wait for.
#pragma once

#include "framework/task/CTaskList.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "scene/transition/CUpdateCross.h"

// The game's start fade asked to end at its next draw: 1 when one was running, 0 when there
// was none.
inline int SkipStartFade(CGameApp& app) {
  CGameMain& game = app.GetGameMain();
  CTaskList& tasks = app.GetTaskList();
  for (CTask* task = tasks.GetHead()->GetNext(); task && task != tasks.GetTail(); task = task->GetNext()) {
    auto* fade = dynamic_cast<CUpdateCross*>(task);
    if (!fade || fade->IsKilled() || fade->GetParent() != &game) continue;
    fade->SetClick2(1);
    return 1;
  }
  return 0;
}

// StartGame's answer, with its fade skipped.
inline int StartGameNow(CGameApp& app, const char* script, const char* save) {
  const int started = app.GetGameMain().StartGame(script, save);
  SkipStartFade(app);
  return started;
}
