// The drawable image of the engine: the back buffer every task draws into, every picture
// layer, every text and transition buffer. It owns one off-screen DirectDraw surface created
// two rows taller than asked (the cached description reports the asked height), in system
// memory by default, with a dirty rectangle and the name of the picture it was loaded from;
// the alpha plane of its CDIB base is its per-pixel opacity. With pixel-format code 0 (no
// DirectDraw) it makes no DirectDraw object at all and is nothing but its CDIB.
//
// Every surface made by Create or Load registers itself with the DirectDraw manager, which
// restores and reloads the registered surfaces; it leaves the registry when released or
// destroyed.
#pragma once

#include <string>

#include "framework/image/CDIB.h"
#include "platform/DirectDraw.h"

class CDirectDrawSurface : public CDIB {
 public:
  CDirectDrawSurface();
  ~CDirectDrawSurface() override;

  // On WM_PAINT the screen surface marks itself dirty and the display presents it (a surface
  // other than the screen ignores the message with DirectDraw); 0 always.
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Frees the DirectDraw surface, the plane and the file name and leaves the registry; the
  // pixel-format code, caps and cached description stay until the next creation.
  void Release() override;

  // A blank surface in the display's format, registered: 0, or 1 on any failure.
  int Create(int width, int height, DWORD caps);
  // The creation step itself: 0; 1 when a surface (or, in DIB mode, a picture) exists or
  // there is no DirectDraw object; else the DirectDraw error.
  int CreateSurface(IDirectDraw* directDraw, int width, int height, DWORD caps, int pixelFormat);
  // A picture file into a new system-memory surface, registered: 0, or 1 on any failure.
  int Load(const char* fileName, CArchiveFile* archive);
  // The loading step itself: 0; 1 when a surface exists; a CDIB::Read code when the picture
  // cannot be read; 2 when the surface gives no DC for the conversion; else the DirectDraw
  // error.
  int Read(IDirectDraw* directDraw, const char* fileName, DWORD caps, int pixelFormat, CArchiveFile* archive);
  // Wraps a surface made elsewhere (the movie stream's); this object releases it.
  void Attach(IDirectDrawSurface* surface);
  // Holds the primary surface made by the DirectDraw manager (which sets its code, caps and
  // primary flag) and caches its description.
  void AttachPrimary(IDirectDrawSurface* surface);
  // Releases only the DirectDraw surface (the manager's reload road).
  void ReleaseSurface();
  // IDirectDrawSurface::Restore: 0; 1 without a surface; else the DirectDraw error.
  int Restore();

  // The pixel memory, or null (a video-memory surface that cannot be locked).
  BYTE* Lock();
  int Unlock();
  // The surface's device context in *out: 0; 1 without a surface (or picture); 2 when the
  // platform gives none (*out is then null).
  int GetDC(HDC* out);
  int ReleaseDC(HDC hdc);

  int GetWidth() const;
  int GetHeight() const;
  int GetPitch() const;
  IDirectDrawSurface* GetSurface() const { return m_surface; }
  DDSURFACEDESC* GetSurfaceDesc() { return &m_desc; }
  int GetPixelFormat() const { return m_pixelFormat; }
  void SetPixelFormat(int code) { m_pixelFormat = code; }
  DWORD GetMemoryCaps() const { return m_pixelFormat == 0 ? DDSCAPS_SYSTEMMEMORY : m_memoryCaps; }
  void SetMemoryCaps(DWORD caps) { m_memoryCaps = caps; }
  int IsPrimary() const { return m_primary; }
  void SetPrimary(int flag) { m_primary = flag; }
  void SetScreen(int flag) { m_screen = flag; }
  int IsScreen() const { return m_screen; }
  CAlphaPlane* GetAlphaPlane() { return GetPlane(); }
  // The picture file in DirectDraw mode, the CDIB name in DIB mode.
  std::string GetFileName() const;

  void AddDirtyRect(int left, int top, int right, int bottom);
  void ClearDirtyRect() { m_dirty = RECT{0, 0, 0, 0}; }
  int IsDirty() const { return m_dirty.left || m_dirty.top || m_dirty.right || m_dirty.bottom ? 1 : 0; }
  void GetDirtyRect(RECT* out) const {
    if (out) *out = m_dirty;
  }

 private:
  bool IsDibMode() const { return m_pixelFormat == 0; }
  // Locks the whole surface once to learn its address and refreshes the cached description
  // (whose height then leaves out the two spare rows).
  HRESULT LearnSurface(DWORD lockFlags);

  IDirectDrawSurface* m_surface = nullptr;
  std::string m_fileName;
  DWORD m_memoryCaps = DDSCAPS_SYSTEMMEMORY;
  BYTE* m_pixels = nullptr;
  DDSURFACEDESC m_desc{};
  int m_screen = 0;
  int m_primary = 0;
  int m_pixelFormat = 0;
  RECT m_dirty{0, 0, 0, 0};
};
