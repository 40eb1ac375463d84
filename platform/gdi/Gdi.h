// GDI: device-independent bitmaps (DIB sections), memory device contexts, window device
// contexts and the copies between them. Semantics the system relies on:
// - a DIB section of 24 or 32 bits per pixel lays out its rows as GDI does: each row is
//   width x bits / 8 bytes rounded up to a multiple of 4, blue first; a negative height gives
//   a top-down section (row 0 first in memory), a positive one a bottom-up section; the memory
//   starts zeroed and stays at the address CreateDIBSection answered until DeleteObject;
// - a memory DC draws into the bitmap selected into it (none after CreateCompatibleDC: drawing
//   then does nothing); a bitmap is selected into at most one DC at a time, and DeleteObject
//   refuses a bitmap that is still selected;
// - BitBlt, StretchBlt and StretchDIBits convert between the formats of source and
//   destination, DIBs and DirectDraw surfaces (platform/display/DirectDraw.h) alike: 24 and 32 bits
//   copy the colour bytes, 16-bit formats take the top bits of each channel and widen them
//   again by repeating their top bits, so pure green (0, 255, 0) stays exactly pure green
//   through every format; the fourth byte of a 32-bit pixel is written as 0;
// - what lies outside the source or the destination is left out, never read or written;
//   StretchBlt takes the nearest source pixel (the centre of each destination pixel mapped
//   into the source), for positive extents only;
// - a window DC draws into the window's client area as the platform keeps it (32 bits per
//   pixel, the client size); presenting it on the screen is the display's business.
#pragma once

#include "platform/base/Types.h"

struct HDC__;
typedef HDC__* HDC;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
typedef void* HGDIOBJ;
typedef DWORD COLORREF;

#define RGB(r, g, b) \
  (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c) & 0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))

#define BI_RGB 0L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0

// Raster operations.
#define SRCCOPY 0x00CC0020
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

// The file header of a BMP file (14 bytes on disk, read and written field by field).
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};

// The info header of a DIB (40 bytes on disk).
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// biBitCount 24 or 32 with BI_RGB, one plane, a width of 1 or more and a height other than
// 0; `section` must be null. Answers null (and sets the last error) for anything else or
// when the memory cannot be had.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A memory DC with no bitmap selected; `hdc` (any DC or null for the screen) is not used.
HDC CreateCompatibleDC(HDC hdc);
// Bitmaps and brushes: answers the object of the same kind selected before, or null when the
// object or the DC is unknown, or the bitmap is selected into another DC (or the DC belongs
// to a DirectDraw surface, which has no bitmap to exchange).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Refuses a bitmap that is selected into a DC; stock objects are never deleted.
BOOL DeleteObject(HGDIOBJ object);
// Memory DCs only: the selected bitmap is deselected, not deleted.
BOOL DeleteDC(HDC hdc);
HGDIOBJ GetStockObject(int object);

// The DC of a window's client area (null: the screen, which has no pixels to draw into).
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// The window DC for a WM_PAINT; the window no longer needs painting afterwards.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// SRCCOPY, or BLACKNESS, WHITENESS and PATCOPY (with the selected brush) without a source.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
// BLACKNESS, WHITENESS and PATCOPY (the selected brush; none: nothing).
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Copies from a DIB in memory (24 or 32 bits, BI_RGB) with SRCCOPY; for a bottom-up DIB the
// source rectangle is measured from its lower-left corner, as GDI does. Answers the number
// of scan lines copied, 0 on failure.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
