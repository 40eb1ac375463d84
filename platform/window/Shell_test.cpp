/*
 * Checks that ShellAboutA turns its two strings into one message box with the right caption, text
 * and type, and that no input method window exists.
 */
#include "platform/window/Shell.h"

#include <gtest/gtest.h>

#include "platform/window/Ime.h"
#include "platform/base/TestMode.h"
#include "platform/window/Window.h"

namespace {

TEST(Shell, AboutBoxSplitsTheTitleAtTheHash) {
  platform::test::Session session;
  struct Case {
    const char* app;
    const char* other;
    const char* caption;
    const char* text;
  } cases[] = {
      {"Game", "Version 1.00", "Game", "Version 1.00"},
      {"Game#First line", "Second", "Game", "First line\r\nSecond"},
      {"Game", nullptr, "Game", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellAboutA(nullptr, c.app, c.other, nullptr), TRUE);
    auto boxes = platform::test::TakeMessageBoxes();
    // Exactly one box per case also shows that taking the boxes clears the record, or the second
    // case would find two.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  }
}

TEST(Ime, ThereIsNoInputMethodWindow) { EXPECT_EQ(ImmGetDefaultIMEWnd(nullptr), nullptr); }

}  // namespace
