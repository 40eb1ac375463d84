#include "framework/sound/CSoundManager.h"

CSoundManager::CSoundManager() { SetClassNameText("CSoundManager"); }

CSoundManager::~CSoundManager() = default;

int CSoundManager::Init(HWND) { return 1; }

int CSoundManager::WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
