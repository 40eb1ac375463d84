/*
 * Checks the GDI calls by reading back the bytes they leave in memory, not by comparing images.
 * Most tests build small DIB sections through the Dib helper, write known channel values straight
 * into the pixels, run one blit or fill on the DCs, and then look at chosen pixels. The conversion
 * test goes below the DC level and copies between Canvas records over plain arrays, and the last
 * test follows a blit into a real window's client area. Refused calls are tested beside the
 * working ones, mostly by their null, FALSE or zero result.
 */
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/GdiCanvas.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace {

using platform::gdi::Canvas;
using platform::gdi::PixelLayout;

// Describes an uncompressed DIB. The sign of height sets the row order: positive stores the bottom
// row first, negative the top row first. Fields not set here stay zero, and callers change single
// fields afterwards to make unusual headers.
BITMAPINFO Header(int width, int height, int bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bits);
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A DIB section selected into its own memory DC.
struct Dib {
  // A Dib owns both handles and releases them in its destructor, so it must not be copied.
  HBITMAP bitmap = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  // Points into the bitmap's own memory and ends with the bitmap; it is never freed separately.
  BYTE* bits = nullptr;
  int stride = 0;
  int rows = 0;
  bool bottomUp = false;

  // Takes the depth in bits, while Pixel takes bytes. The size and depth must be ones
  // CreateDIBSection accepts, because Row and Pixel address the memory directly.
  Dib(int width, int height, int bitCount = 24) {
    BITMAPINFO info = Header(width, height, bitCount);
    void* memory = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<BYTE*>(memory);
    // Rounds a row up to whole 32-bit units: width 3 at 24 bits gives (72 + 31) / 32 = 3 units, so
    // 12 bytes for 9 bytes of pixels.
    stride = (width * bitCount + 31) / 32 * 4;
    rows = height < 0 ? -height : height;
    bottomUp = height > 0;
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Dib() {
    // The original bitmap goes back first, since DeleteObject refuses a bitmap that is still
    // selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Picture row y (0 = top).
  BYTE* Row(int y) const { return bits + static_cast<ptrdiff_t>(bottomUp ? rows - 1 - y : y) * stride; }
  // Bytes within a pixel run blue, green, red. A 32-bit Dib needs bpp 4; the default fits 24 bits
  // only.
  BYTE* Pixel(int x, int y, int bpp = 3) const { return Row(y) + x * bpp; }
};

TEST(Gdi, DibSectionRowsArePaddedToFourBytesAndStartZeroed) {
  struct Case {
    // Width 121 at 24 bits needs 363 bytes, padded to 364; 32-bit rows need no padding, so 5
    // pixels take exactly 20.
    int width, bits, stride;
  } cases[] = {{1, 24, 4}, {3, 24, 12}, {121, 24, 364}, {800, 24, 2400}, {5, 32, 20}};
  for (const Case& c : cases) {
    BITMAPINFO info = Header(c.width, -2, c.bits);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr) << c.width;
    std::vector<BYTE> zero(static_cast<size_t>(c.stride) * 2, 0);
    EXPECT_EQ(std::memcmp(bits, zero.data(), zero.size()), 0) << c.width;
    // Painting the padding of the last row shows the section holds stride x rows bytes (ASan
    // reports anything smaller).
    std::memset(bits, 0x55, zero.size());
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

TEST(Gdi, DibSectionsGdiCannotMakeAreRefused) {
  // Each row breaks one condition: depth, compression, a zero or negative width, a zero height, an
  // excessive width, or a section argument.
  struct Case {
    int width, height, bits;
    DWORD compression;
    bool withSection;
  } cases[] = {{4, 4, 8, BI_RGB, false},       {4, 4, 16, BI_RGB, false}, {4, 4, 32, BI_BITFIELDS, false},
               {0, 4, 24, BI_RGB, false},       {4, 0, 24, BI_RGB, false}, {-4, 4, 24, BI_RGB, false},
               {100000, 4, 24, BI_RGB, false}, {4, 4, 24, BI_RGB, true}};
  for (const Case& c : cases) {
    BITMAPINFO info = Header(c.width, c.height, c.bits);
    info.bmiHeader.biCompression = c.compression;
    // Starts non-null so that the check below proves a refused call clears the pointer.
    void* bits = reinterpret_cast<void*>(1);
    int handle = 0;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, c.withSection ? &handle : nullptr, 0);
    EXPECT_EQ(bitmap, nullptr) << c.width << "x" << c.height << "x" << c.bits;
    EXPECT_EQ(bits, nullptr);
  }
}

TEST(Gdi, ABitmapLivesInOneDcAtATimeAndIsNotDeletedWhileSelected) {
  BITMAPINFO info = Header(2, 2, 24);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  // SelectObject answers the bitmap the new DC held before; selecting that one again is how the
  // test later frees its own.
  HGDIOBJ original = SelectObject(first, bitmap);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  // The refusal must leave the bitmap intact, because the steps below go on using it.
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(SelectObject(first, original), static_cast<HGDIOBJ>(bitmap));
  EXPECT_NE(SelectObject(second, bitmap), nullptr);
  EXPECT_TRUE(DeleteDC(second));  // deselects, does not delete
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));  // a stale handle is refused, not freed twice
  EXPECT_TRUE(DeleteDC(first));
  EXPECT_FALSE(DeleteDC(first));
}

TEST(Gdi, BitBltKeepsRowOrderBetweenTopDownAndBottomUpAndClips) {
  Dib topDown(3, -3);
  Dib bottomUp(3, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      BYTE* p = topDown.Pixel(x, y);
      // Blue holds the column and green the row, so each pixel names its source; red 200 tells a
      // copied pixel from the zeroed background.
      p[0] = static_cast<BYTE>(x);
      p[1] = static_cast<BYTE>(y);
      p[2] = 200;
    }
  }
  ASSERT_TRUE(BitBlt(bottomUp.dc, 0, 0, 3, 3, topDown.dc, 0, 0, SRCCOPY));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(bottomUp.Pixel(x, y)[0], x);
      EXPECT_EQ(bottomUp.Pixel(x, y)[1], y);
    }
  }
  // Into the top-left corner from (-1, -1): only the source's 2 x 2 corner lands, at (1, 1).
  Dib target(3, -3);
  // Clipping at the left and top must move the source start by the same amount: target (x, y)
  // takes source (x + 1, y + 1), and the target's last row and column receive nothing.
  ASSERT_TRUE(BitBlt(target.dc, -1, -1, 3, 3, topDown.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(target.Pixel(0, 0)[2], 200);
  EXPECT_EQ(target.Pixel(0, 0)[0], 1);  // source (1, 1)
  EXPECT_EQ(target.Pixel(0, 0)[1], 1);
  EXPECT_EQ(target.Pixel(2, 2)[2], 0);  // its source (3, 3) lies outside
}

TEST(Gdi, ConversionsKeepPureGreenExactInEveryLayout) {
  struct Case {
    PixelLayout layout;
    // The 16-bit values are stored low byte first: full green is 63 << 5 = 0x07E0 in 565 and 31 <<
    // 5 = 0x03E0 in 555.
    BYTE green[4];  // pure green as stored
    BYTE white[4];
  } cases[] = {{PixelLayout::kBgr24, {0, 255, 0}, {255, 255, 255}},
               {PixelLayout::kBgrx32, {0, 255, 0, 0}, {255, 255, 255, 0}},
               {PixelLayout::kRgb565, {0xE0, 0x07}, {0xFF, 0xFF}},
               {PixelLayout::kRgb555, {0xE0, 0x03}, {0xFF, 0x7F}}};
  for (const Case& c : cases) {
    BYTE source[3 * 4] = {0, 255, 0, 255, 255, 255, 8, 4, 16, 0, 0, 0};  // green, white, (16, 4, 8), black
    Canvas from{source, 4, 1, 12, false, PixelLayout::kBgr24};
    BYTE stored[16] = {};
    int bpp = platform::gdi::BytesPerPixel(c.layout);
    // A stride of 16 holds four pixels of the widest layout; narrower ones leave the end of the
    // row unused.
    Canvas to{stored, 4, 1, 16, false, c.layout};
    platform::gdi::CopyArea(to, 0, 0, 4, 1, from, 0, 0);
    EXPECT_EQ(std::memcmp(stored, c.green, bpp), 0) << bpp;
    EXPECT_EQ(std::memcmp(stored + bpp, c.white, bpp), 0) << bpp;
    BYTE back[12] = {};
    Canvas again{back, 4, 1, 12, false, PixelLayout::kBgr24};
    platform::gdi::CopyArea(again, 0, 0, 4, 1, to, 0, 0);
    EXPECT_EQ(std::memcmp(back, source, 6), 0) << "green and white come back exactly, " << bpp;
    EXPECT_EQ(std::memcmp(back + 9, source + 9, 3), 0) << "black, " << bpp;
    // (16, 4, 8) keeps its top bits and widens them again: 565 keeps 4 for green, 555 cannot.
    BYTE expected[3] = {8, static_cast<BYTE>(c.layout == PixelLayout::kRgb555 ? 0 : 4), 16};
    // Red 16 becomes 2 in five bits and returns as 16. Green 4 becomes 1 in six bits and returns
    // as 4, but becomes 0 in five.
    EXPECT_EQ(std::memcmp(back + 6, expected, 3), 0) << bpp;
  }
}

TEST(Gdi, StretchBltTakesTheNearestPixel) {
  Dib small(2, -2);
  const BYTE values[4] = {10, 20, 30, 40};
  for (int i = 0; i < 4; ++i) small.Pixel(i % 2, i / 2)[0] = values[i];
  Dib big(4, -4);
  ASSERT_TRUE(StretchBlt(big.dc, 0, 0, 4, 4, small.dc, 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y) {
    // Each source pixel covers a 2 x 2 block: (3, 1) reads index 0 * 2 + 1 and expects 20.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(big.Pixel(x, y)[0], values[(y / 2) * 2 + x / 2]) << x << "," << y;
  }
  // Halving a 4 x 4 ramp takes the pixels at the centres: columns and rows 1 and 3.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) big.Pixel(x, y)[0] = static_cast<BYTE>(y * 4 + x);
  }
  // The centre of target column i lies at (i + 0.5) * 4 / 2, giving 1 and 3, so target (1, 0)
  // takes 1 * 4 + 3 = 7.
  ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 2, 2, big.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(small.Pixel(0, 0)[0], 5);
  EXPECT_EQ(small.Pixel(1, 0)[0], 7);
  EXPECT_EQ(small.Pixel(0, 1)[0], 13);
  EXPECT_EQ(small.Pixel(1, 1)[0], 15);
  // An empty target width is reported as a failure, not as a blit with nothing to do.
  EXPECT_FALSE(StretchBlt(small.dc, 0, 0, 0, 2, big.dc, 0, 0, 4, 4, SRCCOPY));
}

TEST(Gdi, PatBltFillsWithTheRasterOperation) {
  Dib dib(4, -2);
  // The later steps build on this white ground, so their order matters.
  ASSERT_TRUE(PatBlt(dib.dc, 0, 0, 4, 2, WHITENESS));
  EXPECT_EQ(dib.Pixel(3, 1)[1], 255);
  ASSERT_TRUE(PatBlt(dib.dc, 1, 0, 2, 1, BLACKNESS));
  EXPECT_EQ(dib.Pixel(1, 0)[0], 0);
  EXPECT_EQ(dib.Pixel(3, 0)[0], 255);
  SelectObject(dib.dc, GetStockObject(GRAY_BRUSH));
  ASSERT_TRUE(PatBlt(dib.dc, 0, 1, 1, 1, PATCOPY));
  EXPECT_EQ(dib.Pixel(0, 1)[2], 128);
  SelectObject(dib.dc, GetStockObject(NULL_BRUSH));
  // A null brush makes the fill succeed without touching a pixel: the grey and the white from
  // earlier steps both remain.
  ASSERT_TRUE(PatBlt(dib.dc, 0, 1, 4, 1, PATCOPY));
  EXPECT_EQ(dib.Pixel(0, 1)[2], 128);
  EXPECT_EQ(dib.Pixel(1, 1)[2], 255);
  EXPECT_TRUE(DeleteObject(GetStockObject(GRAY_BRUSH)));  // stock objects survive deletion
  // SRCCOPY needs a source, and PatBlt has none to offer.
  EXPECT_FALSE(PatBlt(dib.dc, 0, 0, 1, 1, SRCCOPY));
}

TEST(Gdi, StretchDibitsCountsABottomUpSourceFromItsLowerLeftCorner) {
  // A bottom-up 1 x 3 DIB in memory: rows from the bottom hold blue 1, 2, 3 (row 0 first).
  BYTE memory[3 * 4] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  // One 24-bit pixel takes 3 bytes, padded to 4, which is why each row in memory ends with an
  // extra zero.
  BITMAPINFO info = Header(1, 3, 24);
  Dib target(1, -2);
  // Source rows 0..1 from the bottom are the lower two: on screen, 2 above 1.
  EXPECT_EQ(StretchDIBits(target.dc, 0, 0, 1, 2, 0, 0, 1, 2, memory, &info, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(target.Pixel(0, 0)[0], 2);
  EXPECT_EQ(target.Pixel(0, 1)[0], 1);
  // With an unsupported depth the same call must report 0 scan lines instead of 2.
  info.bmiHeader.biBitCount = 8;
  EXPECT_EQ(StretchDIBits(target.dc, 0, 0, 1, 2, 0, 0, 1, 2, memory, &info, DIB_RGB_COLORS, SRCCOPY), 0);
}

// Does no painting of its own, so the pixels checked below come from the test's own BeginPaint and
// EndPaint pair.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(Gdi, PaintingDrawsIntoTheWindowsClientArea) {
  // SDL's dummy driver needs no display. The last argument 0 keeps a driver already chosen in the
  // environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  platform::test::Session session;
  platform::WindowSystem::Instance().Reset();
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "GdiTestWindow";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // A plain popup has no frame, so the 16 x 8 window size is also the client size expected in
  // rcPaint.
  HWND hwnd = CreateWindowExA(0, "GdiTestWindow", "t", WS_POPUP, 0, 0, 16, 8, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  Dib picture(16, -8);
  // The last pixel of the last row shows that the blit reaches the full extent and keeps the rows
  // upright.
  picture.Pixel(15, 7)[2] = 250;  // red in the bottom-right corner
  PAINTSTRUCT paint;
  HDC hdc = BeginPaint(hwnd, &paint);
  ASSERT_NE(hdc, nullptr);
  EXPECT_EQ(paint.rcPaint.right, 16);
  EXPECT_EQ(paint.rcPaint.bottom, 8);
  EXPECT_TRUE(BitBlt(hdc, 0, 0, 16, 8, picture.dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(EndPaint(hwnd, &paint));
  BYTE r = 0, g = 0, b = 0;
  ASSERT_TRUE(platform::test::ReadWindowPixel(hwnd, 15, 7, &r, &g, &b));
  EXPECT_EQ(r, 250);
  // Column 16 is the first one outside the client area, so the read must fail.
  EXPECT_FALSE(platform::test::ReadWindowPixel(hwnd, 16, 0, &r, &g, &b));
  EXPECT_EQ(ReleaseDC(hwnd, hdc), 0);  // EndPaint gave it back already
  DestroyWindow(hwnd);
  EXPECT_EQ(GetDC(hwnd), nullptr);
  platform::WindowSystem::Instance().Reset();
}

}  // namespace
