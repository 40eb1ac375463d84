// DirectDraw over plain memory: the emulated display, its surfaces and clippers. A primary
// surface is memory like any other; what a Blt writes onto it inside a window's client area
// is handed to the display (platform/display/Display.h), which presents it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/base/RefCounted.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/Display.h"
#include "platform/gdi/GdiCanvas.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/window/Window.h"

namespace {

using platform::gdi::Area;
using platform::gdi::Canvas;
using platform::gdi::PixelLayout;

// CreateSurface accepts a side of 32768 and answers DDERR_TOOBIGSIZE for 32769. Sizes are worked
// out in 64 bits because two sides at this limit with four bytes a pixel come to 2^32 bytes, past
// what an int holds.
constexpr int64_t kMaxSide = 32768;
// Limits pitch times height, which the side limit alone leaves too large. At four bytes a pixel,
// 32768 x 8192 comes to exactly 2^30 and is still accepted.
constexpr int64_t kMaxBytes = int64_t{1} << 30;
// Rows are padded up to a multiple of this, so code that walks a surface must step by the pitch
// and not by width times bytes per pixel.
constexpr int kPitchAlignment = 16;
// Surface memory starts on a cache line, so that the rows of the usual widths do too and the
// blitters' vector loads do not straddle lines.
constexpr std::align_val_t kMemoryAlignment{64};

// Memory from the aligned operator new[] must go back through the aligned operator delete[] with
// the same alignment; the default deleter of unique_ptr would be undefined behaviour here.
struct AlignedDelete {
  void operator()(BYTE* p) const { ::operator delete[](p, kMemoryAlignment); }
};
using SurfaceMemory = std::unique_ptr<BYTE[], AlignedDelete>;

// Zeroed memory of the given size, or null when there is none.
SurfaceMemory NewSurfaceMemory(int64_t bytes) {
  // The nothrow form turns a failed allocation into null, which CreateSurface reports as
  // DDERR_OUTOFMEMORY and ResizePrimary takes as a reason to keep the old memory. Callers bound
  // the size before they call.
  auto* p = static_cast<BYTE*>(::operator new[](static_cast<size_t>(bytes), kMemoryAlignment, std::nothrow));
  if (p) std::memset(p, 0, static_cast<size_t>(bytes));
  return SurfaceMemory(p);
}

struct NamedResult {
  HRESULT result;
  const char* name;
};

// Searched from the top by DirectDrawErrorName, so if two constants had one value, the earlier
// name would be given.
constexpr NamedResult kResultNames[] = {
    {DD_OK, "DD_OK"},
    {DDERR_GENERIC, "DDERR_GENERIC"},
    {DDERR_UNSUPPORTED, "DDERR_UNSUPPORTED"},
    {DDERR_OUTOFMEMORY, "DDERR_OUTOFMEMORY"},
    {DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
    {DDERR_INVALIDCAPS, "DDERR_INVALIDCAPS"},
    {DDERR_INVALIDCLIPLIST, "DDERR_INVALIDCLIPLIST"},
    {DDERR_INVALIDMODE, "DDERR_INVALIDMODE"},
    {DDERR_INVALIDOBJECT, "DDERR_INVALIDOBJECT"},
    {DDERR_INVALIDPIXELFORMAT, "DDERR_INVALIDPIXELFORMAT"},
    {DDERR_INVALIDRECT, "DDERR_INVALIDRECT"},
    {DDERR_NOALPHAHW, "DDERR_NOALPHAHW"},
    {DDERR_NOCLIPLIST, "DDERR_NOCLIPLIST"},
    {DDERR_NOCOOPERATIVELEVELSET, "DDERR_NOCOOPERATIVELEVELSET"},
    {DDERR_NOEXCLUSIVEMODE, "DDERR_NOEXCLUSIVEMODE"},
    {DDERR_NOMIRRORHW, "DDERR_NOMIRRORHW"},
    {DDERR_NORASTEROPHW, "DDERR_NORASTEROPHW"},
    {DDERR_NOROTATIONHW, "DDERR_NOROTATIONHW"},
    {DDERR_NOSTRETCHHW, "DDERR_NOSTRETCHHW"},
    {DDERR_NOZBUFFERHW, "DDERR_NOZBUFFERHW"},
    {DDERR_OUTOFVIDEOMEMORY, "DDERR_OUTOFVIDEOMEMORY"},
    {DDERR_SURFACEBUSY, "DDERR_SURFACEBUSY"},
    {DDERR_SURFACELOST, "DDERR_SURFACELOST"},
    {DDERR_TOOBIGSIZE, "DDERR_TOOBIGSIZE"},
    {DDERR_INVALIDDIRECTDRAWGUID, "DDERR_INVALIDDIRECTDRAWGUID"},
    {DDERR_DIRECTDRAWALREADYCREATED, "DDERR_DIRECTDRAWALREADYCREATED"},
    {DDERR_NODIRECTDRAWHW, "DDERR_NODIRECTDRAWHW"},
    {DDERR_PRIMARYSURFACEALREADYEXISTS, "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {DDERR_NODDROPSHW, "DDERR_NODDROPSHW"},
    {DDERR_NOTLOCKED, "DDERR_NOTLOCKED"},
    {DDERR_CANTCREATEDC, "DDERR_CANTCREATEDC"},
    {DDERR_NODC, "DDERR_NODC"},
    {DDERR_WRONGMODE, "DDERR_WRONGMODE"},
    {DDERR_IMPLICITLYCREATED, "DDERR_IMPLICITLYCREATED"},
    {DDERR_DCALREADYCREATED, "DDERR_DCALREADYCREATED"},
};

class MemorySurface;
class MemoryClipper;

// The emulated display and the switches of the test mode. Built on first use and never
// destroyed, so that static objects releasing DirectDraw objects at the end of the process
// still find it.
struct DeviceState {
  // Guards the switches and the two registries below. It is not recursive: nothing that takes it
  // again may run while it is held, and that includes the last Release of a surface or clipper,
  // whose destructor locks it to unregister.
  std::mutex lock;
  // One of 8888, 888, 565 or 555. A surface copies the code when it is made, so a later change
  // leaves existing surfaces in their old format.
  int format = 8888;
  // In the result switches DD_OK means that no failure is injected; another value is handed back
  // by the matching call as its own result.
  HRESULT createResult = DD_OK;
  HRESULT cooperativeResult = DD_OK;
  bool refuseVideoMemory = false;
  // The failing counters are countdowns shared by all callers: a call that finds one above zero
  // takes one off and fails, and at zero calls work again.
  int failingCreations = 0;
  HRESULT creationError = DD_OK;
  int failingGetDCs = 0;
  int failingRestores = 0;
  HRESULT restoreError = DDERR_WRONGMODE;
  HRESULT displayModeResult = DD_OK;
  // Plain pointers without a reference. Constructors insert and destructors erase, so finding a
  // pointer here shows that the object is ours and has not been destroyed.
  std::unordered_set<MemorySurface*> surfaces;
  std::unordered_set<MemoryClipper*> clippers;
};

// The initialisation of a local static is thread-safe, so first calls from two threads still share
// one state.
DeviceState& GetDisplay() {
  static DeviceState* display = new DeviceState;
  return *display;
}

// Must stay in step with FormatOf: this layout decides how pixels are drawn, while FormatOf tells
// callers how to read them. The default serves 8888.
PixelLayout LayoutOf(int code) {
  switch (code) {
    case 888:
      return PixelLayout::kBgr24;
    case 565:
      return PixelLayout::kRgb565;
    case 555:
      return PixelLayout::kRgb555;
    default:
      return PixelLayout::kBgrx32;
  }
}

// Masks are given for the pixel read as a little-endian number. Pure green is 0x07E0 in 565, with
// six green bits, but 0x03E0 in 555, with five, so the bit count of 16 alone does not tell these
// two apart.
DDPIXELFORMAT FormatOf(int code) {
  DDPIXELFORMAT f{};
  f.dwSize = sizeof f;
  f.dwFlags = DDPF_RGB;
  switch (code) {
    case 565:
      f.dwRGBBitCount = 16;
      f.dwRBitMask = 0xF800;
      f.dwGBitMask = 0x07E0;
      f.dwBBitMask = 0x001F;
      break;
    case 555:
      f.dwRGBBitCount = 16;
      f.dwRBitMask = 0x7C00;
      f.dwGBitMask = 0x03E0;
      f.dwBBitMask = 0x001F;
      break;
    default:
      // 24 and 32 bits share their colour masks; the fourth byte of a 32-bit pixel belongs to no
      // mask.
      f.dwRGBBitCount = code == 888 ? 24 : 32;
      f.dwRBitMask = 0xFF0000;
      f.dwGBitMask = 0x00FF00;
      f.dwBBitMask = 0x0000FF;
      break;
  }
  return f;
}

// True when r is a non-empty rectangle inside width x height.
bool InsideSurface(const RECT& r, int width, int height) {
  // Right and bottom are exclusive, so {0, 0, 8, 4} fits a surface of 8 x 4. The four outer bounds
  // are enough because left < right and top < bottom tie the other edges to them.
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
         r.bottom <= height;
}

class MemoryClipper : public platform::internal::RefCounted<IDirectDrawClipper> {
 public:
  // Registers the clipper so that SetClipper can recognise an interface pointer as one of ours
  // before using it as this class.
  MemoryClipper() {
    DeviceState& d = GetDisplay();
    std::lock_guard<std::mutex> guard(d.lock);
    d.clippers.insert(this);
  }
  // A null window is accepted and detaches the clipper from its window; Blt then behaves as if the
  // surface had no clipper.
  HRESULT SetHWnd(DWORD flags, HWND hwnd) override {
    if (flags != 0 || (hwnd && !IsWindow(hwnd))) return DDERR_INVALIDPARAMS;
    m_hwnd = hwnd;
    return DD_OK;
  }
  HWND Window() const { return m_hwnd; }

 protected:
  ~MemoryClipper() override {
    DeviceState& d = GetDisplay();
    std::lock_guard<std::mutex> guard(d.lock);
    d.clippers.erase(this);
  }

 private:
  HWND m_hwnd = nullptr;
};

// A surface owns its memory and draws through a Canvas that points into it. Three states hold work
// back: lost, locked (a count) and DC handed out. Blt, GetDC and Lock test them before touching
// pixels, and locks and a DC exclude each other.
class MemorySurface : public platform::internal::RefCounted<IDirectDrawSurface> {
 public:
  // `device` only tells which DirectDraw object made a primary; it is never followed.
  MemorySurface(const void* device, SurfaceMemory memory, const Canvas& canvas, int format, DWORD caps)
      : m_device(device), m_memory(std::move(memory)), m_canvas(canvas), m_format(format), m_caps(caps) {
    DeviceState& d = GetDisplay();
    std::lock_guard<std::mutex> guard(d.lock);
    d.surfaces.insert(this);
  }

  HRESULT Blt(LPRECT dstRect, IDirectDrawSurface* src, LPRECT srcRect, DWORD flags, LPDDBLTFX fx) override;
  HRESULT GetDC(HDC* hdc) override;
  HRESULT ReleaseDC(HDC hdc) override;
  // The caller must set dwSize first. A wrong size is refused before anything is written, since
  // the structure is then not the one we would fill.
  HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override {
    if (!format || format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
    *format = FormatOf(m_format);
    return DD_OK;
  }
  HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) override {
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    Describe(desc);
    return DD_OK;
  }
  HRESULT IsLost() override { return m_lost ? DDERR_SURFACELOST : DD_OK; }
  HRESULT Restore() override;
  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override;
  // The pointer is ignored and locks are merely counted, so each call ends one Lock, whichever
  // area that Lock asked for.
  HRESULT Unlock(LPVOID) override {
    if (m_locks == 0) return DDERR_NOTLOCKED;
    --m_locks;
    return DD_OK;
  }
  HRESULT SetClipper(IDirectDrawClipper* clipper) override;

  bool IsPrimaryOf(const void* device) const { return m_device == device && (m_caps & DDSCAPS_PRIMARYSURFACE); }
  bool IsPrimary() const { return (m_caps & DDSCAPS_PRIMARYSURFACE) != 0; }
  // A primary follows the display's size; its old picture is gone, as the screen's is after a
  // mode change. Left as it is while locked or with a DC out (the memory is in use).
  void ResizePrimary(int width, int height) {
    // The same size returns early too, which keeps the picture when a mode is set again.
    if (!IsPrimary() || IsBusy() || (width == m_canvas.width && height == m_canvas.height)) return;
    int64_t rowBytes = int64_t{width} * platform::gdi::BytesPerPixel(m_canvas.layout);
    int64_t pitch = (rowBytes + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
    if (width < 1 || height < 1 || pitch * height > kMaxBytes) return;
    // The new memory is obtained before the old is let go, so a failed allocation leaves the
    // surface with its old size and picture.
    SurfaceMemory memory = NewSurfaceMemory(pitch * height);
    if (!memory) return;
    // This frees the old memory, so the canvas must be pointed at the new block together with its
    // new size and pitch. The layout stays, because the surface keeps its format.
    m_memory = std::move(memory);
    m_canvas.bits = m_memory.get();
    m_canvas.width = width;
    m_canvas.height = height;
    m_canvas.pitch = static_cast<int>(pitch);
  }
  // Called when the maker goes away. Without it, a later DirectDraw object allocated at the same
  // address would seem to have a primary already.
  void Orphan() { m_device = nullptr; }
  // Sets the flag alone: the pixels stay in memory and are there again after Restore.
  void Lose() { m_lost = true; }
  bool IsBusy() const { return m_locks > 0 || m_dc != nullptr; }

 protected:
  // The DC goes first, while the memory it was made over still exists; the members, m_memory among
  // them, are destroyed after this body.
  ~MemorySurface() override {
    if (m_dc) platform::gdi::DeleteSurfaceDc(m_dc);
    // Released before the lock is taken: if this is the last reference, the clipper's destructor
    // locks the same mutex and would deadlock.
    if (m_clipper) m_clipper->Release();
    DeviceState& d = GetDisplay();
    std::lock_guard<std::mutex> guard(d.lock);
    d.surfaces.erase(this);
  }

 private:
  // Overwrites the whole structure, so a caller that wants to add to it must do so afterwards. The
  // surface pointer stays null here; Lock fills it in.
  void Describe(LPDDSURFACEDESC desc) const {
    *desc = DDSURFACEDESC{};
    desc->dwSize = sizeof(DDSURFACEDESC);
    desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(m_canvas.width);
    desc->dwHeight = static_cast<DWORD>(m_canvas.height);
    desc->lPitch = m_canvas.pitch;
    desc->ddpfPixelFormat = FormatOf(m_format);
    desc->ddsCaps.dwCaps = m_caps;
  }

  const void* m_device;
  SurfaceMemory m_memory;
  // Its bits point into m_memory, so the two have to change together.
  Canvas m_canvas;
  int m_format;
  DWORD m_caps;
  bool m_lost = false;
  int m_locks = 0;
  HDC m_dc = nullptr;
  // Holds one reference, taken in SetClipper and given back there or in the destructor.
  MemoryClipper* m_clipper = nullptr;
};

// Gives null for a pointer that is not registered. The result carries no reference of its own: the
// caller's reference has to keep the surface alive while it is used.
MemorySurface* LiveSurface(IDirectDrawSurface* surface) {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  // Compared as the interface, so that a pointer that is no surface of ours is never cast.
  for (MemorySurface* s : d.surfaces) {
    if (static_cast<IDirectDrawSurface*>(s) == surface) return s;
  }
  return nullptr;
}

HRESULT MemorySurface::Blt(LPRECT dstRect, IDirectDrawSurface* src, LPRECT srcRect, DWORD flags, LPDDBLTFX fx) {
  // Fills, colour keys and other effects are refused. DDBLT_WAIT is accepted but nothing waits: a
  // busy surface is reported at once.
  if ((flags & ~static_cast<DWORD>(DDBLT_WAIT)) != 0 || fx != nullptr) return DDERR_UNSUPPORTED;
  if (!src) return DDERR_INVALIDPARAMS;
  MemorySurface* from = LiveSurface(src);
  if (!from) return DDERR_INVALIDOBJECT;
  if (m_lost || from->m_lost) return DDERR_SURFACELOST;
  if (IsBusy() || from->IsBusy()) return DDERR_SURFACEBUSY;
  // The bytes of one format read as another would be garbage: the caller converts first.
  if (m_format != from->m_format) return DDERR_INVALIDPIXELFORMAT;
  RECT source = srcRect ? *srcRect : RECT{0, 0, from->m_canvas.width, from->m_canvas.height};
  RECT target = dstRect ? *dstRect : RECT{0, 0, m_canvas.width, m_canvas.height};
  // The source must lie inside its surface in every case, while the destination may reach past the
  // edges when a clipper with a window cuts it.
  if (!InsideSurface(source, from->m_canvas.width, from->m_canvas.height)) return DDERR_INVALIDRECT;
  if (target.left >= target.right || target.top >= target.bottom) return DDERR_INVALIDRECT;
  RECT clip{0, 0, m_canvas.width, m_canvas.height};
  // GetClientRect starts at 0,0, so its right and bottom are sizes, which ClientToScreen's origin
  // moves to the screen. A client area of 3 x 2 at 2,1 on a surface of 8 x 4 gives the clip {2, 1,
  // 5, 3}.
  if (m_clipper && m_clipper->Window()) {
    RECT client{};
    GetClientRect(m_clipper->Window(), &client);
    POINT origin{0, 0};
    ClientToScreen(m_clipper->Window(), &origin);
    clip.left = std::max<LONG>(clip.left, origin.x);
    clip.top = std::max<LONG>(clip.top, origin.y);
    clip.right = std::min<LONG>(clip.right, origin.x + client.right);
    clip.bottom = std::min<LONG>(clip.bottom, origin.y + client.bottom);
    // A client area wholly off the surface leaves nothing to draw, which counts as success.
    if (clip.left >= clip.right || clip.top >= clip.bottom) return DD_OK;
  } else if (!InsideSurface(target, m_canvas.width, m_canvas.height)) {
    return DDERR_INVALIDRECT;
  }
  // Drawing into a view of the clip area keeps the scale of the whole destination rectangle.
  int bpp = platform::gdi::BytesPerPixel(m_canvas.layout);
  Canvas view = m_canvas;
  // The view starts at the clip's first pixel and keeps the surface's pitch. With the clip at 2,1,
  // a pitch of 32 and four bytes a pixel, that is 1 * 32 + 2 * 4 = 40 bytes in.
  view.bits = m_canvas.bits + static_cast<ptrdiff_t>(clip.top) * m_canvas.pitch + clip.left * bpp;
  view.width = clip.right - clip.left;
  view.height = clip.bottom - clip.top;
  // Taken in 64 bits, since the difference of two extreme LONGs overflows 32. The limit of 32768 *
  // 64 = 2097152 must be tested before the sizes are narrowed to int below.
  int64_t width = static_cast<int64_t>(target.right) - target.left;
  int64_t height = static_cast<int64_t>(target.bottom) - target.top;
  if (width > kMaxSide * 64 || height > kMaxSide * 64) return DDERR_INVALIDRECT;
  // The destination is given relative to the view and may start before it: {0, 0, 12, 6} under a
  // clip at 2,1 becomes -2,-1 with its full size of 12 x 6. Cutting the rectangle here instead
  // would change the scale.
  platform::gdi::StretchArea(view,
                             Area{target.left - clip.left, target.top - clip.top, static_cast<int>(width),
                                  static_cast<int>(height)},
                             from->m_canvas,
                             Area{source.left, source.top, source.right - source.left, source.bottom - source.top});
  // On the screen: the window shows what was written inside its client area.
  if (IsPrimary() && m_clipper && m_clipper->Window()) {
    // A primary's coordinates are the screen's, so the overlap goes to the display as it is. It
    // can be empty when the destination misses the client area.
    RECT written{std::max(target.left, clip.left), std::max(target.top, clip.top), std::min(target.right, clip.right),
                 std::min(target.bottom, clip.bottom)};
    if (written.left < written.right && written.top < written.bottom) {
      platform::Display::Instance().PresentScreenArea(m_clipper->Window(), m_canvas, written);
    }
  }
  return DD_OK;
}

// The handle is cleared first, so a failed call never leaves an old one with the caller. A second
// DC is refused, and so is one on a locked surface.
HRESULT MemorySurface::GetDC(HDC* hdc) {
  if (!hdc) return DDERR_INVALIDPARAMS;
  *hdc = nullptr;
  if (m_lost) return DDERR_SURFACELOST;
  if (m_dc) return DDERR_DCALREADYCREATED;
  if (m_locks > 0) return DDERR_SURFACEBUSY;
  {
    DeviceState& d = GetDisplay();
    std::lock_guard<std::mutex> guard(d.lock);
    // Reached after the state checks, so a call refused for those does not use up an injected
    // failure.
    if (d.failingGetDCs > 0) {
      --d.failingGetDCs;
      return DDERR_CANTCREATEDC;
    }
  }
  // From here the surface is busy until ReleaseDC, which also stops ResizePrimary from replacing
  // the memory under the DC.
  m_dc = platform::gdi::CreateSurfaceDc(m_canvas);
  *hdc = m_dc;
  return DD_OK;
}

// A handle other than the one given out is refused and leaves the real DC in place, still keeping
// the surface busy.
HRESULT MemorySurface::ReleaseDC(HDC hdc) {
  if (!m_dc) return DDERR_NODC;
  if (hdc != m_dc) return DDERR_INVALIDPARAMS;
  platform::gdi::DeleteSurfaceDc(m_dc);
  m_dc = nullptr;
  return DD_OK;
}

// A surface that is not lost succeeds without using up an injected failure. The countdown is
// shared, so with one failure set and two lost surfaces, the first Restore fails, whichever
// surface it is on.
HRESULT MemorySurface::Restore() {
  if (!m_lost) return DD_OK;
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  if (d.failingRestores > 0) {
    --d.failingRestores;
    return d.restoreError;
  }
  m_lost = false;
  return DD_OK;
}

// Locks nest: each success needs its own Unlock before Blt or GetDC works again. The flags and the
// event are ignored.
HRESULT MemorySurface::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
  if (m_lost) return DDERR_SURFACELOST;
  if (m_dc) return DDERR_SURFACEBUSY;
  RECT area = rect ? *rect : RECT{0, 0, m_canvas.width, m_canvas.height};
  if (!InsideSurface(area, m_canvas.width, m_canvas.height)) return DDERR_INVALIDRECT;
  Describe(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  // Set after Describe, which has just cleared the field. The pointer is to the area's first
  // pixel, though width and height describe the whole surface: an area at 1,2 with a pitch of 16
  // and four bytes a pixel starts 2 * 16 + 4 = 36 bytes in.
  desc->lpSurface = m_canvas.bits + static_cast<ptrdiff_t>(area.top) * m_canvas.pitch +
                    area.left * platform::gdi::BytesPerPixel(m_canvas.layout);
  ++m_locks;
  return DD_OK;
}

// A null clipper detaches the present one. An unknown pointer is refused and the present one
// stays.
HRESULT MemorySurface::SetClipper(IDirectDrawClipper* clipper) {
  MemoryClipper* next = nullptr;
  if (clipper) {
    DeviceState& d = GetDisplay();
    std::lock_guard<std::mutex> guard(d.lock);
    for (MemoryClipper* c : d.clippers) {
      if (static_cast<IDirectDrawClipper*>(c) == clipper) next = c;
    }
    if (!next) return DDERR_INVALIDOBJECT;
  }
  // The new reference is taken before the old is dropped, so setting the same clipper again cannot
  // destroy it. Both happen outside the lock, which a clipper's destructor takes.
  if (next) next->AddRef();
  if (m_clipper) m_clipper->Release();
  m_clipper = next;
  return DD_OK;
}

class MemoryDirectDraw : public platform::internal::RefCounted<IDirectDraw> {
 public:
  HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, LPUNKNOWN outer) override {
    if (!clipper) return DDERR_INVALIDPARAMS;
    *clipper = nullptr;
    if (flags != 0 || outer) return DDERR_INVALIDPARAMS;
    *clipper = new MemoryClipper;
    return DD_OK;
  }
  HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, LPUNKNOWN outer) override;
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override {
    {
      DeviceState& d = GetDisplay();
      std::lock_guard<std::mutex> guard(d.lock);
      if (d.cooperativeResult != DD_OK) return d.cooperativeResult;
    }
    bool normal = flags == DDSCL_NORMAL;
    // Exclusive mode needs a window, while the normal level may be set with none. Other flag
    // combinations are refused and leave the present level.
    bool exclusive = flags == (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) && hwnd != nullptr;
    if ((!normal && !exclusive) || (hwnd && !IsWindow(hwnd))) return DDERR_INVALIDPARAMS;
    m_cooperativeLevel = flags;
    return DD_OK;
  }
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;

 protected:
  // Surfaces may outlive the object that made them, so its primary is cut loose here instead of
  // keeping an address that could be reused.
  ~MemoryDirectDraw() override {
    DeviceState& d = GetDisplay();
    std::lock_guard<std::mutex> guard(d.lock);
    for (MemorySurface* s : d.surfaces) {
      if (s->IsPrimaryOf(this)) s->Orphan();
    }
  }

 private:
  DWORD m_cooperativeLevel = 0;
};

HRESULT MemoryDirectDraw::CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, LPUNKNOWN outer) {
  if (!surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC) || outer) return DDERR_INVALIDPARAMS;
  // Zero means that SetCooperativeLevel has not yet succeeded on this object.
  if (m_cooperativeLevel == 0) return DDERR_NOCOOPERATIVELEVELSET;
  DeviceState& d = GetDisplay();
  int format;
  bool refuseVideo;
  {
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.failingCreations > 0) {
      --d.failingCreations;
      return d.creationError;
    }
    // Copied under the lock, so the rest of the call works with one format even if the switch
    // changes meanwhile.
    format = d.format;
    refuseVideo = d.refuseVideoMemory;
  }
  // A description with other fields, such as a pixel format of its own, is refused: surfaces take
  // the display's format.
  if ((desc->dwFlags & ~static_cast<DWORD>(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT)) != 0) return DDERR_INVALIDPARAMS;
  DWORD asked = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : DDSCAPS_OFFSCREENPLAIN;
  bool hasSize = (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != 0;
  int64_t width, height;
  DWORD caps;
  if (asked & DDSCAPS_PRIMARYSURFACE) {
    // A primary takes its size from the screen, so a description that brings one is refused.
    if (hasSize || (asked & ~static_cast<DWORD>(DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY))) {
      return DDERR_INVALIDPARAMS;
    }
    {
      std::lock_guard<std::mutex> guard(d.lock);
      for (MemorySurface* s : d.surfaces) {
        // Compares the maker, so two DirectDraw objects can each have a primary.
        if (s->IsPrimaryOf(this)) return DDERR_PRIMARYSURFACEALREADYEXISTS;
      }
    }
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
  } else {
    if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    const DWORD known = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY;
    if (asked & ~known) return DDERR_INVALIDCAPS;
    bool system = asked & DDSCAPS_SYSTEMMEMORY;
    bool video = asked & DDSCAPS_VIDEOMEMORY;
    if (system && video) return DDERR_INVALIDCAPS;
    if (video && refuseVideo) return DDERR_OUTOFVIDEOMEMORY;
    // Without a stated placement, video memory is chosen unless it is being refused, and then
    // system memory. The bytes come from the same allocator either way; only the reported caps
    // differ.
    bool inVideo = video || (!system && !refuseVideo);
    width = desc->dwWidth;
    height = desc->dwHeight;
    caps = DDSCAPS_OFFSCREENPLAIN | (inVideo ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
  }
  if (width < 1 || height < 1) return DDERR_INVALIDPARAMS;
  if (width > kMaxSide || height > kMaxSide) return DDERR_TOOBIGSIZE;
  PixelLayout layout = LayoutOf(format);
  int64_t rowBytes = width * platform::gdi::BytesPerPixel(layout);
  // Rounds up to whole steps of 16: 121 pixels of three bytes are 363 bytes, (363 + 15) / 16 = 23,
  // and 23 * 16 = 368.
  int64_t pitch = (rowBytes + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
  if (pitch * height > kMaxBytes) return DDERR_OUTOFMEMORY;
  SurfaceMemory memory = NewSurfaceMemory(pitch * height);
  if (!memory) return DDERR_OUTOFMEMORY;
  // The address is taken before the memory is moved into the surface; moving a unique_ptr does not
  // move the block, so it stays valid.
  Canvas canvas{memory.get(), static_cast<int>(width), static_cast<int>(height), static_cast<int>(pitch), false,
                layout};
  *surface = new MemorySurface(this, std::move(memory), canvas, format, caps);
  return DD_OK;
}

HRESULT MemoryDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
  if (width < 1 || height < 1 || width > platform::kMaxDisplaySide || height > platform::kMaxDisplaySide) {
    return DDERR_INVALIDPARAMS;
  }
  DeviceState& d = GetDisplay();
  {
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.displayModeResult != DD_OK) return d.displayModeResult;
    // The depth cannot be changed by this call: it must equal that of the current format, 16 for
    // both 565 and 555.
    if (bitsPerPixel != FormatOf(d.format).dwRGBBitCount) return DDERR_INVALIDMODE;
    // ResizePrimary takes no lock itself, so it may run under this one. It runs before the display
    // announces the mode, so that windows already find primaries of the new size, save those that
    // were busy or got no memory.
    for (MemorySurface* s : d.surfaces) s->ResizePrimary(static_cast<int>(width), static_cast<int>(height));
  }
  // The windows hear of the change outside the lock: they may make or release surfaces.
  platform::Display::Instance().SetMode(static_cast<int>(width), static_cast<int>(height),
                                        static_cast<int>(bitsPerPixel));
  return DD_OK;
}

}  // namespace

namespace platform {

int DisplayBitsPerPixel() {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  return static_cast<int>(FormatOf(d.format).dwRGBBitCount);
}

}  // namespace platform

const char* DirectDrawErrorName(HRESULT result) {
  for (const NamedResult& n : kResultNames) {
    if (n.result == result) return n.name;
  }
  return nullptr;
}

// Clears the result before the other checks, so a failed call leaves null. Just the default device
// exists, asked for with a null guid.
HRESULT DirectDrawCreate(GUID* guid, LPDIRECTDRAW* directDraw, LPUNKNOWN outer) {
  if (!directDraw) return DDERR_INVALIDPARAMS;
  *directDraw = nullptr;
  if (guid) return DDERR_INVALIDDIRECTDRAWGUID;
  if (outer) return DDERR_INVALIDPARAMS;
  {
    DeviceState& d = GetDisplay();
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.createResult != DD_OK) return d.createResult;
  }
  *directDraw = new MemoryDirectDraw;
  return DD_OK;
}

namespace platform::test {

// An unknown code changes nothing and gives false. An accepted one applies to surfaces made from
// now on; Blt between those and older ones of another format is refused.
bool SetDisplayPixelFormat(int code) {
  if (code != 8888 && code != 888 && code != 565 && code != 555) return false;
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  d.format = code;
  return true;
}

int GetDisplayPixelFormat() {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  return d.format;
}

void SetDirectDrawCreateResult(HRESULT result) {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  d.createResult = result;
}

void SetCooperativeLevelResult(HRESULT result) {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  d.cooperativeResult = result;
}

void RefuseVideoMemory(bool refuse) {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  d.refuseVideoMemory = refuse;
}

// A negative count becomes zero, which switches the failures off; the error matters only while the
// count is above zero.
void FailSurfaceCreation(int count, HRESULT error) {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  d.failingCreations = std::max(0, count);
  d.creationError = error;
}

void FailSurfaceGetDC(int count) {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  d.failingGetDCs = std::max(0, count);
}

// Marks the surfaces that exist now; one made afterwards starts out usable.
void LoseSurfaces(int failingRestores, HRESULT restoreError) {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  for (MemorySurface* s : d.surfaces) s->Lose();
  d.failingRestores = std::max(0, failingRestores);
  d.restoreError = restoreError;
}

int LiveSurfaceCount() {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  return static_cast<int>(d.surfaces.size());
}

// The display is reset and its size read before the lock is taken. Surfaces still alive keep their
// format and their lost state, and primaries that are not busy go back to the desktop size.
void ResetDisplay() {
  platform::Display::Instance().ResetForTests();
  SIZE desktop = platform::Display::Instance().DesktopSize();
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  d.format = 8888;
  d.createResult = DD_OK;
  d.cooperativeResult = DD_OK;
  d.refuseVideoMemory = false;
  d.failingCreations = 0;
  d.creationError = DD_OK;
  d.failingGetDCs = 0;
  d.failingRestores = 0;
  d.restoreError = DDERR_WRONGMODE;
  d.displayModeResult = DD_OK;
  for (MemorySurface* s : d.surfaces) s->ResizePrimary(desktop.cx, desktop.cy);
}

// SetDisplayMode tests this before resizing, so an injected refusal leaves primaries and display
// as they were.
void SetDisplayModeResult(HRESULT result) {
  DeviceState& d = GetDisplay();
  std::lock_guard<std::mutex> guard(d.lock);
  d.displayModeResult = result;
}

}  // namespace platform::test
