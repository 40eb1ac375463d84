// DirectDraw over plain memory: one emulated display whose pixel format every surface has
// (8888 by default; 888, 565 and 555 selectable for tests, platform/display/TestModeDisplay.h).
// Semantics the system relies on:
// - SetCooperativeLevel comes before CreateSurface (DDERR_NOCOOPERATIVELEVELSET otherwise);
// - the primary surface (DDSCAPS_PRIMARYSURFACE, no size given) has the display's size, one
//   per DirectDraw object; off-screen surfaces have the size asked, rows of the driver's pitch
//   (a multiple of 16 bytes), zeroed memory that stays at one address for the surface's life,
//   and live in system memory (DDSCAPS_SYSTEMMEMORY) or, when neither placement is asked and
//   video memory is not refused, in video memory (DDSCAPS_VIDEOMEMORY), which is plain memory
//   too;
// - Lock hands out the surface memory (nested locks are counted); a DC taken with GetDC draws
//   into that memory through GDI (platform/gdi/Gdi.h), converting from and to 24-bit DIBs; while a
//   lock or a DC is out, Blt answers DDERR_SURFACEBUSY, and GetDC or Lock the same while the
//   DC is out;
// - Blt copies a source rectangle onto a destination rectangle of the same pixel format,
//   stretching by the nearest pixel; a blit between different pixel formats is refused with
//   DDERR_INVALIDPIXELFORMAT. Rectangles must lie inside their surfaces (DDERR_INVALIDRECT),
//   except that the destination of a surface with a window clipper is cut to the surface and
//   to the window's client area in screen coordinates;
// - surfaces are never lost, except when a test says so; a restored surface keeps its pixels;
// - a Blt onto a primary surface whose clipper names a window presents what it wrote inside
//   the client area: the platform keeps it as the window's picture (also what GDI draws
//   through the window's DC) and shows it on the screen when the window thread next looks at
//   its queue or sleeps, scaled to the real window without distortion when the sizes differ;
// - SetDisplayMode changes the emulated display (GetSystemMetrics(SM_CXSCREEN) and the size of
//   the primary surfaces that are not locked and have no DC out) and sends WM_DISPLAYCHANGE to
//   every top-level window; a window whose client area then covers the emulated display
//   exactly is shown full screen on the real one. Setting the desktop's size puts it back.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/base/Com.h"
#include "platform/base/Types.h"

// DirectDraw results: the facility 0x876 codes, and the common ones for the rest.
#define MAKE_DDHRESULT(code) static_cast<HRESULT>(0x88760000u + (code))
#define DD_OK 0
#define DDERR_GENERIC static_cast<HRESULT>(0x80004005u)
#define DDERR_UNSUPPORTED static_cast<HRESULT>(0x80004001u)
#define DDERR_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define DDERR_INVALIDPARAMS static_cast<HRESULT>(0x80070057u)
#define DDERR_INVALIDCAPS MAKE_DDHRESULT(100)
#define DDERR_INVALIDCLIPLIST MAKE_DDHRESULT(110)
#define DDERR_INVALIDMODE MAKE_DDHRESULT(120)
#define DDERR_INVALIDOBJECT MAKE_DDHRESULT(130)
#define DDERR_INVALIDPIXELFORMAT MAKE_DDHRESULT(145)
#define DDERR_INVALIDRECT MAKE_DDHRESULT(150)
#define DDERR_NOALPHAHW MAKE_DDHRESULT(180)
#define DDERR_NOCLIPLIST MAKE_DDHRESULT(205)
#define DDERR_NOCOOPERATIVELEVELSET MAKE_DDHRESULT(212)
#define DDERR_NOEXCLUSIVEMODE MAKE_DDHRESULT(225)
#define DDERR_NOMIRRORHW MAKE_DDHRESULT(250)
#define DDERR_NORASTEROPHW MAKE_DDHRESULT(280)
#define DDERR_NOROTATIONHW MAKE_DDHRESULT(290)
#define DDERR_NOSTRETCHHW MAKE_DDHRESULT(310)
#define DDERR_NOZBUFFERHW MAKE_DDHRESULT(340)
#define DDERR_OUTOFVIDEOMEMORY MAKE_DDHRESULT(380)
#define DDERR_SURFACEBUSY MAKE_DDHRESULT(430)
#define DDERR_SURFACELOST MAKE_DDHRESULT(450)
#define DDERR_TOOBIGSIZE MAKE_DDHRESULT(480)
#define DDERR_INVALIDDIRECTDRAWGUID MAKE_DDHRESULT(561)
#define DDERR_DIRECTDRAWALREADYCREATED MAKE_DDHRESULT(562)
#define DDERR_NODIRECTDRAWHW MAKE_DDHRESULT(563)
#define DDERR_PRIMARYSURFACEALREADYEXISTS MAKE_DDHRESULT(564)
#define DDERR_NODDROPSHW MAKE_DDHRESULT(576)
#define DDERR_NOTLOCKED MAKE_DDHRESULT(584)
#define DDERR_CANTCREATEDC MAKE_DDHRESULT(585)
#define DDERR_NODC MAKE_DDHRESULT(586)
#define DDERR_WRONGMODE MAKE_DDHRESULT(587)
#define DDERR_IMPLICITLYCREATED MAKE_DDHRESULT(588)
#define DDERR_DCALREADYCREATED MAKE_DDHRESULT(620)

// The name of a DirectDraw result ("DD_OK", "DDERR_SURFACELOST", ...), or null for a value
// that is none of the above.
const char* DirectDrawErrorName(HRESULT result);

#define DDSCL_FULLSCREEN 0x00000001
#define DDSCL_NORMAL 0x00000008
#define DDSCL_EXCLUSIVE 0x00000010

#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_LPSURFACE 0x00000800
#define DDSD_PIXELFORMAT 0x00001000

#define DDSCAPS_OFFSCREENPLAIN 0x00000040
#define DDSCAPS_PRIMARYSURFACE 0x00000200
#define DDSCAPS_SYSTEMMEMORY 0x00000800
#define DDSCAPS_VIDEOMEMORY 0x00004000

#define DDPF_RGB 0x00000040

#define DDLOCK_WAIT 0x00000001

#define DDBLT_WAIT 0x01000000

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};
typedef DDPIXELFORMAT* LPDDPIXELFORMAT;

struct DDSCAPS {
  DWORD dwCaps;
};

// dwSize must be sizeof(DDSURFACEDESC). lpSurface is set by Lock only.
struct DDSURFACEDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;
  LPVOID lpSurface;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS ddsCaps;
};
typedef DDSURFACEDESC* LPDDSURFACEDESC;

// Effects of Blt; the platform does none, so callers pass null.
struct DDBLTFX;
typedef DDBLTFX* LPDDBLTFX;

class IDirectDrawClipper {
 public:
  // Clips blits to the window's client area; `flags` must be 0.
  virtual HRESULT SetHWnd(DWORD flags, HWND hwnd) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IDirectDrawClipper() = default;
};
typedef IDirectDrawClipper* LPDIRECTDRAWCLIPPER;

class IDirectDrawSurface {
 public:
  // Null rectangles mean the whole surface. `flags` may hold DDBLT_WAIT only; `fx` must be
  // null.
  virtual HRESULT Blt(LPRECT dstRect, IDirectDrawSurface* src, LPRECT srcRect, DWORD flags, LPDDBLTFX fx) = 0;
  virtual HRESULT GetDC(HDC* hdc) = 0;
  virtual HRESULT ReleaseDC(HDC hdc) = 0;
  virtual HRESULT GetPixelFormat(LPDDPIXELFORMAT format) = 0;
  virtual HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) = 0;
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Restore() = 0;
  // A null rectangle locks the whole surface; desc->lpSurface is its top-left pixel.
  virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Unlock(LPVOID surface) = 0;
  // Holds a reference to the clipper until another one (or null) is set or the surface goes.
  virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IDirectDrawSurface() = default;
};
typedef IDirectDrawSurface* LPDIRECTDRAWSURFACE;

class IDirectDraw {
 public:
  virtual HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, LPUNKNOWN outer) = 0;
  virtual HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, LPUNKNOWN outer) = 0;
  // DDSCL_NORMAL (the window may be null), or DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN with a window.
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  // Width and height from 1 to 8192; the bit count must be the display's own (it has one
  // pixel format): DDERR_INVALIDMODE otherwise.
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IDirectDraw() = default;
};
typedef IDirectDraw* LPDIRECTDRAW;

// The emulated display's driver: `guid` must be null. Surfaces outlive the object that made
// them.
HRESULT DirectDrawCreate(GUID* guid, LPDIRECTDRAW* directDraw, LPUNKNOWN outer);
