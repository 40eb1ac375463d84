// The timed choice's picture in a running game: the game reads "zap_parts.bmp" itself when a
// run begins, from the script or from a save, and the bar and the buttons come from it at the
// right edge, the hovered button in its second look.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/image/CDirectDrawSurface.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptSnippetGame.h"
#include "platform/base/TestMode.h"

namespace {

constexpr picture_test::Rgb kBg{30, 30, 90};
constexpr picture_test::Rgb kBar{250, 250, 0};
constexpr int kPartsWidth = 512, kPartsHeight = 416;

// Each row of buttons its own red, the normal look green 50 and the hovered look green 200;
// the bar below the six rows yellow.
picture_test::Rgb PartsColour(int x, int y) {
  if (y >= 384) return kBar;
  return picture_test::Rgb{static_cast<uint8_t>(20 + 40 * (y / 64)), static_cast<uint8_t>(x < 256 ? 50 : 200), 100};
}
uint32_t Expected(int sourceX, int row) { return snippet::Rgb(PartsColour(sourceX, row * 64)); }

snippet::GameFiles Files(bool withParts) {
  snippet::GameFiles files;
  files.scripts = {{"main.txt", GameArchiveFixture::ToBytes("<ImageLoad 0,bg.bmp,0,0><Update Cross,0>"
                                                            "<ZapAdd 0,2,ON,picked><ZapAdd 1,5,ON,picked>"
                                                            "<ZapRun>wait<KW>\r\n[picked]\r\nP<KW>\r\n")}};
  files.pictures = {{"bg.bmp", snippet::Flat(800, 600, kBg)}};
  if (withParts) {
    files.systemPictures = {
        {"zap_parts.bmp", picture_test::Bmp32(kPartsWidth, kPartsHeight, PartsColour, [](int, int) { return 255; })}};
  }
  return files;
}

bool SlidIn(CGameMain& game) {
  const CGameMain::ZapDisplayState& d = game.GetZapDisplay();
  return d.running && d.appear >= 20 && d.slide[0] == 0 && d.slide[1] == 0;
}

// Screen points inside the visible 32 pixels of the bar and of the two buttons.
constexpr int kX = 780, kBarY = 260, kFirstY = 300, kSecondY = 374;

TEST(TimedChoicePicture, TheBarAndTheButtonsAreDrawnFromThePictureTheGameLoads) {
  snippet::Game game(Files(true));
  ASSERT_TRUE(game.IsWritten());
  enum Stage { kSliding, kHovering, kReloading, kDone };
  Stage stage = kSliding;
  int wait = 0;
  snippet::Run run;
  run.frames = 300;
  run.start = [](CGameApp&) { platform::test::MouseMove(10, 10); };
  run.frame = [&](CGameApp& app, int) {
    CGameMain& main = app.GetGameMain();
    if (wait > 0) {
      --wait;
      return true;
    }
    switch (stage) {
      case kSliding:
        if (!SlidIn(main)) return true;
        EXPECT_EQ(snippet::BackPixel(app, kX, kBarY), snippet::Rgb(kBar));
        EXPECT_EQ(snippet::BackPixel(app, kX, kFirstY), Expected(0, 2));
        EXPECT_EQ(snippet::BackPixel(app, kX, kSecondY), Expected(0, 5));
        // Past the buttons the scene shows.
        EXPECT_EQ(snippet::BackPixel(app, 700, kFirstY), snippet::Rgb(kBg));
        platform::test::MouseMove(kX, kFirstY);
        wait = 2;
        stage = kHovering;
        return true;
      case kHovering:
        EXPECT_EQ(main.GetZapDisplay().hovered, 0);
        EXPECT_EQ(snippet::BackPixel(app, kX, kFirstY), Expected(256, 2));
        EXPECT_EQ(snippet::BackPixel(app, kX, kSecondY), Expected(0, 5));
        platform::test::MouseMove(10, 10);
        // A save taken now, loaded into a game whose picture is gone: the load's run of the
        // timed choice reads it again.
        EXPECT_EQ(main.Save("save0.sav"), 1);
        main.GetSurface(CGameMain::kZapPartsSurface)->Release();
        EXPECT_EQ(main.Load("save0.sav"), 1);
        stage = kReloading;
        return true;
      case kReloading:
        if (!SlidIn(main)) return true;
        EXPECT_EQ(snippet::BackPixel(app, kX, kBarY), snippet::Rgb(kBar));
        EXPECT_EQ(snippet::BackPixel(app, kX, kFirstY), Expected(0, 2));
        EXPECT_EQ(snippet::BackPixel(app, kX, kSecondY), Expected(0, 5));
        stage = kDone;
        return false;
      case kDone:
        return false;
    }
    return false;
  };
  run.check = [&](CGameApp&) { EXPECT_EQ(stage, kDone); };
  EXPECT_TRUE(game.Play(run));
}

TEST(TimedChoicePicture, WithoutThePictureNothingCoversTheSceneAndTheButtonsStillReact) {
  snippet::Game game(Files(false));
  ASSERT_TRUE(game.IsWritten());
  bool seen = false;
  snippet::Run run;
  run.frames = 200;
  run.start = [](CGameApp&) { platform::test::MouseMove(kX, kFirstY); };
  run.frame = [&](CGameApp& app, int) {
    CGameMain& main = app.GetGameMain();
    if (!SlidIn(main)) return true;
    for (int y : {kBarY, kFirstY, kSecondY}) EXPECT_EQ(snippet::BackPixel(app, kX, y), snippet::Rgb(kBg)) << y;
    EXPECT_EQ(main.GetZapDisplay().hovered, 0);
    seen = true;
    return false;
  };
  run.check = [&](CGameApp&) { EXPECT_TRUE(seen); };
  EXPECT_TRUE(game.Play(run));
}

}  // namespace
