// Inside the platform: the objects behind GDI handles. A handle is the object's address; the
// table knows which addresses are live, so a stale or foreign handle is refused instead of
// being used. Text drawing reaches a DC's target canvas through LookupDc.
#pragma once

#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCanvas.h"

namespace platform::gdi {

class GdiObject {
 public:
  virtual ~GdiObject() = default;
};

class Bitmap : public GdiObject {
 public:
  std::unique_ptr<BYTE[]> memory;
  Canvas canvas;
  HDC selectedInto = nullptr;
};

class Brush : public GdiObject {
 public:
  bool stock = false;
  bool hollow = false;
  BYTE red = 0;
  BYTE green = 0;
  BYTE blue = 0;
};

class Font : public GdiObject {
 public:
  LOGFONTA logFont{};  // the face name always terminated
};

enum class DcKind {
  kMemory,   // CreateCompatibleDC: draws into its selected bitmap
  kWindow,   // GetDC / BeginPaint of a window: its client area
  kScreen,   // GetDC(null): nothing to draw into
  kSurface,  // a DirectDraw surface's GetDC: the surface memory
};

class DeviceContext : public GdiObject {
 public:
  DcKind kind = DcKind::kMemory;
  HWND window = nullptr;
  Canvas canvas;                 // window and surface DCs: their target
  Bitmap* bitmap = nullptr;      // memory DCs: the selected bitmap, or none
  Brush* brush = nullptr;        // the selected brush
  Font* font = nullptr;          // the selected font; null: the stock SYSTEM_FONT
  int bkMode = OPAQUE;
  COLORREF textColor = 0;
  HGDIOBJ defaultBrush = nullptr;

  // Where drawing goes; empty when there is nothing to draw into.
  Canvas Target() const;
};

// The live DC behind a handle, or null.
DeviceContext* LookupDc(HDC hdc);
// A DC over pixel memory that someone else owns (a DirectDraw surface); DeleteDC refuses
// it, DeleteSurfaceDc ends it.
HDC CreateSurfaceDc(const Canvas& canvas);
bool DeleteSurfaceDc(HDC hdc);
// The stock SYSTEM_FONT.
Font* StockSystemFont();
// A new font object, registered (the face name already cut).
HFONT RegisterFont(const LOGFONTA& logFont);

}  // namespace platform::gdi
