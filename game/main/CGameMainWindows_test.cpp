/*
 * Drives the message windows of CGameMain through whole draws and checks the result in pixels,
 * style fields or the text layout. Each test, or each case of a table, opens a fresh SceneApp, so
 * the reveal counter, the hidden flag and the window styles never carry over. Window state is
 * changed by reading a copy of the fields, editing it and writing it back. One DrawWindow call
 * counts as one frame: it spends a pending fade and moves the text reveal on, so the number and
 * order of draws matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/main/CGameMain.h"
#include "game/main/WindowFields.h"
#include "game/testing/SceneTestApp.h"
#include "platform/base/Cp932.h"
#include "platform/gdi/Gdi.h"
#include "scene/text/CFontDIB.h"
#include "scene/text/CTextRenderer.h"

namespace {

using scene_test::Pixel;
using scene_test::SceneApp;

// The frame is only 10 by 10, so at the origin it cannot touch the pixels checked around the
// plate. The same size gives the text area expected in the style test.
scene_test::Members Pictures() {
  return {{"adv_win.bmp", picture_test::Bmp24(10, 10, [](int, int) { return picture_test::Rgb{0, 0, 255}; })}};
}

std::unique_ptr<SceneApp> Open() {
  auto app = std::make_unique<SceneApp>(8888, Pictures());
  return app;
}

// Returns a copy: edits reach the window only through SetFields.
WindowFields Fields(CGameMain& main, int window) { return window_fields::Read(*main.GetWindowText(window)); }

void SetFields(CGameMain& main, int window, const WindowFields& fields) {
  window_fields::Write(fields, main.GetWindowText(window));
}

// A framed window 0 at (0, 0) whose plate surface is wholly white and opaque.
void PrepareWindowZero(CGameMain& main, const char* speaker) {
  WindowFields f = Fields(main, 0);
  f.style.frameOff = 0;
  f.style.fade = 0;
  SetFields(main, 0, f);
  WindowTextState* text = main.GetWindowText(0);
  std::memset(text->speaker, 0, sizeof text->speaker);
  // The buffer was zeroed and the last byte is left alone, so a long name is cut but still
  // terminated.
  std::strncpy(text->speaker, speaker, sizeof text->speaker - 1);
  CDirectDrawSurface* plate = main.GetSurface(CGameMain::kNamePlateSurface);
  plate->Clear(255, 255, 255);
  plate->GetAlphaPlane()->Fill(255);
}

TEST(GameWindows, TheNamePlateSitsByTheWindowTypeAndOnlyOverAShownFrame) {
  struct Case {
    const char* name;
    int type;
    int frameOff;
    int hidden;
    int plate;  // 1: the plate is drawn
    int x, y;
  };
  const Case cases[] = {
      {"type 0", 0, 0, 0, 1, 140, 462},  {"type 1", 1, 0, 0, 1, 40, 516},
      {"no frame", 0, 1, 0, 0, 140, 462}, {"hidden", 1, 0, 1, 0, 40, 516},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = Open();
    ASSERT_TRUE(app->IsOpen());
    CGameMain& main = app->Main();
    // DrawWindow shows the plate only when the window has a frame picture, so without one the
    // plate cases would fail for the wrong reason.
    ASSERT_NE(main.GetWindowSurface(0)->image.GetSurface(), nullptr) << "adv_win.bmp is window 0's frame";
    PrepareWindowZero(main, "Ren");
    WindowFields f = Fields(main, 0);
    f.style.frameOff = c.frameOff;
    SetFields(main, 0, f);
    main.SetWindowType(c.type);
    if (c.hidden) main.SetWindowHidden(1);
    // The hide's own frame fades; the one after shows the hidden state.
    auto target = SceneApp::Make(800, 600, 0, 0, 0);
    main.DrawWindow(target.get(), 0);
    // In the hidden case the first draw has a fade of 255 and still puts the plate on the target
    // at full opacity, so that picture is wiped before the draw under test.
    target->Clear(0, 0, 0);
    ASSERT_EQ(main.DrawWindow(target.get(), 0), 1);
    const uint32_t white = c.plate ? 0xFFFFFFu : 0u;
    EXPECT_EQ(Pixel(*target, c.x, c.y), white);
    // DrawWindow asks for 296 by 42 pixels, yet the plate ends after 256 by 36: offsets 255 and 35
    // are still white, 256 and 36 are not.
    EXPECT_EQ(Pixel(*target, c.x + 255, c.y + 35), white);
    EXPECT_EQ(Pixel(*target, c.x - 1, c.y), 0u);
    EXPECT_EQ(Pixel(*target, c.x, c.y - 1), 0u);
    EXPECT_EQ(Pixel(*target, c.x + 256, c.y), 0u);
    EXPECT_EQ(Pixel(*target, c.x, c.y + 36), 0u);
    // Only window 0 carries a plate.
    target->Clear(0, 0, 0);
    std::strcpy(main.GetWindowText(1)->speaker, "Ren");
    main.DrawWindow(target.get(), 1);
    EXPECT_EQ(Pixel(*target, 140, 462), 0u);
    EXPECT_EQ(Pixel(*target, 40, 516), 0u);
  }
}

TEST(GameWindows, TheTextRevealFollowsTheSpeedSignedAtNine) {
  struct Case {
    int speed;
    int frames;
    int revealed;
  };
  // A cell starts when the frame counter passes 8 - speed, and the counter then returns to 0.
  // Speed 0 needs 9 frames a cell, so 8 frames start none and 18 start two; speed 4 needs 5, so 10
  // frames start two. Speeds 8 and 9 start one each frame, and 10 shows the whole line at once. In
  // the last case 25 frames stop at 20, the end of the line.
  const Case cases[] = {
      {10, 1, 20}, {0, 8, 0}, {0, 9, 1}, {0, 18, 2}, {4, 10, 2}, {8, 5, 5}, {9, 5, 5}, {9, 25, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.speed) + ", " + std::to_string(c.frames) + " frames");
    auto app = Open();
    ASSERT_TRUE(app->IsOpen());
    CGameMain& main = app->Main();
    WindowTextState* text = main.GetWindowText(0);
    const std::string line(20, 'a');
    main.GetMessageLayout().AddString(text, line.data(), line.size());
    ASSERT_EQ(text->count, 20);
    main.SetSetting(CGameMain::kSettingTextSpeed, c.speed);
    auto target = SceneApp::Make(800, 600, 0, 0, 0);
    for (int i = 0; i < c.frames; ++i) main.DrawWindow(target.get(), 0);
    EXPECT_EQ(text->revealIndex, c.revealed);
    // Each started cell fades in over its own steps: the first started one is furthest on.
    if (c.revealed > 1 && c.revealed < 20) {
      // Needs two started cells; with one, both indexes would name cell 0.
      EXPECT_GT(text->cells[0].fade, text->cells[c.revealed - 1].fade);
    }
    // Once all 20 cells are revealed there is no next cell to look at.
    if (c.revealed < 20) {
      EXPECT_EQ(text->cells[c.revealed].fade, 0);
    }
  }
}

TEST(GameWindows, HidingFadesTheFramedWindowsForOneFrame) {
  auto app = Open();
  ASSERT_TRUE(app->IsOpen());
  CGameMain& main = app->Main();
  // Turns the frame off on every window, so that window 1 is the only one framed below.
  main.ResetWindowStyles();
  WindowFields framed = Fields(main, 1);
  framed.style.frameOff = 0;
  SetFields(main, 1, framed);
  main.SetWindowHidden(1);
  EXPECT_EQ(main.IsWindowHidden(), 1);
  EXPECT_EQ(Fields(main, 0).style.fade, 0) << "a window without its frame does not fade";
  EXPECT_EQ(Fields(main, 1).style.fade, 255);
  auto target = SceneApp::Make(800, 600, 0, 0, 0);
  // Drawing uses the fade for this one frame and writes it back as 0.
  main.DrawWindows(target.get());
  EXPECT_EQ(Fields(main, 1).style.fade, 0);
  // Showing sets the same fade as hiding: SetWindowHidden gives 255 to each framed window whatever
  // the flag.
  main.SetWindowHidden(0);
  EXPECT_EQ(main.IsWindowHidden(), 0);
  EXPECT_EQ(Fields(main, 1).style.fade, 255);
}

TEST(GameWindows, ResettingAStyleTakesTheDefaultColourAndKeepsThePlace) {
  auto app = Open();
  ASSERT_TRUE(app->IsOpen());
  CGameMain& main = app->Main();
  WindowFields f = Fields(main, 2);
  std::strcpy(f.style.picture, "win.bmp");
  f.style.frameOff = 0;
  f.style.sizes[0] = 31;
  f.style.sizes[3] = 7;
  f.style.vertical = 1;
  f.style.alignment = 2;
  f.style.originX = 12;
  f.style.originY = 14;
  f.x = 5;
  SetFields(main, 2, f);
  // Red is the low byte, so this splits into red 0x11, green 0x22 and blue 0x33.
  main.SetSetting(CGameMain::kSettingTextColour, 0x00332211);
  main.ResetWindowStyle(2);
  const WindowFields r = Fields(main, 2);
  EXPECT_STREQ(r.style.picture, "");
  EXPECT_EQ(r.style.frameOff, 1);
  EXPECT_EQ(r.style.red, 0x11);
  EXPECT_EQ(r.style.green, 0x22);
  EXPECT_EQ(r.style.blue, 0x33);
  EXPECT_EQ(r.style.red2, 0x11);
  EXPECT_EQ(r.style.blue2, 0x33);
  for (int size : r.style.sizes) EXPECT_EQ(size, 20);
  EXPECT_EQ(r.style.vertical, 0);
  EXPECT_EQ(r.style.alignment, 0);
  // The origin and the position are not part of the reset and keep the values set above.
  EXPECT_EQ(r.style.originX, 12);
  EXPECT_EQ(r.style.originY, 14);
  EXPECT_EQ(r.x, 5);

  // Applying it gives the layout the size, colour and the area inside window 0's frame.
  f = Fields(main, 0);
  f.style.sizes[0] = 24;
  f.style.originX = 2;
  f.style.originY = 3;
  f.style.alignment = 1;
  f.style.red = 9;
  SetFields(main, 0, f);
  // ApplyWindowStyle takes colour and size from the window it is given, but measures the text area
  // from the current window, so the two must agree here.
  main.SetCurrentWindow(0);
  ASSERT_EQ(main.ApplyWindowStyle(0), 1);
  EXPECT_EQ(main.GetMessageLayout().GetFontSize(), 24);
  EXPECT_EQ(main.GetMessageLayout().GetRed(), 9);
  EXPECT_EQ(main.GetMessageLayout().GetOriginX(), 2);
  EXPECT_EQ(main.GetMessageLayout().GetAlign(), 1);
  // The origin is taken off both sides of the width, 10 - 2 * 2 = 6, but only once off the height,
  // 10 - 3 = 7.
  EXPECT_EQ(main.GetMessageLayout().GetAreaWidth(), 10 - 4);
  EXPECT_EQ(main.GetMessageLayout().GetAreaHeight(), 10 - 3);
  EXPECT_EQ(main.ApplyWindowStyle(3), 0);
  EXPECT_EQ(main.GetWindowSurface(3), nullptr);
  // -1 stands for the current window, which was set to 0 above.
  EXPECT_EQ(main.GetWindowSurface(-1), main.GetWindowSurface(0));
}

bool IpaFontsInstalled() {
  bool found = false;
  EnumFontFamiliesA(
      nullptr, nullptr,
      [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data) -> int {
        // The callback captures nothing, as a plain function pointer is needed, so the answer goes
        // out through the LPARAM. Returning 1 keeps the enumeration going.
        if (std::string(lf->lfFaceName) == u8"ＭＳ ゴシック"_sj) *reinterpret_cast<bool*>(data) = true;
        return 1;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The rightmost column of the plate with any ink, -1 for none.
int RightmostInk(CDirectDrawSurface* plate) {
  // Looks at the alpha plane, which DrawNamePlate fills with 0 before drawing, so any other value
  // comes from the latest name.
  int right = -1;
  for (int y = 0; y < plate->GetHeight(); ++y) {
    const BYTE* row = plate->GetAlphaPlane()->GetRow(y);
    for (int x = 0; x < plate->GetWidth(); ++x) {
      if (row[x] != 0 && x > right) right = x;
    }
  }
  return right;
}

std::string Sj(const char* text) { return text; }

TEST(GameWindows, ThePlateTextStepsByCharacterAndAOneByteNameDrawsNone) {
  if (!IpaFontsInstalled()) GTEST_SKIP() << "the IPA fonts are not installed";
  auto app = Open();
  ASSERT_TRUE(app->IsOpen());
  CGameMain& main = app->Main();
  CTextRenderer styled;
  ASSERT_EQ(styled.Init(nullptr), 1);
  CFontDIB edged;
  ASSERT_EQ(edged.Create(), 1);
  main.GetMessageLayout().SetRenderers(&styled, &edged);
  main.GetMessageLayout().SetFontName(u8"ＭＳ ゴシック"_sj);
  CDirectDrawSurface* plate = main.GetSurface(CGameMain::kNamePlateSurface);

  // A name under two bytes is remembered but not drawn, and the plate is still cleared.
  main.DrawNamePlate("A");
  EXPECT_EQ(RightmostInk(plate), -1);
  EXPECT_EQ(main.GetNamePlateText(), "A");
  main.DrawNamePlate(Sj(u8"ああ"_sj).c_str());
  const int wide = RightmostInk(plate);
  // The second character starts at x 22, one full-width step in, so its ink must reach beyond
  // that.
  ASSERT_GT(wide, 22);
  // A single-byte character takes half a step: the same last character lands 11 further left.
  main.DrawNamePlate(Sj(u8"Aあ"_sj).c_str());
  EXPECT_EQ(RightmostInk(plate), wide - 11);
  main.DrawNamePlate(Sj(u8"【Ren】"_sj).c_str());
  // The closing bracket starts at 22 + 3 * 11 = 55, after one full step and three half steps.
  EXPECT_GT(RightmostInk(plate), 22 + 3 * 11);
  // Both renderers are locals that are destroyed before app, so the layout must let go of them
  // first.
  main.GetMessageLayout().SetRenderers(nullptr, nullptr);
}

}  // namespace
