#include "framework/display/CDirectDrawManager.h"

CDirectDrawManager::CDirectDrawManager() { SetClassNameText("CDirectDrawManager"); }

CDirectDrawManager::~CDirectDrawManager() = default;

int CDirectDrawManager::WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
