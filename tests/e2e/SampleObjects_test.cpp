// The scene objects' pictures and files of the sample game, read from its built archives
// through the game's file layer and played by the scene's own code: Milka's picture with its
// own alpha plane and her blinking eyes, the crow's frame animation and the wide sky that
// scrolls round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/app/CGameApp.h"
#include "game/testing/GameArchiveFixture.h"
#include "scene/object/AnimationDefinitionLayout.h"
#include "scene/object/CAnimation.h"
#include "scene/object/CFrameCsvReader.h"
#include "scene/object/CObjectSurface.h"
#include "scene/object/CSurfaceBank.h"
#include "scene/object/ObjectServices.h"
#include "scene/testing/ObjectTestWorld.h"

namespace {

using object_test::Pixel;

// Where the eye patch sits on Milka's picture (the offset the script gives ImageLoadEye).
constexpr int kEyeX = 132;
constexpr int kEyeY = 184;

// The scene's loader over the game's own file layer, as the game will hand it to the objects.
class GameLoader : public CObjectLoader {
 public:
  explicit GameLoader(CGameApp& app) : m_app(app) {}
  int ReadFile(const char* name, int archiveIndex, std::vector<BYTE>* bytes) override {
    BYTE* buffer = nullptr;
    DWORD size = 0;
    if (!m_app.ReadFile(name, archiveIndex, &buffer, &size)) return 0;
    bytes->assign(buffer, buffer + size);
    CGameApp::FreeBuffer(&buffer);
    return 1;
  }
  int LoadSurface(const char* name, CDirectDrawSurface* surface) override { return m_app.LoadSurface(name, surface); }
  int GreyFilter(CDirectDrawSurface* surface) override { return CGameApp::GreyFilter(surface); }

 private:
  CGameApp& m_app;
};

int ChannelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
  }
  return most;
}

class SampleObjectsTest : public object_test::World {
 protected:
  void SetUp() override {
    World::SetUp();
    const std::filesystem::path data = CORVINWICK_SAMPLE_DATA_DIR;
    if (!std::filesystem::exists(data / "dat.arc")) GTEST_SKIP() << "the sample data is not built in " << data;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
      if (entry.path().extension() == ".arc") {
        std::filesystem::copy_file(entry.path(), m_folder.HostPath(entry.path().filename().string()),
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
    SetApp(&m_app);
    ASSERT_EQ(GameArchiveFixture::OpenAll(m_app), 1);
    m_services = {&m_gameLoader, &m_animation, &m_bank, &m_clock};
  }
  void TearDown() override {
    SetApp(nullptr);
    World::TearDown();
  }

  // A surface of the display's format holding the picture drawn over white.
  void OverWhite(CDirectDrawSurface& target, CDirectDrawSurface& picture) {
    Make(target, picture.GetWidth(), picture.GetHeight(), 0xFFFFFF);
    ASSERT_EQ(target.BitBlt(0, 0, picture.GetWidth(), picture.GetHeight(), &picture, 0, 0, 2), 0);
  }

  GameArchiveFixture m_folder;
  CGameApp m_app;
  GameLoader m_gameLoader{m_app};
  CAnimation m_animation{&m_gameLoader};
  CSurfaceBank m_bank;
  FrameClock m_clock;
  ObjectServices m_services;
};

TEST_F(SampleObjectsTest, MilkasPictureCarriesItsOwnAlphaPlane) {
  CDirectDrawSurface picture;
  ASSERT_EQ(m_gameLoader.LoadSurface("std_milka_03.bmp", &picture), 1);
  ASSERT_EQ(picture.GetWidth(), 360);
  ASSERT_EQ(picture.GetHeight(), 560);
  EXPECT_EQ(picture.HasAlpha(), 1);
  CAlphaPlane* plane = picture.GetAlphaPlane();
  ASSERT_NE(plane->GetRow(0), nullptr);
  // Clear around her, opaque on her face and on her blazer at the bottom edge; rows the right
  // way up (a plane read upside down would be clear at the bottom).
  EXPECT_EQ(plane->GetRow(0)[0], 0);
  EXPECT_EQ(plane->GetRow(10)[350], 0);
  EXPECT_EQ(plane->GetRow(200)[180], 255);
  EXPECT_EQ(plane->GetRow(559)[180], 255);
  EXPECT_EQ(plane->GetRow(559)[5], 0);
  // Edges are soft: some bytes lie between clear and opaque.
  int between = 0;
  for (int x = 0; x < 360; ++x) between += plane->GetRow(200)[x] > 0 && plane->GetRow(200)[x] < 255;
  EXPECT_GT(between, 0);
  // The same picture as the PNG of her normal expression, pixel for pixel where she stands.
  CDirectDrawSurface png;
  ASSERT_EQ(m_gameLoader.LoadSurface("std_milka_01.png", &png), 1);
  for (auto [x, y] : {std::pair{180, 200}, {152, 210}, {100, 500}, {180, 352}}) {
    EXPECT_EQ(Pixel(picture, x, y), Pixel(png, x, y)) << x << ", " << y;
    EXPECT_EQ(plane->GetRow(y)[x], png.GetAlphaPlane()->GetRow(y)[x]) << x << ", " << y;
  }
}

TEST_F(SampleObjectsTest, TheEyeDefinitionIsWholeAndItsFramesLieInsideTheSheet) {
  std::vector<BYTE> bytes;
  ASSERT_EQ(m_gameLoader.ReadFile("eye_milka.ani", CObjectLoader::kDataArchive, &bytes), 1);
  ASSERT_EQ(bytes.size(), animation_definition_layout::kSize);
  AnimationState state;
  CDirectDrawSurface sheet;
  ASSERT_EQ(m_animation.Load(&state, &sheet, "eye_milka.ani"), 1);
  EXPECT_EQ(state.loaded, 1);
  EXPECT_STREQ(state.definition.sheetName, "eye_milka.png");
  EXPECT_EQ(state.definition.loopCount, 0);
  EXPECT_NE(state.definition.blitMode, 1);  // drawn by the sheet's alpha
  ASSERT_GT(sheet.GetWidth(), 0);
  EXPECT_EQ(sheet.HasAlpha(), 1);
  int frames = 0;
  for (const AnimationFrame& f : state.definition.frames) {
    if (f.width <= 0) continue;
    ++frames;
    EXPECT_GE(f.sourceX, 0);
    EXPECT_GE(f.sourceY, 0);
    EXPECT_LE(f.sourceX + f.width, sheet.GetWidth());
    EXPECT_LE(f.sourceY + f.height, sheet.GetHeight());
  }
  EXPECT_EQ(frames, 4);
}

TEST_F(SampleObjectsTest, TheEyesStayOpenForThreeSecondsThenBlinkInSevenDrawsEndlessly) {
  AnimationState state;
  CDirectDrawSurface sheet;
  ASSERT_EQ(m_animation.Load(&state, &sheet, "eye_milka.ani"), 1);
  // Runs of (frame, draws) over three blinks.
  std::vector<std::pair<int, int>> runs;
  for (int draw = 0; draw < 3 * 97; ++draw) {
    if (runs.empty() || runs.back().first != state.currentFrame) runs.push_back({state.currentFrame, 0});
    ++runs.back().second;
    CAnimation::Advance(&state);
  }
  const std::vector<std::pair<int, int>> blink = {{0, 90}, {1, 2}, {2, 3}, {3, 2}};
  std::vector<std::pair<int, int>> expected;
  for (int k = 0; k < 3; ++k) expected.insert(expected.end(), blink.begin(), blink.end());
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(state.loaded, 1);  // endless: it never stops being drawn
  // Half shut on the way down and on the way up: one picture.
  const AnimationFrame& down = state.definition.frames[1];
  const AnimationFrame& up = state.definition.frames[3];
  EXPECT_EQ(std::pair(down.sourceX, down.sourceY), std::pair(up.sourceX, up.sourceY));
}

TEST_F(SampleObjectsTest, TheOpenEyesMatchHerFaceAndTheShutOnesCoverTheIrises) {
  CObjectSurface surface(&m_services);
  surface.LoadBase("std_milka_03.bmp");
  ASSERT_GT(surface.GetSurface()->GetWidth(), 0);
  EXPECT_EQ(surface.LoadEye("eye_milka.ani", kEyeX, kEyeY, nullptr), 1);
  ASSERT_EQ(surface.GetEyeState().loaded, 1);
  CDirectDrawSurface face, target;
  OverWhite(face, *surface.GetSurface());
  OverWhite(target, *surface.GetSurface());

  // The open frame drawn at the offset leaves the face as it was.
  AnimationState open = surface.GetEyeState();
  ASSERT_EQ(m_animation.Draw(&open, &target, kEyeX, kEyeY, 0), 1);
  int worst = 0;
  for (int y = 0; y < 560; ++y) {
    for (int x = 0; x < 360; ++x) worst = std::max(worst, ChannelDistance(Pixel(target, x, y), Pixel(face, x, y)));
  }
  EXPECT_LE(worst, 1);

  // The shut frame: where the irises were, skin.
  AnimationState shut = surface.GetEyeState();
  while (shut.currentFrame != 2) CAnimation::Advance(&shut);
  ASSERT_EQ(m_animation.Draw(&shut, &target, kEyeX, kEyeY, 0), 1);
  const uint32_t skin = Pixel(face, 180, 200);
  for (int cx : {152, 208}) {
    EXPECT_GT(ChannelDistance(Pixel(face, cx, 210), skin), 60) << "an iris at " << cx;
    EXPECT_LE(ChannelDistance(Pixel(target, cx, 206), skin), 2) << "a shut eye at " << cx;
  }
  // Outside the patch nothing changed.
  for (auto [x, y] : {std::pair{kEyeX - 1, 206}, {kEyeX + 96, 206}, {180, kEyeY - 1}, {180, kEyeY + 44}}) {
    EXPECT_EQ(Pixel(target, x, y), Pixel(face, x, y)) << x << ", " << y;
  }
}

TEST_F(SampleObjectsTest, TheCrowsFrameListReadsAndEachFrameIsAPictureOfItsOwn) {
  std::vector<BYTE> text;
  ASSERT_EQ(m_gameLoader.ReadFile("crow_fly.csv", CObjectLoader::kDataArchive, &text), 1);
  std::vector<FrameRecord> frames = CFrameCsvReader::Parse(text.data(), text.size());
  ASSERT_EQ(frames.size(), 4u);
  const char* pictures[] = {"crow_fly_1.png", "crow_fly_2.png", "crow_fly_3.png", "crow_fly_2.png"};
  for (size_t k = 0; k < frames.size(); ++k) {
    EXPECT_EQ(frames[k].duration, 3) << k;
    EXPECT_STREQ(frames[k].name, pictures[k]) << k;
  }

  CObjectSurface surface(&m_services);
  surface.Reset();  // as the object's Init does first: natural size
  ASSERT_EQ(surface.LoadFrameCsv("crow_fly.csv"), 1);
  ASSERT_EQ(surface.GetFrameCount(), 4);
  EXPECT_STREQ(surface.GetFileName(), "crow_fly.csv");
  for (int k = 0; k < 4; ++k) {
    CDirectDrawSurface* frame = surface.GetAnimeFrame(k);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 160) << k;
    EXPECT_EQ(frame->GetHeight(), 100) << k;
    EXPECT_EQ(frame->HasAlpha(), 1) << k;
  }
  EXPECT_EQ(surface.GetAnimeFrame(4), nullptr);
  // The wing beat: three different pictures, the fourth frame the second again.
  EXPECT_FALSE(object_test::Same(*surface.GetAnimeFrame(0), *surface.GetAnimeFrame(1)));
  EXPECT_FALSE(object_test::Same(*surface.GetAnimeFrame(1), *surface.GetAnimeFrame(2)));
  EXPECT_FALSE(object_test::Same(*surface.GetAnimeFrame(0), *surface.GetAnimeFrame(2)));
  EXPECT_TRUE(object_test::Same(*surface.GetAnimeFrame(1), *surface.GetAnimeFrame(3)));

  // Drawn on the shared clock, each picture stays three draws.
  CDirectDrawSurface target;
  std::vector<CDirectDrawSurface> shown(12);
  for (auto& s : shown) {
    Make(target, 160, 100, 0xFFFFFF);
    ASSERT_EQ(surface.DrawAnimeFrame(&target, 0, 0, 255), 1);
    Make(s, 160, 100, 0);
    s.BitBlt(0, 0, 160, 100, &target, 0, 0, 0);
  }
  const size_t first = static_cast<size_t>(std::find_if(shown.begin(), shown.end(), [&](CDirectDrawSurface& s) {
                                             return !object_test::Same(s, shown[0]);
                                           }) - shown.begin());
  ASSERT_GT(first, 0u);
  ASSERT_LE(first, 3u);
  for (size_t k = first; k + 3 < shown.size(); ++k) {
    const bool sameRun = (k - first) % 3 != 2;
    EXPECT_EQ(static_cast<bool>(object_test::Same(shown[k], shown[k + 1])), sameRun) << k;
  }
}

TEST_F(SampleObjectsTest, TheWideSkyJoinsAtItsEdgesAndScrollsRoundTheScreen) {
  CObjectSurface surface(&m_services);
  surface.LoadBase("bg_sky_wide.png");
  CDirectDrawSurface& sky = *surface.GetSurface();
  ASSERT_GT(sky.GetWidth(), 800);
  ASSERT_EQ(sky.GetHeight(), 600);
  const int w = sky.GetWidth();
  // The seam from the last column to the first is no harder than any step between two
  // neighbouring columns inside the picture.
  auto step = [&](int a, int b) {
    int most = 0;
    for (int y = 0; y < 600; ++y) most = std::max(most, ChannelDistance(Pixel(sky, a, y), Pixel(sky, b, y)));
    return most;
  };
  int inside = 0;
  for (int x = 1; x < w; ++x) inside = std::max(inside, step(x - 1, x));
  EXPECT_LE(step(w - 1, 0), inside);
  EXPECT_GT(inside, 0);  // there are clouds to cut

  // Scrolling left by 2 a draw: after one draw the screen shows the picture from column 2 on,
  // and the wrapped copy fills the right edge; no pixel of the screen is left undrawn.
  surface.SetScroll(1, -2.0, 0.0);
  CDirectDrawSurface screen;
  Make(screen, 800, 600, 0xFF00FF);
  ASSERT_EQ(surface.DrawBase(&screen, 0, 0, 255), 1);
  for (int y : {0, 150, 599}) {
    for (int x : {0, 1, 400, 799}) EXPECT_EQ(Pixel(screen, x, y), Pixel(sky, x + 2, y)) << x << ", " << y;
  }
  // Far enough round that the picture's left edge comes onto the screen from the right.
  for (int k = 1; k < (w - 400) / 2; ++k) surface.DrawBase(&screen, 0, 0, 255);
  Make(screen, 800, 600, 0xFF00FF);
  surface.DrawBase(&screen, 0, 0, 255);
  const int shift = static_cast<int>(surface.GetScrollInfo()->offsetX);
  int undrawn = 0;
  for (int y = 0; y < 600; y += 7) {
    for (int x = 0; x < 800; ++x) undrawn += Pixel(screen, x, y) == 0xFF00FF;
  }
  EXPECT_EQ(undrawn, 0);
  for (int y : {0, 300}) {
    for (int x : {0, 399, 799}) {
      EXPECT_EQ(Pixel(screen, x, y), Pixel(sky, ((x - shift) % w + w) % w, y)) << x << ", " << y;
    }
  }
}

}  // namespace
