/*
 * Tests the manager against the headless display, whose pixel format, results and surface losses
 * the tests set themselves. The fixture starts each of its tests with a ready device and a
 * registered primary, on the one manager that GetDirectDrawManager returns. Because that manager
 * outlives a test, TearDown clears its reader, archive and registry. The tests tell kept, restored
 * and reloaded surfaces apart by single marker bytes in their pixels.
 */
#include "framework/display/CDirectDrawManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/testing/ArchiveTestFolder.h"
#include "framework/archive/CArchiveFile.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/PictureTestData.h"
#include "framework/util/CLogFile.h"
#include "platform/display/TestModeDisplay.h"

namespace {

using picture_test::Rgb;

// Provides a device with a primary, and picture files in a folder of their own. The primary is a
// member, so a test can release it and make it again.
class CDirectDrawManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::ResetDisplay();
    ASSERT_EQ(Manager().Init(nullptr, 0, 0), 0);
    ASSERT_EQ(Manager().CreatePrimary(&m_primary), 0);
  }
  void TearDown() override {
    // The reader may hold references to locals of the test that has just ended, so it must not
    // stay in the shared manager.
    Manager().SetPictureReader(nullptr);
    Manager().SetImageArchive(nullptr);
    m_primary.Release();
    Manager().ClearSurfaces();
    platform::test::ResetDisplay();
  }
  static CDirectDrawManager& Manager() { return GetDirectDrawManager(); }
  // Makes a 4 x 2 picture with only blue set, so that the blue value tells later which picture was
  // read.
  std::string Picture(const char* name, uint8_t blue) {
    return m_folder.Write(name, picture_test::Bmp24(4, 2, [blue](int, int) { return Rgb{0, 0, blue}; }));
  }
  // In the 24 and 32 bit formats blue lies lowest in memory, so this is the blue value of the
  // first pixel.
  static uint8_t FirstByte(CDirectDrawSurface& s) { return s.Lock()[0]; }

  ArchiveTestFolder m_folder;
  CDirectDrawSurface m_primary;
};

// Besides the four known formats, the table has near misses: swapped red and blue, 15 instead of
// 16 bits, and a blue mask of 0xFE that is one bit short. They must give 0, since a wrong code
// would make pixel routines misread the surface.
TEST(CDirectDrawManagerFormats, TheFourFormatsAndNothingElseHaveACode) {
  struct Case {
    DWORD bits, red, green, blue;
    int code;
  } cases[] = {{32, 0xFF0000, 0xFF00, 0xFF, 8888}, {24, 0xFF0000, 0xFF00, 0xFF, 888},
               {16, 0xF800, 0x7E0, 0x1F, 565},     {16, 0x7C00, 0x3E0, 0x1F, 555},
               {16, 0xF00, 0xF0, 0xF, 0},          {16, 0x1F, 0x7E0, 0xF800, 0},
               {15, 0x7C00, 0x3E0, 0x1F, 0},       {32, 0xFF, 0xFF00, 0xFF0000, 0},
               {8, 0, 0, 0, 0},                    {24, 0xFF0000, 0xFF00, 0xFE, 0}};
  for (const Case& c : cases) {
    DDPIXELFORMAT f{};
    f.dwSize = sizeof f;
    f.dwFlags = DDPF_RGB;
    f.dwRGBBitCount = c.bits;
    f.dwRBitMask = c.red;
    f.dwGBitMask = c.green;
    f.dwBBitMask = c.blue;
    EXPECT_EQ(CDirectDrawManager::ClassifyPixelFormat(f), c.code) << c.bits << " " << c.red;
  }
}

TEST_F(CDirectDrawManagerTest, ThePrimaryTakesTheDisplaysCode) {
  for (int code : {8888, 888, 565, 555}) {
    platform::test::SetDisplayPixelFormat(code);
    // CreatePrimary refuses a surface that still has a DirectDraw surface, so the primary is let
    // go before the device is made anew in the next format.
    m_primary.Release();
    ASSERT_EQ(Manager().Init(nullptr, 0, 0), 0);
    ASSERT_EQ(Manager().CreatePrimary(&m_primary), 0);
    EXPECT_EQ(Manager().GetPixelFormat(), code);
    EXPECT_EQ(m_primary.GetPixelFormat(), code);
    EXPECT_EQ(m_primary.IsPrimary(), 1);
    EXPECT_EQ(m_primary.GetMemoryCaps(), static_cast<DWORD>(DDSCAPS_VIDEOMEMORY));
    EXPECT_TRUE(Manager().IsRegistered(&m_primary));
    EXPECT_EQ(Manager().CreatePrimary(&m_primary), 1);  // it has one
  }
}

TEST_F(CDirectDrawManagerTest, RegisteringTwiceLeavesOneEntryAndUnregisteringRemovesEvery) {
  CDirectDrawSurface a, b;
  // The fixture's primary is listed already, so the counts are taken relative to this base.
  int base = Manager().GetSurfaceCount();
  Manager().RegisterSurface(&a);
  Manager().RegisterSurface(&a);
  Manager().RegisterSurface(&b);
  // Three calls with two different surfaces add two entries.
  EXPECT_EQ(Manager().GetSurfaceCount(), base + 2);
  GetSurfaceRegistry().push_back(&a);  // a duplicate that slipped in
  // The duplicate was pushed past RegisterSurface; one call must remove both entries, which leaves
  // b alone above the base.
  Manager().UnregisterSurface(&a);
  EXPECT_FALSE(Manager().IsRegistered(&a));
  EXPECT_EQ(Manager().GetSurfaceCount(), base + 1);
  Manager().ClearSurfaces();
  EXPECT_EQ(Manager().GetSurfaceCount(), 0);
  EXPECT_FALSE(Manager().IsRegistered(&b));
}

// Goes through the ways Init can end, in one sequence: ready, GDI-only, no DirectDraw, and a
// refused cooperative level. After the last three there must be no device left, although an
// earlier call had made one.
TEST_F(CDirectDrawManagerTest, InitAgainReleasesTheDeviceAndEmptiesTheRegistry) {
  CDirectDrawSurface surface;
  ASSERT_EQ(surface.Create(4, 4, DDSCAPS_SYSTEMMEMORY), 0);
  ASSERT_EQ(Manager().Init(nullptr, 0, 0), 0);
  EXPECT_EQ(Manager().GetSurfaceCount(), 0);
  EXPECT_NE(Manager().GetDirectDraw(), nullptr);
  EXPECT_EQ(Manager().GetPixelFormat(), 0);  // until a primary is made

  EXPECT_EQ(Manager().Init(nullptr, 0, 1), 1);
  EXPECT_EQ(Manager().GetDirectDraw(), nullptr);
  platform::test::SetDirectDrawCreateResult(DDERR_NODIRECTDRAWHW);
  EXPECT_EQ(Manager().Init(nullptr, 0, 0), DDERR_NODIRECTDRAWHW);
  // The name is the last message because Init logs the number first and then the name.
  EXPECT_EQ(GetEngineLog().GetLastMessage(), "DDERR_NODIRECTDRAWHW");
  EXPECT_EQ(Manager().GetDirectDraw(), nullptr);
  CDirectDrawSurface primary;
  // With no device there is nothing to create a primary on, so the answer is 1 and not a
  // DirectDraw error.
  EXPECT_EQ(Manager().CreatePrimary(&primary), 1);
  platform::test::SetDirectDrawCreateResult(DD_OK);
  // Here the object is created but then refused its cooperative level, so Init has to release it
  // again.
  platform::test::SetCooperativeLevelResult(DDERR_GENERIC);
  EXPECT_EQ(Manager().Init(nullptr, 0, 0), DDERR_GENERIC);
  EXPECT_EQ(Manager().GetDirectDraw(), nullptr);
}

TEST_F(CDirectDrawManagerTest, GdiModeNeitherRestoresNorReloads) {
  CDirectDrawSurface surface;
  ASSERT_EQ(surface.Create(4, 4, DDSCAPS_SYSTEMMEMORY), 0);
  IDirectDrawSurface* held = surface.GetSurface();
  platform::test::LoseSurfaces(0);
  // The device still exists; the code 0 alone has to keep both walks from touching the surfaces.
  Manager().SetPixelFormat(0);
  Manager().CheckSurfaceLost();
  Manager().Reload();
  // Still lost and still the same object: the surface was neither restored nor recreated.
  EXPECT_EQ(held->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(surface.GetSurface(), held);
}

TEST_F(CDirectDrawManagerTest, ReloadKeepsSurfacesThatAreNeitherLostNorChanged) {
  // The game's picture archive object is never opened: reading from it would lose the picture.
  CArchiveFile neverOpened;
  // Any reload of the picture would now go to this archive and fail, so the picture can only
  // survive by not being read again.
  Manager().SetImageArchive(&neverOpened);
  CDirectDrawSurface picture, blank;
  ASSERT_EQ(picture.Load(Picture("a.bmp", 77).c_str(), nullptr), 0);
  ASSERT_EQ(blank.Create(8, 8, DDSCAPS_SYSTEMMEMORY), 0);
  // A marker drawn by hand: recreating the blank surface would set it back to 0.
  blank.Lock()[0] = 33;
  IDirectDrawSurface* pictureSurface = picture.GetSurface();
  Manager().Reload();
  EXPECT_EQ(picture.GetSurface(), pictureSurface);
  EXPECT_EQ(FirstByte(picture), 77);
  EXPECT_EQ(FirstByte(blank), 33);
  // The primary is the exception, as Reload releases and creates it again even when it is not
  // lost.
  EXPECT_NE(m_primary.GetSurface(), nullptr);
  EXPECT_EQ(m_primary.IsPrimary(), 1);
  EXPECT_TRUE(Manager().IsRegistered(&m_primary));
}

TEST_F(CDirectDrawManagerTest, LostSurfacesAreReadAgainThroughThePictureReader) {
  std::vector<std::string> asked;
  Manager().SetPictureReader([&asked](const char* name, CDirectDrawSurface* surface) {
    asked.push_back(name);
    // The surface is released before it is loaded again, and Release may take it off the registry;
    // Recreate registers it afterwards.
    surface->Release();
    return surface->Load(name, nullptr);
  });
  std::string path = Picture("b.bmp", 99);
  CDirectDrawSurface picture, blank;
  ASSERT_EQ(picture.Load(path.c_str(), nullptr), 0);
  ASSERT_EQ(blank.Create(8, 6, DDSCAPS_SYSTEMMEMORY), 0);
  blank.Lock()[0] = 33;
  platform::test::LoseSurfaces(0);
  Manager().Reload();
  // Only the picture has a file name, so the reader is asked once and not for the blank surface.
  EXPECT_EQ(asked, std::vector<std::string>{path});
  EXPECT_EQ(picture.GetSurface()->IsLost(), DD_OK);
  EXPECT_EQ(FirstByte(picture), 99);
  EXPECT_TRUE(Manager().IsRegistered(&picture));
  // A blank surface comes back blank, at its size.
  EXPECT_EQ(blank.GetSurface()->IsLost(), DD_OK);
  EXPECT_EQ(blank.GetWidth(), 8);
  EXPECT_EQ(blank.GetHeight(), 6);
  EXPECT_EQ(FirstByte(blank), 0);
}

TEST_F(CDirectDrawManagerTest, WithoutAReaderTheUnopenedArchiveLeavesNoSurface) {
  CArchiveFile neverOpened;
  Manager().SetImageArchive(&neverOpened);
  CDirectDrawSurface picture;
  std::string path = Picture("c.bmp", 5);
  ASSERT_EQ(picture.Load(path.c_str(), nullptr), 0);
  platform::test::LoseSurfaces(0);
  Manager().Reload();
  // Recreate released the old surface before the read failed, so none is left.
  EXPECT_EQ(picture.GetSurface(), nullptr);
  EXPECT_EQ(picture.GetFileName(), path);  // kept, so a later load can find it
  // CheckSurfaceLost reads a plain file by that name.
  Manager().CheckSurfaceLost();
  // The file name survived the failed read, which lets the second walk rebuild the picture from
  // its file.
  ASSERT_NE(picture.GetSurface(), nullptr);
  EXPECT_EQ(FirstByte(picture), 5);
}

// Runs the same walk twice: first over surfaces that Restore can bring back, then over surfaces
// that it cannot.
TEST_F(CDirectDrawManagerTest, CheckSurfaceLostRecreatesOnlyWhatCannotBeRestored) {
  int reads = 0;
  Manager().SetPictureReader([&reads](const char* name, CDirectDrawSurface* surface) {
    ++reads;
    surface->Release();
    return surface->Load(name, nullptr);
  });
  CDirectDrawSurface picture;
  ASSERT_EQ(picture.Load(Picture("d.bmp", 42).c_str(), nullptr), 0);
  // The file has no green, so a 200 in the second byte shows that the pixels were not read from
  // the file again.
  picture.Lock()[1] = 200;  // drawn on after loading
  platform::test::LoseSurfaces(0);
  Manager().CheckSurfaceLost();
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(picture.Lock()[1], 200);
  // This time Restore is expected to fail, so the picture goes through the reader.
  platform::test::LoseSurfaces(1000);
  Manager().CheckSurfaceLost();
  EXPECT_EQ(reads, 1);
  // The drawn byte is gone, while the blue 42 from the file is back.
  EXPECT_EQ(picture.Lock()[1], 0);
  EXPECT_EQ(FirstByte(picture), 42);
  ASSERT_NE(m_primary.GetSurface(), nullptr);
  EXPECT_EQ(m_primary.IsPrimary(), 1);
}

// The surface loaded first sets off the reader, which destroys a listed surface and creates a new
// one in the middle of the walk. The destroyed one must be skipped and the new one must not
// disturb the iteration.
TEST_F(CDirectDrawManagerTest, TheWalkSurvivesSurfacesComingAndGoing) {
  auto doomed = std::make_unique<CDirectDrawSurface>();
  auto born = std::make_unique<CDirectDrawSurface>();
  CDirectDrawSurface first;
  std::vector<std::string> asked;
  ASSERT_EQ(first.Load(Picture("e.bmp", 1).c_str(), nullptr), 0);
  ASSERT_EQ(doomed->Load(Picture("f.bmp", 2).c_str(), nullptr), 0);
  Manager().SetPictureReader([&](const char* name, CDirectDrawSurface* surface) {
    asked.push_back(name);
    if (doomed) {
      doomed.reset();  // leaves the registry while the walk is on
      born->Create(4, 4, DDSCAPS_SYSTEMMEMORY);
    }
    surface->Release();
    return surface->Load(name, nullptr);
  });
  platform::test::LoseSurfaces(1000);
  Manager().CheckSurfaceLost();
  // Only the first surface was read: the destroyed one is still in the walk's copy but no longer
  // in the registry.
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(Manager().IsRegistered(born.get()));
  EXPECT_EQ(born->GetSurface()->IsLost(), DD_OK);
  EXPECT_EQ(FirstByte(first), 1);
}

}  // namespace
