// The display side of the platform's test mode (platform/TestMode.h): the emulated display's
// pixel format, failures that DirectDraw answers only when a test asks for them, lost
// surfaces, and read-back of what GDI drew into a window. These switches act whether or not
// the test mode is enabled; tests set them back when they end.
#pragma once

#include "platform/DirectDraw.h"
#include "platform/Types.h"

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
// Puts every switch above back to its default.
void ResetDisplay();

// The colour of a pixel that GDI drew into a window's client area (through GetDC or
// BeginPaint); false when nothing was ever drawn there or the point lies outside.
bool ReadWindowPixel(HWND hwnd, int x, int y, BYTE* red, BYTE* green, BYTE* blue);

}  // namespace platform::test
