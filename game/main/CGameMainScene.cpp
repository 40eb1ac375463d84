// Scene composition of the game screen. Until it is built the game draws nothing of its own:
// these are the entry points the task, the message display and the screens call.
#include "game/main/CGameMain.h"

int CGameMain::DrawScene(CDirectDrawSurface*, int, int) { return 1; }
int CGameMain::DrawEyes(CDirectDrawSurface*) { return 0; }
int CGameMain::DrawZoomObjects(CDirectDrawSurface*) { return 0; }
int CGameMain::DrawWindows(CDirectDrawSurface*) { return 0; }
void CGameMain::SetWindowHidden(int flag) { m_windowHidden = flag ? 1 : 0; }
