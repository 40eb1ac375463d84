// The program's start, in one place for the entry and for the tests that run the program as
// it starts: the single-instance check, the archive paths of the base folder, the application
// information and the application base's Run with the game's sizes.
#pragma once

#include "platform/base/Types.h"

class CGameApp;

// The whole start: 1 when the frame loop was reached (Run has returned), 0 when the instance
// check or the archive paths stopped the program before it.
int RunProgram(CGameApp& app, HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow);

// Its last two steps alone, for callers that check each step's answer.
void InitProgramInfo(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow);
int RunGameApp(CGameApp& app);
