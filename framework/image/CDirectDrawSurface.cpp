#include "framework/image/CDirectDrawSurface.h"

CDirectDrawSurface::CDirectDrawSurface() { SetClassNameText("CDirectDrawSurface"); }

CDirectDrawSurface::~CDirectDrawSurface() = default;

int CDirectDrawSurface::WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
