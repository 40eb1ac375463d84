/*
 * Checks how the bar reads its definition table and answers questions about the result: counts,
 * fields, slots, positions, visibility, hits and the clicked name. The tables are put together as
 * text by the SystemButtonTable helpers and go in through LoadDefinition. No bar is started or
 * drawn.
 */
#include "game/ui/CSystemButtonManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/testing/SystemButtonTable.h"

namespace {

using button_table::Simple;
using button_table::Text;
using button_table::Top;

// Makes a std::string, so that EXPECT_EQ compares the text and not two addresses.
std::string Sj(const char* text) { return text; }

int Load(CSystemButtonManager& bar, const std::string& text) { return bar.LoadDefinition(text.data(), text.size()); }

TEST(SystemButtonDefinition, PicturesButtonsSlotsAndChildren) {
  CSystemButtonManager bar;
  auto child = Simple(Sj(u8"オート"_sj), "0", 4, 2, 44, 20, 88);
  // Each field gets a different number, in the table's order with the image first, so two fields
  // mixed up would show.
  child.states[3] = {1, 9, 8, 7, 6, 5, 4};
  const std::string text =
      Text({"parts.bmp", Sj(u8"×none"_sj), ""},
           {Simple("bar", Top(), 100, 400, 500, 24, 0, false), child, Simple("second", Top(), 10, 10, 30, 30, 0),
            Simple("hidden", Top(), 0, 0, 5, 5, 0, true, true)});
  ASSERT_EQ(Load(bar, text), 1);
  EXPECT_EQ(bar.IsLoaded(), 1);
  EXPECT_EQ(bar.GetPictureCount(), 3);  // numbers without a picture still count
  ASSERT_EQ(bar.GetButtonCount(), 4);
  const CSystemButtonManager::Button* b = bar.GetButton(1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->clickable, 1);
  EXPECT_EQ(b->draggable, 0);
  EXPECT_EQ(b->parent, 0);
  EXPECT_EQ(Sj(b->name), Sj(u8"オート"_sj));
  EXPECT_EQ(b->states[3].image, 1);
  EXPECT_EQ(b->states[3].x, 9);
  EXPECT_EQ(b->states[3].y, 8);
  EXPECT_EQ(b->states[3].sourceX, 7);
  EXPECT_EQ(b->states[3].sourceY, 6);
  EXPECT_EQ(b->states[3].width, 5);
  EXPECT_EQ(b->states[3].height, 4);
  EXPECT_EQ(bar.GetButton(0)->clickable, 0);
  EXPECT_EQ(bar.GetButton(3)->shown, 0);
  EXPECT_EQ(bar.GetButton(4), nullptr);
  EXPECT_EQ(bar.GetButton(-1), nullptr);
  // Top-level buttons take the slots in table order.
  EXPECT_EQ(bar.GetSlotCount(), 3);
  EXPECT_EQ(bar.GetSlotButton(0), 0);
  // Button 1 is a child and takes no slot, so slot 1 names button 2.
  EXPECT_EQ(bar.GetSlotButton(1), 2);
  EXPECT_EQ(bar.GetSlotButton(2), 3);
  // A child stands relative to its parent, state by state.
  EXPECT_EQ(bar.GetButtonPos(1, 0).x, 104);
  EXPECT_EQ(bar.GetButtonPos(1, 0).y, 402);
  // The parent's 100 plus the 9 that the child has in state 3; in state 0 the child has 4.
  EXPECT_EQ(bar.GetButtonPos(1, 3).x, 109);
  EXPECT_EQ(bar.GetButtonPos(9, 0).x, 0);
  // A child follows its parent's shown flag.
  EXPECT_EQ(bar.IsVisible(1), 1);
  EXPECT_EQ(bar.SetButtonEnabled(0, 0), 1);
  EXPECT_EQ(bar.IsVisible(1), 0);
  EXPECT_EQ(bar.IsButtonEnabled(0), 0);
  // Slot 2 names button 3, which the table hides at the start.
  EXPECT_EQ(bar.IsButtonEnabled(2), 0);
  // Three slots are filled, so slot 3 names no button and nothing is changed.
  EXPECT_EQ(bar.SetButtonEnabled(3, 1), 0);
  EXPECT_EQ(bar.IsButtonEnabled(-1), 0);
}

TEST(SystemButtonDefinition, WithoutEitherEndLineNothingIsRead) {
  const auto buttons = {Simple("a", Top(), 0, 0, 10, 10, 0)};
  // Each pair leaves out one of the two end lines.
  for (auto [images, end] : {std::pair{false, true}, {true, false}}) {
    CSystemButtonManager bar;
    EXPECT_EQ(Load(bar, Text({"p.bmp"}, buttons, images, end)), 0);
    EXPECT_EQ(bar.IsLoaded(), 0);
    EXPECT_EQ(bar.GetButtonCount(), 0);
    EXPECT_EQ(bar.GetPictureCount(), 0);
    EXPECT_EQ(bar.IsButtonEnabled(0), 0);
  }
  CSystemButtonManager bar;
  // Without a text the size is not looked at.
  EXPECT_EQ(bar.LoadDefinition(nullptr, 10), 0);
  // A block cut short before its five state lines.
  std::string cut = Text({}, buttons);
  cut = cut.substr(0, cut.find("state2"));
  EXPECT_EQ(Load(bar, cut), 0);
}

// "minus" gives the number that top-level buttons hold inside, "past" a number beyond the five
// buttons and "huge" one too large for an int. "good" is the one child with a usable parent.
TEST(SystemButtonDefinition, ABadParentKeepsTheButtonOutOfTheBar) {
  CSystemButtonManager bar;
  ASSERT_EQ(Load(bar, Text({"p.bmp"}, {Simple("top", Top(), 0, 0, 100, 100, 0), Simple("minus", "-1", 0, 0, 10, 10, 0),
                                       Simple("past", "7", 20, 0, 10, 10, 0), Simple("good", "0", 40, 0, 10, 10, 0),
                                       Simple("huge", "99999999999", 60, 0, 10, 10, 0)})),
            1);
  ASSERT_EQ(bar.GetButtonCount(), 5);
  for (int n : {1, 2, 4}) {
    EXPECT_EQ(bar.IsVisible(n), 0) << n;
    // The points lie at x 1, 21 and 61, all within the top button's 0 to 100.
    EXPECT_EQ(bar.HitTest(bar.GetButtonPos(n, 0).x + 1, 1), 0) << n;  // the parent under it answers
  }
  EXPECT_EQ(bar.IsVisible(3), 1);
  // The child covers x 40 to 50 and comes after its parent, so it wins over the parent below it.
  EXPECT_EQ(bar.HitTest(41, 1), 3);
  // A "-1" child takes no slot.
  EXPECT_EQ(bar.GetSlotCount(), 1);
}

TEST(SystemButtonDefinition, AtMostTenSlots) {
  std::vector<button_table::Button> buttons;
  for (int i = 0; i < 12; ++i) buttons.push_back(Simple("b" + std::to_string(i), Top(), i * 10, 0, 5, 5, 0));
  CSystemButtonManager bar;
  ASSERT_EQ(Load(bar, Text({}, buttons)), 1);
  EXPECT_EQ(bar.GetButtonCount(), 12);
  // All twelve buttons are kept, but the slots stop at ten; buttons 10 and 11 have none.
  EXPECT_EQ(bar.GetSlotCount(), CSystemButtonManager::kSlotCount);
  EXPECT_EQ(bar.GetSlotButton(9), 9);
  EXPECT_EQ(bar.GetSlotButton(10), -1);
}

TEST(SystemButtonDefinition, NamesAndNumbersStayInTheirFields) {
  // A header longer than a table line is cut there, so the name stays inside its field (and
  // the cut-off parent field reads as button 0); a child's position does not wrap around.
  const std::string longName = std::string(100, 'a') + Sj(u8"あ"_sj) + std::string(300, 'b');
  auto child = Simple(longName, "0", INT_MAX, INT_MIN, 10, 10, 0);
  std::string text = Text({}, {Simple("top", Top(), 100, -100, 10, 10, 0), child});
  CSystemButtonManager bar;
  ASSERT_EQ(Load(bar, text), 1);
  const CSystemButtonManager::Button* b = bar.GetButton(1);
  ASSERT_NE(b, nullptr);
  // Strictly smaller, because the field must also hold the closing zero.
  EXPECT_LT(std::string(b->name).size(), static_cast<size_t>(CSystemButtonManager::kNameSize));
  EXPECT_EQ(std::string(b->name).substr(0, 100), std::string(100, 'a'));
  // The parent adds 100 to INT_MAX and -100 to INT_MIN, so both sums leave the range and stop at
  // its ends.
  EXPECT_EQ(bar.GetButtonPos(1, 0).x, INT_MAX);
  EXPECT_EQ(bar.GetButtonPos(1, 0).y, INT_MIN);
  // The right edge, INT_MAX + 10, is worked out in 64 bits and so still lies beyond the point.
  EXPECT_EQ(bar.HitTest(INT_MAX, INT_MIN), 1);
  EXPECT_EQ(bar.HitTest(INT_MAX, INT_MAX), -1);
  bar.SetSaveCaption(std::string(400, 'x').c_str(), "2026/12/19");
  // Of the 400 characters 259 stay, which with the closing zero fill the 260 bytes.
  EXPECT_EQ(std::string(bar.GetSaveTitle()), std::string(259, 'x'));
  EXPECT_EQ(std::string(bar.GetSaveDate()), "2026/12/19");
}

TEST(SystemButtonDefinition, HitTestFromTheLastWithEdgesInside) {
  CSystemButtonManager bar;
  auto twelve = Simple("twelve", Top(), 500, 500, 10, 10, 0);
  std::vector<button_table::Button> buttons;
  // The fillers bring the count up to twelve, so the next button gets number 12. They stand at
  // (1000, 1000), away from every tested point.
  for (int i = 0; i < 12; ++i) buttons.push_back(Simple("b" + std::to_string(i), Top(), 1000, 1000, 1, 1, 0));
  buttons[0] = Simple("under", Top(), 0, 0, 50, 50, 0);
  buttons[1] = Simple("over", Top(), 20, 20, 50, 50, 0);
  buttons[2] = Simple("flat", Top(), 200, 0, 50, 50, 0, false);
  buttons.push_back(twelve);                                        // 12: never hit
  buttons.push_back(Simple("child of 12", "12", 10, 10, 5, 5, 0));  // 13: nor its children
  ASSERT_EQ(Load(bar, Text({}, buttons)), 1);
  // "under" covers 0 to 50 and "over" 20 to 70, edges included, so (20, 20) and (50, 50) lie in
  // both and go to the later one. (210, 10) is on a button that is not clickable, (505, 505) on
  // button 12 and (512, 512) on its child as well.
  struct Case {
    int x, y, hit;
  } cases[] = {{0, 0, 0},    {19, 19, 0},   {20, 20, 1},    {50, 50, 1},    {70, 70, 1},
               {71, 70, -1}, {210, 10, -1}, {505, 505, -1}, {512, 512, -1}, {-1, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(bar.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  EXPECT_EQ(bar.SetClickedButton(1), 1);
  // Filled beforehand, so the test shows that the old content is replaced.
  char name[8] = "garbage";
  bar.GetClickedName(name, sizeof(name));
  EXPECT_EQ(std::string(name), "over");
  EXPECT_EQ(bar.SetClickedButton(99), 0);
  // The failed call has also dropped "over", the name set before it.
  bar.GetClickedName(name, sizeof(name));
  EXPECT_EQ(std::string(name), "");
}

}  // namespace
