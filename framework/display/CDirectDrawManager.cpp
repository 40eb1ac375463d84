/*
 * Holds the IDirectDraw object and a list of surfaces, so that surfaces can be rebuilt when the
 * display changes. Init comes first and empties the list; CreatePrimary then reads the display's
 * pixel format, and the code it stores in m_pixelFormat is handed to the surfaces made through
 * CreateSurface. Reload and CheckSurfaceLost walk the list and do nothing while that code is 0.
 * The list is no member but comes from GetSurfaceRegistry, so code outside the class can change it
 * too.
 */
#include "framework/display/CDirectDrawManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/util/CLogFile.h"

CDirectDrawManager::CDirectDrawManager() { SetClassNameText("CDirectDrawManager"); }

// The engine log is built after the manager and is gone by now: nothing is logged here.
CDirectDrawManager::~CDirectDrawManager() {
  if (m_clipper) m_clipper->Release();
  if (m_directDraw) m_directDraw->Release();
}

int CDirectDrawManager::WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

int CDirectDrawManager::Init(HWND hwnd, int, int gdiOnly) {
  CLogFile& log = GetEngineLog();
  log.Print("CDirectDrawManager::Init()");
  // A second Init drops the old device first, so that a failure further down leaves m_directDraw
  // null instead of pointing at the earlier device.
  if (m_directDraw) {
    m_directDraw->Release();
    m_directDraw = nullptr;
  }
  // The surfaces are forgotten here, not released: one that should be covered by Reload again has
  // to be registered again.
  ClearSurfaces();
  // Until a primary says otherwise there is no format: surfaces made meanwhile are DIBs
  // rather than DirectDraw surfaces of a device that is gone.
  m_pixelFormat = 0;
  m_gdiOnly = 0;
  if (gdiOnly == 1) {
    m_gdiOnly = 1;
    return 1;
  }
  IDirectDraw* directDraw = nullptr;
  HRESULT hr = DirectDrawCreate(nullptr, &directDraw, nullptr);
  log.Print("DirectDrawCreate = %d", static_cast<int>(hr));
  if (hr != DD_OK || !directDraw) {
    switch (hr) {
      case DDERR_GENERIC:
      case DDERR_OUTOFMEMORY:
      case DDERR_INVALIDPARAMS:
      case DDERR_INVALIDDIRECTDRAWGUID:
      case DDERR_DIRECTDRAWALREADYCREATED:
      case DDERR_NODIRECTDRAWHW:
        log.Print("%s", DirectDrawErrorName(hr));
        break;
      default:
        break;
    }
    // Success without an object must still be nonzero for the caller, hence 1 in place of DD_OK.
    return hr != DD_OK ? hr : 1;
  }
  hr = directDraw->SetCooperativeLevel(hwnd, DDSCL_NORMAL);
  log.Print("SetCooperativeLevel = %d", static_cast<int>(hr));
  if (hr != DD_OK) {
    // The member is not set yet, so this local reference has to be given back here.
    directDraw->Release();
    return hr;
  }
  // Stored only after both calls succeeded: a non-null m_directDraw therefore has its cooperative
  // level set.
  m_directDraw = directDraw;
  m_hwnd = hwnd;
  return 0;
}

int CDirectDrawManager::ClassifyPixelFormat(const DDPIXELFORMAT& f) {
  // The masks are compared as well as the depth, because 565 and 555 share 16 bits. Red 0xF800,
  // green 0x7E0 and blue 0x1F give 565; with red and blue swapped the result is 0.
  if (f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF) {
    return 8888;
  }
  if (f.dwRGBBitCount == 24 && f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF) {
    return 888;
  }
  if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x7E0 && f.dwBBitMask == 0x1F) return 565;
  if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x3E0 && f.dwBBitMask == 0x1F) return 555;
  return 0;
}

int CDirectDrawManager::CreatePrimary(CDirectDrawSurface* surface) {
  // A surface that still holds a DirectDraw surface is refused, which is why Reload and
  // CheckSurfaceLost release the primary before they call this.
  if (!surface || surface->GetSurface() || !m_directDraw) return 1;
  CLogFile& log = GetEngineLog();
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface* primary = nullptr;
  HRESULT hr = m_directDraw->CreateSurface(&desc, &primary, nullptr);
  if (hr != DD_OK || !primary) return hr != DD_OK ? hr : 1;
  hr = m_directDraw->CreateClipper(0, &m_clipper, nullptr);
  log.Print("CreateClipper = %d", static_cast<int>(hr));
  if (hr == DD_OK && m_clipper) {
    hr = m_clipper->SetHWnd(0, m_hwnd);
    log.Print("SetHWnd = %d", static_cast<int>(hr));
  }
  // The first failure decides: a DirectDraw error is passed on as it is, while a missing clipper
  // or a refused SetClipper becomes 1. SetClipper is reached only when the clipper exists and has
  // its window.
  int result = hr != DD_OK ? hr : (!m_clipper || primary->SetClipper(m_clipper) != DD_OK ? 1 : 0);
  // The primary holds the clipper now; the manager's reference ends with the creation.
  if (m_clipper) m_clipper->Release();
  m_clipper = nullptr;
  if (result != 0) {
    primary->Release();
    return result;
  }
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  primary->GetPixelFormat(&format);
  int code = m_gdiOnly ? 0 : ClassifyPixelFormat(format);
  // From here on CreateSurface hands this code to new surfaces; a failure above leaves the earlier
  // code in place.
  m_pixelFormat = code;
  surface->AttachPrimary(primary);
  surface->SetPixelFormat(code);
  RegisterSurface(surface);
  surface->SetPrimary(1);
  surface->SetMemoryCaps(DDSCAPS_VIDEOMEMORY);
  return 0;
}

int CDirectDrawManager::CreateSurface(CDirectDrawSurface* surface, int width, int height, DWORD caps) {
  if (!surface) return 1;
  int result = surface->CreateSurface(m_directDraw, width, height, caps, m_pixelFormat);
  if (result != 0) return result;
  RegisterSurface(surface);
  return 0;
}

void CDirectDrawManager::RegisterSurface(CDirectDrawSurface* surface) {
  std::vector<CDirectDrawSurface*>& registry = GetSurfaceRegistry();
  // A pointer listed twice would be visited twice by Reload, so a repeated one is dropped, as is
  // null.
  if (!surface || std::find(registry.begin(), registry.end(), surface) != registry.end()) return;
  registry.push_back(surface);
}

void CDirectDrawManager::UnregisterSurface(CDirectDrawSurface* surface) {
  std::vector<CDirectDrawSurface*>& registry = GetSurfaceRegistry();
  // An unlisted surface changes nothing, and the order of the remaining ones is kept.
  registry.erase(std::remove(registry.begin(), registry.end(), surface), registry.end());
}

void CDirectDrawManager::ClearSurfaces() { GetSurfaceRegistry().clear(); }

int CDirectDrawManager::GetSurfaceCount() const { return static_cast<int>(GetSurfaceRegistry().size()); }

int CDirectDrawManager::IsRegistered(const CDirectDrawSurface* surface) const {
  const std::vector<CDirectDrawSurface*>& registry = GetSurfaceRegistry();
  return std::find(registry.begin(), registry.end(), surface) != registry.end() ? 1 : 0;
}

void CDirectDrawManager::Recreate(CDirectDrawSurface* surface, bool fromArchive) {
  // What is needed to rebuild the surface is copied out first, so that nothing depends on what
  // ReleaseSurface leaves in the object.
  int width = surface->GetWidth();
  int height = surface->GetHeight();
  DWORD caps = surface->GetMemoryCaps();
  std::string fileName = surface->GetFileName();
  surface->ReleaseSurface();
  // Without a file name there is nothing to read the pixels from, so only the size and the memory
  // caps come back.
  if (fileName.empty()) {
    surface->Create(width, height, caps);
    return;
  }
  // A picture reader takes precedence over both other sources. It gets the name from the local
  // copy, which stays valid even if the reader releases the surface.
  int result = m_pictureReader ? m_pictureReader(fileName.c_str(), surface)
                               : surface->Load(fileName.c_str(), fromArchive ? m_imageArchive : nullptr);
  if (result == 0) {
    RegisterSurface(surface);
    surface->ClearDirtyRect();
  }
}

void CDirectDrawManager::Reload() {
  if (m_pixelFormat == 0) return;
  GetEngineLog().Print("CDirectDrawManager::Reload");
  // Surfaces register and unregister themselves while they are recreated: walk a copy, and
  // skip any that left the registry meanwhile.
  const std::vector<CDirectDrawSurface*> surfaces = GetSurfaceRegistry();
  for (CDirectDrawSurface* surface : surfaces) {
    if (!IsRegistered(surface)) continue;
    // The primary is rebuilt without asking whether it is lost. This also refreshes m_pixelFormat,
    // with which the surfaces after it in the list are compared.
    if (surface->IsPrimary()) {
      surface->ReleaseSurface();
      CreatePrimary(surface);
      continue;
    }
    // A DIB-mode surface stays a DIB; one that is neither lost nor of another format keeps
    // its pixels (the platform's surfaces are plain memory and survive display changes).
    if (surface->GetPixelFormat() == 0) continue;
    IDirectDrawSurface* held = surface->GetSurface();
    if (held && held->IsLost() == DD_OK && surface->GetPixelFormat() == m_pixelFormat) continue;
    Recreate(surface, true);
  }
}

void CDirectDrawManager::CheckSurfaceLost() {
  if (m_pixelFormat == 0) return;
  GetEngineLog().Print("check surface lost");
  const std::vector<CDirectDrawSurface*> surfaces = GetSurfaceRegistry();
  for (CDirectDrawSurface* surface : surfaces) {
    if (!IsRegistered(surface) || surface->GetPixelFormat() == 0) continue;
    // A surface that can be restored is left as it is; only a failed Restore leads to a rebuild,
    // and that one reads plain files unless a picture reader is set.
    if (surface->Restore() == 0) continue;
    if (surface->IsPrimary()) {
      surface->ReleaseSurface();
      CreatePrimary(surface);
    } else {
      Recreate(surface, false);
    }
  }
}
