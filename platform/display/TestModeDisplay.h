// The display side of the platform's test mode (platform/base/TestMode.h): the emulated display's
// pixel format and desktop, failures that DirectDraw answers only when a test asks for them,
// lost surfaces, and read-back of every present. These switches act whether or not the test
// mode is enabled; tests set them back (ResetDisplay) when they end.
#pragma once

#include <functional>

#include "platform/display/DirectDraw.h"
#include "platform/base/Types.h"

namespace platform::test {

// The pixel format of the emulated display and of every DirectDraw surface created after the
// call: 8888 (32 bits, the default), 888 (24 bits), 565 or 555 (16 bits). Surfaces that exist
// keep their format. Answers false (and changes nothing) for any other code.
bool SetDisplayPixelFormat(int code);
int GetDisplayPixelFormat();

// DirectDrawCreate and IDirectDraw::SetCooperativeLevel answer this result from now on
// (DD_OK, the default, lets them work).
void SetDirectDrawCreateResult(HRESULT result);
void SetCooperativeLevelResult(HRESULT result);
// Off-screen surfaces asked for in video memory are refused with DDERR_OUTOFVIDEOMEMORY.
void RefuseVideoMemory(bool refuse);
// The next `count` calls of IDirectDraw::CreateSurface fail with `error`.
void FailSurfaceCreation(int count, HRESULT error);
// The next `count` calls of IDirectDrawSurface::GetDC fail with DDERR_CANTCREATEDC.
void FailSurfaceGetDC(int count);
// Marks every existing surface lost, as the platform does when the display changes under the
// program; the next `failingRestores` calls of IDirectDrawSurface::Restore answer
// `restoreError` before one succeeds. A restored surface keeps its pixels.
void LoseSurfaces(int failingRestores = 0, HRESULT restoreError = DDERR_WRONGMODE);
// DirectDraw surfaces not yet released.
int LiveSurfaceCount();
// The next calls of IDirectDraw::SetDisplayMode answer this result and change nothing (DD_OK,
// the default, lets them work).
void SetDisplayModeResult(HRESULT result);
// The desktop's size from now on (0 x 0: the headless or real one). Set it before the
// windows and surfaces of a test are made.
void SetDesktopSize(int width, int height);
// The emulated display's size: the desktop's until a display mode is set.
SIZE GetDisplayModeSize();
// Puts every switch above back to its default, the desktop's display mode and no present
// handler.
void ResetDisplay();

// One present: a change of a window's picture, by a Blt onto the primary surface or through
// a window DC. `pixels` is the whole picture (blue, green, red, spare byte; top-down, `pitch`
// bytes a row) and is valid only during the call; `area` is the part that changed.
struct PresentedFrame {
  HWND hwnd;
  RECT area;
  int width;
  int height;
  int pitch;
  const BYTE* pixels;
  bool fullScreen;
};
// Called on every present from now on (null: none).
void SetPresentHandler(std::function<void(const PresentedFrame&)> handler);
// The colour of a pixel of a window's picture as last presented (what the screen shows of
// its client area); false when nothing was ever presented there or the point lies outside.
bool ReadWindowPixel(HWND hwnd, int x, int y, BYTE* red, BYTE* green, BYTE* blue);
// The window's client area covers the emulated display and is shown full screen.
bool IsFullScreenWindow(HWND hwnd);
// The window's system menu holds the command (SC_MOVE, SC_CLOSE, ...).
bool SystemMenuHas(HWND hwnd, UINT command);

}  // namespace platform::test
