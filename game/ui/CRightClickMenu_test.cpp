/*
 * Checks the menu's hit rectangles against its layout, and its open flag through Open, Close and
 * Load. Nothing is drawn to a surface.
 */
#include "game/ui/CRightClickMenu.h"

#include <gtest/gtest.h>

namespace {

TEST(RightClickMenu, EdgesAreInsideAndAtMostOneButtonIsHovered) {
  CRightClickMenu menu;
  ASSERT_EQ(menu.Load(), 1);
  EXPECT_EQ(menu.IsOpen(), 0);
  // Save stands at (190, 530) and is 56 by 50, so it holds x 190 to 246 and y 530 to 580; 247 and
  // 581 miss.
  struct Case {
    int x, y, entry;
  } cases[] = {
      {190, 530, CRightClickMenu::kSave},  {246, 580, CRightClickMenu::kSave},  {247, 580, CRightClickMenu::kNone},
      {189, 530, CRightClickMenu::kNone},  {190, 529, CRightClickMenu::kNone},  {190, 581, CRightClickMenu::kNone},
      {305, 555, CRightClickMenu::kLoad},  {369, 555, CRightClickMenu::kLoad},  {415, 555, CRightClickMenu::kConfig},
      {615, 555, CRightClickMenu::kTitle}, {650, 555, CRightClickMenu::kClose}, {867, 580, CRightClickMenu::kQuit},
      {400, 300, CRightClickMenu::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(menu.EntryAt(c.x, c.y), c.entry) << c.x << "," << c.y;
  // Over the whole strip no point lies in two buttons.
  for (int y = 520; y <= 590; ++y) {
    // The scan reaches past the strip (x 190 to 867, y 530 to 580) on all sides, so misses are
    // checked too.
    for (int x = 150; x <= 900; ++x) {
      int inside = 0;
      for (int n = CRightClickMenu::kSave; n <= CRightClickMenu::kQuit; ++n) {
        const CRightClickMenu::EntryRecord& e = menu.GetEntry(n);
        // The edges are written out here so that EntryAt is compared with a separate calculation.
        inside += (x >= e.x && x <= e.x + e.width && y >= e.y && y <= e.y + e.height) ? 1 : 0;
      }
      ASSERT_LE(inside, 1) << x << "," << y;
      ASSERT_EQ(menu.EntryAt(x, y) != CRightClickMenu::kNone, inside == 1) << x << "," << y;
    }
  }
}

TEST(RightClickMenu, OpenAndCloseAndNothingDrawnWhileClosed) {
  CRightClickMenu menu;
  menu.Load();
  // A closed menu returns before it looks at the target, so null will do.
  EXPECT_EQ(menu.Draw(nullptr), 0);
  EXPECT_EQ(menu.Open(), 1);
  EXPECT_EQ(menu.IsOpen(), 1);
  EXPECT_EQ(menu.GetHovered(), CRightClickMenu::kNone);
  EXPECT_EQ(menu.Close(), 1);
  EXPECT_EQ(menu.IsOpen(), 0);
  // A load closes an open menu.
  menu.Open();
  menu.Load();
  EXPECT_EQ(menu.IsOpen(), 0);
}

}  // namespace
