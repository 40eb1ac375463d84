/*
 * Checks the tables and arithmetic of the configuration screen through static members of CConfig,
 * so no screen object is created. The slider tests go from mouse to value and from value to knob,
 * and then chain the two. The others pin the slider rectangles, the slot order, the reset's
 * defaults and the preview's timing.
 */
#include "screens/config/CConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"

namespace {

struct SliderCase {
  int slider, mouseX, value;
};

TEST(CConfigSliders, TheValueFollowsTheKnobOffsetHeldToTheSlider) {
  // Offsets 20 and 21 sit on either side of the first 21-pixel step, 17 and 179 just under steps
  // of 18; sliders 0 and 9 lie outside the numbering.
  const SliderCase cases[] = {
      {1, 168 + 100, 4},  {1, 168 + 210, 10}, {1, 168 + 20, 0},  {1, 168 + 21, 1}, {1, 10, 0},
      {1, 799, 10},       {2, 168 + 168, 8},  {3, 168 + 105, 128}, {3, 168 + 210, 255}, {3, 168 + 209, 254},
      {3, 168 + 300, 255}, {3, 100, 0},       {4, 547 + 90, 5},  {4, 547 + 17, 0},  {4, 547 + 180, 10},
      {8, 547 + 179, 9},  {8, 900, 10},       {0, 300, 0},       {9, 300, 0},
  };
  for (const SliderCase& c : cases) {
    EXPECT_EQ(CConfig::SliderValue(c.slider, c.mouseX), c.value) << c.slider << " at " << c.mouseX;
  }
}

TEST(CConfigSliders, KnobsStandByTheirValues) {
  const SliderCase cases[] = {
      {1, 168 + 84, 4},  {1, 378, 10},      {2, 168, 0},       {2, 168 + 168, 8}, {3, 378, 255},
      {3, 168 + 104, 128},  // 128 x 0.8197 truncated
      {3, 168, 0},       {3, 168 + 208, 254}, {4, 547 + 18, 1}, {5, 547 + 90, 5},  {6, 727, 10},
      {7, 547 + 162, 9}, {8, 727, 10},       {8, 547, 0},       {0, 0, 5},         {9, 0, 5},
  };
  for (const SliderCase& c : cases) {
    EXPECT_EQ(CConfig::KnobX(c.slider, c.value), c.mouseX) << c.slider << " at " << c.value;
  }
  // A knob dropped where a value's knob stands gives that value back.
  for (int slider = 1; slider <= CConfig::kSliderCount; ++slider) {
    const int top = slider == 3 ? 255 : 10;
    for (int value = 0; value <= top; ++value) {
      // The sample is the multiples of 17 plus 254. Value 17 shows the full loss: its knob stands
      // at offset 13, which reads back as 15.
      if (slider == 3 && value % 17 != 0 && value != 254) continue;
      const int back = CConfig::SliderValue(slider, CConfig::KnobX(slider, value));
      if (slider == 3) {
        // Both factors truncate: the value comes back at most two below.
        EXPECT_GE(back, value - 2) << value;
        EXPECT_LE(back, value) << value;
      } else {
        EXPECT_EQ(back, value) << slider << " at " << value;
      }
    }
  }
}

TEST(CConfigSliders, HitsOnlyInsideTheirRectangles) {
  EXPECT_EQ(CConfig::HitSlider(168, 339), 1);
  // The far edges belong to the rectangle: 378 is 168 + 210 and 353 is 339 + 14.
  EXPECT_EQ(CConfig::HitSlider(378, 353), 1);
  EXPECT_EQ(CConfig::HitSlider(167, 345), 0);
  EXPECT_EQ(CConfig::HitSlider(300, 395), 3);
  EXPECT_EQ(CConfig::HitSlider(600, 535), 8);
  EXPECT_EQ(CConfig::HitSlider(600, 545), 0);
}

TEST(CConfigWorkingCopy, HoldsSixtySixDistinctSettingsAndOneSpare) {
  std::set<int> seen;
  int spare = 0;
  for (int s : CConfig::kWorkSettings) {
    if (s < 0) {
      ++spare;
      continue;
    }
    EXPECT_LT(s, CGameMain::kSettingCount);
    // A number listed twice would leave its second slot out of reach, as WorkSlot returns the
    // first match.
    EXPECT_TRUE(seen.insert(s).second) << s;
  }
  EXPECT_EQ(spare, 1);
  EXPECT_EQ(seen.size(), 65u);
  EXPECT_EQ(CConfig::WorkSlot(35), 0);
  EXPECT_EQ(CConfig::WorkSlot(50), 24);
  EXPECT_EQ(CConfig::WorkSlot(87), 65);
  EXPECT_EQ(CConfig::WorkSlot(9), -1);  // the face is held apart
  EXPECT_EQ(CConfig::WorkSlot(-1), -1);
  // The face's 32 bytes count as 8 ints beside the 66 values.
  EXPECT_EQ(sizeof(CConfig::Settings), 74 * sizeof(int));
}

TEST(CConfigWorkingCopy, TheDefaultsOfTheReset) {
  CConfig::Settings d = CConfig::Defaults();
  // Takes settings of the working copy alone: for others WorkSlot returns -1, which would index
  // before the array.
  auto value = [&d](int setting) { return d.value[CConfig::WorkSlot(setting)]; };
  EXPECT_EQ(value(CGameMain::kSettingWindow), 1);
  for (int s : {23, 3, 4, 2, 24, 33, 36, 37, 81, 82, 83, 84, 85, 86, 87}) EXPECT_EQ(value(s), 1) << s;
  for (int s : {17, 18, 42, 43, 45, 46, 19}) EXPECT_EQ(value(s), 8) << s;
  for (int s = 48; s <= 62; ++s) EXPECT_EQ(value(s), 8) << s;
  EXPECT_EQ(value(CGameMain::kSettingWindowOpacity), 76);
  for (int s : {35, 0, 7, 22, 38, 39, 40, 41, 25, 29, 63, 77, 6}) EXPECT_EQ(value(s), 0) << s;
  EXPECT_STREQ(d.face, u8"ＭＳ ゴシック"_sj);
}

TEST(CConfigPreview, StepAndHold) {
  EXPECT_EQ(CConfig::PreviewStep(6), 3);
  EXPECT_EQ(CConfig::PreviewStep(0), 9);
  EXPECT_EQ(CConfig::PreviewStep(8), 1);
  // 9 - 9 would be 0; the step is held at 1, as at speed 8.
  EXPECT_EQ(CConfig::PreviewStep(9), 1);
  EXPECT_EQ(CConfig::PreviewHold(8), 1500);
  EXPECT_EQ(CConfig::PreviewHold(0), 5500);
}

}  // namespace
