// The program's entry: the whole life of the program in five calls. The command line is
// not read and the exit code is always 0.
#include "game/app/CGameApp.h"
#include "platform/base/Entry.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow) {
  CGameApp app;
  if (app.CheckSingleInstance() && app.SetArchivePaths(0)) {
    CQBLApp::InitAppInfo(instance, prevInstance, cmdLine, cmdShow, 103, 1, 2);
    app.CQBLApp::Run(800, 600, 0x800, 0, 0, 1, 1280, 768);
  }
  return 0;
}
