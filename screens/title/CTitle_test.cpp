#include "screens/title/CTitle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Where the arrow keys go from each selection: over the current menu's items only, round and
// round, from none to the first (down) or the last (up).
TEST(CTitleTest, TheKeysCycleOverTheCurrentMenusItemsOnly) {
  struct Case {
    int menuKind, cleared;
    std::vector<int> down;  // from 0, pressing down again and again
    std::vector<int> up;    // from 0, pressing up again and again
  };
  const Case cases[] = {
      // Before clearing the fourth item is the quit button: no way into the special menu.
      {CTitle::kTitleMenu, 0, {1, 2, 3, 5, 1, 2}, {5, 3, 2, 1, 5}},
      {CTitle::kTitleMenu, 1, {1, 2, 3, 4, 5, 1}, {5, 4, 3, 2, 1, 5}},
      // The special menu never reaches the title menu's items.
      {CTitle::kSpecial, 1, {6, 7, 8, 9, 6}, {9, 8, 7, 6, 9}},
  };
  for (const Case& c : cases) {
    for (int step : {1, -1}) {
      const std::vector<int>& expected = step > 0 ? c.down : c.up;
      std::vector<int> seen;
      int selection = 0;
      for (size_t i = 0; i < expected.size(); ++i) {
        selection = CTitle::CycleItem(c.menuKind, c.cleared, selection, step);
        seen.push_back(selection);
      }
      EXPECT_EQ(seen, expected) << c.menuKind << " " << c.cleared << " " << step;
    }
  }
  // A selection that is no item of the menu (the special menu's, after the right click)
  // starts again from the menu's ends.
  EXPECT_EQ(CTitle::CycleItem(CTitle::kTitleMenu, 0, 7, 1), 1);
  EXPECT_EQ(CTitle::CycleItem(CTitle::kTitleMenu, 0, 4, -1), 5);
  EXPECT_EQ(CTitle::CycleItem(CTitle::kSpecial, 1, 3, 1), 6);
}

TEST(CTitleTest, EachVariantHasItsNamesAndOnlyVariantsZeroToFiveHaveAny) {
  for (int n = 1; n <= 5; ++n) {
    const std::string k = std::to_string(n);
    EXPECT_EQ(std::string(CTitle::TitlePicture(n)), "title_" + k + ".bmp");
    EXPECT_EQ(std::string(CTitle::SpecialPicture(n)), "specal_" + k + ".bmp");
    EXPECT_EQ(std::string(CTitle::BrandVoice(n)), "brand_v" + k + ".ogg");
    EXPECT_EQ(std::string(CTitle::TitleVoice(n)), "title_v" + k + ".ogg");
  }
  EXPECT_EQ(std::string(CTitle::TitlePicture(0)), "title_bg.bmp");
  EXPECT_EQ(std::string(CTitle::SpecialPicture(0)), "specal_bg.bmp");
  EXPECT_EQ(CTitle::BrandVoice(0), nullptr);
  EXPECT_EQ(CTitle::TitleVoice(0), nullptr);
  for (int n : {-1, 6, 1000}) {
    EXPECT_EQ(CTitle::TitlePicture(n), nullptr) << n;
    EXPECT_EQ(CTitle::SpecialPicture(n), nullptr) << n;
    EXPECT_EQ(CTitle::BrandVoice(n), nullptr) << n;
  }
}

}  // namespace
