/*
 * Draws small scenes through CGameMain and checks pixels, the compose count and the animating
 * flag, in both the 8888 and the 565 format. The first group of tests sets up object records,
 * raises the flag, draws into an 800 x 600 surface that starts white and reads the result there.
 * The golden test runs a whole application with a lambda as its loop, so its frames also pass
 * through the flip and the present handler. It changes window, display and application state that
 * is global, and therefore resets it before and after the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/display/CDraw.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/testing/RgbPng.h"
#include "game/testing/SceneTestApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WindowSystem.h"
#include "scene/text/CFontDIB.h"
#include "scene/text/CTextRenderer.h"
#include "platform/base/Cp932.h"

namespace {

// Hands the text on unchanged as a std::string. Where a call uses its c_str(), the temporary lives
// until that call returns.
std::string Sj(const char* text) { return text; }

using scene_test::Pixel;
using scene_test::SceneApp;
using scene_test::ShapePng;

// Colours that 565 holds exactly.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;

// The cover must stay the last entry: the test that takes it out of the archives does so with
// pop_back.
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

// The table spells the picture in capitals while the tests ask for chara.png, so a lookup that
// minds case would fail them.
scene_test::Members Tables() {
  return {{"highlight.csv", GameArchiveFixture::ToBytes("CHARA.PNG,chara_cover.png\r\n")}};
}

// The parameter is the pixel format of the application's surfaces. Each test gets a fresh
// application and a fresh white target.
class SceneTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    m_app = std::make_unique<SceneApp>(GetParam(), Pictures(), Tables());
    ASSERT_TRUE(m_app->IsOpen());
    m_target = SceneApp::Make(800, 600, 255, 255, 255);
    ASSERT_NE(m_target, nullptr);
  }
  void TearDown() override {
    // The target goes before the application, the reverse of the order in SetUp.
    m_target.reset();
    m_app.reset();
  }
  CGameMain& Main() { return m_app->Main(); }
  // Object i shows the picture at (x, y).
  void Show(int i, const char* picture, int x, int y) {
    ImageObjectRecord* record = Main().GetImageObject(i);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_NE(record, nullptr);
    CObjectManager::LoadImage(record, picture);
    CObjectManager::SetPos(record, x, y);
    CObjectManager::SetVisible(record, 1);
  }
  // The background and the character: the still scene of most cases.
  void TwoObjects() {
    // The character's picture starts at (100, 100), so its blue square covers 125 to 174 on both
    // axes. That makes (150, 150) blue, while (110, 110) lies in the transparent margin and shows
    // the red background.
    ASSERT_EQ(Main().CreateImageObjects(2), 1);
    Show(0, "bg.png", 0, 0);
    Show(1, "chara.png", 100, 100);
    // The records are changed directly, so the flag has to be raised for the next frame to look at
    // them.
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
  // Nothing moves in this first frame, so one call composes the cache, clears the flag and draws
  // the target.
  EXPECT_EQ(Main().GetSceneComposeCount(), before + 1);
  EXPECT_EQ(Main().IsSceneAnimating(), 0);
  EXPECT_EQ(At(150, 150), kBlue);
  EXPECT_EQ(At(110, 110), kRed);

  // A record changed without the flag reaches the screen only when the cache is composed
  // again: these frames are copies of the cache.
  Main().GetImageObject(1)->x = 400;
  for (int frame = 0; frame < 3; ++frame) {
    // White first, so the colours checked below must come from this frame and not from the one
    // before.
    m_target->Clear(255, 255, 255);
    ASSERT_EQ(Main().DrawScene(m_target.get(), 1, 1), 1);
    EXPECT_EQ(At(150, 150), kBlue) << "frame " << frame;
    // At x = 400 the blue square would cover 425 to 474; red here shows that the moved record was
    // not drawn.
    EXPECT_EQ(At(450, 150), kRed) << "frame " << frame;
  }
  EXPECT_EQ(Main().GetSceneComposeCount(), before + 1);
  EXPECT_TRUE(scene_test::RawPixels(*m_target) == scene_test::RawPixels(*Main().GetSceneCache()));
}

TEST_P(SceneTest, AFadeDrawsFromTheObjectsAndRecomposesTheCacheTheFrameAfterItEnds) {
  TwoObjects();
  // This frame brings the scene to rest, so the count taken next already includes the first
  // composition.
  Main().DrawScene(m_target.get(), 1, 1);
  const unsigned composed = Main().GetSceneComposeCount();
  ImageObjectRecord* chara = Main().GetImageObject(1);
  chara->alphaMover = MoverRecord{};
  // Alpha is a single value, so the X pair of the mover carries it and the Y pair stays unused.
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
    // The fourth frame still reports a step, so the cache stays as it was before the fade, even
    // though the mover has ended.
    EXPECT_EQ(Main().GetSceneComposeCount(), composed) << "frame " << frame;
    // Frame 0 has no earlier frame of the fade to differ from.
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
  // The fifth frame is the first without a step. It composes the cache, now without the hidden
  // character, so red shows at the spot where the square was.
  EXPECT_EQ(Main().GetSceneComposeCount(), composed + 1);
  EXPECT_EQ(Pixel(*Main().GetSceneCache(), 150, 150), kRed);
  EXPECT_EQ(At(150, 150), kRed);
}

TEST_P(SceneTest, TheLetterboxRisesTenAFrameToBarsOf60And152AboveTheBottomMostObject) {
  ASSERT_EQ(Main().CreateImageObjects(2), 1);
  Show(0, "bg.png", 0, 0);
  // The green dot is object 1, drawn after the bars, while the background beneath them is covered.
  Show(1, "dot.png", 0, 0);
  Main().SetLetterbox(1, 0);
  Main().SetSceneAnimating(1);
  struct Case {
    int frames;  // frames drawn so far
    int level;
    int top;     // rows of the top bar
    int bottom;  // rows of the bottom bar
  };
  // The level rises by 10 a frame: 13 frames give 130, so the top bar has 130 * 60 / 255 = 30 rows
  // and the bottom one 130 * 152 / 255 = 77. The 26th step would reach 260 and is held at 255, and
  // frame 30 shows that it stays there.
  const Case cases[] = {{1, 10, 2, 5}, {13, 130, 30, 77}, {25, 250, 58, 149}, {26, 255, 60, 152}, {30, 255, 60, 152}};
  int drawn = 0;
  for (const Case& c : cases) {
    // Frame counts run on from case to case: the second row draws 12 more frames, not 13.
    while (drawn < c.frames) {
      ASSERT_EQ(Main().DrawScene(m_target.get(), 1, 1), 1);
      ++drawn;
    }
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(Main().GetLetterboxLevel(), c.level);
    // Each bar is checked on both sides of its edge. With 77 rows at the bottom, row 522 is still
    // red and row 523 is black.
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

  // Switched off at once, the level is 0 before the frame starts. Nothing counts as moving then,
  // so that one frame clears the flag.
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
  // The rows reach zero drawn objects in different ways: no records, records without a surface, a
  // hidden picture and a picture that cannot be loaded.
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
      // Set again after the load, so the row's value holds whatever the load leaves in the record.
      CObjectManager::SetVisible(Main().GetImageObject(0), c.visible);
    }
    // The target starts white, so black can only come from the clear in DrawObjects.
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
  // The covers come after the game image; in the other order the scene would paint over them.
  EXPECT_EQ(Main().DrawHighlights(thumbnail.get()), 1);
  // The shape fills 100 to 119 on both axes, the object's position plus 20 pixels. Its file is
  // dark grey, yet it shows white because CoverPicture overwrites the colour and keeps the alpha.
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
  // Removes chara_cover.png, the last entry; the list itself stays readable.
  without.pop_back();
  ASSERT_TRUE(m_app->ReplacePictures(without));
  m_target->Clear(0, 0, 0);
  // The surface comes from the map of covers, so the archive is not asked again.
  EXPECT_EQ(Main().DrawHighlight(m_target.get(), "chara.png", 1), 1);
  EXPECT_EQ(At(105, 105), kWhite);
  ASSERT_EQ(Main().LoadHighlightList("highlight.csv"), 1);
  m_target->Clear(0, 0, 0);
  // Reading the list emptied the map, so the cover is looked for again, is not found, and nothing
  // is drawn.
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
  // Each row starts from the order the row before left. Moving object 0 to position 2 swaps it
  // with object 2 and gives 2, 1, 0; later object 1 trades places with object 2 and gives 1, 2, 0.
  // A refused row leaves the order alone, and asking for the position already held succeeds.
  const Case cases[] = {
      {0, 2, 1, {2, 1, 0}},  {0, 3, 0, {2, 1, 0}},  {0, -1, 0, {2, 1, 0}}, {3, 0, 0, {2, 1, 0}},
      {-1, 0, 0, {2, 1, 0}}, {1, 1, 1, {2, 1, 0}},  {1, 0, 1, {1, 2, 0}},  {0, 0x7FFFFFFF, 0, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.object) + " to " + std::to_string(c.priority));
    EXPECT_EQ(Main().SetObjectPriority(c.object, c.priority), c.result);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Main().GetDrawOrder(k), c.order[k]) << "position " << k;
    // The order and the records have to agree: the object at position k carries priority k.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Main().GetImageObject(Main().GetDrawOrder(k))->priority, k);
  }
}

TEST_P(SceneTest, ADrawingOrderThatIsNoPermutationIsReset) {
  struct Case {
    int priorities[3];
    int result;
    int order[3];
  };
  // A priority is the object's position. With 2, 0, 1 object 1 comes first, object 2 second and
  // object 0 last, hence 1, 2, 0. The other rows hold a duplicate, a value past the end, a
  // negative one and three equal ones.
  const Case cases[] = {
      {{2, 0, 1}, 1, {1, 2, 0}},
      {{0, 0, 1}, 0, {0, 1, 2}},
      {{0, 1, 5}, 0, {0, 1, 2}},
      {{-1, 1, 2}, 0, {0, 1, 2}},
      {{2, 2, 2}, 0, {0, 1, 2}},
  };
  // A log that does not exist yet counts as size 0, so the first line written to it also shows as
  // growth.
  const auto logSize = [this] {
    std::error_code error;
    const auto size = std::filesystem::file_size(m_app->Folder().HostPath("GameErrorLog.txt"), error);
    return error ? std::uintmax_t{0} : size;
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Main().CreateImageObjects(3), 1);
    // Measured after the objects are created, so growth can only come from the rebuild.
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
  // Kept in named strings because the cases store bare pointers into them.
  const std::string left = u8"左"_sj, middle = u8"中"_sj, right = u8"右"_sj;
  // The picture is 100 x 100 and is centred on x 200, 400 or 600, which puts its left edge at 150,
  // 350 or 550. Its foot stands on row 600, so y is 500.
  const Case cases[] = {{left.c_str(), 150}, {middle.c_str(), 350}, {right.c_str(), 550}, {"up", 550}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Main().PlaceObject(0, c.word), 1);
    EXPECT_EQ(Main().GetImageObject(0)->x, c.x);
    EXPECT_EQ(Main().GetImageObject(0)->y, 500);
  }
  // There is one object, so index 1 is refused.
  EXPECT_EQ(Main().PlaceObject(1, left.c_str()), 0);
}

TEST_P(SceneTest, FinishingEveryMoverPutsTheEndsInPlaceAndComposesTheCache) {
  TwoObjects();
  Main().DrawScene(m_target.get(), 1, 1);
  const unsigned composed = Main().GetSceneComposeCount();
  ImageObjectRecord* chara = Main().GetImageObject(1);
  // The four values are the start x and y, then the end x and y.
  chara->positionMover = MoverRecord{100, 100, 500, 200};
  chara->positionMover.stepCount = 30;
  chara->positionMover.active = 1;
  chara->shakeMover.active = 1;
  chara->shakeMover.stepCount = 30;
  chara->dx = 4;
  Main().SetSceneAnimating(1);
  // With -1 the movers of all objects are finished. No DrawScene follows: the checks below see the
  // records, the flag and the cache as this call leaves them.
  EXPECT_EQ(Main().FinishMovers(-1), 1);
  EXPECT_EQ(chara->x, 500);
  EXPECT_EQ(chara->y, 200);
  // A shake has no end position of its own; finishing it takes the offset back to 0.
  EXPECT_EQ(chara->dx, 0);
  EXPECT_EQ(Main().IsSceneAnimating(), 0);
  EXPECT_EQ(Main().GetSceneComposeCount(), composed + 1);
  // With the character at (500, 200) its square covers x 525 to 574 and y 225 to 274.
  EXPECT_EQ(Pixel(*Main().GetSceneCache(), 550, 250), kBlue);
  // Nothing is left to finish, so the result is 0; the next line gets 0 for an object that does
  // not exist.
  EXPECT_EQ(Main().FinishMovers(-1), 0);
  EXPECT_EQ(Main().FinishMovers(2), 0);
}

TEST_P(SceneTest, AZoomViewShowsTheCacheAndMovesOnEveryCall) {
  TwoObjects();
  // The view takes its picture from the scene cache, so the cache has to be composed first.
  Main().DrawScene(m_target.get(), 1, 1);
  ASSERT_EQ(Main().CreateZoomObjects(1), 1);
  ZoomObjectRecord* zoom = Main().GetZoomObject(0);
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->dstX, 580);
  EXPECT_EQ(zoom->srcW, 800);
  // The character's blue square, doubled, into a 100 x 100 view at (600, 0).
  CObjectManager::SetZoomSrc(zoom, 125, 125, 50, 50);
  CObjectManager::SetZoomDst(zoom, 600, 0, 100, 100);
  CObjectManager::SetVisible(zoom, 1);
  zoom->dstPosMover = MoverRecord{600, 0, 600, 300};
  // Two steps give three values, 0, 150 and 300, and so three calls until the mover ends.
  zoom->dstPosMover.stepCount = 2;
  zoom->dstPosMover.active = 1;
  ASSERT_EQ(Main().DrawZoomObjects(m_target.get()), 1);
  EXPECT_EQ(At(650, 50), kBlue);
  EXPECT_EQ(zoom->dstY, 0) << "the first step shows the start";
  // The screens draw the game through the same call: the view moves there too.
  auto other = SceneApp::Make(800, 600, 0, 0, 0);
  Main().DrawZoomObjects(other.get());
  EXPECT_EQ(zoom->dstY, 150);
  Main().DrawZoomObjects(m_target.get());
  // The third call drew the view at the 150 the second call had left, rows 150 to 249, and then
  // moved it on to 300. The picture is thus one step behind the record.
  EXPECT_EQ(At(650, 200), kBlue);
  EXPECT_EQ(zoom->dstY, 300);
  EXPECT_EQ(zoom->dstPosMover.active, 0);
  EXPECT_EQ(Main().GetZoomObject(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneTest, ::testing::Values(8888, 565),
                         [](const ::testing::TestParamInfo<int>& info) { return "Format" + std::to_string(info.param); });


// ---- Golden frames ----
// Moments of a small scene drawn by the program's own display in a window (window mode 0,
// which presents only the dirty rectangle), compared pixel by pixel with the references in
// testdata/. CORVINWICK_REGENERATE_GOLDEN=1 rewrites the references instead (see README.md);
// look at each one before committing it. In every frame the window must show exactly what
// the back buffer holds, so nothing drawn is left unpresented.

namespace golden {

using picture_test::Rgb;

// The application with the test's body as its frame loop: the window and the display exist
// while it runs.
class BodyApp : public CGameApp {
 public:
  // The body runs once, and the 0 returned afterwards ends the application's loop.
  int MainLoop() override {
    if (body) body(*this);
    return 0;
  }
  std::function<void(BodyApp&)> body;
};

// A soft-edged figure: a head over a rounded body, in one colour.
uint8_t FigureAlpha(int x, int y) {
  // Takes a distance from the outline and returns alpha: 255 inside, 0 from two pixels out, and a
  // straight fall between, so a distance of 1 gives 127.
  const auto cover = [](double d) { return d <= 0 ? 255 : (d >= 2 ? 0 : static_cast<int>(255 * (1 - d / 2))); };
  const double head = std::hypot(x - 100.0, y - 80.0) - 55;
  const double bodyX = std::max(std::abs(x - 100.0) - 60, 0.0);
  const double bodyY = std::max(150.0 - y, 0.0);
  // From row 150 down bodyY is 0, so the width alone decides: full alpha from x 15 to 185, with
  // soft sides. Above that row the huge distance gives alpha 0 and leaves the head by itself.
  const double body = y >= 150 ? std::hypot(bodyX, bodyY) - 25 : 1e9;
  return static_cast<uint8_t>(std::max(cover(head), cover(body)));
}

scene_test::Members Pictures() {
  return {
      {"sky.png", picture_test::PngRgba(
                      800, 600,
                      [](int, int y) {
                        // The largest values, at row 599, are 139, 179 and 219, so the casts to 8
                        // bits lose nothing.
                        return Rgb{static_cast<uint8_t>(40 + y / 6), static_cast<uint8_t>(60 + y / 5),
                                   static_cast<uint8_t>(160 + y / 10)};
                      },
                      [](int, int) { return uint8_t{255}; })},
      {"ren.png", picture_test::PngRgba(200, 400, [](int, int) { return Rgb{230, 180, 160}; }, FigureAlpha)},
      {"mio.png", picture_test::PngRgba(200, 400, [](int, int) { return Rgb{160, 200, 240}; }, FigureAlpha)},
      {"adv_win.bmp", picture_test::Bmp24(800, 150, [](int, int) { return Rgb{20, 20, 70}; },
                                          [](int, int y) { return static_cast<uint8_t>(y < 4 ? 120 : 255); })},
      // The choice button above, the pointed one below, each with a softer rim.
      {"choices_parts.bmp",
       picture_test::Bmp24(
           480, 86, [](int, int y) { return y < 43 ? Rgb{50, 40, 90} : Rgb{210, 160, 70}; },
           [](int x, int y) {
             // The remainder gives both 43-row buttons the same local rows, so one test draws the
             // three-pixel rim of each.
             const int row = y % 43;
             const bool rim = x < 3 || x >= 477 || row < 3 || row >= 40;
             return static_cast<uint8_t>(rim ? 110 : 230);
           })},
  };
}

// The golden references contain rendered text, so they can only be compared where this typeface is
// present. The lambda captures nothing, as a C callback requires, and reaches the result through
// the LPARAM.
bool IpaFontsInstalled() {
  bool found = false;
  EnumFontFamiliesA(
      nullptr, nullptr,
      [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) -> int {
        if (std::string(lf->lfFaceName) == u8"ＭＳ ゴシック"_sj) *reinterpret_cast<bool*>(data) = true;
        // A nonzero result lets the enumeration go on.
        return 1;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// r, g, b of the back buffer's game area; 565 widened by repeating the top bits.
std::vector<uint8_t> BackPixels(CDirectDrawSurface& back) {
  std::vector<uint8_t> out;
  out.reserve(800 * 600 * 3);
  const bool wide = back.GetPixelFormat() != 565;
  const BYTE* base = back.Lock();
  for (int y = 0; y < 600; ++y) {
    // Rows are found by the pitch, because a row may take more bytes than its pixels.
    const BYTE* row = base + static_cast<ptrdiff_t>(y) * back.GetPitch();
    for (int x = 0; x < 800; ++x) {
      if (wide) {
        // Bytes lie in memory as blue, green, red and a fourth that is skipped.
        out.insert(out.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x]});
      } else {
        const uint32_t v = static_cast<uint32_t>(row[2 * x]) | static_cast<uint32_t>(row[2 * x + 1]) << 8;
        const uint32_t r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
        // Repeating the top bits makes full intensity 255: 31 becomes 248 | 7, and a green of 63
        // becomes 252 | 3. A plain shift would stop at 248 and 252.
        out.insert(out.end(), {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
                               static_cast<uint8_t>(b << 3 | b >> 2)});
      }
    }
  }
  back.Unlock();
  return out;
}

// What the window shows, r, g, b, kept from every present's whole picture.
struct Shown {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(800 * 600 * 3, 0);
  int presents = 0;
  void Take(const platform::test::PresentedFrame& f) {
    ++presents;
    // Both loops stop at the smaller size: a larger frame is cropped to its top-left 800 x 600,
    // and a smaller one leaves the older pixels beyond it.
    for (int y = 0; y < std::min(600, f.height); ++y) {
      const BYTE* row = f.pixels + static_cast<ptrdiff_t>(y) * f.pitch;
      for (int x = 0; x < std::min(800, f.width); ++x) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * 800 + x) * 3];
        p[0] = row[4 * x + 2];
        p[1] = row[4 * x + 1];
        p[2] = row[4 * x];
      }
    }
  }
};

// The first pixel where the window's picture is not the back buffer's, or "" when none is.
std::string PresentedDiffers(const Shown& shown, const std::vector<uint8_t>& back, int format) {
  for (size_t i = 0; i < back.size(); i += 3) {
    const uint8_t* got = &shown.pixels[i];
    const uint8_t* want = &back[i];
    // In 565 only the bits that format holds are compared, 5, 6 and 5, since the window's picture
    // may fill the low bits differently.
    const bool same = format == 565
                          ? (got[0] >> 3 == want[0] >> 3 && got[1] >> 2 == want[1] >> 2 && got[2] >> 3 == want[2] >> 3)
                          : (got[0] == want[0] && got[1] == want[1] && got[2] == want[2]);
    // Dividing the byte index by 3 gives the pixel: 2403 is pixel 801, reported as (1, 1).
    if (!same) return "(" + std::to_string(i / 3 % 800) + ", " + std::to_string(i / 3 / 800) + ")";
  }
  return "";
}

}  // namespace golden

class SceneGoldenTest : public ::testing::TestWithParam<int> {};

TEST_P(SceneGoldenTest, MomentsOfASceneMatchTheReferencesAndAreAllPresented) {
  if (!golden::IpaFontsInstalled()) GTEST_SKIP() << "the IPA fonts are not installed";
  const int format = GetParam();
  platform::test::Session session(1000);
  platform::WindowSystem::Instance().Reset();
  platform::test::ResetDisplay();
  // The format is set after the reset and before Run creates the display that uses it.
  ASSERT_TRUE(platform::test::SetDisplayPixelFormat(format));
  CQBLApp::InitAppInfo(nullptr, nullptr, nullptr, 0, 103, 1, 2);
  GameArchiveFixture folder;
  ASSERT_TRUE(folder.WriteArchive("bg.arc", golden::Pictures()));
  folder.CompleteArchives();

  struct Moment {
    const char* name;
    int frame;  // the frame after which it is taken
  };
  // Frames must rise from row to row, because the loop waits for one moment at a time and never
  // goes back.
  const Moment moments[] = {{"fading-line", 8}, {"letterbox", 34}, {"open-choice", 36}};
  bool ran = false;
  golden::Shown shown;
  // Installed before the application runs, so no present is missed; the handler holds a reference
  // to shown.
  platform::test::SetPresentHandler([&shown](const platform::test::PresentedFrame& f) { shown.Take(f); });
  golden::BodyApp app;
  app.body = [&](golden::BodyApp& a) {
    ran = true;
    // A failed ASSERT in here leaves the lambda alone. The loop then ends and the clean-up after
    // Run still happens.
    ASSERT_TRUE(GameArchiveFixture::OpenAll(a));
    CDraw& draw = a.GetDraw();
    draw.SetFps(0);
    CGameMain& main = a.GetGameMain();
    CTextRenderer styled;
    ASSERT_EQ(styled.Init(nullptr), 1);
    CFontDIB edged;
    ASSERT_EQ(edged.Create(), 1);
    CMessageLayout& layout = main.GetMessageLayout();
    // The layout now points at two locals of this lambda, so the pointers are taken back before it
    // ends.
    layout.SetRenderers(&styled, &edged);
    ASSERT_EQ(main.CreateSceneSurfaces(), 1);
    ASSERT_EQ(main.CreateImageObjects(3), 1);
    const std::string left = u8"左"_sj, right = u8"右"_sj;
    const char* names[] = {"sky.png", "ren.png", "mio.png"};
    for (int i = 0; i < 3; ++i) {
      ImageObjectRecord* record = main.GetImageObject(i);
      CObjectManager::LoadImage(record, names[i]);
      CObjectManager::SetVisible(record, 1);
    }
    main.PlaceObject(1, left.c_str());
    main.PlaceObject(2, right.c_str());
    // The second character fades in over 20 frames.
    ImageObjectRecord* mio = main.GetImageObject(2);
    mio->alphaMover = MoverRecord{0, 0, 255, 0};
    // Step 0 falls on frame 1, so the moment at frame 8 shows step 7 of 20, an alpha of about 89.
    // By frame 21 the fade is over.
    mio->alphaMover.stepCount = 20;
    mio->alphaMover.active = 1;
    main.SetSceneAnimating(1);

    main.ResetWindowStyles();
    WindowTextState* text = main.GetWindowText(0);
    // The fields are read, changed and written back, so those not named here keep the values of
    // the reset styles.
    WindowFields fields = window_fields::Read(*text);
    fields.x = 0;
    // The frame picture is 150 rows high, so at 450 it ends on the last row of the screen.
    fields.y = 450;
    fields.style.frameOff = 0;
    fields.style.originX = 40;
    fields.style.originY = 36;
    fields.style.red = fields.style.green = fields.style.blue = 255;
    window_fields::Write(fields, text);
    main.SetCurrentWindow(0);
    main.ApplyWindowStyle(0);
    layout.SetFontName(u8"ＭＳ ゴシック"_sj);
    const std::string line = u8"灯りがひとつずつ点いていく。"_sj;
    layout.AddString(text, line.data(), line.size());
    std::strcpy(text->speaker, "Ren");
    main.DrawNamePlate(Sj(u8"【Ren】"_sj).c_str());
    layout.RenderAtOrigin(text, &main.GetWindowSurface(0)->text, 0, 1);
    main.SetSetting(CGameMain::kSettingTextSpeed, 8);

    CDirectDrawSurface* back = draw.GetBackBuffer();
    size_t next = 0;
    ASSERT_EQ(a.LoadSurface("choices_parts.bmp", main.GetSurface(CGameMain::kChoicePartsSurface)), 1);
    for (int frame = 1; frame <= moments[std::size(moments) - 1].frame; ++frame) {
      // The bars start in frame 9 and have 26 frames until the moment at frame 34. That is just
      // enough for 255 at 10 a frame, which the check at frame 35 confirms before they are taken
      // away.
      if (frame == moments[0].frame + 1) {
        main.SetLetterbox(1, 0);
        main.SetSceneAnimating(1);
      }
      if (frame == moments[1].frame + 1) {
        // The bars go at once and a choice of two opens with the first one pointed at.
        EXPECT_EQ(main.GetLetterboxLevel(), CGameMain::kLetterboxFull);
        main.SetLetterbox(0, 1);
        main.SetSceneAnimating(1);
        // Both entries have to be added before OpenChoice, which opens the choice from them.
        main.ExecCommand(Sj(u8"<SltAdd 0,stay,そのまま待つ>"_sj).c_str());
        main.ExecCommand(Sj(u8"<SltAdd 1,go,灯りを追いかける>"_sj).c_str());
        ASSERT_EQ(main.OpenChoice(), CGameMain::kStepChoice);
        main.GetChoiceBlock().cursor = 0;
      }
      // Later calls draw over earlier ones, so the windows end up on top, and the flip presents
      // the finished picture.
      main.DrawScene(back, 1, 1);
      main.DrawEyes(back);
      main.DrawZoomObjects(back);
      main.DrawWindows(back);
      draw.Flip();
      // Read after the flip and compared in each frame, so a missing dirty rectangle shows even
      // between the moments.
      const std::vector<uint8_t> pixels = golden::BackPixels(*back);
      const std::string differs = golden::PresentedDiffers(shown, pixels, format);
      EXPECT_EQ(differs, "") << "frame " << frame << ": the window does not show the back buffer";
      // The bound is tested first; after the last moment there is no entry to read.
      if (next >= std::size(moments) || frame != moments[next].frame) continue;
      const Moment& m = moments[next++];
      const std::string path = std::string(CORVINWICK_SOURCE_DIR) + "/game/main/testdata/scene-" + m.name + "-" +
                               std::to_string(format) + ".png";
      const char* regenerate = std::getenv("CORVINWICK_REGENERATE_GOLDEN");
      // Only the exact value 1 rewrites a reference, and the moment is then not compared.
      if (regenerate != nullptr && std::string(regenerate) == "1") {
        EXPECT_TRUE(rgb_png::Write(path, 800, 600, pixels)) << path;
        continue;
      }
      int w = 0, h = 0;
      std::vector<uint8_t> want;
      ASSERT_TRUE(rgb_png::Read(path, &w, &h, &want)) << "cannot read " << path;
      // The size is checked before the pixel loop, which indexes want by the length of pixels.
      ASSERT_EQ(w, 800);
      ASSERT_EQ(h, 600);
      for (size_t i = 0; i < pixels.size(); i += 3) {
        if (pixels[i] != want[i] || pixels[i + 1] != want[i + 1] || pixels[i + 2] != want[i + 2]) {
          const size_t k = i / 3;
          ADD_FAILURE() << m.name << ": pixel (" << k % 800 << ", " << k / 800 << ") differs from " << path;
          // One report for each moment is enough; a shifted picture would otherwise give
          // thousands.
          break;
        }
      }
    }
    EXPECT_EQ(main.GetLetterboxLevel(), 0);
    EXPECT_EQ(main.IsChoiceActive(), 1);
    EXPECT_GT(shown.presents, 0);
    // The renderers are destroyed when the lambda returns, so the layout must let go of them here.
    layout.SetRenderers(nullptr, nullptr);
    // Objects and surfaces are given back while the display still exists.
    main.DestroyImageObjects();
    main.ReleaseSceneSurfaces();
  };
  // The qualified name calls the Run of CQBLApp itself, without virtual dispatch. It returns after
  // the body has ended, so the lines below are pure clean-up.
  app.CQBLApp::Run(800, 600, DDSCAPS_SYSTEMMEMORY, 0, 0, 1, 1280, 768);
  platform::test::SetPresentHandler(nullptr);
  // Lets the run for the other format register the same window class again.
  UnregisterClassA(CQBLApp::GetClassName(), nullptr);
  // The application is a local that is about to be destroyed, so the global pointer to it is
  // cleared.
  SetApp(nullptr);
  platform::WindowSystem::Instance().Reset();
  platform::test::ResetDisplay();
  // The checks sit inside the body; without this, a Run that failed before its loop would pass
  // unnoticed.
  EXPECT_TRUE(ran);
}

// The format is part of the reference's file name, so each run is compared with pictures of its
// own.
INSTANTIATE_TEST_SUITE_P(Formats, SceneGoldenTest, ::testing::Values(8888, 565),
                         [](const ::testing::TestParamInfo<int>& info) { return "Format" + std::to_string(info.param); });

}  // namespace
