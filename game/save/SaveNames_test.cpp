/*
 * Checks the exact file names and labels, then walks the quick-save index once round its ring and
 * past the wrap.
 */
#include "game/save/SaveNames.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveNames, SlotFilesAndLabels) {
  EXPECT_EQ(save_names::SlotFile(29), "save29.sav");
  EXPECT_EQ(save_names::SlotFile(0), "save0.sav");
  EXPECT_EQ(save_names::SlotFile(103), "save103.sav");
  EXPECT_EQ(save_names::SlotLabel(7), "No.007");
  EXPECT_EQ(save_names::SlotLabel(96), "No.096");
  // 96 is the last number with the plain label, so 97 - 96 starts the other form at 1.
  EXPECT_EQ(save_names::SlotLabel(97), "QSave.1");
  EXPECT_EQ(save_names::SlotLabel(104), "QSave.8");
  EXPECT_STREQ(save_names::kSelection, "save_sel.sav");
  EXPECT_STREQ(save_names::kSpecial, "special.sav");
}

TEST(SaveNames, NineQuickSavesWrapToTheFirstAndQuickLoadTakesTheLatest) {
  int q = 0;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(save_names::QuickSaveNumber(q), 96 + i);
    q = save_names::NextQuickSaveIndex(q);
    // Loading uses the index after it has advanced, so it steps back one and finds the number just
    // saved.
    EXPECT_EQ(save_names::QuickLoadNumber(q), 96 + i);
  }
  EXPECT_EQ(q, 0);
  EXPECT_EQ(save_names::QuickLoadNumber(0), 103);
  EXPECT_EQ(save_names::QuickSaveNumber(q), 96);
  q = save_names::NextQuickSaveIndex(q);
  EXPECT_EQ(save_names::QuickLoadNumber(q), 96);
  // An index from the settings file outside 0 to 7 still names a quick save.
  EXPECT_EQ(save_names::QuickSaveNumber(9), 97);
  // -1 becomes index 7, hence 96 + 7.
  EXPECT_EQ(save_names::QuickSaveNumber(-1), 103);
  // -8 becomes index 0, and one step back from 0 is 7.
  EXPECT_EQ(save_names::QuickLoadNumber(-8), 103);
}

}  // namespace
