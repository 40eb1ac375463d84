// The program's entry: the whole life of the program in one start (game/app/ProgramEntry.h).
// The command line is not read and the exit code is always 0.
#include "game/app/CGameApp.h"
#include "game/app/ProgramEntry.h"
#include "platform/base/Entry.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow) {
  CGameApp app;
  RunProgram(app, instance, prevInstance, cmdLine, cmdShow);
  return 0;
}
