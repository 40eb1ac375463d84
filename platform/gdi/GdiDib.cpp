// GDI over plain memory: DIB sections, memory DCs, window DCs over the display's picture of
// each client area (platform/display/Display.h), and the copies between them (platform/gdi/GdiCanvas.cpp).
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/window/Window.h"

namespace platform::gdi {
namespace {

// The largest DIB section: a side of 32768 pixels and 1 GiB of memory.
constexpr int64_t kMaxSide = 32768;
constexpr int64_t kMaxBytes = int64_t{1} << 30;

// Holds the handle table and the stock objects. `lock` guards `live`; the stock objects are
// members of this struct, so their addresses never change and they must never reach `delete`.
struct State {
  std::mutex lock;
  std::unordered_set<GdiObject*> live;
  Brush stockBrushes[6];
  Bitmap stockBitmap;  // what a fresh memory DC holds: nothing to draw into
  Font systemFont;

  State() {
    const BYTE greys[5] = {255, 192, 128, 64, 0};
    for (int i = 0; i < 6; ++i) {
      Brush& b = stockBrushes[i];
      b.stock = true;
      b.hollow = i == NULL_BRUSH;
      // The index is the stock object number, WHITE_BRUSH (0) to BLACK_BRUSH (4). NULL_BRUSH (5)
      // has no grey and keeps its zero colour, which `hollow` stops from being painted.
      if (i < 5) b.red = b.green = b.blue = greys[i];
      live.insert(&b);
    }
    live.insert(&stockBitmap);
    systemFont.logFont.lfHeight = 16;
    systemFont.logFont.lfWeight = FW_NORMAL;
    systemFont.logFont.lfCharSet = SHIFTJIS_CHARSET;
    const char kSystemFace[] = "System";
    // `sizeof` counts the terminating zero, so the copied face name ends properly.
    std::copy(kSystemFace, kSystemFace + sizeof kSystemFace, systemFont.logFont.lfFaceName);
    live.insert(&systemFont);
  }
};

// Built on first use and never destroyed, so that static objects that free GDI objects at
// the end of the process still find it.
State& GetState() {
  static State* state = new State;
  return *state;
}

// Turns a handle into an object of type T, or null when the address is not live or belongs to
// another kind of object.
template <typename T>
T* Lookup(const void* handle) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  auto* object = static_cast<GdiObject*>(const_cast<void*>(handle));
  // The address is only compared until it is found in the table; the `dynamic_cast` below reads
  // the object, which would be freed memory for a stale handle.
  if (s.live.find(object) == s.live.end()) return nullptr;
  return dynamic_cast<T*>(object);
}

template <typename H>
H Register(GdiObject* object) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.live.insert(object);
  // The handle carries the GdiObject address, the same value the table stores and Lookup casts
  // back to.
  return reinterpret_cast<H>(object);
}

void Unregister(GdiObject* object) {
  State& s = GetState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.live.erase(object);
}

HGDIOBJ AsHandle(GdiObject* object) { return static_cast<void*>(object); }

// Compares addresses only, and those are fixed once the State is built, so the lock is not taken.
bool IsStock(const GdiObject* object) {
  State& s = GetState();
  if (object == &s.stockBitmap || object == &s.systemFont) return true;
  for (const Brush& b : s.stockBrushes) {
    if (object == &b) return true;
  }
  return false;
}

// The rows of a DIB of this header: bits per pixel, stride and size; false when GDI would
// refuse it.
bool DibGeometry(const BITMAPINFOHEADER& h, PixelLayout* layout, int* stride, int64_t* bytes) {
  // A `biSize` above 40 is accepted because the longer header versions begin with these same
  // fields.
  if (h.biSize < 40 || h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
  if (h.biBitCount != 24 && h.biBitCount != 32) return false;
  int64_t width = h.biWidth;
  // Widened before negating, since the negative of the smallest 32-bit height does not fit in 32
  // bits. The side limit then rejects it, so callers can negate an accepted height as a plain int.
  int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16
  // bytes for 15 bytes of pixels.
  int64_t rowBytes = (width * h.biBitCount + 31) / 32 * 4;
  *layout = h.biBitCount == 24 ? PixelLayout::kBgr24 : PixelLayout::kBgrx32;
  *stride = static_cast<int>(rowBytes);
  *bytes = rowBytes * height;
  return true;
}

// A null `hwnd` gives a screen DC with an empty canvas. For a window, the BeginDraw made here is
// matched by the EndDraw in ReleaseDC.
HDC WindowDc(HWND hwnd) {
  auto* dc = new DeviceContext;
  dc->kind = hwnd ? DcKind::kWindow : DcKind::kScreen;
  dc->window = hwnd;
  State& s = GetState();
  dc->brush = &s.stockBrushes[WHITE_BRUSH];
  // The window's own picture, which the display presents when the DC is released.
  if (hwnd) dc->canvas = platform::Display::Instance().BeginDraw(hwnd);
  return Register<HDC>(dc);
}

// Handles the raster operations that need no source; false means the operation is not supported.
bool FillWithRop(DeviceContext* dc, int x, int y, int width, int height, DWORD rop) {
  Canvas target = dc->Target();
  switch (rop) {
    case BLACKNESS:
      FillArea(target, x, y, width, height, 0, 0, 0);
      return true;
    case WHITENESS:
      FillArea(target, x, y, width, height, 255, 255, 255);
      return true;
    case PATCOPY:
      // A hollow brush paints nothing, yet the call still counts as a success.
      if (dc->brush && !dc->brush->hollow) {
        FillArea(target, x, y, width, height, dc->brush->red, dc->brush->green, dc->brush->blue);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

// A memory DC's canvas is read from its bitmap at each call, so selecting another bitmap redirects
// drawing with nothing else to update.
Canvas DeviceContext::Target() const {
  switch (kind) {
    case DcKind::kMemory:
      return bitmap ? bitmap->canvas : Canvas{};
    case DcKind::kWindow:
    case DcKind::kSurface:
      return canvas;
    case DcKind::kScreen:
      return Canvas{};
  }
  return Canvas{};
}

DeviceContext* LookupDc(HDC hdc) { return hdc ? Lookup<DeviceContext>(hdc) : nullptr; }

// Only the canvas description is copied. The pixels stay with the surface and must outlive the DC.
HDC CreateSurfaceDc(const Canvas& canvas) {
  auto* dc = new DeviceContext;
  dc->kind = DcKind::kSurface;
  dc->canvas = canvas;
  dc->brush = &GetState().stockBrushes[WHITE_BRUSH];
  return Register<HDC>(dc);
}

Font* StockSystemFont() { return &GetState().systemFont; }

HFONT RegisterFont(const LOGFONTA& logFont) {
  auto* font = new (std::nothrow) Font;
  if (!font) return nullptr;
  font->logFont = logFont;
  return Register<HFONT>(font);
}

bool DeleteSurfaceDc(HDC hdc) {
  DeviceContext* dc = LookupDc(hdc);
  if (!dc || dc->kind != DcKind::kSurface) return false;
  // Taken out of the table before it is freed, so that no lookup can find the address of a deleted
  // object.
  Unregister(dc);
  delete dc;
  return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared first, so that every failure below leaves the caller with a null pixel pointer.
  if (bits) *bits = nullptr;
  PixelLayout layout;
  int stride = 0;
  int64_t bytes = 0;
  if (!info || section || usage != DIB_RGB_COLORS || !DibGeometry(info->bmiHeader, &layout, &stride, &bytes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The side limit alone does not ensure this: 32768 x 32768 at 32 bits would be 4 GiB, while
  // 16384 x 16384 is exactly 1 GiB and passes.
  if (bytes > kMaxBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* bitmap = new Bitmap;
  // The trailing `()` zeroes the pixels, so a new section starts out black.
  bitmap->memory.reset(new (std::nothrow) BYTE[static_cast<size_t>(bytes)]());
  if (!bitmap->memory) {
    delete bitmap;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The sign of `biHeight` gives the row order: -480 makes a top-down canvas of 480 rows, 480 a
  // bottom-up one.
  bitmap->canvas = Canvas{bitmap->memory.get(), h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, stride,
                          h.biHeight > 0, layout};
  // The bitmap owns this memory, so the caller's pointer is good only until DeleteObject frees the
  // bitmap.
  if (bits) *bits = bitmap->memory.get();
  return Register<HBITMAP>(bitmap);
}

// `bitmap` stays null, which stands for the stock bitmap: the DC has an empty target until a
// bitmap is selected.
HDC CreateCompatibleDC(HDC) {
  auto* dc = new DeviceContext;
  dc->kind = DcKind::kMemory;
  dc->brush = &GetState().stockBrushes[WHITE_BRUSH];
  return Register<HDC>(dc);
}

// Finds the object's kind by trying each in turn and returns the previously selected object of
// that kind, so the caller can put it back later.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = LookupDc(hdc);
  if (!dc || !object) return nullptr;
  State& s = GetState();
  if (auto* bitmap = Lookup<Bitmap>(object)) {
    if (dc->kind != DcKind::kMemory) return nullptr;
    bool stock = bitmap == &s.stockBitmap;
    // A bitmap belongs to one DC at a time; selecting it again into the DC that already holds it
    // is allowed.
    if (!stock && bitmap->selectedInto && bitmap->selectedInto != hdc) return nullptr;
    HGDIOBJ previous = dc->bitmap ? AsHandle(dc->bitmap) : AsHandle(&s.stockBitmap);
    // The old bitmap is released before the new one is marked. When both are the same bitmap, the
    // reverse order would leave it unmarked, and DeleteObject would free it while still selected.
    if (dc->bitmap) dc->bitmap->selectedInto = nullptr;
    dc->bitmap = stock ? nullptr : bitmap;
    if (!stock) bitmap->selectedInto = hdc;
    return previous;
  }
  if (auto* brush = Lookup<Brush>(object)) {
    HGDIOBJ previous = AsHandle(dc->brush);
    dc->brush = brush;
    return previous;
  }
  if (auto* font = Lookup<Font>(object)) {
    HGDIOBJ previous = dc->font ? AsHandle(dc->font) : AsHandle(&s.systemFont);
    // The stock font is stored as null, the form SelectedFont and the `previous` line above
    // expect.
    dc->font = font == &s.systemFont ? nullptr : font;
    return previous;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto* gdiObject = object ? Lookup<GdiObject>(object) : nullptr;
  // DCs are refused here; they end through DeleteDC, ReleaseDC or DeleteSurfaceDc, which also undo
  // what the DC holds.
  if (!gdiObject || dynamic_cast<DeviceContext*>(gdiObject)) return FALSE;
  // Reports success but frees nothing, because stock objects are part of State.
  if (IsStock(gdiObject)) return TRUE;
  // A selected bitmap is some DC's target, so it must be deselected, or its DC deleted, first.
  if (auto* bitmap = dynamic_cast<Bitmap*>(gdiObject); bitmap && bitmap->selectedInto) return FALSE;
  if (auto* font = dynamic_cast<Font*>(gdiObject)) {
    // A DC never keeps a font that is gone.
    State& s = GetState();
    // Held while walking the table, and released at the end of this block because Unregister takes
    // the same non-recursive mutex.
    std::lock_guard<std::mutex> guard(s.lock);
    for (GdiObject* live : s.live) {
      if (auto* dc = dynamic_cast<DeviceContext*>(live); dc && dc->font == font) dc->font = nullptr;
    }
  }
  Unregister(gdiObject);
  delete gdiObject;
  return TRUE;
}

BOOL DeleteDC(HDC hdc) {
  DeviceContext* dc = LookupDc(hdc);
  if (!dc || dc->kind != DcKind::kMemory) return FALSE;
  // The DC does not own its bitmap; clearing the mark lets it be selected elsewhere or deleted.
  if (dc->bitmap) dc->bitmap->selectedInto = nullptr;
  Unregister(dc);
  delete dc;
  return TRUE;
}

HGDIOBJ GetStockObject(int object) {
  // Tested first because SYSTEM_FONT lies outside the brush range, which directly indexes
  // `stockBrushes`.
  if (object == SYSTEM_FONT) return AsHandle(&GetState().systemFont);
  if (object < WHITE_BRUSH || object > NULL_BRUSH) return nullptr;
  return AsHandle(&GetState().stockBrushes[object]);
}

HDC GetDC(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  return WindowDc(hwnd);
}

int ReleaseDC(HWND, HDC hdc) {
  DeviceContext* dc = LookupDc(hdc);
  if (!dc || (dc->kind != DcKind::kWindow && dc->kind != DcKind::kScreen)) return 0;
  // Read before the DC is deleted, as EndDraw needs it afterwards. The window comes from the DC,
  // and the HWND argument is ignored.
  HWND window = dc->kind == DcKind::kWindow ? dc->window : nullptr;
  Unregister(dc);
  delete dc;
  if (window) platform::Display::Instance().EndDraw(window);
  return 1;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint || !hwnd) return nullptr;
  HDC hdc = GetDC(hwnd);
  if (!hdc) return nullptr;
  *paint = PAINTSTRUCT{};
  paint->hdc = hdc;
  // The paint rectangle is the whole client area, not just the part that was invalidated.
  GetClientRect(hwnd, &paint->rcPaint);
  ValidateRect(hwnd, nullptr);
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  DeviceContext* to = LookupDc(dst);
  if (!to) return FALSE;
  // These operations never look at `src`, so it may be null for them.
  if (rop != SRCCOPY) return FillWithRop(to, x, y, width, height, rop) ? TRUE : FALSE;
  DeviceContext* from = LookupDc(src);
  if (!from) return FALSE;
  CopyArea(to->Target(), x, y, width, height, from->Target(), srcX, srcY);
  return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  DeviceContext* to = LookupDc(dst);
  DeviceContext* from = LookupDc(src);
  // StretchArea needs positive extents, so negative ones, which mean mirroring in GDI, are
  // refused.
  if (!to || !from || rop != SRCCOPY || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
  StretchArea(to->Target(), Area{x, y, width, height}, from->Target(), Area{srcX, srcY, srcWidth, srcHeight});
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DeviceContext* dc = LookupDc(hdc);
  if (!dc || rop == SRCCOPY) return FALSE;
  return FillWithRop(dc, x, y, width, height, rop) ? TRUE : FALSE;
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  DeviceContext* dc = LookupDc(hdc);
  PixelLayout layout;
  int stride = 0;
  int64_t bytes = 0;
  // DibGeometry stands last so that it runs only with a non-null `info`; `layout` has no value
  // until it succeeds.
  if (!dc || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY ||
      !DibGeometry(info->bmiHeader, &layout, &stride, &bytes)) {
    return 0;
  }
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  bool bottomUp = h.biHeight > 0;
  int rows = bottomUp ? h.biHeight : -h.biHeight;
  // A view over the caller's pixels, without a copy; the const is cast away only because Canvas
  // holds a plain pointer.
  Canvas source{static_cast<BYTE*>(const_cast<void*>(bits)), h.biWidth, rows, stride, bottomUp, layout};
  // A bottom-up DIB counts its source rectangle from the lower-left corner.
  int64_t top = bottomUp ? static_cast<int64_t>(rows) - srcY - srcHeight : srcY;
  // With 100 rows, `srcY` 10 and `srcHeight` 20, a bottom-up source starts at picture row 70.
  // Extreme arguments can push the result beyond an int, so it is checked before being narrowed.
  if (top < INT32_MIN || top > INT32_MAX) return 0;
  StretchArea(dc->Target(), Area{x, y, width, height}, source,
              Area{srcX, static_cast<int>(top), srcWidth, srcHeight});
  // The count is the requested source height, even when clipping left part of it undrawn.
  return srcHeight;
}
