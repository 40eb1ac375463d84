/*
 * Holds a picture in one of two forms, a 24-bit DIB or a DirectDraw surface with a separate alpha
 * plane. Pixel format 0 sends creation and loading to CDIB; other formats create an offscreen
 * surface, whose pixel address and description are then learned and kept. PNG files are first
 * tried row by row straight into the surface, and other pictures, or surfaces of another layout,
 * go through a temporary DIB and GDI. The placement recorded at creation later decides whether
 * Lock and Unlock touch DirectDraw at all, so it has to match the surface really obtained.
 */
#include "framework/image/CDirectDrawSurface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/app/CEngineStatics.h"
#include "framework/app/CQBLApp.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CPngDecoder.h"
#include "framework/util/CLogFile.h"

namespace {

// The two spare rows below the picture, which no pixel operation addresses.
constexpr int kSpareRows = 2;

// Asks for two rows more than the picture has, so a height of 100 requests 102. LearnSurface takes
// them off again, and the two places must agree on kSpareRows.
DDSURFACEDESC OffscreenDesc(int width, int height, DWORD caps) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwHeight = static_cast<DWORD>(height + kSpareRows);
  desc.dwWidth = static_cast<DWORD>(width);
  desc.ddsCaps.dwCaps = caps | DDSCAPS_OFFSCREENPLAIN;
  return desc;
}

// Creates the surface as described; on a failure that `retry` accepts, once more in system
// memory. *used is the placement asked for by the attempt that was made last.
HRESULT CreateOffscreen(IDirectDraw* directDraw, int width, int height, DWORD caps, bool (*retry)(HRESULT),
                        IDirectDrawSurface** surface, DWORD* used) {
  DDSURFACEDESC desc = OffscreenDesc(width, height, caps);
  *used = caps;
  HRESULT hr = directDraw->CreateSurface(&desc, surface, nullptr);
  // A DD_OK that brings no surface also counts as a failed attempt here, and `retry` then sees
  // DD_OK: AnyFailure accepts it, NoVideoMemory does not.
  if ((hr != DD_OK || !*surface) && retry(hr)) {
    // The caller's caps are replaced, not extended, so the second attempt carries no other
    // placement flag.
    desc = OffscreenDesc(width, height, DDSCAPS_SYSTEMMEMORY);
    *used = DDSCAPS_SYSTEMMEMORY;
    hr = directDraw->CreateSurface(&desc, surface, nullptr);
  }
  // Success without a surface becomes 1, so callers need to test only the result and may use the
  // pointer after DD_OK.
  if (hr == DD_OK && !*surface) return 1;
  if (hr != DD_OK) *surface = nullptr;
  return hr;
}

bool AnyFailure(HRESULT) { return true; }
bool NoVideoMemory(HRESULT hr) { return hr == DDERR_OUTOFVIDEOMEMORY; }

bool SizeFits(int width, int height) {
  return width >= 1 && height >= 1 && width <= CDIB::kMaxSide && height <= CDIB::kMaxSide;
}

}  // namespace

CDirectDrawSurface::CDirectDrawSurface() { SetClassNameText("CDirectDrawSurface"); }

CDirectDrawSurface::~CDirectDrawSurface() {
  ReleaseSurface();
  GetDirectDrawManager().UnregisterSurface(this);
  m_fileName.clear();
}

// Needs a non-null m_surface. Locks it briefly to note the address of its pixels, then stores its
// description. On failure the surface stays in place and the caller must release it.
HRESULT CDirectDrawSurface::LearnSurface(DWORD lockFlags) {
  DDSURFACEDESC locked{};
  locked.dwSize = sizeof locked;
  HRESULT hr = m_surface->Lock(nullptr, &locked, lockFlags, nullptr);
  if (hr != DD_OK) return hr;
  m_pixels = static_cast<BYTE*>(locked.lpSurface);
  m_surface->Unlock(nullptr);
  m_desc = DDSURFACEDESC{};
  m_desc.dwSize = sizeof m_desc;
  hr = m_surface->GetSurfaceDesc(&m_desc);
  if (hr != DD_OK) return hr;
  // Puts the picture's own height back, 102 to 100, so that GetHeight and whatever builds on it
  // never reach the spare rows.
  m_desc.dwHeight -= kSpareRows;
  return DD_OK;
}

// Returns 0 on success, 1 when a picture is already held or DirectDraw is absent, otherwise an
// error code. A failure after the surface exists releases it, so that a later attempt isn't
// refused by the check for an existing surface.
int CDirectDrawSurface::CreateSurface(IDirectDraw* directDraw, int width, int height, DWORD caps, int pixelFormat) {
  if (pixelFormat == 0) {
    m_pixelFormat = 0;
    m_memoryCaps = caps;
    return CDIB::Create(width, height, 1, 24);
  }
  // A new surface would overwrite the pointer to the old one and lose its reference, so an
  // occupied object is refused until it has been released.
  if (m_surface || IsCreated() || !directDraw) return 1;
  if (!SizeFits(width, height)) return DDERR_INVALIDPARAMS;
  DWORD used = caps;
  HRESULT hr = CreateOffscreen(directDraw, width, height, caps, AnyFailure, &m_surface, &used);
  if (hr != DD_OK) return hr;
  CAlphaPlane* plane = GetPlane();
  plane->Release();
  if (plane->Create(width, height) != 0) {
    ReleaseSurface();
    return DDERR_OUTOFMEMORY;
  }
  m_pixelFormat = pixelFormat;
  SetHasAlpha(1);
  hr = LearnSurface(0);
  if (hr != DD_OK) {
    ReleaseSurface();
    plane->Release();
    return hr;
  }
  // Lock and Unlock compare this value with DDSCAPS_SYSTEMMEMORY, so it must be the placement used
  // after a possible retry, not the one requested.
  m_memoryCaps = used;
  ClearDirtyRect();
  return 0;
}

// Registers the object with the manager only after a success, and reduces every error code to 1.
int CDirectDrawSurface::Create(int width, int height, DWORD caps) {
  CDirectDrawManager& manager = GetDirectDrawManager();
  if (CreateSurface(manager.GetDirectDraw(), width, height, caps, manager.GetPixelFormat()) != 0) return 1;
  manager.RegisterSurface(this);
  ClearDirtyRect();
  return 0;
}

int CDirectDrawSurface::Read(IDirectDraw* directDraw, const char* fileName, DWORD caps, int pixelFormat,
                             CArchiveFile* archive) {
  if (pixelFormat == 0) {
    m_pixelFormat = 0;
    m_memoryCaps = caps;
    return CDIB::Read(fileName, archive);
  }
  if (m_surface || IsCreated() || !directDraw) return 1;
  if (IsPngName(fileName)) {
    const int direct = ReadPngDirect(directDraw, fileName, caps, pixelFormat, archive);
    // kNotDirect means only that the surface's layout doesn't suit direct writing; the surface is
    // released by then and the DIB route starts afresh. Any other result, error or success, is
    // final.
    if (direct != kNotDirect) return direct;
  }
  // The picture is decoded into a 24-bit DIB first and converted by GDI; the local object
  // frees it on every road out.
  CDIB picture;
  int result = picture.Read(fileName, archive);
  if (result != 0) return result;
  int width = picture.GetWidth();
  int height = picture.GetHeight();
  DWORD used = caps;
  // Unlike CreateSurface, loading falls back to system memory only when video memory has run out;
  // other errors are returned at once.
  HRESULT hr = CreateOffscreen(directDraw, width, height, caps, NoVideoMemory, &m_surface, &used);
  if (hr != DD_OK) return hr;
  m_pixelFormat = pixelFormat;
  hr = LearnSurface(DDLOCK_WAIT);
  if (hr != DD_OK) {
    ReleaseSurface();
    return hr;
  }
  // The DC converts the 24-bit picture into the surface's format; pure green stays the key.
  HDC hdc = nullptr;
  if (m_surface->GetDC(&hdc) != DD_OK || !hdc) {
    ReleaseSurface();
    return 2;
  }
  ::BitBlt(hdc, 0, 0, width, height, picture.GetDC(), 0, 0, SRCCOPY);
  // GetDC keeps the surface locked, so the DC has to go back before anything else locks or blits
  // it.
  m_surface->ReleaseDC(hdc);
  SetHasAlpha(1);
  CAlphaPlane* plane = GetPlane();
  plane->Release();
  if (plane->Create(width, height) != 0) {
    ReleaseSurface();
    return DDERR_OUTOFMEMORY;
  }
  if (picture.HasAlpha()) {
    plane->SetBits(picture.GetPlane()->GetData(), static_cast<size_t>(width) * height);
  } else {
    // A picture without alpha gets a fully opaque plane, so the alpha flag set above holds for
    // both cases.
    plane->Fill(255);
  }
  m_memoryCaps = used;
  m_fileName = fileName;
  ClearDirtyRect();
  return 0;
}

// The rows of a PNG written straight into a 32-bit surface (blue, green, red and a zero byte,
// as GDI converts a 24-bit picture into one) and into the plane.
class CDirectDrawSurface::PngRows : public CPngDecoder::Sink {
 public:
  PngRows(CDirectDrawSurface* surface, IDirectDraw* directDraw, DWORD caps, int pixelFormat)
      : m_surface(surface), m_directDraw(directDraw), m_caps(caps), m_pixelFormat(pixelFormat) {}

  // On 0 the surface stays locked, because Row writes through m_bits; Finish or Abandon must end
  // that lock. On each failure the surface is already released here.
  int Begin(int width, int height, int alphaChannel) override {
    CDirectDrawSurface& s = *m_surface;
    HRESULT hr = CreateOffscreen(m_directDraw, width, height, m_caps, NoVideoMemory, &s.m_surface, &m_used);
    if (hr != DD_OK) return hr;
    s.m_pixelFormat = m_pixelFormat;
    hr = s.LearnSurface(DDLOCK_WAIT);
    if (hr != DD_OK) {
      s.ReleaseSurface();
      return hr;
    }
    const DDPIXELFORMAT& f = s.m_desc.ddpfPixelFormat;
    // Accepts only 32-bit pixels laid out in memory as blue, green, red and a spare byte, the
    // order Row writes.
    if (f.dwRGBBitCount != 32 || f.dwRBitMask != 0xFF0000 || f.dwGBitMask != 0xFF00 || f.dwBBitMask != 0xFF) {
      s.ReleaseSurface();
      return kNotDirect;
    }
    DDSURFACEDESC locked{};
    locked.dwSize = sizeof locked;
    if (s.m_surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) != DD_OK || !locked.lpSurface) {
      s.ReleaseSurface();
      return 2;
    }
    m_bits = static_cast<BYTE*>(locked.lpSurface);
    m_pitch = locked.lPitch;
    CAlphaPlane* plane = s.GetPlane();
    plane->Release();
    if (plane->Create(width, height) != 0) {
      s.m_surface->Unlock(nullptr);
      s.ReleaseSurface();
      return DDERR_OUTOFMEMORY;
    }
    if (!alphaChannel) plane->Fill(255);
    // Without an alpha channel the plane has been filled with 255 once, and a null m_plane tells
    // Row to leave it alone.
    m_plane = alphaChannel ? plane : nullptr;
    m_width = width;
    return 0;
  }

  void Row(int y, const BYTE* rgba) override {
    // Apart: the decoder's row buffer, the surface and the plane; saying so lets the loops run
    // many pixels at a time.
    const BYTE* __restrict from = rgba;
    // Rows are m_pitch bytes apart, which may be more than four times the width.
    BYTE* __restrict to = m_bits + static_cast<ptrdiff_t>(y) * m_pitch;
    const int width = m_width;
    for (int x = 0; x < width; ++x) {
      uint32_t pixel;
      // For example, the bytes 10 20 30 FF (hex) load as 0xFF302010, become 0x00102030 and are
      // stored as 30 20 10 00.
      std::memcpy(&pixel, from + x * 4, 4);
      // Little-endian R, G, B, A read as one word: red and blue change places, alpha goes.
      pixel = (pixel & 0x0000FF00) | ((pixel >> 16) & 0xFF) | ((pixel & 0xFF) << 16);
      std::memcpy(to + x * 4, &pixel, 4);
    }
    if (m_plane) {
      BYTE* __restrict alpha = m_plane->GetRow(y);
      for (int x = 0; x < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, from + x * 4, 4);
        // The top byte of the little-endian word is the alpha, 0xFF for the pixel 0xFF302010.
        alpha[x] = static_cast<BYTE>(pixel >> 24);
      }
    }
  }

  // Undoes a successful Begin. The unlock must come first, since ReleaseSurface clears the pointer
  // it goes through.
  void Abandon() override {
    m_surface->m_surface->Unlock(nullptr);
    m_surface->ReleaseSurface();
    m_surface->GetPlane()->Release();
  }

  // After a whole decoding: the surface unlocked and described as loaded.
  void Finish(const char* fileName) {
    CDirectDrawSurface& s = *m_surface;
    // Ends the lock held since Begin; m_bits must not be used after this.
    s.m_surface->Unlock(nullptr);
    s.SetHasAlpha(1);
    s.m_memoryCaps = m_used;
    s.m_fileName = fileName;
    s.ClearDirtyRect();
  }

 private:
  CDirectDrawSurface* m_surface;
  IDirectDraw* m_directDraw;
  DWORD m_caps;
  int m_pixelFormat;
  // The placement really obtained in Begin, handed to m_memoryCaps by Finish.
  DWORD m_used = 0;
  // Valid only while the surface is locked, between Begin and Finish or Abandon.
  BYTE* m_bits = nullptr;
  LONG m_pitch = 0;
  CAlphaPlane* m_plane = nullptr;
  int m_width = 0;
};

// Reads the whole file into memory, and the buffer lives until decoding is over. Finish runs only
// on a result of 0; kNotDirect from Begin is meant for Read, which then takes the other route.
int CDirectDrawSurface::ReadPngDirect(IDirectDraw* directDraw, const char* fileName, DWORD caps, int pixelFormat,
                                      CArchiveFile* archive) {
  std::unique_ptr<BYTE[]> data;
  DWORD size = 0;
  if (ReadFileBytes(fileName, archive, &data, &size) != kLoaded) return kNoPicture;
  PngRows rows(this, directDraw, caps, pixelFormat);
  const int result = CPngDecoder::Decode(data.get(), size, &rows);
  if (result == 0) rows.Finish(fileName);
  return result;
}

// Asks for system memory, so a loaded surface can be reached through Lock without a DirectDraw
// lock.
int CDirectDrawSurface::Load(const char* fileName, CArchiveFile* archive) {
  CDirectDrawManager& manager = GetDirectDrawManager();
  if (Read(manager.GetDirectDraw(), fileName, DDSCAPS_SYSTEMMEMORY, manager.GetPixelFormat(), archive) != 0) return 1;
  manager.RegisterSurface(this);
  ClearDirtyRect();
  return 0;
}

// Takes over the caller's reference: no AddRef is made here, yet ReleaseSurface will release the
// surface. A null argument changes nothing, and the earlier surface is kept.
void CDirectDrawSurface::Attach(IDirectDrawSurface* surface) {
  if (!surface) return;
  ReleaseSurface();
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  surface->GetSurfaceDesc(&desc);
  m_surface = surface;
  // Kept like a surface of our own, so that its size and pitch are known to every blit
  // (a surface made elsewhere has no spare rows to take off).
  m_desc = desc;
  // Set whatever the surface's real placement is, which makes Lock hand out the address noted
  // below.
  m_memoryCaps = DDSCAPS_SYSTEMMEMORY;
  SetForeignGeometry(static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight), desc.lPitch);
  CQBLApp* app = GetApp();
  m_pixelFormat = app ? app->GetDraw().GetBackBuffer()->GetPixelFormat() : GetDirectDrawManager().GetPixelFormat();
  DDSURFACEDESC locked{};
  locked.dwSize = sizeof locked;
  // If this lock fails, m_pixels stays null from ReleaseSurface, and Lock then returns null.
  if (surface->Lock(nullptr, &locked, 0, nullptr) == DD_OK) {
    m_pixels = static_cast<BYTE*>(locked.lpSurface);
    surface->Unlock(nullptr);
  }
}

// Takes over the reference as Attach does, but notes only the description; pixel address, format
// and placement are not set here.
void CDirectDrawSurface::AttachPrimary(IDirectDrawSurface* surface) {
  if (!surface) return;
  ReleaseSurface();
  m_surface = surface;
  m_desc = DDSURFACEDESC{};
  m_desc.dwSize = sizeof m_desc;
  surface->GetSurfaceDesc(&m_desc);
}

// Drops the reference and the pixel address that depended on it. A second call does nothing, while
// the description, alpha plane and registration stay as they were.
void CDirectDrawSurface::ReleaseSurface() {
  if (m_surface) m_surface->Release();
  m_surface = nullptr;
  m_pixels = nullptr;
}

void CDirectDrawSurface::Release() {
  if (IsDibMode()) CDIB::Release();
  if (!IsCreated()) SetForeignGeometry(0, 0, 0);
  GetPlane()->Release();
  m_fileName.clear();
  ReleaseSurface();
  GetDirectDrawManager().UnregisterSurface(this);
}

// Gives a lost surface its memory back but not its contents, so the picture has to be drawn again
// afterwards. The listed errors are logged; others, such as DDERR_SURFACELOST, are only returned.
int CDirectDrawSurface::Restore() {
  if (!m_surface) return 1;
  HRESULT hr = m_surface->Restore();
  if (hr == DD_OK) return 0;
  switch (hr) {
    case DDERR_GENERIC:
    case DDERR_UNSUPPORTED:
    case DDERR_OUTOFMEMORY:
    case DDERR_INVALIDPARAMS:
    case DDERR_INVALIDOBJECT:
    case DDERR_IMPLICITLYCREATED:
    case DDERR_WRONGMODE:
    case DDERR_NOEXCLUSIVEMODE:
      GetEngineLog().Print("Restore %s", DirectDrawErrorName(hr));
      break;
    default:
      break;
  }
  return hr;
}

// Returns the first pixel, or null on failure; rows are GetPitch bytes apart. For system memory it
// hands out the stored address and takes no lock, which is why Unlock tests the same conditions in
// the same order.
BYTE* CDirectDrawSurface::Lock() {
  if (IsDibMode()) return GetBits();
  if (m_memoryCaps == DDSCAPS_SYSTEMMEMORY) return m_pixels;
  if (!m_surface) return nullptr;
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  if (m_surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return nullptr;
  return static_cast<BYTE*>(desc.lpSurface);
}

int CDirectDrawSurface::Unlock() {
  if (IsDibMode()) return 0;
  // Whatever Lock locked is unlocked: every placement other than system memory.
  if (m_memoryCaps == DDSCAPS_SYSTEMMEMORY) return 0;
  if (!m_surface) return 1;
  return m_surface->Unlock(nullptr);
}

// Returns 0 with a DC, 1 when there is nothing to take it from, or 2 when DirectDraw refuses; *out
// is null on both failures. A DC from the surface must go back through ReleaseDC, while in DIB
// mode that call does nothing.
int CDirectDrawSurface::GetDC(HDC* out) {
  if (!out) return 1;
  *out = nullptr;
  if (IsDibMode()) {
    *out = CDIB::GetDC();
    return *out ? 0 : 1;
  }
  if (!m_surface) return 1;
  HDC hdc = nullptr;
  if (m_surface->GetDC(&hdc) != DD_OK || !hdc) return 2;
  *out = hdc;
  return 0;
}

int CDirectDrawSurface::ReleaseDC(HDC hdc) {
  if (IsDibMode()) return 0;
  if (!m_surface) return 1;
  return m_surface->ReleaseDC(hdc) == DD_OK ? 0 : 2;
}

int CDirectDrawSurface::GetWidth() const {
  return IsDibMode() ? CDIB::GetWidth() : static_cast<int>(m_desc.dwWidth);
}

int CDirectDrawSurface::GetHeight() const {
  return IsDibMode() ? CDIB::GetHeight() : static_cast<int>(m_desc.dwHeight);
}

int CDirectDrawSurface::GetPitch() const { return IsDibMode() ? GetStride() : m_desc.lPitch; }

std::string CDirectDrawSurface::GetFileName() const { return IsDibMode() ? std::string(GetName()) : m_fileName; }

void CDirectDrawSurface::AddDirtyRect(int left, int top, int right, int bottom) {
  // With nothing dirty the rectangle is taken as it is, so old values in m_dirty can't widen it.
  if (!IsDirty()) {
    m_dirty = RECT{left, top, right, bottom};
    return;
  }
  // Keeps one bounding rectangle: (0,0,10,10) joined with (50,50,60,60) gives (0,0,60,60),
  // including the untouched area between them.
  m_dirty.left = std::min<LONG>(m_dirty.left, left);
  m_dirty.top = std::min<LONG>(m_dirty.top, top);
  m_dirty.right = std::max<LONG>(m_dirty.right, right);
  m_dirty.bottom = std::max<LONG>(m_dirty.bottom, bottom);
}

// Reacts to WM_PAINT only, and returns 0 for every message. In surface mode it does nothing
// without m_screen; otherwise the whole picture is marked dirty before the flip.
int CDirectDrawSurface::WndProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message != WM_PAINT) return 0;
  if (!IsDibMode()) {
    if (!m_screen) return 0;
    m_dirty = RECT{0, 0, GetWidth(), GetHeight()};
  }
  if (CQBLApp* app = GetApp()) app->GetDraw().Flip();
  return 0;
}
