// Message-window and wait commands as a player meets them: each snippet is the script a game
// starts at, run through the program's own frames; the window's text, the waits' times, the
// backlog and the frames drawn are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "framework/image/MmxFlag.h"
#include "framework/testing/BlitReference.h"
#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/testing/ScriptSnippetGame.h"
#include "game/testing/WindowTextString.h"
#include "platform/base/Cp932.h"
#include "platform/mm/Time.h"

namespace {

std::string Sj(const char* text) { return text; }

constexpr picture_test::Rgb kBg{40, 40, 40};
constexpr picture_test::Rgb kWindow{0, 0, 250};
constexpr picture_test::Rgb kFace{250, 250, 0};

snippet::GameFiles Files(const std::string& script) {
  snippet::GameFiles files;
  files.scripts = {{"main.txt", GameArchiveFixture::ToBytes(script)}};
  files.pictures = {{"bg.bmp", snippet::Flat(800, 600, kBg)},
                    {"win.bmp", snippet::Flat(800, 200, kWindow)},
                    {"face.bmp", snippet::Flat(100, 120, kFace)}};
  files.variables =
      "type,name,value,min,max\r\nINT,money,1234567,-2147483648,2147483647\r\n"
      "INT,neg,-5,-100,100\r\nINT,hp,30,0,999\r\nINT,done,0,0,1\r\n";
  return files;
}

// The window picture over the scene by the window opacity, as the blitter's road in use blends.
int WindowBlend(int d, int s, int opacity) {
  const int weight = std::min(255, opacity + (opacity > 0 ? 1 : 0));
  return GetMmxAvailable() ? blit_reference::Group(d, s, weight) : blit_reference::Table(d, s, weight);
}

CGameMain& Game(CGameApp& app) { return app.GetGameMain(); }
std::string Shown(CGameApp& app) { return WindowTextString(Game(app).GetWindowText(0)); }
int Done(CGameApp& app) { return app.GetVariableManager().GetNumber("done"); }

struct Case {
  const char* name;
  std::string script;
  bool skip;
  std::function<bool(CGameApp&, int)> frame;
  std::function<void(CGameApp&)> check;
  std::function<void(CGameApp&)> start = nullptr;
};

void Play(const Case& c) {
  SCOPED_TRACE(c.name);
  snippet::Game game(Files(c.script));
  ASSERT_TRUE(game.IsWritten());
  snippet::Run run;
  run.skip = c.skip;
  run.start = c.start;
  run.frame = c.frame;
  run.check = c.check;
  EXPECT_TRUE(game.Play(run));
}

// The x extent of the back buffer's pixels of exactly one colour: {min, max}, {INT_MAX, -1}
// when there is none.
std::pair<int, int> Extent(CGameApp& app, uint32_t colour) {
  std::pair<int, int> out{INT_MAX, -1};
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (snippet::BackPixel(app, x, y) == colour) {
        out.first = std::min(out.first, x);
        out.second = std::max(out.second, x);
      }
    }
  }
  return out;
}

TEST(ScriptSnippetsWindow, TextCommandsPutTheirTextInTheWindow) {
  const Case cases[] = {
      // The glyphs of a window are drawn black on a white edge whatever the cells' colours (the
      // drawing keeps the colour for the save screen's texts): on the screen each cell shows
      // ink, and no pixel takes the red of the cells.
      {"the text between the colour tags is red, what follows the window's default",
       "<ImageLoad 0,bg.bmp,0,0>\r\n<Update Cross,100>\r\n"
       "<WinDefFontColor 0,255,0>gg<WinFontColor 255,0,0>RR</WinFontColor>gg<KW>\r\n",
       false, nullptr,
       [](CGameApp& app) {
         ASSERT_EQ(Shown(app), "ggRRgg");
         const WindowTextState* text = Game(app).GetWindowText(0);
         for (int i = 0; i < 6; ++i) {
           const bool red = i == 2 || i == 3;
           EXPECT_EQ(text->cells[i].red, red ? 255 : 0) << i;
           EXPECT_EQ(text->cells[i].green, red ? 0 : 255) << i;
           EXPECT_EQ(text->cells[i].blue, 0) << i;
         }
         const WindowFields fields = window_fields::Read(*text);
         for (int i = 0; i < 6; ++i) {
           const int left = fields.x + fields.style.originX + text->cells[i].x;
           const int right =
               i < 5 ? fields.x + fields.style.originX + text->cells[i + 1].x : left + text->cells[i].size / 2;
           int ink = 0;
           for (int y = 0; y < 100; ++y) {
             for (int x = left; x < right; ++x) ink += snippet::BackPixel(app, x, y) != snippet::Rgb(kBg);
           }
           EXPECT_GT(ink, 5) << i;
         }
         EXPECT_EQ(Extent(app, 0xFF0000u).second, -1);
         EXPECT_EQ(Extent(app, 0x00FF00u).second, -1);
       }},
      {"a number in full-width digits with commas", "<WinNumber money,Full,Comma><KW>\r\n", false, nullptr,
       [](CGameApp& app) { EXPECT_EQ(Shown(app), Sj(u8"１，２３４，５６７"_sj)); }},
      {"a negative number without options", "<WinNumber neg><KW>\r\n", false, nullptr,
       [](CGameApp& app) { EXPECT_EQ(Shown(app), "-5"); }},
      {"a number variable as a string", "hp <WinString hp><KW>\r\n", false, nullptr,
       [](CGameApp& app) { EXPECT_EQ(Shown(app), "hp 30"); }},
  };
  for (const Case& c : cases) Play(c);
}

TEST(ScriptSnippetsWindow, TimedWaitsHoldTheScriptForTheirTime) {
  struct Timing {
    const char* wait;
    DWORD least, most;  // from the first text on screen to the second
  };
  // 500 ms on the clock, seen at the frames' 33 ms grain; 0 ends the frame only: the text
  // after it comes with the next frame.
  for (const Timing t : {Timing{"<TW 500>", 500, 500 + 34}, Timing{"<TW 0>", 1, 34}}) {
    DWORD first = 0, second = 0;
    const Case c{t.wait, std::string("a") + t.wait + "b<KW>\r\n", false,
                 [&](CGameApp& app, int) {
                   const std::string shown = Shown(app);
                   if (!first && shown == "a") first = timeGetTime();
                   if (!second && shown == "ab") second = timeGetTime();
                   return second == 0;
                 },
                 [&](CGameApp& app) {
                   ASSERT_NE(first, 0u);
                   ASSERT_NE(second, 0u);
                   EXPECT_GE(second - first, t.least);
                   EXPECT_LE(second - first, t.most);
                   EXPECT_EQ(Game(app).IsClickWait(), 1);
                 }};
    Play(c);
  }
}

TEST(ScriptSnippetsWindow, ClearingFramesAndTheFace) {
  const Case cases[] = {
      {"clearing an empty window adds no backlog entry", "<WinClear>\r\n<Mov done,1>\r\n<KW>\r\n", false, nullptr,
       [](CGameApp& app) {
         EXPECT_EQ(Done(app), 1);
         EXPECT_EQ(Game(app).GetBacklog().count, 0);
       }},
      {"clearing a window with text moves it to the backlog", "said<WinClear>\r\n<Mov done,1>\r\n<KW>\r\n", false,
       nullptr,
       [](CGameApp& app) {
         EXPECT_EQ(Done(app), 1);
         ASSERT_EQ(Game(app).GetBacklog().count, 1);
         const CGameMain::BacklogRing& ring = Game(app).GetBacklog();
         EXPECT_EQ(WindowTextString(&ring.entry[ring.Slot(0)]), "said");
         EXPECT_EQ(Shown(app), "");
       }},
      {"in skip mode the frame shows at once and the script goes on",
       "<ImageLoad 0,bg.bmp,0,0>\r\n<Update Cross,100>\r\n<WinImage win.bmp>\r\n<WinPos 0,400>\r\n"
       "<WinFrame ON,ON>\r\n<Mov done,1>\r\n<KW>\r\n",
       true, nullptr,
       [](CGameApp& app) {
         EXPECT_EQ(Done(app), 1);
         const WindowFields fields = window_fields::Read(*Game(app).GetWindowText(0));
         EXPECT_EQ(fields.style.frameOff, 0);
         // The window picture over the background at the window opacity; above it the scene.
         const int a = Game(app).GetSetting(CGameMain::kSettingWindowOpacity);
         const uint32_t blended = static_cast<uint32_t>(WindowBlend(kBg.r, kWindow.r, a)) << 16 |
                                  static_cast<uint32_t>(WindowBlend(kBg.g, kWindow.g, a)) << 8 |
                                  static_cast<uint32_t>(WindowBlend(kBg.b, kWindow.b, a));
         EXPECT_EQ(snippet::BackPixel(app, 700, 590), blended);
         EXPECT_EQ(snippet::BackPixel(app, 700, 390), snippet::Rgb(kBg));
       }},
  };
  for (const Case& c : cases) Play(c);
}

TEST(ScriptSnippetsWindow, FaceWithoutAnArgumentRemovesTheFace) {
  bool faceSeen = false;
  const Case c{"face on, then off",
               "<ImageLoad 0,bg.bmp,0,0>\r\n<Update Cross,100>\r\n<Face face.bmp>\r\n<TW 300>\r\n<Face>\r\n"
               "<Mov done,1>\r\n<KW>\r\n",
               false,
               [&](CGameApp& app, int) {
                 if (!Done(app) && snippet::BackPixel(app, 5, 595) == snippet::Rgb(kFace)) faceSeen = true;
                 return true;
               },
               [&](CGameApp& app) {
                 EXPECT_TRUE(faceSeen);
                 EXPECT_EQ(Done(app), 1);
                 EXPECT_STREQ(Game(app).GetFacePicture(), "");
                 EXPECT_EQ(snippet::BackPixel(app, 5, 595), snippet::Rgb(kBg));
               },
               [](CGameApp& app) { Game(app).SetSetting(CGameMain::kSettingFaceShown, 1); }};
  Play(c);
}

}  // namespace
