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
// Text (platform/gdi/GdiText.cpp), over the installed outline fonts:
// - strings are CP932; a lead byte at the end of a string is left out, a code CP932 does not
//   define draws the font's missing-glyph shape;
// - a positive height is the cell height (ascent + descent), a negative one the em height;
//   the cell's top lands at the y of TextOutA, the pen starts at its x; heights are taken
//   as at most 1024 pixels, 0 means 16;
// - weight 700 and above is bold, made thicker by the platform when the face has no bold;
// - DEFAULT_QUALITY draws grey anti-aliased coverage, NONANTIALIASED_QUALITY a 1-bit raster;
//   each pixel moves from its colour toward the text colour by the coverage;
// - the escapement turns the whole line about (x, y) by the nearest quarter turn
//   (2700: the line runs downward, the cell lies to the left of x);
// - a face whose name starts with "@" is the vertical twin of the face without it: its
//   double-byte characters take the font's vertical forms and lie turned a quarter turn
//   counter-clockwise in their cells, so that a line at escapement 2700 reads top to bottom;
// - the standard faces of the game are mapped to the installed fonts by the platform, and a
//   face that is not installed falls back to an installed face covering Japanese;
// - the background mode OPAQUE (the default) fills the line's cells white before drawing.
#pragma once

#include "platform/base/Types.h"

struct HDC__;
typedef HDC__* HDC;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
typedef void* HGDIOBJ;
struct HFONT__;
typedef HFONT__* HFONT;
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
#define SYSTEM_FONT 13

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Logical fonts.
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_LH_ANGLES 0x10
#define CLIP_EMBEDDED 0x80
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_MODERN 0x30
#define TRUETYPE_FONTTYPE 4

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

// 60 bytes: five 32-bit fields, eight bytes, the face name at byte 28.
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

typedef int(CALLBACK* FONTENUMPROCA)(const LOGFONTA* logFont, const TEXTMETRICA* metrics, DWORD fontType,
                                     LPARAM data);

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
// Bitmaps, brushes and fonts: answers the object of the same kind selected before, or null when the
// object or the DC is unknown, or the bitmap is selected into another DC (or the DC belongs
// to a DirectDraw surface, which has no bitmap to exchange).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Refuses a bitmap that is selected into a DC; stock objects are never deleted. A font still
// selected into DCs is deleted and those DCs fall back to the stock SYSTEM_FONT.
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

// ---- Text ----
// The face name is cut to 31 bytes on a character boundary; null means the system font's
// face. Answers null only when the memory cannot be had.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face);
// The face name is read up to its terminator or its 32nd byte, cut as above.
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
// TRANSPARENT or OPAQUE: the previous mode, 0 for an unknown DC or mode.
int SetBkMode(HDC hdc, int mode);
// The previous text colour, or 0xFFFFFFFF (CLR_INVALID) for an unknown DC.
COLORREF SetTextColor(HDC hdc, COLORREF color);
// Draws `count` bytes of text with the DC's font; FALSE for an unknown DC, a negative count,
// null text with a count, or when no font file can be opened at all.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
// The advance of the text and the cell height, before any escapement.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size);
// With a null family: every installed outline face covering Japanese, as TrueType with
// SHIFTJIS_CHARSET, each followed by its "@" twin; the game's standard faces first, under
// the names the game stores in its settings. With a family: the entries of that name.
// Stops when the callback answers 0; answers the callback's last answer, 1 when it was never
// called.
int EnumFontFamiliesA(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM data);
