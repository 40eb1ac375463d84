// Choices at run time. Until they are built no choice opens: these are the entry points the
// task's update and the window drawing call.
#include "game/main/CGameMain.h"

int CGameMain::IsMaskChoiceActive() const { return 0; }
void CGameMain::ServeChoice() {}
void CGameMain::ServeMaskChoice() {}
int CGameMain::UpdateZap() { return 0; }
int CGameMain::DrawChoices(CDirectDrawSurface*) { return 0; }
int CGameMain::DrawZap(CDirectDrawSurface*) { return 0; }
