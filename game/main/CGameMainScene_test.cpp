#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "game/main/CGameMain.h"
#include "game/testing/SceneTestApp.h"
#include "platform/base/Cp932.h"

namespace {

using scene_test::Pixel;
using scene_test::SceneApp;
using scene_test::ShapePng;

// Colours that 565 holds exactly.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;

scene_test::Members Pictures() {
  return {
      {"bg.png", ShapePng(800, 600, {0xFF, 0, 0})},
      // A blue square in a transparent 100 x 100 picture.
      {"chara.png", ShapePng(100, 100, {0, 0, 0xFF}, 25, 25, 75, 75)},
      {"dot.png", ShapePng(10, 10, {0, 0xFF, 0})},
      // The cover of chara.png: a 20 x 20 shape at its top-left corner.
      {"chara_cover.png", ShapePng(100, 100, {0x40, 0x40, 0x40}, 0, 0, 20, 20)},
  };
}

scene_test::Members Tables() {
  return {{"highlight.csv", GameArchiveFixture::ToBytes("CHARA.PNG,chara_cover.png\r\n")}};
}

class SceneTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    m_app = std::make_unique<SceneApp>(GetParam(), Pictures(), Tables());
    ASSERT_TRUE(m_app->IsOpen());
    m_target = SceneApp::Make(800, 600, 255, 255, 255);
    ASSERT_NE(m_target, nullptr);
  }
  void TearDown() override {
    m_target.reset();
    m_app.reset();
  }
  CGameMain& Main() { return m_app->Main(); }
  // Object i shows the picture at (x, y).
  void Show(int i, const char* picture, int x, int y) {
    ImageObjectRecord* record = Main().GetImageObject(i);
    ASSERT_NE(record, nullptr);
    CObjectManager::LoadImage(record, picture);
    CObjectManager::SetPos(record, x, y);
    CObjectManager::SetVisible(record, 1);
  }
  // The background and the character: the still scene of most cases.
  void TwoObjects() {
    ASSERT_EQ(Main().CreateImageObjects(2), 1);
    Show(0, "bg.png", 0, 0);
    Show(1, "chara.png", 100, 100);
    Main().SetSceneAnimating(1);
  }
  uint32_t At(int x, int y) { return Pixel(*m_target, x, y); }

  std::unique_ptr<SceneApp> m_app;
  std::unique_ptr<CDirectDrawSurface> m_target;
};

TEST_P(SceneTest, AStillSceneIsComposedOnceAndThenOnlyCopied) {
  TwoObjects();
  const unsigned before = Main().GetSceneComposeCount();
  ASSERT_EQ(Main().DrawScene(m_target.get(), 1, 1), 1);
  EXPECT_EQ(Main().GetSceneComposeCount(), before + 1);
  EXPECT_EQ(Main().IsSceneAnimating(), 0);
  EXPECT_EQ(At(150, 150), kBlue);
  EXPECT_EQ(At(110, 110), kRed);

  // A record changed without the flag reaches the screen only when the cache is composed
  // again: these frames are copies of the cache.
  Main().GetImageObject(1)->x = 400;
  for (int frame = 0; frame < 3; ++frame) {
    m_target->Clear(255, 255, 255);
    ASSERT_EQ(Main().DrawScene(m_target.get(), 1, 1), 1);
    EXPECT_EQ(At(150, 150), kBlue) << "frame " << frame;
    EXPECT_EQ(At(450, 150), kRed) << "frame " << frame;
  }
  EXPECT_EQ(Main().GetSceneComposeCount(), before + 1);
  EXPECT_TRUE(scene_test::RawPixels(*m_target) == scene_test::RawPixels(*Main().GetSceneCache()));
}

TEST_P(SceneTest, AFadeDrawsFromTheObjectsAndRecomposesTheCacheTheFrameAfterItEnds) {
  TwoObjects();
  Main().DrawScene(m_target.get(), 1, 1);
  const unsigned composed = Main().GetSceneComposeCount();
  ImageObjectRecord* chara = Main().GetImageObject(1);
  chara->alphaMover = MoverRecord{};
  chara->alphaMover.fromX = 255;
  chara->alphaMover.toX = 0;
  chara->alphaMover.stepCount = 3;
  chara->alphaMover.active = 1;
  Main().SetSceneAnimating(1);
  // Steps 0 to 3: four frames report a step; the fourth ends the fade at alpha 0.
  uint32_t previous = 0;
  for (int frame = 0; frame < 4; ++frame) {
    Main().DrawScene(m_target.get(), 1, 1);
    EXPECT_EQ(Main().IsSceneAnimating(), 1) << "frame " << frame;
    EXPECT_EQ(Main().GetSceneComposeCount(), composed) << "frame " << frame;
    if (frame > 0) {
      EXPECT_NE(At(150, 150), previous) << "frame " << frame;
    }
    previous = At(150, 150);
  }
  EXPECT_EQ(chara->alphaMover.active, 0);
  // The faded object is invisible no more: alpha only counts while its mover runs.
  CObjectManager::SetVisible(chara, 0);
  Main().DrawScene(m_target.get(), 1, 1);
  EXPECT_EQ(Main().IsSceneAnimating(), 0);
  EXPECT_EQ(Main().GetSceneComposeCount(), composed + 1);
  EXPECT_EQ(Pixel(*Main().GetSceneCache(), 150, 150), kRed);
  EXPECT_EQ(At(150, 150), kRed);
}

TEST_P(SceneTest, TheLetterboxRisesTenAFrameToBarsOf60And152AboveTheBottomMostObject) {
  ASSERT_EQ(Main().CreateImageObjects(2), 1);
  Show(0, "bg.png", 0, 0);
  Show(1, "dot.png", 0, 0);
  Main().SetLetterbox(1, 0);
  Main().SetSceneAnimating(1);
  struct Case {
    int frames;  // frames drawn so far
    int level;
    int top;     // rows of the top bar
    int bottom;  // rows of the bottom bar
  };
  const Case cases[] = {{1, 10, 2, 5}, {13, 130, 30, 77}, {25, 250, 58, 149}, {26, 255, 60, 152}, {30, 255, 60, 152}};
  int drawn = 0;
  for (const Case& c : cases) {
    while (drawn < c.frames) {
      ASSERT_EQ(Main().DrawScene(m_target.get(), 1, 1), 1);
      ++drawn;
    }
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(Main().GetLetterboxLevel(), c.level);
    EXPECT_EQ(At(400, c.top - 1), 0u);
    EXPECT_EQ(At(400, c.top), kRed);
    EXPECT_EQ(At(400, 600 - c.bottom - 1), kRed);
    EXPECT_EQ(At(400, 600 - c.bottom), 0u);
    EXPECT_EQ(At(400, 599), 0u);
    // The second object lies over the bar.
    EXPECT_EQ(At(5, 0), kGreen);
  }
  // The letterbox keeps the scene drawing from the objects while it is on.
  EXPECT_EQ(Main().IsSceneAnimating(), 1);

  Main().SetLetterbox(0, 1);
  Main().DrawScene(m_target.get(), 1, 1);
  EXPECT_EQ(Main().GetLetterboxLevel(), 0);
  EXPECT_EQ(At(400, 0), kRed);
  EXPECT_EQ(Main().IsSceneAnimating(), 0);
}

TEST_P(SceneTest, WithNothingToDrawAndNoMovieTheSceneIsBlack) {
  struct Case {
    const char* name;
    int objects;
    const char* picture;  // shown by object 0 when not null
    int visible;
  };
  const Case cases[] = {
      {"no object", 0, nullptr, 0},
      {"objects without pictures", 3, nullptr, 1},
      {"a hidden object", 2, "bg.png", 0},
      {"a missing picture", 2, "none.png", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Main().CreateImageObjects(c.objects), 1);
    for (int i = 0; i < c.objects; ++i) CObjectManager::SetVisible(Main().GetImageObject(i), c.visible);
    if (c.picture) {
      CObjectManager::LoadImage(Main().GetImageObject(0), c.picture);
      CObjectManager::SetVisible(Main().GetImageObject(0), c.visible);
    }
    m_target->Clear(255, 255, 255);
    Main().SetSceneAnimating(1);
    ASSERT_EQ(Main().DrawScene(m_target.get(), 1, 1), 1);
    EXPECT_EQ(At(0, 0), 0u);
    EXPECT_EQ(At(799, 599), 0u);
    EXPECT_EQ(At(400, 300), 0u);
  }
}

TEST_P(SceneTest, AThumbnailShowsTheCoverShapeWhereTheLiveScreenShowsThePicture) {
  TwoObjects();
  ASSERT_EQ(Main().LoadHighlightList("highlight.csv"), 1);
  Main().DrawScene(m_target.get(), 1, 1);
  // Covers are for thumbnails only: the live screen shows the character.
  EXPECT_EQ(At(110, 110), kRed);
  EXPECT_EQ(At(150, 150), kBlue);

  auto thumbnail = SceneApp::Make(800, 600, 0, 0, 0);
  Main().DrawGameImage(thumbnail.get());
  EXPECT_EQ(Main().DrawHighlights(thumbnail.get()), 1);
  EXPECT_EQ(Pixel(*thumbnail, 100, 100), kWhite);
  EXPECT_EQ(Pixel(*thumbnail, 119, 119), kWhite);
  EXPECT_EQ(Pixel(*thumbnail, 120, 120), kRed);
  EXPECT_EQ(Pixel(*thumbnail, 150, 150), kBlue);
  // The background has no row: no cover of its own.
  EXPECT_EQ(Pixel(*thumbnail, 300, 300), kRed);

  // A zoomed object's cover follows its rate.
  CObjectManager::SetRate(Main().GetImageObject(1), 200);
  Main().SetSceneAnimating(1);
  Main().DrawGameImage(thumbnail.get());
  Main().DrawHighlights(thumbnail.get());
  // The zoom blends through 8-bit weights: 565 comes out a shade below white.
  const auto nearWhite = [](uint32_t v) { return (v >> 16 & 255) >= 0xE0 && (v >> 8 & 255) >= 0xE0 && (v & 255) >= 0xE0; };
  EXPECT_TRUE(nearWhite(Pixel(*thumbnail, 135, 135))) << std::hex << Pixel(*thumbnail, 135, 135);
  EXPECT_FALSE(nearWhite(Pixel(*thumbnail, 145, 145))) << std::hex << Pixel(*thumbnail, 145, 145);
}

TEST_P(SceneTest, ACoverIsDecodedOnceAndTheTableReadAgainDropsIt) {
  TwoObjects();
  ASSERT_EQ(Main().LoadHighlightList("highlight.csv"), 1);
  Main().DrawScene(m_target.get(), 1, 1);
  EXPECT_EQ(Main().DrawHighlight(m_target.get(), "chara.png", 1), 1);
  // The cover leaves the archives: the picture decoded the first time still draws.
  scene_test::Members without = Pictures();
  without.pop_back();
  ASSERT_TRUE(m_app->ReplacePictures(without));
  m_target->Clear(0, 0, 0);
  EXPECT_EQ(Main().DrawHighlight(m_target.get(), "chara.png", 1), 1);
  EXPECT_EQ(At(105, 105), kWhite);
  ASSERT_EQ(Main().LoadHighlightList("highlight.csv"), 1);
  m_target->Clear(0, 0, 0);
  EXPECT_EQ(Main().DrawHighlight(m_target.get(), "chara.png", 1), 0);
  EXPECT_EQ(At(105, 105), 0u);
  EXPECT_EQ(Main().DrawHighlight(m_target.get(), "bg.png", 0), 0);
}

TEST_P(SceneTest, PrioritiesOutsideTheArrayAreRefusedAndAValidOneSwaps) {
  ASSERT_EQ(Main().CreateImageObjects(3), 1);
  struct Case {
    int object;
    int priority;
    int result;
    int order[3];  // the drawing order afterwards
  };
  const Case cases[] = {
      {0, 2, 1, {2, 1, 0}},  {0, 3, 0, {2, 1, 0}},  {0, -1, 0, {2, 1, 0}}, {3, 0, 0, {2, 1, 0}},
      {-1, 0, 0, {2, 1, 0}}, {1, 1, 1, {2, 1, 0}},  {1, 0, 1, {1, 2, 0}},  {0, 0x7FFFFFFF, 0, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.object) + " to " + std::to_string(c.priority));
    EXPECT_EQ(Main().SetObjectPriority(c.object, c.priority), c.result);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Main().GetDrawOrder(k), c.order[k]) << "position " << k;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Main().GetImageObject(Main().GetDrawOrder(k))->priority, k);
  }
}

TEST_P(SceneTest, ADrawingOrderThatIsNoPermutationIsReset) {
  struct Case {
    int priorities[3];
    int result;
    int order[3];
  };
  const Case cases[] = {
      {{2, 0, 1}, 1, {1, 2, 0}},
      {{0, 0, 1}, 0, {0, 1, 2}},
      {{0, 1, 5}, 0, {0, 1, 2}},
      {{-1, 1, 2}, 0, {0, 1, 2}},
      {{2, 2, 2}, 0, {0, 1, 2}},
  };
  const auto logSize = [this] {
    std::error_code error;
    const auto size = std::filesystem::file_size(m_app->Folder().HostPath("GameErrorLog.txt"), error);
    return error ? std::uintmax_t{0} : size;
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Main().CreateImageObjects(3), 1);
    const auto logged = logSize();
    for (int i = 0; i < 3; ++i) Main().GetImageObject(i)->priority = c.priorities[i];
    SCOPED_TRACE(std::to_string(c.priorities[0]) + "," + std::to_string(c.priorities[1]) + "," +
                 std::to_string(c.priorities[2]));
    EXPECT_EQ(Main().RebuildDrawOrder(), c.result);
    // A reset leaves a line in the error log; a sound order none.
    EXPECT_EQ(logSize() > logged, c.result == 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Main().GetDrawOrder(k), c.order[k]);
    // Every object is drawn exactly once, so a bad save cannot make one vanish.
    Show(0, "bg.png", 0, 0);
    Show(2, "dot.png", 0, 0);
    Main().SetSceneAnimating(1);
    Main().DrawScene(m_target.get(), 1, 1);
    EXPECT_EQ(At(400, 300), kRed);
  }
}

TEST_P(SceneTest, PlaceObjectPutsThePictureOnTheBottomByTheWord) {
  ASSERT_EQ(Main().CreateImageObjects(1), 1);
  Show(0, "chara.png", 7, 9);
  struct Case {
    const char* word;
    int x;
  };
  const std::string left = u8"左"_sj, middle = u8"中"_sj, right = u8"右"_sj;
  const Case cases[] = {{left.c_str(), 150}, {middle.c_str(), 350}, {right.c_str(), 550}, {"up", 550}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Main().PlaceObject(0, c.word), 1);
    EXPECT_EQ(Main().GetImageObject(0)->x, c.x);
    EXPECT_EQ(Main().GetImageObject(0)->y, 500);
  }
  EXPECT_EQ(Main().PlaceObject(1, left.c_str()), 0);
}

TEST_P(SceneTest, FinishingEveryMoverPutsTheEndsInPlaceAndComposesTheCache) {
  TwoObjects();
  Main().DrawScene(m_target.get(), 1, 1);
  const unsigned composed = Main().GetSceneComposeCount();
  ImageObjectRecord* chara = Main().GetImageObject(1);
  chara->positionMover = MoverRecord{100, 100, 500, 200};
  chara->positionMover.stepCount = 30;
  chara->positionMover.active = 1;
  chara->shakeMover.active = 1;
  chara->shakeMover.stepCount = 30;
  chara->dx = 4;
  Main().SetSceneAnimating(1);
  EXPECT_EQ(Main().FinishMovers(-1), 1);
  EXPECT_EQ(chara->x, 500);
  EXPECT_EQ(chara->y, 200);
  EXPECT_EQ(chara->dx, 0);
  EXPECT_EQ(Main().IsSceneAnimating(), 0);
  EXPECT_EQ(Main().GetSceneComposeCount(), composed + 1);
  EXPECT_EQ(Pixel(*Main().GetSceneCache(), 550, 250), kBlue);
  EXPECT_EQ(Main().FinishMovers(-1), 0);
  EXPECT_EQ(Main().FinishMovers(2), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneTest, ::testing::Values(8888, 565),
                         [](const ::testing::TestParamInfo<int>& info) { return "Format" + std::to_string(info.param); });

}  // namespace
