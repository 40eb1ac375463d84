#include "game/app/ProgramEntry.h"

#include "game/app/CGameApp.h"
#include "platform/display/DirectDraw.h"

int RunProgram(CGameApp& app, HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow) {
  if (!app.CheckSingleInstance() || !app.SetArchivePaths(0)) return 0;
  InitProgramInfo(instance, prevInstance, cmdLine, cmdShow);
  RunGameApp(app);
  return 1;
}

void InitProgramInfo(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow) {
  // The icon resource 103; the title and the window class name are strings 1 and 2.
  CQBLApp::InitAppInfo(instance, prevInstance, cmdLine, cmdShow, 103, 1, 2);
}

int RunGameApp(CGameApp& app) {
  // An 800 x 600 game, its back buffer in system memory, through DirectDraw (not GDI only),
  // in screen mode 0, letterboxed into a 1280 x 768 display.
  return app.CQBLApp::Run(800, 600, DDSCAPS_SYSTEMMEMORY, 0, 0, 1, 1280, 768);
}
