// Follows the mouse: the position from every WM_MOUSEMOVE of the main window, less the
// letterbox offsets, and the capture while a button is held so the release is seen even
// outside the window. The position is class-wide: one per process.
#pragma once

#include <cstdint>

#include "framework/app/CMessageReceiver.h"

// x in the low 32 bits, y in the high 32 bits, both signed.
typedef uint64_t MousePosition;

class CMouse : public CMessageReceiver {
 public:
  CMouse();
  ~CMouse() override;

  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  // In game coordinates: scaled back when the window shows the game at another size.
  static MousePosition GetPos();
  int Register();

  static int PosX(MousePosition p) { return static_cast<int32_t>(static_cast<uint32_t>(p & 0xFFFFFFFFu)); }
  static int PosY(MousePosition p) { return static_cast<int32_t>(static_cast<uint32_t>(p >> 32)); }
  static MousePosition MakePos(int x, int y) {
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) | (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32);
  }
  // The stored position, before scaling.
  static void SetRawPos(int x, int y);

 private:
  static int s_x;
  static int s_y;
};
