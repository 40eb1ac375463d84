/*
 * Checks the key table and its lookups against each other and against fixed values. The first test
 * walks the table and looks each entry up in both directions; it would pass even if the table's
 * numbers were wrong, so the second pins chosen entries to literal codes. The third goes the other
 * way, from a list of virtual keys, and finds keys with no entry.
 */
#include "platform/display/SdlVideoKeys.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/window/Window.h"

namespace platform::keys {
namespace {

TEST(SdlVideoKeysTest, EveryKeyRoundTrips) {
  std::set<int32_t> keycodes;
  // The entries are taken by reference because the checks below compare addresses: the lookups
  // must answer the table's own entry, not an equal copy.
  for (const KeyEntry& e : Table()) {
    SCOPED_TRACE(e.keycode);
    EXPECT_TRUE(keycodes.insert(e.keycode).second) << "key code listed twice";
    EXPECT_EQ(VkFromKeycode(e.keycode), e.vk);
    const KeyEntry* back = EntryForVk(e.vk);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->primary);
    if (e.primary) {
      EXPECT_EQ(KeycodeFromVk(e.vk), e.keycode);
      EXPECT_EQ(back, &e);
    } else {
      // A second key leads back to the primary key instead, and both must give the same virtual
      // key: keypad Enter gives VK_RETURN, whose key code is the main Enter's.
      EXPECT_NE(KeycodeFromVk(e.vk), e.keycode);
      EXPECT_EQ(VkFromKeycode(KeycodeFromVk(e.vk)), e.vk);
    }
    EXPECT_EQ(EntryForKeycode(e.keycode), &e);
  }
}

TEST(SdlVideoKeysTest, KnownCodesAtTheEdge) {
  // The library's key codes: printable keys are their lower-case character, the others
  // their scan code with bit 30 set.
  constexpr int32_t kScancodeBit = 1 << 30;
  struct Case {
    int32_t keycode;
    UINT vk;
    UINT scanCode;
    bool extended;
  };
  // Both Enter keys carry scan code 0x1C, so only the extended flag tells them apart.
  const Case cases[] = {
      {'a', 'A', 0x1E, false},
      {'0', '0', 0x0B, false},
      {'\r', VK_RETURN, 0x1C, false},
      {' ', VK_SPACE, 0x39, false},
      {'\x1B', VK_ESCAPE, 0x01, false},
      {kScancodeBit | 67, VK_F10, 0x44, false},
      {kScancodeBit | 80, VK_LEFT, 0x4B, true},
      {kScancodeBit | 225, VK_LSHIFT, 0x2A, false},
      {kScancodeBit | 230, VK_RMENU, 0x38, true},
      {kScancodeBit | 88, VK_RETURN, 0x1C, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keycode);
    const KeyEntry* e = EntryForKeycode(c.keycode);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->vk, c.vk);
    EXPECT_EQ(e->scanCode, c.scanCode);
    EXPECT_EQ(e->extended, c.extended);
  }
  EXPECT_EQ(VkFromKeycode(kScancodeBit | 0x1FF), 0u);
  EXPECT_EQ(EntryForVk(0xFF), nullptr);
}

TEST(SdlVideoKeysTest, EveryKeyTheGameReadsHasAKey) {
  const UINT read[] = {VK_BACK,  VK_RETURN, VK_SHIFT, VK_CONTROL, VK_MENU,   VK_ESCAPE, VK_SPACE,
                       VK_PRIOR, VK_NEXT,   VK_END,   VK_HOME,    VK_INSERT, VK_DELETE, 'C',
                       'L',      'S',       VK_F1,    VK_F2,      VK_F3,     VK_F4,     VK_F5,
                       VK_F6,    VK_F7,     VK_F8,    VK_F9,      VK_F10,    VK_F11,    VK_F12};
  for (UINT vk : read) EXPECT_NE(EntryForVk(vk), nullptr) << vk;
  // The generic modifiers stand for the left keys.
  EXPECT_EQ(EntryForVk(VK_SHIFT)->vk, static_cast<UINT>(VK_LSHIFT));
  EXPECT_EQ(EntryForVk(VK_CONTROL)->scanCode, 0x1Du);
  // Left and right Control share scan code 0x1D, so the cleared flag is what proves the left one
  // was chosen.
  EXPECT_FALSE(EntryForVk(VK_CONTROL)->extended);
  EXPECT_EQ(EntryForVk(VK_MENU)->vk, static_cast<UINT>(VK_LMENU));
}

}  // namespace
}  // namespace platform::keys
