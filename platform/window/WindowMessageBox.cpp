// MessageBoxA: the library's message box, or a line on standard error where no box can be
// shown, or (in the test mode) a record that the test reads back.
#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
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
#include "platform/window/MessageBoxQuit.h"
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

// The process ids of the children started while a box is open (the box's own process), which
// a quit signal ends. The pipe's read end does not block: the signal handler reads it.
std::atomic<bool> g_boxOpen{false};
int g_boxChildren[2] = {-1, -1};

void NoteBoxChild() {
  if (!g_boxOpen.load()) return;
  // The box's process takes the default end on a quit signal, ends with this process, and
  // tells who it is.
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A quit that came just before the box's process began: it ends before it shows anything.
  if (platform::WindowSystem::QuitSignalPending()) _exit(1);
  pid_t self = getpid();
  ssize_t written = write(g_boxChildren[1], &self, sizeof self);
  (void)written;  // nothing can be done about a full pipe here: the box then waits for the player
}

bool PrepareBoxChildren() {
  static const bool ready = [] {
    if (pipe2(g_boxChildren, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    return pthread_atfork(nullptr, nullptr, NoteBoxChild) == 0;
  }();
  return ready;
}

// Forgets the children of earlier boxes (they have ended).
void DrainBoxChildren() {
  pid_t pid;
  while (read(g_boxChildren[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid)) {
  }
}

}  // namespace

void platform::internal::EndMessageBoxForQuit() {
  if (!g_boxOpen.load() || g_boxChildren[0] < 0) return;
  pid_t pid;
  while (read(g_boxChildren[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid)) {
    if (pid > 0) kill(pid, SIGTERM);
  }
}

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
    // A quit on its way goes first: the box is over before it opens.
    if (platform::WindowSystem::QuitSignalPending()) return EscapeAnswer(buttons, defaultIndex);
    int answer = -1;
    bool watched = PrepareBoxChildren();
    if (watched) DrainBoxChildren();
    g_boxOpen.store(watched);
    int shown = SDL_ShowMessageBox(&box, &answer);
    g_boxOpen.store(false);
    if (watched) DrainBoxChildren();
    // A quit while the box was open: it ends as if closed, and the quit goes on to the windows.
    if (platform::WindowSystem::QuitSignalPending()) return EscapeAnswer(buttons, defaultIndex);
    if (shown == 0) return answer >= 0 ? answer : EscapeAnswer(buttons, defaultIndex);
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
