// Effect and transition commands as a player meets them: each snippet is the script a game
// starts at, run through the program's own frames; which transition ran, how long the game
// waited for it, the weather tasks, the letterbox and the frames drawn are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "game/main/CGameMain.h"
#include "game/testing/ScriptSnippetGame.h"
#include "game/testing/WindowTextString.h"
#include "platform/base/Cp932.h"
#include "platform/mm/Time.h"
#include "scene/effect/CEasyLeaf.h"
#include "scene/effect/CEasyRain.h"
#include "scene/effect/CEasySnow.h"
#include "scene/transition/CUpdateBlind.h"
#include "scene/transition/CUpdateCircle.h"
#include "scene/transition/CUpdateCross.h"
#include "scene/transition/CUpdateImageBlind.h"
#include "scene/transition/CUpdateImageCross.h"
#include "scene/transition/CUpdateImageCross_Direction.h"
#include "scene/transition/CUpdateMaskCross.h"
#include "scene/transition/CUpdateNoise.h"
#include "scene/transition/CUpdatePattern.h"
#include "scene/transition/CUpdateWater.h"

namespace {

std::string Sj(const char* text) { return text; }

constexpr picture_test::Rgb kBg{200, 30, 30};

// A rule or mask picture: a grey ramp from left to right.
snippet::Bytes Ramp(int width, int height) {
  return picture_test::Bmp24(width, height, [width](int x, int) {
    const auto v = static_cast<uint8_t>(x * 255 / (width - 1));
    return picture_test::Rgb{v, v, v};
  });
}

snippet::GameFiles Files(const std::string& script) {
  snippet::GameFiles files;
  files.scripts = {{"main.txt", GameArchiveFixture::ToBytes(script)}};
  files.pictures = {{"bg.bmp", snippet::Flat(800, 600, kBg)},
                    {"rule.bmp", Ramp(800, 600)},
                    {"small.bmp", Ramp(200, 150)},
                    {"pat.bmp", Ramp(40 * 8, 40)},
                    {Sj(u8"雪.bmp"_sj), snippet::Flat(8, 8, {255, 255, 255})},
                    {Sj(u8"雪2.bmp"_sj), snippet::Flat(6, 6, {255, 255, 255})},
                    {Sj(u8"雪3.bmp"_sj), snippet::Flat(4, 4, {255, 255, 255})},
                    {"chaha00.bmp", snippet::Flat(80 * 6, 64, {0, 200, 0})},
                    {"chaha01.bmp", snippet::Flat(80 * 8, 80, {0, 200, 0})},
                    {"chaha02.bmp", snippet::Flat(112 * 8, 48, {0, 200, 0})}};
  files.variables = "type,name,value,min,max\r\nINT,done,0,0,1\r\n";
  return files;
}

CGameMain& Game(CGameApp& app) { return app.GetGameMain(); }
int Done(CGameApp& app) { return app.GetVariableManager().GetNumber("done"); }
bool Listed(CGameApp& app) { return app.GetTaskList().Contains(&Game(app)); }

// Whether any of a grid of back-buffer pixels differs from the colour (below the window's first
// line of text, which stands at the top).
bool AnyPixelOtherThan(CGameApp& app, uint32_t colour) {
  for (int y = 65; y < 600; y += 20) {
    for (int x = 5; x < 800; x += 20) {
      if (snippet::BackPixel(app, x, y) != colour) return true;
    }
  }
  return false;
}

// What a run of an Update snippet showed: how long the game was out of the list, whether the
// script went on while it was, and whether the screen was between the two pictures meanwhile.
struct UpdateWatch {
  DWORD left = 0, back = 0;
  bool ranAhead = false;
  bool between = false;
  bool leftList = false;
  int doneAt = 0;
  int textA = 0, textAB = 0;  // the frames that first showed the text before and after the Update
};

// The snippet: a wait for the game's own start fade to end, the background, the Update.
std::string UpdateScript(const std::string& update) {
  return "<TW 1200>\r\n<ImageLoad 0,bg.bmp,0,0>\r\na" + update + "b\r\n<Mov done,1>\r\n<KW>\r\n";
}

void PlayUpdate(const std::string& update, bool skip, const std::function<void(CGameApp&, const UpdateWatch&)>& check) {
  SCOPED_TRACE(update + (skip ? " in skip mode" : ""));
  snippet::Game game(Files(UpdateScript(update)));
  ASSERT_TRUE(game.IsWritten());
  UpdateWatch watch;
  snippet::Run run;
  run.skip = skip;
  run.frames = 200;
  run.frame = [&](CGameApp& app, int frame) {
    if (frame < 3) return true;
    const std::string shown = WindowTextString(Game(app).GetWindowText(0));
    if (!watch.textA && shown == "a") watch.textA = frame;
    if (!watch.textAB && shown.rfind("ab", 0) == 0) watch.textAB = frame;
    if (!Listed(app)) {
      if (!watch.leftList) watch.left = timeGetTime();
      watch.leftList = true;
      watch.ranAhead = watch.ranAhead || Done(app) != 0;
      // Neither the black screen of before nor the new background all over.
      watch.between = watch.between || (AnyPixelOtherThan(app, 0) && AnyPixelOtherThan(app, snippet::Rgb(kBg)));
    } else if (watch.leftList && !watch.back) {
      watch.back = timeGetTime();
    }
    // A few frames after the script went on past the Update.
    if (Done(app) && !watch.doneAt) watch.doneAt = frame;
    return !(watch.doneAt && frame > watch.doneAt + 3);
  };
  run.check = [&](CGameApp& app) {
    EXPECT_EQ(Done(app), 1);
    EXPECT_FALSE(AnyPixelOtherThan(app, snippet::Rgb(kBg)));
    check(app, watch);
  };
  EXPECT_TRUE(game.Play(run));
}

struct UpdateCase {
  std::string update;
  std::type_index kind;
  DWORD least, most;  // how long the game waits, in ms
};

// The transitions count their progress in steps of whole milliseconds (a 600 ms cross is done
// after 510), the iris in mode 1 runs half as long again: the bounds take both.
void CheckUpdate(const UpdateCase& c, bool screenBetween) {
  PlayUpdate(c.update, false, [&](CGameApp& app, const UpdateWatch& w) {
    CTransition* last = Game(app).GetLastTransition();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::type_index(typeid(*last)), c.kind);
    EXPECT_TRUE(w.leftList);
    EXPECT_FALSE(w.ranAhead);
    if (screenBetween) {
      EXPECT_TRUE(w.between);
    }
    ASSERT_NE(w.back, 0u);
    EXPECT_GE(w.back - w.left, c.least);
    EXPECT_LE(w.back - w.left, c.most);
  });
}

TEST(ScriptSnippetsEffect, EachUpdateKindRunsItsTransitionAndTheScriptWaitsForIt) {
  const UpdateCase cases[] = {
      {"<Update Cross,600>", typeid(CUpdateCross), 450, 700},
      {"<Update MaskCross,600,rule.bmp>", typeid(CUpdateMaskCross), 450, 700},
      {"<Update MaskCrossR,600,rule.bmp>", typeid(CUpdateMaskCross), 450, 700},
      {"<Update Blind,600>", typeid(CUpdateBlind), 450, 700},
      {"<Update NoiseC,1000>", typeid(CUpdateNoise), 450, 1100},
      {"<Update ImageCross,600,rule.bmp>", typeid(CUpdateImageCross), 450, 700},
      // From the top the edge travels 3/8 of the 600 lines: 225 steps of 2 ms, 450 ms from the
      // Update, seen from the frame after it.
      {"<Update ImageCross,600,rule.bmp,top>", typeid(CUpdateImageCross_Direction), 450 - 34, 700},
      {"<Update ImageBlind,600,small.bmp>", typeid(CUpdateImageBlind), 450, 700},
      {"<Update Pattern,600,pat.bmp,7,40,40>", typeid(CUpdatePattern), 450, 700},
  };
  for (const UpdateCase& c : cases) CheckUpdate(c, false);
}

// The program's back buffer is the letterboxed display's, 1280 x 768, while the scene's pictures
// are 800 x 600. The cross-fades blend through BlendBlt and MaskBlend, which refuse a background
// of another size than the destination, so Cross, MaskCross, ImageCross and ImageBlind (and the
// game start's own fade) hold the old picture and then jump to the new one; CUpdateCircle and
// CUpdateWater refuse to start on a destination of another size than their tables, so Waip,
// Circle and Water show no transition at all.
TEST(ScriptSnippetsEffect, TransitionsDrawOnTheLetterboxedBackBuffer) {
  const UpdateCase cases[] = {
      {"<Update Cross,600>", typeid(CUpdateCross), 450, 700},
      {"<Update MaskCross,600,rule.bmp>", typeid(CUpdateMaskCross), 450, 700},
      {"<Update ImageCross,600,rule.bmp>", typeid(CUpdateImageCross), 450, 700},
      {"<Update ImageBlind,600,small.bmp>", typeid(CUpdateImageBlind), 450, 700},
      {"<Update Waip,600>", typeid(CUpdateCircle), 450, 700},
      {"<Update Circle,600>", typeid(CUpdateCircle), 450, 1000},
      // Always three seconds, whatever the script says, which the 256-step timing ends at 2805.
      {"<Update Water,100>", typeid(CUpdateWater), 2805 - 34, 2805 + 100},
  };
  for (const UpdateCase& c : cases) CheckUpdate(c, true);
}

TEST(ScriptSnippetsEffect, AnUnknownKindAndSkipModeShowTheSceneWithoutATransition) {
  struct Case {
    const char* update;
    bool skip;
  };
  for (const Case& c : {Case{"<Update Unknown,1000>", false}, Case{"<Update Cross,1000>", true},
                        Case{"<Update MaskCross,1000,missing.bmp>", false}}) {
    PlayUpdate(c.update, c.skip, [](CGameApp& app, const UpdateWatch& w) {
      EXPECT_FALSE(w.leftList);
      EXPECT_EQ(Game(app).GetLastTransition(), nullptr);
      // Step 2: the frame ends at the Update and the script goes on in the next one.
      ASSERT_NE(w.textA, 0);
      EXPECT_EQ(w.textAB, w.textA + 1);
    });
  }
}

TEST(ScriptSnippetsEffect, TheLetterboxComesAtOnceAndGoesTenLevelsADrawnFrame) {
  std::vector<int> levels;
  bool fullSeen = false;
  snippet::Game game(
      Files("<TW 1200>\r\n<ImageLoad 0,bg.bmp,0,0>\r\n<Update Cross,100>\r\n<RkoScope ON,ON>\r\n"
            "<TW 300>\r\n<RkoScope OFF>\r\n<Mov done,1>\r\n<TW 1500>\r\n<KW>\r\n"));
  ASSERT_TRUE(game.IsWritten());
  snippet::Run run;
  run.frames = 120;
  run.frame = [&](CGameApp& app, int) {
    CGameMain& main = Game(app);
    if (main.IsLetterboxOn() && main.GetLetterboxLevel() == CGameMain::kLetterboxFull) {
      // Both bars over the scene; the scene between them.
      fullSeen = fullSeen || (snippet::BackPixel(app, 400, CGameMain::kLetterboxTop - 5) == 0 &&
                              snippet::BackPixel(app, 400, 600 - CGameMain::kLetterboxBottom + 5) == 0 &&
                              snippet::BackPixel(app, 400, 300) == snippet::Rgb(kBg));
    }
    if (Done(app)) levels.push_back(main.GetLetterboxLevel());
    return true;
  };
  run.check = [&](CGameApp& app) {
    EXPECT_TRUE(fullSeen);
    ASSERT_GT(levels.size(), 30u);
    // From the full level down by ten a frame to nothing.
    EXPECT_LE(levels.front(), CGameMain::kLetterboxFull);
    for (size_t i = 1; i < levels.size(); ++i) {
      if (levels[i - 1] == 0) {
        EXPECT_EQ(levels[i], 0);
      } else {
        EXPECT_EQ(levels[i], std::max(levels[i - 1] - CGameMain::kLetterboxStep, 0)) << i;
      }
    }
    EXPECT_EQ(levels.back(), 0);
    EXPECT_EQ(snippet::BackPixel(app, 400, CGameMain::kLetterboxTop - 5), snippet::Rgb(kBg));
    EXPECT_EQ(snippet::BackPixel(app, 400, 600 - CGameMain::kLetterboxBottom + 5), snippet::Rgb(kBg));
  };
  EXPECT_TRUE(game.Play(run));
}

TEST(ScriptSnippetsEffect, WeatherRunsOverTheSceneUntilSwitchedOffAndKeepsItsValues) {
  struct Case {
    const char* name;
    std::string on, off;
    std::function<CEasyWeather&(CGameMain&)> task;
    std::function<int(CGameMain&)> power;
  };
  const Case cases[] = {
      {"rain", "<EasyRainPow 500>\r\n<EasyRain ON,Now>", "<EasyRain OFF>",
       [](CGameMain& m) -> CEasyWeather& { return m.GetRain(); },
       [](CGameMain& m) { return m.GetWeatherRecord().rain.power; }},
      {"snow", "<EasySnowPow 400>\r\n<EasySnow ON,Now>", "<EasySnow OFF>",
       [](CGameMain& m) -> CEasyWeather& { return m.GetSnow(); },
       [](CGameMain& m) { return m.GetWeatherRecord().snow.power; }},
      {"leaves", "<EasyLeafPow 300>\r\n<EasyLeaf ON,Now>", "<EasyLeaf OFF>",
       [](CGameMain& m) -> CEasyWeather& { return m.GetLeaves(); },
       [](CGameMain& m) { return m.GetWeatherRecord().leaves.power; }},
  };
  const int powers[] = {500, 400, 300};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int power = powers[k++];
    bool sawWeather = false;
    snippet::Game game(Files("<TW 1200>\r\n<ImageLoad 0,bg.bmp,0,0>\r\n<Update Cross,100>\r\n" + c.on +
                             "\r\n<TW 500>\r\n" + c.off + "\r\n<Mov done,1>\r\n<TW 300>\r\n<KW>\r\n"));
    ASSERT_TRUE(game.IsWritten());
    snippet::Run run;
    run.frames = 120;
    run.frame = [&](CGameApp& app, int) {
      CGameMain& main = Game(app);
      CEasyWeather& task = c.task(main);
      if (!Done(app) && app.GetTaskList().Contains(&task)) {
        EXPECT_EQ(task.GetCount(), power);
        EXPECT_EQ(task.IsVisible(), 1);
        sawWeather = sawWeather || AnyPixelOtherThan(app, snippet::Rgb(kBg));
      }
      return true;
    };
    run.check = [&](CGameApp& app) {
      CGameMain& main = Game(app);
      EXPECT_TRUE(sawWeather);
      EXPECT_FALSE(app.GetTaskList().Contains(&c.task(main)));
      EXPECT_EQ(c.power(main), power);
      EXPECT_FALSE(AnyPixelOtherThan(app, snippet::Rgb(kBg)));
    };
    EXPECT_TRUE(game.Play(run));
  }
}

}  // namespace
