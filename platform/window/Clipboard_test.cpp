#include "platform/window/Clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/window/TestModeClipboard.h"

namespace {

HGLOBAL TextBlock(const std::string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!block) return nullptr;
  char* bytes = static_cast<char*>(GlobalLock(block));
  std::memcpy(bytes, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  return block;
}

class ClipboardTest : public ::testing::Test {
 protected:
  platform::test::Session m_session;
};

TEST_F(ClipboardTest, TextPutOnTheClipboardIsKeptAsPassed) {
  const std::string text = u8"選択肢テキスト abc"_sj;
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // open already
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(platform::test::ClipboardText(), "");
  HGLOBAL block = TextBlock(text);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(platform::test::ClipboardText(), text);
  // The block belongs to the clipboard now: it is no longer the caller's to free.
  EXPECT_EQ(GlobalFree(block), block);
}

TEST_F(ClipboardTest, RefusalsLeaveTheClipboardAsItWas) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL first = TextBlock("first");
  ASSERT_EQ(SetClipboardData(CF_TEXT, first), first);
  HGLOBAL other = TextBlock("other");
  EXPECT_EQ(SetClipboardData(2, other), nullptr);  // a format other than text
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(SetClipboardData(CF_TEXT, other), nullptr);  // not open
  EXPECT_FALSE(EmptyClipboard());
  platform::test::HoldClipboard(true);
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_EQ(platform::test::ClipboardText(), "first");
  EXPECT_EQ(GlobalFree(other), nullptr);  // still the caller's
}

TEST_F(ClipboardTest, MemoryBlocks) {
  HGLOBAL zeroed = GlobalAlloc(GHND, 16);
  ASSERT_NE(zeroed, nullptr);
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(zeroed));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;
  GlobalUnlock(zeroed);
  EXPECT_EQ(GlobalFree(zeroed), nullptr);
  EXPECT_EQ(GlobalLock(zeroed), nullptr);  // freed: no block any more
  int notABlock = 0;
  EXPECT_EQ(GlobalLock(&notABlock), nullptr);
  EXPECT_EQ(GlobalFree(&notABlock), &notABlock);
}

// Outside the test mode the text reaches the library's clipboard as UTF-8 (the dummy video
// driver keeps it in memory).
TEST(ClipboardSdlTest, TextReachesTheDesktopAsUtf8) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL block = TextBlock(u8"ＣＧ鑑賞"_sj);
  ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(platform::test::DesktopClipboardText(), reinterpret_cast<const char*>(u8"ＣＧ鑑賞"));
}

}  // namespace
