// MessageBoxA: the library's message box, or a line on standard error where no box can be
// shown, or (in the test mode) a record that the test reads back.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/TestModeReset.h"
#include "platform/base/Cp932.h"
#include "platform/display/SdlVideo.h"
#include "platform/base/TestMode.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace {

struct Button {
  int id;
  const char* label;  // UTF-8, for the library
};

constexpr UINT kTypeMask = 0x0000000F;
constexpr UINT kIconMask = 0x000000F0;
constexpr UINT kDefaultMask = 0x00000F00;

const char* Label(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The buttons of a box type in the platform's order; an unknown type is an OK box.
std::vector<Button> ButtonsOf(UINT type) {
  const Button ok{IDOK, "OK"};
  const Button cancel{IDCANCEL, Label(u8"キャンセル")};
  const Button yes{IDYES, Label(u8"はい")};
  const Button no{IDNO, Label(u8"いいえ")};
  switch (type & kTypeMask) {
    case MB_OKCANCEL:
      return {ok, cancel};
    case MB_YESNO:
      return {yes, no};
    case MB_YESNOCANCEL:
      return {yes, no, cancel};
    default:
      return {ok};
  }
}

// MB_DEFBUTTONn picks the nth button; one beyond the box's buttons falls back to the first.
size_t DefaultIndex(UINT type, size_t buttonCount) {
  size_t index = (type & kDefaultMask) >> 8;
  return index < buttonCount ? index : 0;
}

// What closing the box without a button means: Cancel where there is one, else OK in an
// OK box, else the default button (a yes/no box has no way out but its buttons).
int EscapeAnswer(const std::vector<Button>& buttons, size_t defaultIndex) {
  for (const Button& b : buttons) {
    if (b.id == IDCANCEL) return IDCANCEL;
  }
  if (buttons.size() == 1) return buttons[0].id;
  return buttons[defaultIndex].id;
}

bool Headless() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && std::strcmp(driver, "dummy") == 0) return true;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return true;
  platform::SdlVideo& video = platform::WindowSystem::Instance().Video();
  return video.IsInitialised() && video.IsDummy();
}

std::mutex g_mutex;
std::vector<platform::test::MessageBoxRecord> g_records;
int g_answer = 0;

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::vector<Button> buttons = ButtonsOf(type);
  size_t defaultIndex = DefaultIndex(type, buttons.size());
  int defaultAnswer = buttons[defaultIndex].id;
  if (platform::test::IsEnabled()) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.push_back(
        platform::test::MessageBoxRecord{owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type});
    return g_answer != 0 ? g_answer : defaultAnswer;
  }
  // A box without a caption is titled as on the platform.
  std::string captionUtf8 = caption != nullptr ? cp932::ToUtf8(caption) : std::string("Error");
  std::string textUtf8 = text != nullptr ? cp932::ToUtf8(text) : std::string();
  if (!Headless()) {
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
      SDL_MessageBoxButtonData b{};
      b.buttonid = buttons[i].id;
      b.text = buttons[i].label;
      if (i == defaultIndex) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (buttons[i].id == EscapeAnswer(buttons, defaultIndex)) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      data.push_back(b);
    }
    SDL_MessageBoxData box{};
    switch (type & kIconMask) {
      case MB_ICONERROR:
        box.flags = SDL_MESSAGEBOX_ERROR;
        break;
      case MB_ICONWARNING:
        box.flags = SDL_MESSAGEBOX_WARNING;
        break;
      default:
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        break;
    }
    box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = platform::WindowSystem::Instance().Video().Window(owner);
    box.title = captionUtf8.c_str();
    box.message = textUtf8.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int answer = -1;
    if (SDL_ShowMessageBox(&box, &answer) == 0) return answer >= 0 ? answer : EscapeAnswer(buttons, defaultIndex);
  }
  std::string line = captionUtf8 + ": " + textUtf8 + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return defaultAnswer;
}

namespace platform::internal {

void ResetTestMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_records.clear();
  g_answer = 0;
}

}  // namespace platform::internal

namespace platform::test {

std::vector<MessageBoxRecord> TakeMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<MessageBoxRecord> out;
  out.swap(g_records);
  return out;
}

void SetMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_answer = answer;
}

}  // namespace platform::test
