#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/PictureTestData.h"
#include "framework/util/CEffectTable.h"
#include "game/app/ArchiveKeys.h"
#include "game/main/CGameMain.h"
#include "game/testing/SceneTestApp.h"
#include "game/testing/WindowTextString.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "scene/transition/CTransition.h"

namespace {

std::string Sj(const char* text) { return text; }

using scene_test::Pixel;
using scene_test::SceneApp;
using scene_test::ShapePng;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// The rule-shaped blends weigh 255 as 254 on some blitter roads: a channel counts as full or
// empty within two levels.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    if (d > 2 || d < -2) return false;
  }
  return true;
}

// A grey picture whose blue bytes become a rule or mask plane.
GameArchiveFixture::Bytes Grey(int width, int height, uint8_t value) {
  return picture_test::Bmp24(width, height, [value](int, int) { return picture_test::Rgb{value, value, value}; });
}

scene_test::Members Pictures() {
  return {
      {"red.png", ShapePng(800, 600, {0xFF, 0, 0})},
      {"blue.png", ShapePng(800, 600, {0, 0, 0xFF})},
      {"rule.bmp", Grey(800, 600, 128)},
      // A rule far smaller than the screen: bright, so its pixels change first.
      {"small.bmp", Grey(100, 100, 255)},
      {"pat.png", ShapePng(320, 40, {0, 0xFF, 0})},
      {Sj(u8"雪.bmp"_sj), Grey(8, 8, 255)},
      {Sj(u8"雪2.bmp"_sj), Grey(8, 8, 255)},
      {"chaha00.bmp", Grey(480, 64, 128)},
  };
}

// A game whose scene is red on screen (in the cache) with the image object already showing
// blue: an Update fades from red to blue. The game task is listed, as in play.
class EffectCommandTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    m_app = std::make_unique<SceneApp>(GetParam(), Pictures());
    ASSERT_TRUE(m_app->IsOpen());
    ASSERT_EQ(App().GetDraw().GetBackBuffer()->Create(800, 600, DDSCAPS_SYSTEMMEMORY), 0);
    // The application builds the effect tables at start-up; the iris and the sweep need them.
    if (GetEffectTable().GetWidth() != 800 || GetEffectTable().GetHeight() != 600) GetEffectTable().Build(800, 600);
    ASSERT_EQ(Main().CreateImageObjects(1), 1);
    ShowScene("red.png");
    Main().DrawObjects(Main().GetSceneCache());
    ShowScene("blue.png");
    ASSERT_EQ(static_cast<CGameTask&>(Main()).Start(CGameMain::kPriority), 0);
  }
  void TearDown() override {
    App().GetTaskList().RemoveAll();
    App().GetDraw().GetBackBuffer()->Release();
    m_app.reset();
  }
  CGameApp& App() { return m_app->App(); }
  CGameMain& Main() { return m_app->Main(); }
  void ShowScene(const char* picture) {
    ImageObjectRecord* record = Main().GetImageObject(0);
    ASSERT_NE(record, nullptr);
    CObjectManager::LoadImage(record, picture);
    CObjectManager::SetPos(record, 0, 0);
    CObjectManager::SetVisible(record, 1);
  }
  int Exec(const std::string& tag) { return Main().ExecCommand(tag.c_str()); }
  // Running: in the list and not ended (an ended task stays linked until the phase's sweep).
  bool Listed(const CTask* task) { return task && App().GetTaskList().Contains(task) != 0 && !task->IsKilled(); }
  bool GameListed() { return Listed(&Main()); }
  // One frame's draw phase after the virtual clock moved on.
  void Frame(DWORD milliseconds) {
    platform::test::AdvanceClock(milliseconds);
    App().GetTaskList().RunPhase(1);
  }
  uint32_t Back(int x, int y) { return Pixel(*App().GetDraw().GetBackBuffer(), x, y); }

  std::unique_ptr<SceneApp> m_app;
};

TEST_P(EffectCommandTest, CrossFadesFromTheOldScreenToTheNewSceneAndResumesTheGameAtTheEnd) {
  ASSERT_EQ(Exec("<Update Cross,1000>"), CGameMain::kStepStop);
  // The picture on screen became the old one, the objects were composed into the new one.
  EXPECT_EQ(Pixel(*Main().GetPreviousScreen(), 400, 300), kRed);
  EXPECT_EQ(Pixel(*Main().GetSceneCache(), 400, 300), kBlue);
  CTransition* cross = Main().GetLastTransition();
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(cross->GetClassNameText(), "CUpdateCross");
  EXPECT_TRUE(Listed(cross));
  EXPECT_FALSE(GameListed());

  Frame(0);
  EXPECT_EQ(Back(400, 300), kRed);
  Frame(382);
  const uint32_t middle = Back(400, 300);
  EXPECT_GT(middle >> 16, 0x40u) << std::hex << middle;
  EXPECT_LT(middle >> 16, 0xC0u) << std::hex << middle;
  EXPECT_GT(middle & 0xFF, 0x40u) << std::hex << middle;
  EXPECT_LT(middle & 0xFF, 0xC0u) << std::hex << middle;
  // 1000 ms in steps of 3 ms reach full opacity after 765 ms; the game waits until then.
  Frame(382);
  EXPECT_FALSE(GameListed());
  Frame(1);
  EXPECT_EQ(Back(400, 300), kBlue);
  EXPECT_TRUE(GameListed());
  EXPECT_FALSE(Listed(cross));
  // Resumed once: a click taken after the resumption is not cleared by a late second call.
  Main().SetLeftClick(1);
  const int click = Main().GetLeftClick();
  Frame(100);
  Frame(100);
  EXPECT_EQ(Main().GetLeftClick(), click);
  EXPECT_TRUE(GameListed());
  EXPECT_EQ(Back(400, 300), kBlue);
}

TEST_P(EffectCommandTest, TheScriptGoesOnOnlyAfterTheFade) {
  const std::string update = "<Update Cross,1000>";
  const std::string text = update + "After.<KW>";
  const std::string script = text + "\r\n";
  ASSERT_TRUE(m_app->Folder().WriteArchive("msg.arc", {{"scene.txt", GameArchiveFixture::ToBytes(script)}}));
  ASSERT_EQ(App().OpenArchive(CGameApp::kScriptArchive, App().GetMainArchivePath(CGameApp::kScriptArchive).c_str(),
                              archive_keys::kArchiveKey),
            1);
  ASSERT_EQ(Main().ReadScript("scene.txt"), 1);
  Main().SetScriptPosition(0);

  Main().RunScript();
  EXPECT_EQ(Main().GetScriptPosition(), static_cast<int>(update.size()));
  EXPECT_EQ(Main().IsClickWait(), 0);
  EXPECT_FALSE(GameListed());
  DWORD waited = 0;
  for (; waited < 2000 && !GameListed(); waited += 5) Frame(5);
  EXPECT_GE(waited, 765u);
  EXPECT_LE(waited, 770u);

  Main().RunScript();
  EXPECT_EQ(WindowTextString(Main().GetWindowText(-1)), "After.");
  EXPECT_EQ(Main().IsClickWait(), 1);
  EXPECT_EQ(Main().GetScriptPosition(), static_cast<int>(text.size()));
}

TEST_P(EffectCommandTest, EachKindStartsItsTransitionWithItsOptions) {
  struct Case {
    const char* tag;
    const char* transition;
    DWORD duration;
  };
  const Case cases[] = {
      {"<Update Cross,500>", "CUpdateCross", 500},
      {"<Update cross,400>", "CUpdateCross", 400},
      {"<Update MaskCross,500,rule.bmp>", "CUpdateMaskCross", 500},
      {"<Update MaskCrossR,600,rule.bmp>", "CUpdateMaskCross", 600},
      {"<Update Waip,500>", "CUpdateCircle", 500},
      {"<Update Circle,700>", "CUpdateCircle", 700},
      {"<Update Blind,800>", "CUpdateBlind", 800},
      {"<Update Water,100>", "CUpdateWater", 3000},
      {"<Update NoiseC,500>", "CUpdateNoise", 500},
      {"<Update ImageCross,500,rule.bmp,top>", "CUpdateImageCross_Direction", 500},
      {"<Update ImageCross,500,rule.bmp,left>", "CUpdateImageCross_Direction", 500},
      {"<Update ImageCross,500,rule.bmp>", "CUpdateImageCross", 500},
      {"<Update ImageBlind,500,small.bmp>", "CUpdateImageBlind", 500},
      {"<Update Pattern,800,pat.png,7,40,40>", "CUpdatePattern", 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ASSERT_TRUE(GameListed());
    ASSERT_EQ(Exec(c.tag), CGameMain::kStepStop);
    CTransition* t = Main().GetLastTransition();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetClassNameText(), c.transition);
    EXPECT_EQ(t->GetDuration(), c.duration);
    EXPECT_TRUE(Listed(t));
    EXPECT_FALSE(GameListed());
    // Every one ends by itself and lists the game again, the new scene on screen.
    for (int frame = 0; frame < 40 && !GameListed(); ++frame) Frame(200);
    EXPECT_TRUE(GameListed());
    EXPECT_FALSE(Listed(t));
    Frame(30);
    EXPECT_EQ(Back(400, 300), kBlue);
  }
}

TEST_P(EffectCommandTest, TheOptionsReachTheTransition) {
  // The direction word picks the edge: along the height (top, bottom) three eighths of 600
  // steps of 8 pixels, along the width (left, right) three eighths of 800.
  struct Case {
    const char* tag;
    DWORD travel;
  };
  const Case cases[] = {{"<Update ImageCross,1000,rule.bmp,top>", 225},
                        {"<Update ImageCross,1000,rule.bmp,bottom>", 225},
                        {"<Update ImageCross,1000,rule.bmp,left>", 300},
                        {"<Update ImageCross,1000,rule.bmp,right>", 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ASSERT_EQ(Exec(c.tag), CGameMain::kStepStop);
    auto* direction = static_cast<CUpdateImageCross_Direction*>(Main().GetLastTransition());
    ASSERT_EQ(direction->GetClassNameText(), "CUpdateImageCross_Direction");
    EXPECT_EQ(direction->GetTravel(), c.travel);
    // The game leaves the list with the sweep of the phase that ran the command.
    Frame(0);
    direction->Finish();
    ASSERT_TRUE(GameListed());
  }

  // Tiles of 40 x 40 over the screen, and the strip's 7 frames with the new picture as an
  // eighth: 800 ms in steps of 100.
  ASSERT_EQ(Exec("<Update Pattern,800,pat.png,7,40,40>"), CGameMain::kStepStop);
  auto* pattern = static_cast<CUpdatePattern*>(Main().GetLastTransition());
  ASSERT_EQ(pattern->GetClassNameText(), "CUpdatePattern");
  EXPECT_EQ(pattern->GetStep(), 100u);
  EXPECT_EQ(pattern->GetColumns(), 20);
  EXPECT_EQ(pattern->GetRows(), 15);
}

TEST_P(EffectCommandTest, ASmallRuleIsPaddedSoOnlyItsOwnPixelsChangeFirst) {
  ASSERT_EQ(Exec("<Update ImageBlind,500,small.bmp>"), CGameMain::kStepStop);
  Frame(0);
  Frame(20);
  // Rule 255 inside the picture's 100 x 100, 0 in the padding: only the corner has changed.
  EXPECT_PRED2(Near, Back(50, 50), kBlue);
  EXPECT_PRED2(Near, Back(99, 99), kBlue);
  EXPECT_PRED2(Near, Back(100, 50), kRed);
  EXPECT_PRED2(Near, Back(50, 100), kRed);
  EXPECT_PRED2(Near, Back(799, 599), kRed);
}

TEST_P(EffectCommandTest, WithoutATransitionTheNewSceneShowsInTheNextFrameAndTheGameGoesOn) {
  const char* const tags[] = {
      "<Update Unknown,1000>",
      "<Update MaskCross,500,missing.bmp>",
      "<Update MaskCrossR,500,missing.bmp>",
      "<Update ImageCross,500,missing.bmp,left>",
      "<Update ImageCross,500,missing.bmp>",
      "<Update ImageBlind,500,missing.bmp>",
      "<Update Pattern,800,missing.png,7,40,40>",
      // Started and refused by the transition itself (a tile of width 0): its completion came
      // at once, so the game must not be left out of the task list.
      "<Update Pattern,800,pat.png,7,0,40>",
  };
  for (const char* tag : tags) {
    SCOPED_TRACE(tag);
    ShowScene("red.png");
    Main().DrawObjects(Main().GetSceneCache());
    ShowScene("blue.png");
    ASSERT_EQ(Exec(tag), CGameMain::kStepStop);
    EXPECT_TRUE(GameListed());
    EXPECT_EQ(Pixel(*Main().GetSceneCache(), 400, 300), kBlue);
    Frame(30);
    EXPECT_TRUE(GameListed());
    EXPECT_EQ(Back(400, 300), kBlue);
  }
}

TEST_P(EffectCommandTest, InInstantModeNoTransitionRuns) {
  Main().SetSetting(CGameMain::kSettingEffectsOff, 1);
  ASSERT_EQ(Exec("<Update Cross,1000>"), CGameMain::kStepStop);
  EXPECT_EQ(Main().GetLastTransition(), nullptr);
  EXPECT_TRUE(GameListed());
  EXPECT_EQ(Pixel(*Main().GetPreviousScreen(), 400, 300), kRed);
  Frame(30);
  EXPECT_EQ(Back(400, 300), kBlue);
}

TEST_P(EffectCommandTest, RainKeepsItsValuesWhetherOrNotItRuns) {
  ASSERT_EQ(Exec("<EasyRainPow 500>"), CGameMain::kStepContinue);
  ASSERT_EQ(Exec("<EasyRain ON,Now>"), CGameMain::kStepContinue);
  CEasyRain& rain = Main().GetRain();
  EXPECT_TRUE(Listed(&rain));
  EXPECT_EQ(rain.GetCount(), 500);
  EXPECT_EQ(rain.IsVisible(), 1);
  EXPECT_EQ(rain.GetOpacity(), CEasyRain::kScriptOpacity);
  EXPECT_EQ(Main().GetWeatherRecord().rain.on, 1);
  // "Now" spreads every streak over the screen at once: none waits to enter.
  for (int i = 0; i < 500; ++i) ASSERT_EQ(rain.GetStreak(i).startDelay, 0) << i;
  Frame(33);

  // The scene reaches the task it was given.
  Main().SetWeatherVisible(0);
  EXPECT_EQ(rain.IsVisible(), 0);
  Main().SetWeatherVisible(1);

  ASSERT_EQ(Exec("<EasyRain OFF>"), CGameMain::kStepContinue);
  EXPECT_FALSE(Listed(&rain));
  EXPECT_EQ(Main().GetWeatherRecord().rain.on, 0);
  EXPECT_EQ(Main().GetWeatherRecord().rain.power, 500);
  ASSERT_EQ(Exec("<EasyRain ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(rain.GetCount(), 500);
  int waiting = 0;
  for (int i = 0; i < 500; ++i) waiting += rain.GetStreak(i).startDelay > 0 ? 1 : 0;
  EXPECT_GT(waiting, 0);
}

TEST_P(EffectCommandTest, TheSettersStoreTheScriptsValueAndTheEffectKeepsItsLimits) {
  ASSERT_EQ(Exec("<EasySnow ON>"), CGameMain::kStepContinue);
  ASSERT_EQ(Exec("<EasyLeaf ON>"), CGameMain::kStepContinue);
  struct Case {
    const char* tag;
    const int* stored;
    int value;
    std::function<double()> effect;
    double expected;
  };
  WeatherRecord& record = Main().GetWeatherRecord();
  CEasyRain& rain = Main().GetRain();
  CEasySnow& snow = Main().GetSnow();
  CEasyLeaf& leaves = Main().GetLeaves();
  const Case cases[] = {
      {"<EasyRainPow 5000>", &record.rain.power, 5000, [&] { return rain.GetCount(); }, 1999},
      {"<EasyRainSpeed 7>", &record.rain.speed, 7, [&] { return rain.GetSpeed(); }, 7},
      {"<EasyRainAngle 400>", &record.rain.angle, 400, [&] { return rain.GetDirection(); }, 40},
      {"<EasyRainRand 0>", &record.rain.spread, 0, [&] { return rain.GetSpread(); }, 1},
      {"<EasySnowPow 300>", &record.snow.power, 300, [&] { return snow.GetCount(); }, 300},
      {"<EasySnowSpeed 3>", &record.snow.speed, 3, [&] { return snow.GetSpeed(); }, 3.0},
      {"<EasySnowAngle -30>", &record.snow.angle, -30, [&] { return snow.GetDirection(); }, 330},
      {"<EasySnowRand 20>", &record.snow.spread, 20, [&] { return snow.GetSpread(); }, 20},
      {"<EasyLeafPow -5>", &record.leaves.power, -5, [&] { return leaves.GetCount(); }, 0},
      {"<EasyLeafSpeed 4>", &record.leaves.speed, 4, [&] { return leaves.GetSpeed(); }, 4.0},
      {"<EasyLeafAngle 90>", &record.leaves.angle, 90, [&] { return leaves.GetDirection(); }, 90},
      {"<EasyLeafRand -3>", &record.leaves.spread, -3, [&] { return leaves.GetSpread(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ASSERT_EQ(Exec(c.tag), CGameMain::kStepContinue);
    EXPECT_EQ(*c.stored, c.value);
    EXPECT_DOUBLE_EQ(c.effect(), c.expected);
  }
  EXPECT_TRUE(Listed(&snow));
  EXPECT_TRUE(Listed(&leaves));
  EXPECT_FALSE(Listed(&rain));
  for (int frame = 0; frame < 5; ++frame) Frame(33);
}

TEST_P(EffectCommandTest, SnowAndLeavesTakeTheirPicturesAndSheets) {
  ASSERT_EQ(Exec("<EasySnow ON,Now>"), CGameMain::kStepContinue);
  CEasySnow& snow = Main().GetSnow();
  EXPECT_NE(snow.GetSprite(0)->GetSurface(), nullptr);
  EXPECT_NE(snow.GetSprite(1)->GetSurface(), nullptr);
  // A picture that is missing leaves its sprite empty; the snow runs without it.
  EXPECT_EQ(snow.GetSprite(2)->GetSurface(), nullptr);
  EXPECT_TRUE(Listed(&snow));
  EXPECT_EQ(snow.GetFirstPercent(), CEasySnow::kScriptFirstPercent);
  EXPECT_EQ(snow.GetDrawPercent(), CEasySnow::kScriptDrawPercent);

  ASSERT_EQ(Exec("<EasyLeaf ON>"), CGameMain::kStepContinue);
  CEasyLeaf& leaves = Main().GetLeaves();
  EXPECT_NE(leaves.GetSprite(0)->GetSurface(), nullptr);
  EXPECT_DOUBLE_EQ(leaves.GetSpin(), CEasyLeaf::kScriptSpin);
  struct Sheet {
    int width, height, frames, delay;
  };
  const Sheet sheets[] = {{80, 64, 6, 4}, {80, 80, 8, 5}, {112, 48, 8, 6}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CEasyLeaf::SpriteEntry entry = leaves.GetSpriteEntry(i);
    EXPECT_EQ(entry.width, sheets[i].width);
    EXPECT_EQ(entry.height, sheets[i].height);
    EXPECT_EQ(entry.frames, sheets[i].frames);
    EXPECT_EQ(entry.delay, sheets[i].delay);
  }
  for (int frame = 0; frame < 5; ++frame) Frame(33);

  ASSERT_EQ(Exec("<EasySnow OFF>"), CGameMain::kStepContinue);
  ASSERT_EQ(Exec("<EasyLeaf OFF>"), CGameMain::kStepContinue);
  EXPECT_FALSE(Listed(&snow));
  EXPECT_FALSE(Listed(&leaves));
  EXPECT_EQ(Main().GetWeatherRecord().snow.on, 0);
  EXPECT_EQ(Main().GetWeatherRecord().leaves.on, 0);
}

TEST_P(EffectCommandTest, TheRecordRestartsTheWeatherItHasOn) {
  ASSERT_EQ(Exec("<EasyRain ON>"), CGameMain::kStepContinue);
  WeatherRecord record;
  record.snow.on = 1;
  record.snow.power = 700;
  Main().GetWeatherRecord() = record;
  Main().RestartWeather(1);
  EXPECT_FALSE(Listed(&Main().GetRain()));
  EXPECT_TRUE(Listed(&Main().GetSnow()));
  EXPECT_FALSE(Listed(&Main().GetLeaves()));
  EXPECT_EQ(Main().GetSnow().GetCount(), 700);
  Main().StopWeather();
  EXPECT_FALSE(Listed(&Main().GetSnow()));
  EXPECT_EQ(Main().GetWeatherRecord().snow.on, 1);
}

TEST_P(EffectCommandTest, ALoadRestartsTheSavedWeatherAndTheEndOfTheGameStopsIt) {
  ASSERT_TRUE(m_app->Folder().WriteArchive("msg.arc", {{"main.txt", GameArchiveFixture::ToBytes("text<KW>\r\n")}}));
  ASSERT_EQ(App().OpenArchive(CGameApp::kScriptArchive, App().GetMainArchivePath(CGameApp::kScriptArchive).c_str(),
                              archive_keys::kArchiveKey),
            1);
  ASSERT_EQ(Main().ReadScript("main.txt"), 1);
  ASSERT_EQ(Exec("<EasyRainPow 321>"), CGameMain::kStepContinue);
  ASSERT_EQ(Exec("<EasyRain ON>"), CGameMain::kStepContinue);
  ASSERT_EQ(Main().Save("weather.sav"), 1);

  // The game went on: the rain stopped with another count, and it snows.
  ASSERT_EQ(Exec("<EasyRain OFF>"), CGameMain::kStepContinue);
  ASSERT_EQ(Exec("<EasyRainPow 50>"), CGameMain::kStepContinue);
  ASSERT_EQ(Exec("<EasySnow ON>"), CGameMain::kStepContinue);
  ASSERT_TRUE(Listed(&Main().GetSnow()));
  // The load comes in a later frame, after the stopped rain left the list.
  App().GetTaskList().SweepKilled();

  ASSERT_EQ(Main().Load("weather.sav"), 1);
  EXPECT_TRUE(Listed(&Main().GetRain()));
  EXPECT_FALSE(Listed(&Main().GetSnow()));
  EXPECT_EQ(Main().GetRain().GetCount(), 321);
  EXPECT_EQ(Main().GetWeatherRecord().rain.on, 1);
  EXPECT_EQ(Main().GetWeatherRecord().snow.on, 0);

  // The end of the game stops every effect.
  Main().Teardown();
  EXPECT_FALSE(Listed(&Main().GetRain()));
  EXPECT_FALSE(Listed(&Main().GetSnow()));
  EXPECT_FALSE(Listed(&Main().GetLeaves()));
}

TEST_P(EffectCommandTest, TheLetterboxCommand) {
  Main().SetSceneAnimating(0);
  ASSERT_EQ(Exec("<RkoScope ON,ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(Main().IsLetterboxOn(), 1);
  EXPECT_EQ(Main().GetLetterboxLevel(), CGameMain::kLetterboxFull);
  EXPECT_EQ(Main().IsSceneAnimating(), 1);
  ASSERT_EQ(Exec("<RkoScope OFF>"), CGameMain::kStepContinue);
  EXPECT_EQ(Main().IsLetterboxOn(), 0);
  // Not immediate: the bars close over the next frames.
  EXPECT_EQ(Main().GetLetterboxLevel(), CGameMain::kLetterboxFull);
  ASSERT_EQ(Exec("<RkoScope ON>"), CGameMain::kStepContinue);
  EXPECT_EQ(Main().IsLetterboxOn(), 1);
}

INSTANTIATE_TEST_SUITE_P(PixelFormats, EffectCommandTest, ::testing::Values(8888, 565));

}  // namespace
