// The backlog ring. Until it is built nothing is kept: a cleared window's text is only
// cleared.
#include "game/main/CGameMain.h"

int CGameMain::AddBacklog(const WindowTextState*, const int*) { return 1; }

int CGameMain::ClearWindow(int window) {
  WindowTextState* text = GetWindowText(window);
  if (text == nullptr) return 0;
  text->ClearMessage();
  return 1;
}
