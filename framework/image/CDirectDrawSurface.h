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
#include "framework/image/ClipRecord.h"
#include "platform/display/DirectDraw.h"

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

  // ---- Rectangle blits (CDirectDrawSurfaceBlit.cpp) ----
  // Every blit locks the surfaces it touches and unlocks them before it returns; x, y, w, h
  // is the destination rectangle and (sx, sy) the corner of an equal source rectangle unless
  // said otherwise. A source of another pixel format than this surface counts as a source
  // that cannot be locked. In DIB mode (code 0) the CDIB variants run on the pictures.

  // The clip rules of every blitter (ClipRecord.h): 1 when something remains, else 0.
  static int ClipRect(RectClipRecord* clip);
  static int ClipBlt(ClipRecord* clip);
  // Mode 0 copies, mode 2 blends by the source's plane, any other mode copies every pixel but
  // the colour key (pure green). Copies within one surface are safe under overlap. 0; 1 a
  // lock failed or nothing is left after clipping; 3 this or the source has no DirectDraw
  // surface. Adds the clipped rectangle to the dirty rectangle (not in DIB mode).
  int BitBlt(int x, int y, int w, int h, CDirectDrawSurface* source, int sx, int sy, int mode);
  // Blends by the source's plane (a source without a plane counts as opaque); the rectangle is
  // cut to both surfaces. 0; 1 a lock failed; 4 the source is this surface.
  int InnerAlphaBlt(int x, int y, int w, int h, CDirectDrawSurface* source, int sx, int sy);
  // As InnerAlphaBlt with the plane scaled by the opacity 0..255 (values outside are taken
  // as the nearest end). 0; 1 nothing left after clipping or a lock failed; 4 the source is
  // this surface. Adds nothing to the dirty rectangle.
  int BitBltAlpha(int x, int y, int w, int h, CDirectDrawSurface* source, int sx, int sy, int opacity);
  // This surface = background (read at the destination position; it has this surface's size
  // and may be this surface) mixed with the source by the opacity 0..255: the rectangle
  // written, or all zero when nothing was written (opacity 0, opacity 255 which is a plain
  // BitBlt, a lock failure, nothing left, a background of another size or format).
  RECT BlendBlt(CDirectDrawSurface* background, int x, int y, int w, int h, CDirectDrawSurface* source, int sx,
                int sy, int opacity);
  // This surface = a mixed with b per pixel by the map (0 shows a, 255 b). This surface, a, b
  // and the map must share one size. 0; 1 a lock failed, a size or format differs, the map is
  // missing, or the format is unknown. Adds the whole surface to the dirty rectangle.
  int MaskBlend(CDirectDrawSurface* a, CDirectDrawSurface* b, const CAlphaPlane* map);
  // The source rectangle scaled onto the destination rectangle by DirectDraw, nearest pixel:
  // destination pixel i (from the left, of w) takes source column sx + (2i + 1) x sw / (2w),
  // and likewise in rows. Both rectangles are cut in integers to their surfaces; rectangles
  // that need no cut are passed unchanged. 0 or the DirectDraw Blt result; 1 a destination or
  // source width or height below 1; 2 nothing left after clipping. In DIB mode the GDI
  // stretch of the pictures, with the same mapping; 0.
  int StretchBlt(int x, int y, int w, int h, CDirectDrawSurface* source, int sx, int sy, int sw, int sh);

  // ---- Fills, lines, colour operations (CDirectDrawSurfaceFill.cpp) ----
  // Only the low 8 bits of r, g, b count; alpha and intensity arguments outside 0..255 are
  // taken as the nearest end.

  // 0; 1 the lock failed; 2 nothing left after clipping; 3 no DirectDraw surface. Adds the
  // clipped rectangle to the dirty rectangle (not in DIB mode).
  int FillRect(int x, int y, int w, int h, int r, int g, int b);
  // FillRect of the whole surface.
  int Clear(int r, int g, int b);
  // Moves the clipped rectangle toward the colour by alpha: 0; 1 clipped away or the lock
  // failed.
  int FillRectAlpha(int x, int y, int w, int h, int alpha, int r, int g, int b);
  // FillRectAlpha's rule over the whole surface: 0; 1 the lock failed.
  int BlendColor(int alpha, int r, int g, int b);
  // Inverts every pixel (the fourth byte of 8888 and bit 15 of 555 end as 0): 0; 1 the lock
  // failed.
  int Negate();
  // Lightens the pixels of the line toward white by the intensity, skipping pixels whose byte
  // in the surface's own plane is not 0: 0 (also when the line misses the surface); 1 the
  // lock failed.
  int DrawLine(int x1, int y1, int x2, int y2, int intensity);
  // As DrawLine, skipping pixels whose byte in the mask is not 0 (pixels outside the mask,
  // and every pixel of a mask without bytes, are drawn).
  int DrawLineMasked(int x1, int y1, int x2, int y2, int intensity, const CAlphaPlane* mask);
  // Screens every source pixel but the colour key onto this surface: 0; 1 this lock failed;
  // 2 the source lock failed; 3 clipped away.
  int ScreenBlt(int x, int y, int w, int h, CDirectDrawSurface* source, int sx, int sy);
  // The whole source stretched (nearest pixel) into the rectangle and added with saturation:
  // 0; 1 this lock failed; 2 the source lock failed; 3 an empty rectangle or clipped away.
  int StretchBltAdd(int x, int y, int w, int h, CDirectDrawSurface* source);
  // As StretchBltAdd, leaving the destination pixels whose mask byte (at the destination
  // position) is 255; pixels outside the mask are added.
  int StretchBltAddMasked(int x, int y, int w, int h, CDirectDrawSurface* source, const CAlphaPlane* mask);
  // Grey noise from the process-wide generator (NoiseGenerator.h) in pairs of pixels: 0; 1
  // the lock failed.
  int Noise(int x, int y, int w, int h);
  // The grey view of the plane's rectangle from (px, py) at (x, y): 0; 1 the lock failed,
  // the plane is missing or nothing is left after clipping.
  int DrawPlane(int x, int y, int w, int h, const CAlphaPlane* plane, int px, int py);
  // Copies a picture of this surface's size through GDI: 0; 1 the sizes differ; 2 the surface
  // gives no device context. Adds the whole surface to the dirty rectangle.
  int CopyFromDIB(CDIB* picture);
  // Writes the surface as a 24-bit BMP: 0; 2 the surface gives no device context; else the
  // code of CDIB::SaveBmp (the picture's own failure).
  int SaveBmp(const char* path);

  // ---- Zoom and rotation (CDirectDrawSurfaceZoom.cpp) ----
  // None adds to the dirty rectangle. Scales are 1024 = 1.0; angles count 1024 steps to a
  // turn (taken modulo 1024).

  // The whole source scaled, filtered and blended by its filtered alpha with its corner at
  // (x, y); the alpha is also added into this surface's plane with saturation. 0; 1 the
  // scaled width is 0 or this lock failed; 2 the scaled height is 0 or the source lock
  // failed; 3 nothing left after clipping.
  int ZoomBltAlpha(int x, int y, CDirectDrawSurface* source, int scale);
  // A source rectangle (cut to the source) scaled and blended by its filtered alpha times the
  // opacity 1..255 (any other opacity draws nothing); mode 1 screens. 0; 1 the scaled width
  // is 0 or this lock failed; 2 the scaled height is 0 or the source lock failed; 3 nothing
  // left after clipping.
  int ZoomBlt(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh, int scale, int opacity,
              int mode);
  // The source rectangle (0, 0, sw, sh), cut to the source, filtered into (x, y, w, h). The
  // two unnamed arguments are not used. 0; 1 w or sw below 1 or this lock failed; 2 h or sh
  // below 1 or the source lock failed; 3 nothing left after clipping.
  int StretchBltSmooth(int x, int y, int w, int h, CDirectDrawSurface* source, int, int, int sw, int sh);
  // The source rectangle rotated by the angle about its middle and scaled, its middle at
  // (x + sw / 2, y + sh / 2), copied but for the colour key (nearest pixel). Only the part of
  // the rectangle that lies on the source is drawn. 0; 1 a scale below 4 or a failed lock;
  // 2 the square around the rotation lies wholly off this surface.
  int RotateBlt(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh, int angle, float scale);
  // As RotateBlt, leaving the destination pixels whose mask byte is 255 (pixels outside the
  // mask, and every pixel of a mask without bytes, are drawn).
  int RotateBltMasked(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh, int angle,
                      float scale, const CAlphaPlane* mask);
  // The rotation about (centreX, centreY) of the source rectangle (-1024: its middle on that
  // axis), placed at (x + centreX, y + centreY), blended by the source's plane. Codes as
  // RotateBlt.
  int RotateBltAlpha(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh, int angle,
                     float scale, int centreX, int centreY);

  void AddDirtyRect(int left, int top, int right, int bottom);
  void ClearDirtyRect() { m_dirty = RECT{0, 0, 0, 0}; }
  int IsDirty() const { return m_dirty.left || m_dirty.top || m_dirty.right || m_dirty.bottom ? 1 : 0; }
  void GetDirtyRect(RECT* out) const {
    if (out) *out = m_dirty;
  }

 private:
  class PngRows;
  // ReadPngDirect's answer when the surface is not of the 32-bit layout the rows are written
  // in: the picture then takes the road through a 24-bit DIB.
  static constexpr int kNotDirect = -1;

  bool IsDibMode() const { return m_pixelFormat == 0; }
  // A PNG decoded row by row straight into a new 32-bit surface and its plane, with no whole
  // decoded copy and no DIB between: Read's result, or kNotDirect (nothing is kept then).
  int ReadPngDirect(IDirectDraw* directDraw, const char* fileName, DWORD caps, int pixelFormat,
                    CArchiveFile* archive);
  // The body of the three rotations.
  int Rotate(int x, int y, CDirectDrawSurface* source, int sx, int sy, int sw, int sh, int angle, float scale,
             int centreX, int centreY, int kind, const CAlphaPlane* mask);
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
