/*
 * Window messages write the shared position and GetPos reads it. Letterbox offsets are taken off
 * when a move is stored, while scaling is left to each read, so it follows the screen mode and
 * width of that moment.
 */
#include "framework/util/CMouse.h"

#include "framework/app/CQBLApp.h"

int CMouse::s_x = 0;
int CMouse::s_y = 0;

CMouse::CMouse() { SetClassNameText("CMouse"); }

CMouse::~CMouse() = default;

int CMouse::WndProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      int x = GET_X_LPARAM(lParam);
      int y = GET_Y_LPARAM(lParam);
      CQBLApp* app = GetApp();
      if (app && app->GetDraw().IsLetterbox()) {
        x -= app->GetDraw().GetLetterboxOffsetX();
        y -= app->GetDraw().GetLetterboxOffsetY();
      }
      s_x = x;
      s_y = y;
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      SetCapture(hwnd);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      ReleaseCapture();
      break;
    default:
      break;
  }
  return 0;
}

MousePosition CMouse::GetPos() {
  int x = s_x, y = s_y;
  CQBLApp* app = GetApp();
  if (app) {
    // Zero means no scaling. The other factors are the width over 640 or over 800: at width 800 in
    // mode 1, client x 639 becomes 798.75 and is cut to 798.
    double factor = 0;
    if (app->GetScreenMode() == 1) {
      factor = app->GetWidth() * 0.0015625;
    } else if (app->GetScreenMode() == 2) {
      factor = app->GetWidth() * 0.00125;
    }
    if (factor != 0) {
      x = static_cast<int>(x * factor);
      y = static_cast<int>(y * factor);
    }
  }
  return MakePos(x, y);
}

int CMouse::Register() {
  CQBLApp* app = GetApp();
  if (app) app->GetWindow().GetReceiverList().Add(this, 1);
  return 0;
}

void CMouse::SetRawPos(int x, int y) {
  s_x = x;
  s_y = y;
}
