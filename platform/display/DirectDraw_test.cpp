/*
 * Checks the in-memory DirectDraw through its public interface, with the test-mode switches
 * choosing pixel formats and injecting failures. The fixture makes a DirectDraw object with the
 * normal cooperative level for each test, and most tests create small offscreen surfaces from it.
 * They read and write pixels through a pointer taken by a brief Lock, then compare bytes after a
 * Blt or a DC drawing. The switches are process-wide state, so a test that sets one affects the
 * calls after it.
 */
#include "platform/display/DirectDraw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace {

// The session is a member, so it is built before SetUp makes the DirectDraw object and destroyed
// after TearDown has released it.
class DirectDrawTest : public ::testing::Test {
 protected:
  platform::test::Session m_session;

  void SetUp() override {
    ASSERT_EQ(DirectDrawCreate(nullptr, &m_dd, nullptr), DD_OK);
    ASSERT_EQ(m_dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  }
  void TearDown() override {
    if (m_dd) m_dd->Release();
  }

  // The plain offscreen cap is always added, so passing 0 asks for a surface with no stated
  // placement. On failure the return is null, and the reason goes to result if the caller gave
  // one.
  IDirectDrawSurface* Offscreen(int width, int height, DWORD caps = DDSCAPS_SYSTEMMEMORY, HRESULT* result = nullptr) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = caps | DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface* surface = nullptr;
    HRESULT hr = m_dd->CreateSurface(&desc, &surface, nullptr);
    if (result) *result = hr;
    return surface;
  }

  // Unlocks at once and hands out the pointer all the same, so that later Blt and GetDC calls do
  // not find the surface busy. This relies on an offscreen surface keeping its memory at one
  // address until it is released. A failed Lock gives null and leaves pitch untouched.
  static BYTE* Bits(IDirectDrawSurface* surface, LONG* pitch) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return nullptr;
    surface->Unlock(nullptr);
    *pitch = desc.lPitch;
    return static_cast<BYTE*>(desc.lpSurface);
  }

  IDirectDraw* m_dd = nullptr;
};

// The values are written as numbers, not as the header's constants, so a wrong constant fails here
// as well as a wrong name. DirectDraw's own codes are 0x88760000 plus a decimal number:
// DDERR_SURFACELOST is that plus 450.
TEST(DirectDrawErrors, NamesFollowTheDocumentedValues) {
  struct Case {
    uint32_t value;
    const char* name;
  } cases[] = {{0, "DD_OK"},
               {0x80004005u, "DDERR_GENERIC"},
               {0x80004001u, "DDERR_UNSUPPORTED"},
               {0x8007000Eu, "DDERR_OUTOFMEMORY"},
               {0x80070057u, "DDERR_INVALIDPARAMS"},
               {0x88760000u + 130, "DDERR_INVALIDOBJECT"},
               {0x88760000u + 110, "DDERR_INVALIDCLIPLIST"},
               {0x88760000u + 150, "DDERR_INVALIDRECT"},
               {0x88760000u + 180, "DDERR_NOALPHAHW"},
               {0x88760000u + 205, "DDERR_NOCLIPLIST"},
               {0x88760000u + 225, "DDERR_NOEXCLUSIVEMODE"},
               {0x88760000u + 250, "DDERR_NOMIRRORHW"},
               {0x88760000u + 280, "DDERR_NORASTEROPHW"},
               {0x88760000u + 290, "DDERR_NOROTATIONHW"},
               {0x88760000u + 310, "DDERR_NOSTRETCHHW"},
               {0x88760000u + 340, "DDERR_NOZBUFFERHW"},
               {0x88760000u + 380, "DDERR_OUTOFVIDEOMEMORY"},
               {0x88760000u + 430, "DDERR_SURFACEBUSY"},
               {0x88760000u + 450, "DDERR_SURFACELOST"},
               {0x88760000u + 561, "DDERR_INVALIDDIRECTDRAWGUID"},
               {0x88760000u + 562, "DDERR_DIRECTDRAWALREADYCREATED"},
               {0x88760000u + 563, "DDERR_NODIRECTDRAWHW"},
               {0x88760000u + 576, "DDERR_NODDROPSHW"},
               {0x88760000u + 587, "DDERR_WRONGMODE"},
               {0x88760000u + 588, "DDERR_IMPLICITLYCREATED"}};
  for (const Case& c : cases) {
    const char* name = DirectDrawErrorName(static_cast<HRESULT>(c.value));
    ASSERT_NE(name, nullptr) << c.name;
    EXPECT_STREQ(name, c.name);
  }
  // A value outside the table gives null, so callers must be ready for that.
  EXPECT_EQ(DirectDrawErrorName(static_cast<HRESULT>(0x88760000u + 1)), nullptr);
}

TEST_F(DirectDrawTest, SurfacesHaveTheDisplaysPixelFormatAndADriverPitch) {
  struct Case {
    int code;
    DWORD bits, red, green, blue;
    int bytes;
  } cases[] = {{8888, 32, 0xFF0000, 0xFF00, 0xFF, 4},
               {888, 24, 0xFF0000, 0xFF00, 0xFF, 3},
               {565, 16, 0xF800, 0x7E0, 0x1F, 2},
               {555, 16, 0x7C00, 0x3E0, 0x1F, 2}};
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::test::SetDisplayPixelFormat(c.code));
    // A width of 121 makes padding necessary in all four formats: rows of 484, 363 and 242 bytes
    // become pitches of 496, 368 and 256.
    IDirectDrawSurface* s = Offscreen(121, 5);
    ASSERT_NE(s, nullptr) << c.code;
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    ASSERT_EQ(s->GetPixelFormat(&pf), DD_OK);
    EXPECT_EQ(pf.dwRGBBitCount, c.bits);
    EXPECT_EQ(pf.dwRBitMask, c.red);
    EXPECT_EQ(pf.dwGBitMask, c.green);
    EXPECT_EQ(pf.dwBBitMask, c.blue);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(s->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 121u);
    EXPECT_EQ(desc.dwHeight, 5u);
    EXPECT_GE(desc.lPitch, 121 * c.bytes);
    EXPECT_EQ(desc.lPitch % 16, 0);
    EXPECT_EQ(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, static_cast<DWORD>(DDSCAPS_SYSTEMMEMORY));
    LONG pitch = 0;
    BYTE* first = Bits(s, &pitch);
    ASSERT_NE(first, nullptr);
    // Five rows of pitch bytes are all there, padding included, so the last one is at pitch * 5 -
    // 1.
    EXPECT_EQ(first[pitch * 5 - 1], 0);  // zeroed, and the last byte is there
    EXPECT_EQ(Bits(s, &pitch), first);   // one address for the surface's life
    s->Release();
  }
  // A refused code leaves the format of the loop's last case in force.
  EXPECT_FALSE(platform::test::SetDisplayPixelFormat(8));
  EXPECT_EQ(platform::test::GetDisplayPixelFormat(), 555);
}

TEST_F(DirectDrawTest, PlacementFollowsTheCapsAndTheVideoMemorySwitch) {
  // The third and fourth rows are the telling ones: with no placement asked, the switch moves the
  // surface to system memory, whereas an explicit request for video memory fails.
  struct Case {
    DWORD asked;
    bool refuseVideo;
    HRESULT result;
    DWORD placement;
  } cases[] = {{DDSCAPS_SYSTEMMEMORY, false, DD_OK, DDSCAPS_SYSTEMMEMORY},
               {DDSCAPS_VIDEOMEMORY, false, DD_OK, DDSCAPS_VIDEOMEMORY},
               {0, false, DD_OK, DDSCAPS_VIDEOMEMORY},
               {0, true, DD_OK, DDSCAPS_SYSTEMMEMORY},
               {DDSCAPS_VIDEOMEMORY, true, DDERR_OUTOFVIDEOMEMORY, 0},
               {DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY, false, DDERR_INVALIDCAPS, 0}};
  for (const Case& c : cases) {
    platform::test::RefuseVideoMemory(c.refuseVideo);
    HRESULT hr = DD_OK;
    IDirectDrawSurface* s = Offscreen(8, 8, c.asked, &hr);
    EXPECT_EQ(hr, c.result) << c.asked << " " << c.refuseVideo;
    if (c.result != DD_OK) {
      // CreateSurface cleared the pointer before it failed, and Offscreen returns it as it is.
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    s->GetSurfaceDesc(&desc);
    EXPECT_EQ(desc.ddsCaps.dwCaps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY), c.placement);
    s->Release();
  }
}

TEST_F(DirectDrawTest, CreationNeedsACooperativeLevelAndSaneSizes) {
  IDirectDraw* fresh = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &fresh, nullptr), DD_OK);
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = desc.dwHeight = 4;
  // Starts as a non-null junk value, so the null expected below shows that the failed call cleared
  // it.
  IDirectDrawSurface* s = reinterpret_cast<IDirectDrawSurface*>(1);
  EXPECT_EQ(fresh->CreateSurface(&desc, &s, nullptr), DDERR_NOCOOPERATIVELEVELSET);
  EXPECT_EQ(s, nullptr);
  fresh->Release();
  HRESULT hr = DD_OK;
  // An empty side is an invalid parameter and not a size error; the huge height in the next call
  // passes that test and fails at the side limit, before memory is asked for.
  EXPECT_EQ(Offscreen(0, 4, DDSCAPS_SYSTEMMEMORY, &hr), nullptr);
  EXPECT_EQ(hr, DDERR_INVALIDPARAMS);
  EXPECT_EQ(Offscreen(4, 0x7FFFFFFF, DDSCAPS_SYSTEMMEMORY, &hr), nullptr);
  EXPECT_EQ(hr, DDERR_TOOBIGSIZE);
  GUID guid{};
  IDirectDraw* other = nullptr;
  EXPECT_EQ(DirectDrawCreate(&guid, &other, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  platform::test::SetDirectDrawCreateResult(DDERR_NODIRECTDRAWHW);
  EXPECT_EQ(DirectDrawCreate(nullptr, &other, nullptr), DDERR_NODIRECTDRAWHW);
  EXPECT_EQ(other, nullptr);
}

TEST_F(DirectDrawTest, OnePrimaryPerDeviceOfTheScreensSize) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface* primary = nullptr;
  ASSERT_EQ(m_dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
  IDirectDrawSurface* second = nullptr;
  EXPECT_EQ(m_dd->CreateSurface(&desc, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
  DDSURFACEDESC got{};
  got.dwSize = sizeof got;
  primary->GetSurfaceDesc(&got);
  EXPECT_EQ(static_cast<int>(got.dwWidth), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(static_cast<int>(got.dwHeight), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_NE(got.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE, 0u);
  // Releasing the primary destroys it and takes it out of the registry, which is what lets the
  // next creation succeed.
  primary->Release();
  EXPECT_EQ(m_dd->CreateSurface(&desc, &second, nullptr), DD_OK);
  second->Release();
}

TEST_F(DirectDrawTest, TheDcConvertsTwentyFourBitPicturesIntoEachFormat) {
  struct Case {
    int code;
    // Pure green as it lies in memory, low byte first: 0x07E0 is stored as E0 07 and 0x03E0 as E0
    // 03. Whole colours of the other formats are in blue, green, red order.
    BYTE green[4];
    int bytes;
  } cases[] = {{8888, {0, 255, 0, 0}, 4}, {888, {0, 255, 0}, 3}, {565, {0xE0, 0x07}, 2}, {555, {0xE0, 0x03}, 2}};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  // A negative height makes the DIB top-down, so row 0 comes first in memory, as it does in the
  // surface. Three pixels of three bytes are 9 bytes, padded to a stride of 12.
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  for (const Case& c : cases) {
    platform::test::SetDisplayPixelFormat(c.code);
    IDirectDrawSurface* s = Offscreen(3, 2);
    ASSERT_NE(s, nullptr);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, dib);
    auto* p = static_cast<BYTE*>(bits);
    // Offset 16: 12 for the row, 3 for the pixel and 1 for its green byte. The section's other
    // bytes are relied on to be zero, hence black.
    p[12 + 3 + 1] = 255;  // row 1 (stride 12), pixel 1: pure green
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_TRUE(BitBlt(dc, 0, 0, 3, 2, memory, 0, 0, SRCCOPY));
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    LONG pitch = 0;
    BYTE* stored = Bits(s, &pitch);
    // Compares one pixel, at row 1 and column 1, in the size of the surface's own format.
    EXPECT_EQ(std::memcmp(stored + pitch + c.bytes, c.green, c.bytes), 0) << c.code;
    // And back into a cleared DIB: pure green comes back exactly.
    std::memset(bits, 0x11, 24);
    // The DIB was overwritten with 0x11 first, so the zeros and the 255 below can only come from
    // the copy back. Full green has all its bits set in five or six bits too, so it widens to 255
    // again without loss.
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_TRUE(BitBlt(memory, 0, 0, 3, 2, dc, 0, 0, SRCCOPY));
    s->ReleaseDC(dc);
    EXPECT_EQ(p[15], 0);
    EXPECT_EQ(p[16], 255);
    EXPECT_EQ(p[17], 0);
    EXPECT_EQ(p[0], 0) << "black stays black";
    // The bitmap must be selected out of the DC before it is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
    s->Release();
  }
}

TEST_F(DirectDrawTest, ADcOrALockKeepsTheSurfaceBusy) {
  IDirectDrawSurface* a = Offscreen(4, 4);
  IDirectDrawSurface* b = Offscreen(4, 4);
  HDC dc = nullptr;
  ASSERT_EQ(a->GetDC(&dc), DD_OK);
  HDC again = nullptr;
  EXPECT_EQ(a->GetDC(&again), DDERR_DCALREADYCREATED);
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  EXPECT_EQ(a->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(b->Blt(nullptr, a, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
  // The address of a local serves as a handle that is not the surface's. The call is refused and
  // the real DC stays out, as the successful ReleaseDC after it shows.
  EXPECT_EQ(a->ReleaseDC(reinterpret_cast<HDC>(&desc)), DDERR_INVALIDPARAMS);
  EXPECT_EQ(a->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(a->ReleaseDC(dc), DDERR_NODC);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));  // the released DC is gone
  ASSERT_EQ(b->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  // A second Lock succeeds and is counted. After one Unlock the Blt is still refused; it takes the
  // second to free the surface.
  ASSERT_EQ(b->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(b->Unlock(nullptr), DD_OK);
  EXPECT_EQ(b->Blt(nullptr, a, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(b->Unlock(nullptr), DD_OK);
  EXPECT_EQ(b->Unlock(nullptr), DDERR_NOTLOCKED);
  EXPECT_EQ(b->Blt(nullptr, a, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  a->Release();
  b->Release();
}

TEST_F(DirectDrawTest, BltCopiesAndStretchesWithinOneFormatOnly) {
  IDirectDrawSurface* src = Offscreen(2, 2);
  IDirectDrawSurface* dst = Offscreen(4, 4);
  LONG sp = 0, dp = 0;
  BYTE* s = Bits(src, &sp);
  BYTE* d = Bits(dst, &dp);
  // Fills the 2 x 2 source with 10, 20 in the upper row and 30, 40 in the lower, in the first byte
  // of each four-byte pixel.
  for (int i = 0; i < 4; ++i) s[(i / 2) * sp + (i % 2) * 4] = static_cast<BYTE>(10 * (i + 1));
  ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  for (int y = 0; y < 4; ++y) {
    // Doubling turns each source pixel into a 2 x 2 block. At x = 3, y = 2 the source pixel is
    // 1,1, so 10 * (1 * 2 + 1 + 1) = 40 is expected.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d[y * dp + x * 4], 10 * ((y / 2) * 2 + x / 2 + 1)) << x << "," << y;
  }
  // One pixel, the 40 at 1,1, goes over the 10 at the destination's corner.
  RECT one{1, 1, 2, 2};
  RECT corner{0, 0, 1, 1};
  ASSERT_EQ(dst->Blt(&corner, src, &one, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(d[0], 40);
  RECT outside{1, 1, 3, 3};
  EXPECT_EQ(dst->Blt(&corner, src, &outside, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  // There is no clipper here, so a destination past the edge is refused and not cut; the clipper
  // test below has the opposite case.
  RECT past{3, 3, 5, 5};
  EXPECT_EQ(dst->Blt(&past, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  // A surface of another format: its bytes would be misread, so the blit is refused.
  platform::test::SetDisplayPixelFormat(565);
  IDirectDrawSurface* other = Offscreen(4, 4);
  LONG op = 0;
  BYTE* o = Bits(other, &op);
  // Refused in both directions, and the bytes checked after each attempt show that the refusal
  // came before any drawing.
  EXPECT_EQ(other->Blt(nullptr, dst, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(o[0], 0);
  EXPECT_EQ(dst->Blt(nullptr, other, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(d[0], 40);
  other->Release();
  src->Release();
  dst->Release();
}

// An unscaled Blt moves whole rows; within one surface, overlapping either way, it reads the
// source as it was before the Blt, every byte of each pixel (the spare one too) as it was.
TEST_F(DirectDrawTest, AnUnscaledBltCopiesEachPixelToItsPlaceEvenWithinOneSurface) {
  // The two overlapping cases need opposite copying orders: moving down and right in plain
  // top-down order would read rows already overwritten, while moving up and left would suffer from
  // the reverse.
  struct Case {
    RECT to;
    RECT from;
  } cases[] = {
      {{0, 0, 6, 5}, {0, 0, 6, 5}},  // onto itself
      {{1, 1, 6, 5}, {0, 0, 5, 4}},  // down and right, overlapping
      {{0, 0, 5, 4}, {1, 1, 6, 5}},  // up and left, overlapping
      {{3, 0, 6, 5}, {0, 0, 3, 5}},  // side by side
      {{0, 4, 6, 5}, {0, 0, 6, 1}},  // one row
  };
  constexpr int kW = 6, kH = 5;
  // Gives each pixel its own value, from 1 at 0,0 to 16 * 4 + 5 + 1 = 70 at the last, so a pixel
  // taken from the wrong place shows.
  auto value = [](int x, int y) { return static_cast<BYTE>(16 * y + x + 1); };
  for (const Case& c : cases) {
    IDirectDrawSurface* surface = Offscreen(kW, kH);
    ASSERT_NE(surface, nullptr);
    LONG pitch = 0;
    BYTE* bits = Bits(surface, &pitch);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        bits[y * pitch + x * 4] = value(x, y);
        bits[y * pitch + x * 4 + 3] = 0xAB;
      }
    }
    RECT to = c.to, from = c.from;
    ASSERT_EQ(surface->Blt(&to, surface, &from, DDBLT_WAIT, nullptr), DD_OK);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        bool written = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
        // Maps a written pixel back to its source. In the second case, pixel 3,2 comes from 2,1
        // and must hold 16 + 2 + 1 = 19; pixels outside the destination keep their own value.
        BYTE want = written ? value(x - to.left + from.left, y - to.top + from.top) : value(x, y);
        EXPECT_EQ(bits[y * pitch + x * 4], want) << "to " << to.left << "," << to.top << " at " << x << "," << y;
        EXPECT_EQ(bits[y * pitch + x * 4 + 3], 0xAB) << x << "," << y;
      }
    }
    surface->Release();
  }
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(DirectDrawTest, AWindowClipperCutsTheDestinationToTheClientArea) {
  // The last argument 0 keeps a driver that the environment already names.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  platform::WindowSystem::Instance().Reset();
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "ClipperTestWindow";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // A popup without a border, so its client area is the whole window: 3 x 2 pixels at 2,1, or
  // columns 2 to 4 and rows 1 to 2 of the screen.
  HWND hwnd = CreateWindowExA(0, "ClipperTestWindow", "t", WS_POPUP, 2, 1, 3, 2, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  // An ordinary offscreen surface stands in for the screen: Blt applies the clipper to it as to a
  // primary, but presents nothing to the display.
  IDirectDrawSurface* screen = Offscreen(8, 4);
  IDirectDrawSurface* picture = Offscreen(8, 4);
  LONG sp = 0, pp = 0;
  BYTE* s = Bits(screen, &sp);
  BYTE* p = Bits(picture, &pp);
  std::memset(p, 0x77, pp * 4);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(m_dd->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, hwnd), DD_OK);
  ASSERT_EQ(screen->SetClipper(clipper), DD_OK);
  EXPECT_EQ(clipper->Release(), 1u);  // the surface holds it now
  RECT far{0, 0, 12, 6};             // past the surface: cut, not refused
  ASSERT_EQ(screen->Blt(&far, picture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The client area in surface coordinates; pixels outside it must keep the zero they were
      // created with.
      bool inClient = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(s[y * sp + x * 4], inClient ? 0x77 : 0) << x << "," << y;
    }
  }
  // Unscaled and shifted one to the right, partly past the surface: the client area shows
  // the column to the left of each pixel.
  for (int y = 0; y < 4; ++y) {
    // Distinct values this time, since the uniform fill above could not show a picture drawn at
    // the wrong offset.
    for (int x = 0; x < 8; ++x) p[y * pp + x * 4] = static_cast<BYTE>(10 * y + x + 1);
  }
  // Still 8 x 4 like the source, so nothing is scaled. Column x shows source column x - 1, whose
  // value is 10 * y + (x - 1) + 1 = 10 * y + x.
  RECT shifted{1, 0, 9, 4};
  ASSERT_EQ(screen->Blt(&shifted, picture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool inClient = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(s[y * sp + x * 4], inClient ? 10 * y + x : 0) << x << "," << y;
    }
  }
  // Also drops the last reference to the clipper, before the window system is reset.
  screen->Release();
  picture->Release();
  platform::WindowSystem::Instance().Reset();
}

TEST_F(DirectDrawTest, LostSurfacesRefuseWorkUntilRestoredAndKeepTheirPixels) {
  IDirectDrawSurface* s = Offscreen(4, 4);
  IDirectDrawSurface* t = Offscreen(4, 4);
  LONG pitch = 0;
  BYTE* bits = Bits(s, &pitch);
  bits[5] = 99;
  // Both surfaces are lost and one Restore is set to fail, with the error left at its default.
  platform::test::LoseSurfaces(1);
  EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
  HDC dc = nullptr;
  EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACELOST);
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  // Uses up the single injected failure and leaves the surface lost; the next call succeeds.
  EXPECT_EQ(s->Restore(), DDERR_WRONGMODE);
  EXPECT_EQ(s->Restore(), DD_OK);
  EXPECT_EQ(s->IsLost(), DD_OK);
  // The source has been restored, so this shows that a lost destination is enough to refuse a Blt.
  EXPECT_EQ(t->Blt(nullptr, s, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);  // t is still lost
  EXPECT_EQ(t->Restore(), DD_OK);
  EXPECT_EQ(Bits(s, &pitch)[5], 99);
  s->Release();
  t->Release();
}

TEST_F(DirectDrawTest, InjectedFailuresAndTheLiveCount) {
  // The count covers the whole process, so the test compares against where it began and not
  // against zero.
  int before = platform::test::LiveSurfaceCount();
  platform::test::FailSurfaceCreation(1, DDERR_OUTOFMEMORY);
  HRESULT hr = DD_OK;
  // The injected failure is used up here, so the same request succeeds right after.
  EXPECT_EQ(Offscreen(4, 4, DDSCAPS_SYSTEMMEMORY, &hr), nullptr);
  EXPECT_EQ(hr, DDERR_OUTOFMEMORY);
  IDirectDrawSurface* s = Offscreen(4, 4);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(platform::test::LiveSurfaceCount(), before + 1);
  platform::test::FailSurfaceGetDC(1);
  // Junk that must become null even though the call fails.
  HDC dc = reinterpret_cast<HDC>(1);
  EXPECT_EQ(s->GetDC(&dc), DDERR_CANTCREATEDC);
  EXPECT_EQ(dc, nullptr);
  ASSERT_EQ(s->GetDC(&dc), DD_OK);
  s->ReleaseDC(dc);
  // Zero means that this was the last reference: the surface is destroyed, and the count goes back
  // to where it began.
  EXPECT_EQ(s->Release(), 0u);
  EXPECT_EQ(platform::test::LiveSurfaceCount(), before);
  platform::test::SetCooperativeLevelResult(DDERR_NOEXCLUSIVEMODE);
  // The injected result wins over parameters that were accepted in SetUp.
  EXPECT_EQ(m_dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DDERR_NOEXCLUSIVEMODE);
}

}  // namespace
