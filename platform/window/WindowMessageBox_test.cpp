#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/window/Window.h"

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  platform::test::Session m_session;
};

struct TypeCase {
  UINT type;
  int wantDefault;
};

const TypeCase kTypes[] = {
    {MB_OK, IDOK},
    {MB_OK | MB_ICONERROR, IDOK},
    {MB_OKCANCEL, IDOK},
    {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
    {MB_YESNO | MB_ICONQUESTION, IDYES},
    {MB_YESNO | MB_DEFBUTTON2, IDNO},
    {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
    {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first is the default
};

TEST_F(MessageBoxTest, TestModeRecordsAndAnswersTheDefaultButton) {
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.wantDefault);
  }
  std::vector<platform::test::MessageBoxRecord> boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), std::size(kTypes));
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].type, kTypes[i].type);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(MessageBoxTest, TestModeKeepsTheTextsAsPassed) {
  HWND owner = reinterpret_cast<HWND>(0x1234);
  const char* text = u8"既にゲームが起動されています。"_sj;
  const char* caption = u8"「Corvinwick-体験版-」"_sj;
  MessageBoxA(owner, text, caption, MB_ICONERROR);
  MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
  std::vector<platform::test::MessageBoxRecord> boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].owner, owner);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].caption, caption);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(boxes[1].text, "");
  EXPECT_EQ(boxes[1].caption, "");
}

TEST_F(MessageBoxTest, TheTestsAnswerHoldsUntilChanged) {
  platform::test::SetMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDNO);
  platform::test::SetMessageBoxAnswer(0);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDYES);
}

TEST_F(MessageBoxTest, HeadlessBoxGoesToStandardErrorAndAnswersTheDefault) {
  platform::test::Enable(false);
  const char* previous = std::getenv("SDL_VIDEODRIVER");
  std::string saved = previous != nullptr ? previous : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  struct Case {
    const char* text;
    const char* caption;
    UINT type;
    int want;
    std::string wantLine;
  };
  const Case cases[] = {
      {u8"既にゲームが起動されています。"_sj, u8"「Corvinwick-体験版-」"_sj, MB_ICONERROR, IDOK,
       reinterpret_cast<const char*>(u8"「Corvinwick-体験版-」: 既にゲームが起動されています。\n")},
      {"Create Window error.", "err", MB_OK, IDOK, "err: Create Window error.\n"},
      {"question", "q", MB_YESNO | MB_DEFBUTTON2, IDNO, "q: question\n"},
      {"no caption", nullptr, MB_OKCANCEL, IDOK, "Error: no caption\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wantLine);
    testing::internal::CaptureStderr();
    int answer = MessageBoxA(nullptr, c.text, c.caption, c.type);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.want);
    EXPECT_EQ(err, c.wantLine);
  }
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  if (previous != nullptr) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}

}  // namespace
