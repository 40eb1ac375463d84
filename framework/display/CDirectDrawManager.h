// The program's one DirectDraw device: the IDirectDraw object at the normal cooperative
// level, the primary surface with a clipper bound to the main window, the pixel-format code
// every pixel routine switches on, and the registry of every surface so that all of them can
// be restored or recreated after a display change or a lost surface. Without DirectDraw the
// pixel-format code is 0 and every surface falls back to its GDI DIB.
//
// Pixel-format codes: 8888 (32 bits), 888 (24 bits), 565 and 555 (16 bits), each with the
// masks of its name; 0 for any other format, GDI-only mode or no DirectDraw.
#pragma once

#include <functional>

#include "framework/app/CMessageReceiver.h"
#include "platform/display/DirectDraw.h"

class CArchiveFile;
class CDirectDrawSurface;

class CDirectDrawManager : public CMessageReceiver {
 public:
  // Reads a picture into a surface the way the game's own loading does (its picture
  // lookup over the content archives): 0 on success, as CDirectDrawSurface::Load answers.
  using PictureReader = std::function<int(const char* fileName, CDirectDrawSurface* surface)>;

  CDirectDrawManager();
  ~CDirectDrawManager() override;
  // Answers 0 to every message.
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // 0 DirectDraw ready; 1 GDI-only asked; else the DirectDrawCreate or SetCooperativeLevel
  // error. fullScreen is not used.
  int Init(HWND hwnd, int fullScreen, int gdiOnly);
  // 0; 1 when the surface has a DirectDraw surface already, there is no IDirectDraw or the
  // clipper cannot be attached; else the DirectDraw error.
  int CreatePrimary(CDirectDrawSurface* surface);
  // The surface makes its DirectDraw surface with this device and code, and is registered:
  // 0 or the surface's error.
  int CreateSurface(CDirectDrawSurface* surface, int width, int height, DWORD caps);

  int GetPixelFormat() const { return m_pixelFormat; }
  void SetPixelFormat(int code) { m_pixelFormat = code; }
  IDirectDraw* GetDirectDraw() const { return m_directDraw; }
  void SetImageArchive(CArchiveFile* archive) { m_imageArchive = archive; }
  // Where surfaces loaded from a picture are read again when they must be recreated; without
  // one, Reload reads from the image archive and CheckSurfaceLost from a plain file.
  void SetPictureReader(PictureReader reader) { m_pictureReader = std::move(reader); }

  // Appends the surface unless it is listed.
  void RegisterSurface(CDirectDrawSurface* surface);
  // Removes every entry of the surface.
  void UnregisterSurface(CDirectDrawSurface* surface);
  // Empties the registry without touching the surfaces.
  void ClearSurfaces();
  int GetSurfaceCount() const;
  int IsRegistered(const CDirectDrawSurface* surface) const;

  // After a display change: the primary is created again; every other surface whose
  // DirectDraw surface is lost or of another pixel format than the display's is recreated
  // (loaded again when it came from a picture, else blank at its size); the others keep
  // their pixels. Nothing in GDI mode.
  void Reload();
  // After a full-screen switch: every surface is restored, and one that cannot be is
  // recreated as in Reload. Nothing in GDI mode.
  void CheckSurfaceLost();

  // The code of a pixel format (0 when it is none of the four).
  static int ClassifyPixelFormat(const DDPIXELFORMAT& format);

 private:
  // Recreates one registered surface; `fromArchive` picks the image archive (Reload) or the
  // plain file (CheckSurfaceLost) when no picture reader is set.
  void Recreate(CDirectDrawSurface* surface, bool fromArchive);

  int m_gdiOnly = 0;
  CArchiveFile* m_imageArchive = nullptr;
  HWND m_hwnd = nullptr;
  int m_pixelFormat = 0;
  IDirectDraw* m_directDraw = nullptr;
  IDirectDrawClipper* m_clipper = nullptr;
  PictureReader m_pictureReader;
};
