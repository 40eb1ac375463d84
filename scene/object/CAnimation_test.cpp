// Sprite animations played from hand-built definitions over a memory loader: durations, loop
// counts, skipped frames, the two blits and a definition that reaches outside its sheet.
#include "scene/object/CAnimation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "scene/object/AnimationDefinitionLayout.h"
#include "scene/object/CSurfaceBank.h"
#include "scene/testing/ObjectTestWorld.h"

namespace {

using object_test::Pixel;

// File contents are made with Write, so these tests also rely on the layout's round trip.
std::vector<BYTE> Bytes(const AnimationDefinition& d) {
  std::vector<BYTE> b(animation_definition_layout::kSize);
  animation_definition_layout::Write(d, b.data());
  return b;
}

// Frames 0..3 of width 32 (each a 8-pixel wide column of the sheet), duration 2.
AnimationDefinition FourFrames(int loopCount) {
  AnimationDefinition d;
  // Frames 4..39 keep width 0, so each pass ends when the search runs off the table after frame 3.
  for (int i = 0; i < 4; ++i) d.frames[i] = AnimationFrame{i * 8, 0, 8, 4, 0, 0, 2};
  d.loopCount = loopCount;
  std::strcpy(d.sheetName, "sheet.png");
  return d;
}

class CAnimationTest : public object_test::World {
 protected:
  void SetUp() override {
    // The base class prepares its world first; the picture is added on top of it.
    World::SetUp();
    // Sheet column i (8 pixels wide) is coloured 0x10 x (i + 1).
    m_loader.AddPicture("sheet.png", {32, 4, [](int x, int) { return 0x10u * static_cast<uint32_t>(x / 8 + 1); },
                                      nullptr});
  }
  // The frames shown over n draws.
  std::vector<int> Run(AnimationState& state, int n) {
    std::vector<int> shown;
    for (int i = 0; i < n; ++i) {
      // -1 stands for a draw after the animation has ended. Advance is called directly, so timing
      // is tested without a target or any pixels.
      shown.push_back(state.loaded ? state.currentFrame : -1);
      CAnimation::Advance(&state);
    }
    return shown;
  }

  // Base class members are constructed before these, so m_loader already exists when its address
  // is taken.
  CAnimation m_animation{&m_loader};
  CDirectDrawSurface m_sheet;
};

TEST_F(CAnimationTest, EachFrameShowsForDurationPlusOneDrawsAndLoopsForever) {
  m_loader.AddFile("a.ani", Bytes(FourFrames(0)));
  AnimationState state;
  ASSERT_EQ(m_animation.Load(&state, &m_sheet, "a.ani"), 1);
  EXPECT_EQ(state.loaded, 1);
  EXPECT_EQ(m_loader.reads.back(), "a.ani@3") << "from the data archive";
  EXPECT_EQ(m_loader.loads.back(), "sheet.png");
  // Duration 2 gives three draws a frame and twelve a pass, so the thirteenth entry is frame 0
  // again.
  std::vector<int> want = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0, 1};
  EXPECT_EQ(Run(state, 16), want);
  // With loop count 0 the end of a pass is not counted, so the counter cannot grow however long
  // the animation runs.
  EXPECT_EQ(state.passesDone, 0);
}

TEST_F(CAnimationTest, LoopCountOneStopsAfterTheSecondPass) {
  m_loader.AddFile("a.ani", Bytes(FourFrames(1)));
  AnimationState state;
  ASSERT_EQ(m_animation.Load(&state, &m_sheet, "a.ani"), 1);
  CDirectDrawSurface target;
  Make(target, 16, 8, 0);
  // Two passes of four frames at three draws each make 24. The 24th draw still returns 1, because
  // loaded is cleared by the advance that follows its blit; only the 25th returns 0.
  for (int draw = 0; draw < 24; ++draw) {
    EXPECT_EQ(m_animation.Draw(&state, &target, 0, 0, 1), 1) << "draw " << draw;
  }
  EXPECT_EQ(state.loaded, 0);
  EXPECT_EQ(state.passesDone, 1);
  EXPECT_EQ(m_animation.Draw(&state, &target, 0, 0, 1), 0);
}

TEST_F(CAnimationTest, FramesOfNoWidthAreSkippedAndAllFortyFramesNeverCountAPass) {
  AnimationDefinition d = FourFrames(1);
  d.frames[1].width = 0;
  d.frames[2].width = -5;
  // Duration 0 shows a frame for a single draw, so a pass is just frames 0 and 3. Two passes fill
  // four draws and the fifth finds the animation ended.
  d.frames[0].duration = 0;
  d.frames[3].duration = 0;
  m_loader.AddFile("skip.ani", Bytes(d));
  AnimationState state;
  ASSERT_EQ(m_animation.Load(&state, &m_sheet, "skip.ani"), 1);
  std::vector<int> want = {0, 3, 0, 3, -1};
  EXPECT_EQ(Run(state, 5), want);

  AnimationDefinition all;
  // Every frame has a width, so the step from 39 wraps to 0 and the search never reaches the
  // table's end. The 200 draws below go round five times without counting a pass, and loop count 1
  // does not stop them.
  for (auto& f : all.frames) f = AnimationFrame{0, 0, 1, 1, 0, 0, 0};
  all.loopCount = 1;
  m_loader.AddFile("all.ani", Bytes(all));
  ASSERT_EQ(m_animation.Load(&state, &m_sheet, "all.ani"), 1);
  Run(state, 200);
  EXPECT_EQ(state.loaded, 1);
  EXPECT_EQ(state.passesDone, 1) << "kept from the last load";
}

TEST_F(CAnimationTest, DrawBlendsByTheSheetsAlphaOrScreensForBlitModeOne) {
  // The first function gives the colour, the second the alpha: columns 0..3 are fully transparent,
  // 4..7 fully opaque.
  m_loader.AddPicture("half.png", {8, 4, [](int, int) { return 0xFFFFFFu; }, [](int x, int) {
                                     return static_cast<uint8_t>(x < 4 ? 0 : 255);
                                   }});
  AnimationDefinition d;
  d.frames[0] = AnimationFrame{0, 0, 8, 4, 0, 0, 5};
  std::strcpy(d.sheetName, "half.png");
  // Written while blitMode is still 0; the same definition then becomes the screen variant by
  // changing that one field.
  m_loader.AddFile("alpha.ani", Bytes(d));
  d.blitMode = 1;
  m_loader.AddFile("screen.ani", Bytes(d));

  AnimationState state;
  CDirectDrawSurface target;
  Make(target, 20, 10, 0x404040);
  ASSERT_EQ(m_animation.Load(&state, &m_sheet, "alpha.ani"), 1);
  state.tick = 0;
  // Drawn at x 2, the transparent columns land on 2..5 and the opaque ones on 6..9, so the probes
  // at 3, 7 and 10 hit one half each and the first pixel outside.
  EXPECT_EQ(m_animation.Draw(&state, &target, 2, 3, 0), 1);
  EXPECT_EQ(state.tick, 0) << "no advance asked";
  EXPECT_EQ(Pixel(target, 3, 3), 0x404040u) << "transparent half";
  EXPECT_EQ(Pixel(target, 7, 3), 0xFFFFFFu) << "opaque half";
  EXPECT_EQ(Pixel(target, 10, 3), 0x404040u) << "right of the frame";

  ASSERT_EQ(m_animation.Load(&state, &m_sheet, "screen.ani"), 1);
  Make(target, 20, 10, 0x404040);
  // Replaces the picture by a plain grey one. The sheet still holds the old pixels, so the
  // animation has to be loaded once more before it is drawn.
  m_loader.AddPicture("half.png", {8, 4, [](int, int) { return 0x808080u; }, nullptr});
  ASSERT_EQ(m_animation.Load(&state, &m_sheet, "screen.ani"), 1);
  EXPECT_EQ(m_animation.Draw(&state, &target, 0, 0, 1), 1);
  // Duration is 5, so one advance only raises the tick and the frame stays.
  EXPECT_EQ(state.tick, 1);
  // Screen: 255 - (255 - 0x40)(255 - 0x80) / 255 = 160.
  uint32_t got = Pixel(target, 1, 1) & 0xFF;
  // The exact value is 255 - 191 * 127 / 255 = 159.87; the tolerance of 1 leaves room for how the
  // blend rounds.
  EXPECT_NEAR(static_cast<int>(got), 160, 1);
}

TEST_F(CAnimationTest, AnUnterminatedNameAndFramesPastTheSheetAreDrawnInsideTheSheet) {
  AnimationDefinition d;
  // Partly left of and below the sheet, wholly right of it, and past the int range.
  d.frames[0] = AnimationFrame{-4, 2, 12, 100, 0, 0, 0};
  // Starts at column 40 while the sheet ends at 32: the left edge is past the right one and
  // nothing is drawn.
  d.frames[1] = AnimationFrame{40, 0, 8, 4, 0, 0, 0};
  // Position plus size overflows an int here, so this frame depends on the 64-bit sums in Draw.
  d.frames[2] = AnimationFrame{INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, 0, 0, 0};
  std::vector<BYTE> bytes = Bytes(d);
  // The name is overwritten in the file bytes, after Write, so that the loader meets a field with
  // no terminator at all.
  std::memset(&bytes[animation_definition_layout::kSheetName], 'b', 260);
  std::string longName(259, 'b');
  m_loader.AddPicture(longName, {32, 4, [](int x, int) { return 0x10u * static_cast<uint32_t>(x / 8 + 1); },
                                 nullptr});
  m_loader.AddFile("wild.ani", bytes);
  AnimationState state;
  ASSERT_EQ(m_animation.Load(&state, &m_sheet, "wild.ani"), 1);
  EXPECT_EQ(m_loader.loads.back(), longName) << "the name is cut at its field's end";
  CDirectDrawSurface target;
  Make(target, 20, 10, 0x000001);
  EXPECT_EQ(m_animation.Draw(&state, &target, 4, 0, 1), 1);
  // Sheet columns 0..7 at target x 8..15 (the four columns left of the sheet cut away), rows
  // 2..3 of the sheet (the rest of the frame lies below it) at rows 0..1.
  EXPECT_EQ(Pixel(target, 7, 0), 0x000001u);
  EXPECT_EQ(Pixel(target, 8, 0), 0x10u);
  EXPECT_EQ(Pixel(target, 15, 1), 0x10u);
  EXPECT_EQ(Pixel(target, 16, 1), 0x000001u);
  EXPECT_EQ(Pixel(target, 8, 2), 0x000001u);
  Make(target, 20, 10, 0x000001);
  // The draw above already left frame 0, so these two show frames 1 and 2. Both return 1 although
  // no pixel changes: a frame outside the sheet is no failure.
  EXPECT_EQ(m_animation.Draw(&state, &target, 0, 0, 1), 1);
  EXPECT_EQ(m_animation.Draw(&state, &target, 0, 0, 1), 1);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(Pixel(target, x, y), 0x000001u) << x << ", " << y;
  }
}

TEST_F(CAnimationTest, FailuresResetAndClear) {
  AnimationState state;
  // Set by hand to values that Load has to leave alone even when it fails.
  state.passesDone = 2;
  state.x = 5;
  EXPECT_EQ(m_animation.Load(&state, &m_sheet, "missing.ani"), 0);
  EXPECT_EQ(state.loaded, 0);
  EXPECT_EQ(state.x, 5);
  EXPECT_EQ(state.passesDone, 2);

  AnimationDefinition d = FourFrames(0);
  std::strcpy(d.sheetName, "nosheet.png");
  m_loader.AddFile("nosheet.ani", Bytes(d));
  ASSERT_EQ(m_animation.Load(&state, &m_sheet, "nosheet.ani"), 1);
  EXPECT_EQ(state.loaded, 1) << "a missing sheet still loads";
  CDirectDrawSurface target;
  Make(target, 8, 8, 0x123456);
  // The draw counts as done and returns 1, yet the target keeps its colour because the sheet has
  // no picture to copy from.
  EXPECT_EQ(m_animation.Draw(&state, &target, 0, 0, 1), 1);
  EXPECT_EQ(Pixel(target, 0, 0), 0x123456u);

  m_loader.AddFile("a.ani", Bytes(FourFrames(0)));
  ASSERT_EQ(m_animation.Load(&state, &m_sheet, "a.ani"), 1);
  // Seven advances at three per frame end on frame 2 with tick 1, so both fields are nonzero
  // before Reset puts them back.
  Run(state, 7);
  EXPECT_EQ(CAnimation::Reset(&state), 1);
  EXPECT_EQ(state.currentFrame, 0);
  EXPECT_EQ(state.tick, 0);
  EXPECT_EQ(state.loaded, 1);
  EXPECT_EQ(CAnimation::Clear(&state, &m_sheet), 0);
  EXPECT_EQ(state.loaded, 0);
  // Frame 0 had width 8, so the 0 shows that Clear wipes the definition and not just the loaded
  // flag.
  EXPECT_EQ(state.definition.frames[0].width, 0);
  EXPECT_EQ(m_sheet.IsCreated() || m_sheet.GetSurface(), false);
  EXPECT_EQ(m_animation.Draw(nullptr, &target, 0, 0, 1), 0);
  EXPECT_EQ(m_animation.Draw(&state, nullptr, 0, 0, 1), 0);
}

// In an empty bank index 0 is as far out of range as -1, and both give null. Releasing such a bank
// must leave it just as usable.
TEST(CSurfaceBank, TheEmptyBankFindsNothing) {
  CSurfaceBank bank;
  EXPECT_EQ(bank.FindByName("face01"), -1);
  EXPECT_EQ(bank.FindByName(nullptr), -1);
  EXPECT_EQ(bank.GetSurface(-1), nullptr);
  EXPECT_EQ(bank.GetSurface(0), nullptr);
  EXPECT_EQ(bank.GetCount(), 0);
  bank.ReleaseAll();
  EXPECT_EQ(bank.GetSurface(0), nullptr);
}

}  // namespace
