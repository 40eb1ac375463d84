/*
 * Checks how a surface is created, loaded, locked, restored and released, both with DirectDraw and
 * as a plain DIB. StartDisplay picks a pixel format, initialises the shared manager and makes the
 * primary; TearDown undoes this, so that no registration or display setting reaches the next test.
 * Failures are injected through the test platform just before the call that should meet them. The
 * count of live surfaces, taken before and after, shows whether a failed or finished object left
 * anything behind.
 */
#include "framework/image/CDirectDrawSurface.h"

#include <optional>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/testing/ArchiveTestFolder.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/display/CDraw.h"
#include "framework/testing/PictureTestData.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"

namespace {

using picture_test::Bytes;
using picture_test::Rgb;

constexpr int kFormats[] = {8888, 888, 565, 555};

int BytesPerPixel(int code) { return code == 8888 ? 4 : code == 888 ? 3 : 2; }

// Pure green as each format stores it.
std::vector<uint8_t> KeyBytes(int code) {
  // The 16-bit keys are little-endian words: 0x07E0 for 565 and 0x03E0 for 555. The 32-bit key has
  // a zero fourth byte.
  switch (code) {
    case 8888:
      return {0x00, 0xFF, 0x00, 0x00};
    case 888:
      return {0x00, 0xFF, 0x00};
    case 565:
      return {0xE0, 0x07};
    default:
      return {0xE0, 0x03};
  }
}

// A DirectDraw display of the given format with its primary, as the display sets it up.
class CDirectDrawSurfaceTest : public ::testing::Test {
 protected:
  // The primary is released first, while the display it was made on still exists.
  void TearDown() override {
    m_primary.Release();
    GetDirectDrawManager().ClearSurfaces();
    platform::test::ResetDisplay();
  }
  // May be called again within a test, as the loops over kFormats do, because it first drops the
  // old primary and display. A failed ASSERT in here leaves this helper but not the calling test.
  void StartDisplay(int code) {
    m_primary.Release();
    platform::test::ResetDisplay();
    // The format is set before the manager starts, since the manager's format is expected to match
    // the display's.
    ASSERT_TRUE(platform::test::SetDisplayPixelFormat(code));
    CDirectDrawManager& manager = GetDirectDrawManager();
    ASSERT_EQ(manager.Init(nullptr, 0, 0), 0);
    ASSERT_EQ(manager.CreatePrimary(&m_primary), 0);
    ASSERT_EQ(manager.GetPixelFormat(), code);
  }
  static const uint8_t* PixelAt(CDirectDrawSurface& s, int x, int y) {
    // Rows are stepped by the pitch, which may be larger than the width times the pixel size.
    return s.Lock() + y * s.GetPitch() + x * BytesPerPixel(s.GetPixelFormat());
  }

  CDirectDrawSurface m_primary;
};

TEST_F(CDirectDrawSurfaceTest, ASurfaceOf800By600Has602RowsAndReports600) {
  for (int code : kFormats) {
    StartDisplay(code);
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Create(800, 600, DDSCAPS_SYSTEMMEMORY), 0) << code;
    EXPECT_EQ(surface.GetWidth(), 800);
    EXPECT_EQ(surface.GetHeight(), 600);
    EXPECT_EQ(surface.GetPixelFormat(), code);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(surface.GetSurface()->GetSurfaceDesc(&desc), DD_OK);
    // DirectDraw holds two rows more than were asked for, while GetHeight keeps to the requested
    // 600. Code that takes its height from the descriptor would see 602.
    EXPECT_EQ(desc.dwHeight, 602u);
    EXPECT_EQ(surface.GetPitch(), desc.lPitch);
    EXPECT_GE(surface.GetPitch(), 800 * BytesPerPixel(code));
    DDSURFACEDESC locked{};
    locked.dwSize = sizeof locked;
    // The raw surface is locked once just to learn its address, then unlocked so that the object's
    // own Lock can be compared with it.
    ASSERT_EQ(surface.GetSurface()->Lock(nullptr, &locked, 0, nullptr), DD_OK);
    surface.GetSurface()->Unlock(nullptr);
    EXPECT_EQ(surface.Lock(), locked.lpSurface);
    EXPECT_EQ(surface.Unlock(), 0);
    EXPECT_EQ(surface.HasAlpha(), 1);
    EXPECT_EQ(surface.GetAlphaPlane()->GetWidth(), 800);
    // The last byte of the last row: the plane covers the requested 600 rows and a new one starts
    // at 0.
    EXPECT_EQ(surface.GetAlphaPlane()->GetRow(599)[799], 0);
    EXPECT_EQ(surface.GetMemoryCaps(), static_cast<DWORD>(DDSCAPS_SYSTEMMEMORY));
    EXPECT_TRUE(GetDirectDrawManager().IsRegistered(&surface));
    // A second Create on a living surface is refused with 1. After Release the same object can be
    // created again at another size, as the lines below do.
    EXPECT_EQ(surface.Create(800, 600, DDSCAPS_SYSTEMMEMORY), 1);
    surface.Release();
    EXPECT_FALSE(GetDirectDrawManager().IsRegistered(&surface));
    EXPECT_EQ(surface.GetSurface(), nullptr);
    EXPECT_EQ(surface.Create(10, 10, DDSCAPS_SYSTEMMEMORY), 0);
    EXPECT_EQ(surface.GetHeight(), 10);
  }
}

TEST_F(CDirectDrawSurfaceTest, TheDisplayMakesItsBackBufferThroughTheManager) {
  StartDisplay(565);
  CDraw draw;
  EXPECT_EQ(draw.Init(nullptr, 800, 600, 0, DDSCAPS_SYSTEMMEMORY, 0, 0), 1);
  CDirectDrawSurface* back = draw.GetBackBuffer();
  ASSERT_NE(back->GetSurface(), nullptr);
  EXPECT_EQ(back->GetHeight(), 600);
  EXPECT_EQ(back->GetPixelFormat(), 565);
  EXPECT_EQ(back->IsScreen(), 1);
  EXPECT_TRUE(GetDirectDrawManager().IsRegistered(back));

  // A back buffer that DirectDraw cannot make: a message box, then a DIB at the game size.
  std::optional<platform::test::Session> testMode(std::in_place, 0);
  // Empties the record of message boxes, so that the count of one below belongs to this Init
  // alone.
  platform::test::TakeMessageBoxes();
  CDraw tooLarge;
  // A width of 100000 is more than DirectDraw accepts, which makes the creation fail with
  // DDERR_INVALIDPARAMS.
  tooLarge.SetLetterboxGeometry(100000, 768, 800, 600, 0, 0);
  // Init answers 1 here too: the failed back buffer is replaced by a DIB and isn't reported
  // through the result.
  EXPECT_EQ(tooLarge.Init(nullptr, 800, 600, 0, DDSCAPS_SYSTEMMEMORY, 0, 1), 1);
  std::vector<platform::test::MessageBoxRecord> boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, std::string(u8"SecondarySurfaceの作成に失敗"_sj) + std::to_string(DDERR_INVALIDPARAMS));
  // Format 0 means DIB mode. The fallback switches the whole manager, not just this back buffer.
  EXPECT_EQ(GetDirectDrawManager().GetPixelFormat(), 0);
  EXPECT_EQ(tooLarge.GetBackBuffer()->GetSurface(), nullptr);
  EXPECT_EQ(tooLarge.GetBackBuffer()->IsCreated(), 1);
  // The DIB takes the 800 of the game size and not the 100000 that failed.
  EXPECT_EQ(tooLarge.GetBackBuffer()->GetWidth(), 800);
  testMode.reset();

  CDraw gdi;
  EXPECT_EQ(gdi.Init(nullptr, 640, 480, 0, DDSCAPS_SYSTEMMEMORY, 1, 0), 1);
  EXPECT_EQ(gdi.GetBackBuffer()->GetPixelFormat(), 0);
  EXPECT_EQ(gdi.GetBackBuffer()->GetHeight(), 480);
}

TEST_F(CDirectDrawSurfaceTest, PlacementFallsBackToSystemMemoryAndLockPairsWithUnlock) {
  StartDisplay(8888);
  platform::test::RefuseVideoMemory(true);
  CDirectDrawSurface refused;
  ASSERT_EQ(refused.Create(16, 16, DDSCAPS_VIDEOMEMORY), 0);
  // The caps tell where the surface ended up, which can differ from what Create was asked for.
  EXPECT_EQ(refused.GetMemoryCaps(), static_cast<DWORD>(DDSCAPS_SYSTEMMEMORY));
  platform::test::RefuseVideoMemory(false);
  // Caps of 0 leave the placement open and are reported back as 0, without being replaced by a
  // real placement.
  for (DWORD caps : {static_cast<DWORD>(DDSCAPS_VIDEOMEMORY), DWORD{0}}) {
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Create(16, 16, caps), 0);
    EXPECT_EQ(surface.GetMemoryCaps(), caps);
    ASSERT_NE(surface.Lock(), nullptr);
    EXPECT_EQ(surface.Unlock(), 0);
    // Unlocked again: the surface gives its DC.
    HDC hdc = nullptr;
    EXPECT_EQ(surface.GetDC(&hdc), 0) << caps;
    surface.ReleaseDC(hdc);
  }
}

TEST_F(CDirectDrawSurfaceTest, LoadingAMissingPictureLeavesTheSurfaceBlank) {
  StartDisplay(8888);
  ArchiveTestFolder folder;
  CDirectDrawSurface surface;
  // Taken after StartDisplay, so the primary is part of the count and only what Load leaves behind
  // could change it.
  int before = platform::test::LiveSurfaceCount();
  std::string path = folder.SystemPath("absent.bmp");
  EXPECT_EQ(surface.Load(path.c_str(), nullptr), 1);
  EXPECT_EQ(surface.GetSurface(), nullptr);
  EXPECT_FALSE(GetDirectDrawManager().IsRegistered(&surface));
  EXPECT_NE(surface.GetFileName(), path);
  EXPECT_EQ(platform::test::LiveSurfaceCount(), before);
}

TEST_F(CDirectDrawSurfaceTest, LoadedPicturesKeepTheKeyAndBringTheirPlane) {
  ArchiveTestFolder folder;
  auto pixels = [](int x, int y) {
    // One pixel has exactly the key colour. All the others have red 255 and so can't turn into the
    // key in any format.
    if (x == 1 && y == 0) return Rgb{0, 255, 0};
    return Rgb{255, static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 60)};
  };
  std::string bmp = folder.Write("pic.bmp", picture_test::Bmp24(3, 2, pixels));
  std::string png = folder.Write("pic.png", picture_test::PngRgba(3, 2, pixels, [](int x, int y) {
    // Gives each pixel its own alpha, so a swapped or shifted plane shows: (2, 1) is 201 and (1,
    // 0) is 100.
    return static_cast<uint8_t>(x * 100 + y);
  }));
  for (int code : kFormats) {
    StartDisplay(code);
    CDirectDrawSurface fromBmp;
    ASSERT_EQ(fromBmp.Load(bmp.c_str(), nullptr), 0) << code;
    EXPECT_EQ(fromBmp.GetFileName(), bmp);
    EXPECT_EQ(fromBmp.GetHeight(), 2);
    std::vector<uint8_t> key = KeyBytes(code);
    EXPECT_EQ(std::memcmp(PixelAt(fromBmp, 1, 0), key.data(), key.size()), 0) << code;
    EXPECT_NE(std::memcmp(PixelAt(fromBmp, 0, 0), key.data(), key.size()), 0) << code;
    // A picture without alpha gets a plane filled with 255, whereas a surface from Create starts
    // with 0.
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(fromBmp.GetAlphaPlane()->GetRow(y)[x], 255);
    }
    // Red through the DC of each format: the top bits of 255 widen back to 255.
    HDC hdc = nullptr;
    ASSERT_EQ(fromBmp.GetDC(&hdc), 0);
    CDIB back;
    ASSERT_EQ(back.Create(3, 2, 1, 24), 0);
    // Copying through GDI into a 24-bit DIB lets one set of checks serve all four formats. The DIB
    // stores blue, green, red, so index 2 is red.
    BitBlt(back.GetDC(), 0, 0, 3, 2, hdc, 0, 0, SRCCOPY);
    fromBmp.ReleaseDC(hdc);
    EXPECT_EQ(back.GetPixelPtr(2, 1)[2], 255);
    EXPECT_EQ(back.GetPixelPtr(1, 0)[1], 255);
    EXPECT_EQ(back.GetPixelPtr(1, 0)[0], 0);
    CDirectDrawSurface fromPng;
    ASSERT_EQ(fromPng.Load(png.c_str(), nullptr), 0);
    EXPECT_EQ(fromPng.GetAlphaPlane()->GetRow(1)[2], 201);
    EXPECT_EQ(fromPng.GetAlphaPlane()->GetRow(0)[1], 100);
    // The key survives although this pixel's alpha is 100: the colour isn't blended with the plane
    // on loading.
    EXPECT_EQ(std::memcmp(PixelAt(fromPng, 1, 0), key.data(), key.size()), 0) << code;
  }
}

TEST_F(CDirectDrawSurfaceTest, AFailedSurfaceCreationKeepsNothing) {
  StartDisplay(8888);
  ArchiveTestFolder folder;
  std::string bmp = folder.Write("p.bmp", picture_test::Bmp24(4, 4, [](int, int) { return Rgb{1, 2, 3}; }));
  IDirectDraw* dd = GetDirectDrawManager().GetDirectDraw();
  int before = platform::test::LiveSurfaceCount();
  CDirectDrawSurface surface;
  // Makes just the next creation fail. Read hands the DirectDraw error back unchanged, as running
  // out of ordinary memory gives no reason to try another placement.
  platform::test::FailSurfaceCreation(1, DDERR_OUTOFMEMORY);
  EXPECT_EQ(surface.Read(dd, bmp.c_str(), DDSCAPS_SYSTEMMEMORY, 8888, nullptr), DDERR_OUTOFMEMORY);
  EXPECT_EQ(surface.GetSurface(), nullptr);
  EXPECT_EQ(platform::test::LiveSurfaceCount(), before);
  // Only a lack of video memory is retried, in system memory.
  platform::test::FailSurfaceCreation(1, DDERR_OUTOFVIDEOMEMORY);
  ASSERT_EQ(surface.Read(dd, bmp.c_str(), DDSCAPS_VIDEOMEMORY, 8888, nullptr), 0);
  EXPECT_EQ(surface.GetMemoryCaps(), static_cast<DWORD>(DDSCAPS_SYSTEMMEMORY));
  EXPECT_EQ(surface.Read(dd, bmp.c_str(), DDSCAPS_SYSTEMMEMORY, 8888, nullptr), 1);  // one exists
  surface.Release();
  // Blank surfaces retry once in system memory after any failure.
  platform::test::FailSurfaceCreation(1, DDERR_GENERIC);
  ASSERT_EQ(surface.CreateSurface(dd, 4, 4, DDSCAPS_VIDEOMEMORY, 8888), 0);
  EXPECT_EQ(surface.GetMemoryCaps(), static_cast<DWORD>(DDSCAPS_SYSTEMMEMORY));
  surface.Release();
  // Two failures use up both the first attempt and the retry, so the error finally comes out. With
  // one failure, as above, the retry succeeds.
  platform::test::FailSurfaceCreation(2, DDERR_GENERIC);
  EXPECT_EQ(surface.CreateSurface(dd, 4, 4, DDSCAPS_VIDEOMEMORY, 8888), DDERR_GENERIC);
  EXPECT_EQ(surface.Create(0, 4, DDSCAPS_SYSTEMMEMORY), 1);
  EXPECT_EQ(platform::test::LiveSurfaceCount(), before);
}

TEST_F(CDirectDrawSurfaceTest, AFailedPlatformGetDcIsReportedNotHandedOut) {
  StartDisplay(8888);
  ArchiveTestFolder folder;
  std::string bmp = folder.Write("p.bmp", picture_test::Bmp24(4, 4, [](int, int) { return Rgb{1, 2, 3}; }));
  CDirectDrawSurface surface;
  ASSERT_EQ(surface.Create(4, 4, DDSCAPS_SYSTEMMEMORY), 0);
  platform::test::FailSurfaceGetDC(1);
  // Starts from a non-null value, so the null check below proves that GetDC cleared it and didn't
  // merely leave it alone.
  HDC hdc = reinterpret_cast<HDC>(1);
  EXPECT_EQ(surface.GetDC(&hdc), 2);
  EXPECT_EQ(hdc, nullptr);
  ASSERT_EQ(surface.GetDC(&hdc), 0);
  EXPECT_NE(hdc, nullptr);
  EXPECT_EQ(surface.ReleaseDC(hdc), 0);
  EXPECT_EQ(surface.ReleaseDC(hdc), 2);  // given back already
  // Loading converts through the DC: without one nothing is kept.
  int before = platform::test::LiveSurfaceCount();
  CDirectDrawSurface picture;
  platform::test::FailSurfaceGetDC(1);
  // Load returns its own 1 here, not the 2 of GetDC, and gives up the surface it had already made.
  EXPECT_EQ(picture.Load(bmp.c_str(), nullptr), 1);
  EXPECT_EQ(picture.GetSurface(), nullptr);
  EXPECT_EQ(platform::test::LiveSurfaceCount(), before);
  CDirectDrawSurface blank;
  // Without a surface the result is 1, apart from the 2 for a platform failure. The handle, still
  // set from before, is cleared in this case too.
  EXPECT_EQ(blank.GetDC(&hdc), 1);
  EXPECT_EQ(hdc, nullptr);
}

TEST_F(CDirectDrawSurfaceTest, DirtyRectanglesUnite) {
  CDirectDrawSurface surface;
  EXPECT_EQ(surface.IsDirty(), 0);
  surface.AddDirtyRect(10, 10, 20, 20);
  // Neither rectangle contains the other, so the union takes left and bottom from this one and top
  // and right from the first: (0, 10, 20, 40).
  surface.AddDirtyRect(0, 15, 12, 40);
  RECT r{};
  surface.GetDirtyRect(&r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.bottom, 40);
  // Reading the rectangle doesn't clear it; that takes ClearDirtyRect.
  EXPECT_EQ(surface.IsDirty(), 1);
  surface.ClearDirtyRect();
  EXPECT_EQ(surface.IsDirty(), 0);
}

TEST_F(CDirectDrawSurfaceTest, PaintingMarksOnlyTheScreenSurfaceDirty) {
  StartDisplay(8888);
  CDirectDrawSurface screen, other;
  ASSERT_EQ(screen.Create(40, 30, DDSCAPS_SYSTEMMEMORY), 0);
  ASSERT_EQ(other.Create(40, 30, DDSCAPS_SYSTEMMEMORY), 0);
  screen.SetScreen(1);
  // A paint marks the whole surface, 40 x 30, whatever part the window needs. The result is 0 for
  // both surfaces, so it doesn't tell whether anything was marked.
  EXPECT_EQ(screen.WndProc(nullptr, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(other.WndProc(nullptr, WM_PAINT, 0, 0), 0);
  RECT r{};
  screen.GetDirtyRect(&r);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_EQ(other.IsDirty(), 0);
  EXPECT_EQ(screen.WndProc(nullptr, WM_KEYDOWN, 0, 0), 0);
}

TEST_F(CDirectDrawSurfaceTest, WithoutDirectDrawASurfaceIsItsDib) {
  ArchiveTestFolder folder;
  std::string bmp = folder.Write("d.bmp", picture_test::Bmp24(3, 3, [](int, int) { return Rgb{4, 5, 6}; }));
  CDirectDrawManager& manager = GetDirectDrawManager();
  // The last argument asks for DIB mode, and both Init and CreatePrimary answer 1. Surfaces can
  // still be created afterwards.
  ASSERT_EQ(manager.Init(nullptr, 0, 1), 1);
  EXPECT_EQ(manager.CreatePrimary(&m_primary), 1);
  CDirectDrawSurface surface;
  ASSERT_EQ(surface.Create(5, 4, DDSCAPS_VIDEOMEMORY), 0);
  EXPECT_EQ(surface.GetSurface(), nullptr);
  EXPECT_EQ(surface.GetMemoryCaps(), static_cast<DWORD>(DDSCAPS_SYSTEMMEMORY));
  EXPECT_EQ(surface.Lock(), surface.GetBits());
  EXPECT_EQ(surface.Unlock(), 0);
  // Five 24-bit pixels take 15 bytes, and DIB rows are padded to a multiple of 4.
  EXPECT_EQ(surface.GetPitch(), 16);
  HDC hdc = nullptr;
  ASSERT_EQ(surface.GetDC(&hdc), 0);
  EXPECT_EQ(hdc, surface.CDIB::GetDC());
  EXPECT_EQ(surface.ReleaseDC(hdc), 0);
  CDirectDrawSurface picture;
  ASSERT_EQ(picture.Load(bmp.c_str(), nullptr), 0);
  // In DIB mode the name is kept without its folder, while a DirectDraw surface keeps the full
  // path given to Load.
  EXPECT_EQ(picture.GetFileName(), "d.bmp");
  EXPECT_EQ(picture.GetPixelPtr(2, 2)[2], 4);  // red
  // A BMP brings no plane in this mode. With DirectDraw the same kind of picture would get one
  // filled with 255.
  EXPECT_EQ(picture.HasAlpha(), 0);
  picture.Release();
  EXPECT_EQ(picture.IsCreated(), 0);
  CDirectDrawSurface never;
  // Release must also work on an object that was never created.
  never.Release();
  EXPECT_EQ(never.GetWidth(), 0);
  EXPECT_EQ(never.GetSurface(), nullptr);
}

TEST_F(CDirectDrawSurfaceTest, RestoreLogsTheErrorsByName) {
  StartDisplay(8888);
  CDirectDrawSurface surface;
  EXPECT_EQ(surface.Restore(), 1);
  ASSERT_EQ(surface.Create(4, 4, DDSCAPS_SYSTEMMEMORY), 0);
  EXPECT_EQ(surface.Restore(), 0);
  // Sets up one failing Restore. The call after it succeeds again, so a failure leaves the object
  // usable.
  platform::test::LoseSurfaces(1, DDERR_WRONGMODE);
  EXPECT_EQ(surface.Restore(), DDERR_WRONGMODE);
  EXPECT_EQ(GetEngineLog().GetLastMessage(), "Restore DDERR_WRONGMODE");
  EXPECT_EQ(surface.Restore(), 0);
}

TEST_F(CDirectDrawSurfaceTest, AnAttachedSurfaceIsReleasedWithTheObject) {
  StartDisplay(555);
  IDirectDraw* dd = GetDirectDrawManager().GetDirectDraw();
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  // No pixel format is given, so the surface takes that of the display, which is why the wrapper
  // reports 555 below.
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = 6;
  desc.dwHeight = 4;
  desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_OFFSCREENPLAIN;
  IDirectDrawSurface* movie = nullptr;
  ASSERT_EQ(dd->CreateSurface(&desc, &movie, nullptr), DD_OK);
  // Counted with the movie surface alive. After the inner block the count must be one lower:
  // Attach hands the surface over, and the wrapper's destructor gives it up without a Release
  // here.
  int before = platform::test::LiveSurfaceCount();
  {
    CDirectDrawSurface wrapper;
    wrapper.Attach(movie);
    EXPECT_EQ(wrapper.GetSurface(), movie);
    EXPECT_EQ(wrapper.GetPixelFormat(), 555);
    EXPECT_EQ(wrapper.CDIB::GetWidth(), 6);
    // Its size and pitch are known, so blits from it are not clipped to nothing.
    EXPECT_EQ(wrapper.GetWidth(), 6);
    EXPECT_EQ(wrapper.GetHeight(), 4);
    DDSURFACEDESC locked{};
    locked.dwSize = sizeof locked;
    movie->Lock(nullptr, &locked, 0, nullptr);
    movie->Unlock(nullptr);
    EXPECT_EQ(wrapper.Lock(), locked.lpSurface);
    EXPECT_EQ(wrapper.GetPitch(), locked.lPitch);
  }
  EXPECT_EQ(platform::test::LiveSurfaceCount(), before - 1);
}

// A PNG on a 32-bit display is decoded straight into the surface: what it holds must be what
// the 24-bit picture of the same file holds, converted as GDI converts it (the fourth byte
// zero), with the same plane.
TEST_F(CDirectDrawSurfaceTest, PngsOnA32BitDisplayHoldWhatTheirDibHolds) {
  StartDisplay(8888);
  ArchiveTestFolder folder;
  auto pixels = [](int x, int y) {
    return Rgb{static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(255 - x * 3), static_cast<uint8_t>(y * 11)};
  };
  // The lowest bit is set so that no alpha is 0. Values above 255 wrap in the cast, which spreads
  // them over the byte range.
  auto plane = [](int x, int y) { return static_cast<uint8_t>((x * 13 + y * 5) | 1); };
  picture_test::PngPicture palette;
  palette.width = 3;
  palette.colorType = PNG_COLOR_TYPE_PALETTE;
  palette.palette = {{10, 20, 30}, {40, 50, 60}, {0, 255, 0}};
  // Two alphas for three colours: PNG treats palette entries beyond the tRNS list as opaque, so
  // the green entry has alpha 255.
  palette.paletteAlpha = {0, 128};
  palette.rows = {{2, 1, 0}};
  picture_test::PngPicture greyAlpha;
  greyAlpha.width = 2;
  greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  // Two pixels as pairs of grey and alpha: 90 with alpha 10, then 200 with alpha 255.
  greyAlpha.rows = {{90, 10, 200, 255}};
  picture_test::PngPicture rgb;
  // An odd width makes the 24-bit rows end in padding (363 bytes padded to 364), so the two
  // pictures can't be compared as one block.
  rgb.width = 121;
  rgb.height = 4;
  for (int y = 0; y < rgb.height; ++y) {
    Bytes row;
    for (int x = 0; x < rgb.width; ++x) {
      Rgb c = pixels(x, y);
      row.insert(row.end(), {c.r, c.g, c.b});
    }
    rgb.rows.push_back(row);
  }
  const struct {
    const char* what;
    Bytes png;
  } cases[] = {
      {"RGBA, odd width", picture_test::PngRgba(121, 5, pixels, plane)},
      {"RGBA, interlaced", picture_test::PngRgba(9, 7, pixels, plane, true)},
      {"RGB, no alpha", picture_test::Png(rgb)},
      {"palette with tRNS", picture_test::Png(palette)},
      {"grey with alpha", picture_test::Png(greyAlpha)},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.png.empty()) << c.what;
    CDIB reference;
    ASSERT_EQ(reference.LoadFromMemory(c.png.data(), 0, c.png.size(), 0), 0) << c.what;
    const std::string path = folder.Write("pic.png", c.png);
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Load(path.c_str(), nullptr), 0) << c.what;
    EXPECT_EQ(surface.GetFileName(), path);
    EXPECT_EQ(surface.HasAlpha(), 1);
    EXPECT_TRUE(GetDirectDrawManager().IsRegistered(&surface));
    ASSERT_EQ(surface.GetWidth(), reference.GetWidth()) << c.what;
    ASSERT_EQ(surface.GetHeight(), reference.GetHeight()) << c.what;
    const BYTE* bits = surface.Lock();
    ASSERT_NE(bits, nullptr);
    // Differences are counted and checked once per picture, as a broken decoder would otherwise
    // report hundreds of pixels.
    int wrong = 0;
    for (int y = 0; y < surface.GetHeight(); ++y) {
      for (int x = 0; x < surface.GetWidth(); ++x) {
        // The surface is walked by its own pitch with 4 bytes to a pixel, while GetPixelPtr finds
        // the matching 24-bit pixel in the DIB.
        const BYTE* p = bits + y * surface.GetPitch() + x * 4;
        const BYTE* q = reference.GetPixelPtr(x, y);
        if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2] || p[3] != 0 ||
            surface.GetAlphaPlane()->GetRow(y)[x] != reference.GetPlane()->GetRow(y)[x]) {
          ++wrong;
        }
      }
    }
    surface.Unlock();
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

// A PNG that fails part-way through its rows keeps no surface and no plane.
TEST_F(CDirectDrawSurfaceTest, APngDamagedInItsRowsKeepsNothing) {
  StartDisplay(8888);
  ArchiveTestFolder folder;
  Bytes png = picture_test::PngRgba(
      64, 64, [](int x, int y) { return Rgb{static_cast<uint8_t>(x * y), static_cast<uint8_t>(x), 9}; },
      [](int x, int) { return static_cast<uint8_t>(x); });
  // Makes sure that half the file reaches well past the signature and header, so the cut falls in
  // the image data and rows are already being decoded when it fails.
  ASSERT_GT(png.size(), 200u);
  const int before = platform::test::LiveSurfaceCount();
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"cut in the image data", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))},
      {"no signature", Bytes(png.begin() + 1, png.end())},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write("bad.png", c.bytes);
    CDirectDrawSurface surface;
    EXPECT_EQ(surface.Load(path.c_str(), nullptr), 1) << c.what;
    EXPECT_EQ(surface.GetSurface(), nullptr) << c.what;
    EXPECT_TRUE(surface.GetAlphaPlane()->IsEmpty()) << c.what;
    EXPECT_FALSE(GetDirectDrawManager().IsRegistered(&surface)) << c.what;
    EXPECT_EQ(platform::test::LiveSurfaceCount(), before) << c.what;
    // The surface is as new: a good picture loads into it afterwards.
    const std::string good = folder.Write("good.png", png);
    EXPECT_EQ(surface.Load(good.c_str(), nullptr), 0) << c.what;
    // The alpha equals x, so column 40 must hold 40. This shows that the failed attempt left
    // nothing in the way of the new plane.
    EXPECT_EQ(surface.GetAlphaPlane()->GetRow(3)[40], 40) << c.what;
  }
}

}  // namespace
