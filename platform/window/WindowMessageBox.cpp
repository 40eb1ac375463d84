// MessageBoxA: a box window of the platform's own, or a line on standard error where no box
// can be shown, or (in the test mode) a record that the test reads back.
//
// The box is drawn by the platform (platform/window/MessageBoxPicture.h) with its own text, so
// it reads as Japanese whatever fonts the desktop has, and runs its own event loop on the
// window thread: while it is open the program's windows get no input. Their window events
// (exposure, focus, size) wait and reach them after the box; their close boxes do nothing, as
// the owner of a modal box is disabled.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/base/TestModeReset.h"
#include "platform/display/SdlVideo.h"
#include "platform/window/MessageBoxPicture.h"
#include "platform/window/MessageBoxQuit.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace {

using platform::internal::MessageBoxButton;
using platform::internal::MessageBoxPicture;

// How long the box's loop sleeps at most between looks at a pending quit signal.
constexpr int kQuitPollMs = 50;

bool Headless() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && std::strcmp(driver, "dummy") == 0) return true;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return true;
  platform::SdlVideo& video = platform::WindowSystem::Instance().Video();
  return !video.EnsureInit() || video.IsDummy();
}

std::mutex g_mutex;
std::vector<platform::test::MessageBoxRecord> g_records;
int g_answer = 0;

// Set by a quit signal while a box is open; the box's loop looks at it between events.
std::atomic<bool> g_boxOpen{false};
std::atomic<bool> g_endForQuit{false};

// The box window with its renderer and the texture its picture goes through.
class BoxWindow {
 public:
  BoxWindow() = default;
  BoxWindow(const BoxWindow&) = delete;
  BoxWindow& operator=(const BoxWindow&) = delete;
  ~BoxWindow() {
    if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
    if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
    if (m_window != nullptr) SDL_DestroyWindow(m_window);
  }

  // Creates the window hidden, centred on the owner's real window (or the screen), with its
  // renderer; false when any part of it could not be made.
  bool Create(const std::string& captionUtf8, int width, int height, SDL_Window* owner) {
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (owner != nullptr) {
      int ox = 0, oy = 0, ow = 0, oh = 0;
      SDL_GetWindowPosition(owner, &ox, &oy);
      SDL_GetWindowSize(owner, &ow, &oh);
      x = ox + (ow - width) / 2;
      y = oy + (oh - height) / 2;
    }
    m_window = SDL_CreateWindow(captionUtf8.c_str(), x, y, width, height, SDL_WINDOW_HIDDEN);
    if (m_window == nullptr) return false;
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (m_renderer == nullptr) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (m_renderer == nullptr) return false;
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (m_texture == nullptr) return false;
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeNearest);
    if (owner != nullptr) SDL_SetWindowModalFor(m_window, owner);
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
    return true;
  }

  // The picture's rows are blue, green, red and a spare byte: the texture's layout.
  void Present(const MessageBoxPicture& picture) {
    SDL_UpdateTexture(m_texture, nullptr, picture.pixels.data(), picture.width * 4);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
  }

  uint32_t Id() const { return SDL_GetWindowID(m_window); }

 private:
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
};

bool IsInput(uint32_t type) {
  // Keys, text, mouse, joysticks, controllers, touch and gestures come before the clipboard's
  // event in the library's numbering.
  return (type >= SDL_KEYDOWN && type < SDL_CLIPBOARDUPDATE) || type == SDL_DROPFILE || type == SDL_DROPTEXT ||
         type == SDL_DROPBEGIN || type == SDL_DROPCOMPLETE;
}

// Shows the box until the player answers; -1 when no box could be drawn or shown.
int RunBox(HWND owner, const std::string& captionUtf8, const char* text, UINT type) {
  std::vector<MessageBoxButton> buttons = platform::internal::ButtonsOf(type);
  size_t defaultIndex = platform::internal::DefaultIndex(type, buttons.size());
  const int escape = platform::internal::EscapeAnswer(buttons, defaultIndex);
  size_t focus = defaultIndex;
  MessageBoxPicture picture;
  // Without a font the box could not say anything: the line on standard error says it all.
  if (!platform::internal::RenderMessageBox(text, type, focus, &picture)) return -1;
  BoxWindow window;
  SDL_Window* ownerWindow = platform::WindowSystem::Instance().Video().Window(owner);
  if (!window.Create(captionUtf8, picture.width, picture.height, ownerWindow)) return -1;
  const uint32_t id = window.Id();

  std::vector<SDL_Event> held;  // the other windows' window events, for after the box
  bool quitEvent = false;
  int pressed = -1;  // the button the left mouse button went down on
  int answer = 0;
  bool dirty = true;
  while (answer == 0) {
    if (g_endForQuit.load() || platform::WindowSystem::QuitSignalPending()) {
      answer = escape;
      break;
    }
    if (dirty) {
      window.Present(picture);
      dirty = false;
    }
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, kQuitPollMs)) continue;
    size_t before = focus;
    switch (e.type) {
      case SDL_QUIT:
        // The desktop's quit: the box ends as if closed, and the quit then takes its road.
        quitEvent = true;
        answer = escape;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID == id) {
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) answer = escape;
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) dirty = true;
        } else if (e.window.event != SDL_WINDOWEVENT_CLOSE) {
          held.push_back(e);
        }
        break;
      case SDL_KEYDOWN:
        // Every key belongs to the box while it is open, whichever window has the focus.
        if (e.key.repeat != 0) break;
        switch (e.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
          case SDLK_SPACE:
            answer = buttons[focus].id;
            break;
          case SDLK_ESCAPE:
            answer = escape;
            break;
          case SDLK_TAB:
            focus = (e.key.keysym.mod & KMOD_SHIFT) != 0 ? (focus + buttons.size() - 1) % buttons.size()
                                                          : (focus + 1) % buttons.size();
            break;
          case SDLK_LEFT:
          case SDLK_UP:
            focus = (focus + buttons.size() - 1) % buttons.size();
            break;
          case SDLK_RIGHT:
          case SDLK_DOWN:
            focus = (focus + 1) % buttons.size();
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
          pressed = picture.ButtonAt(e.button.x, e.button.y);
          if (pressed >= 0) focus = static_cast<size_t>(pressed);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        // A click is a press and a release on one button, as with the platform's buttons.
        if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
          if (pressed >= 0 && picture.ButtonAt(e.button.x, e.button.y) == pressed) {
            answer = buttons[static_cast<size_t>(pressed)].id;
          }
          pressed = -1;
        }
        break;
      case SDL_POLLSENTINEL:
        // The library's own mark of where one poll ended: put back, it would end the
        // program's next poll before the events behind it.
        break;
      default:
        // Input for the program's windows is lost while the box is open; anything else waits.
        if (!IsInput(e.type)) held.push_back(e);
        break;
    }
    if (focus != before) {
      platform::internal::RenderMessageBox(text, type, focus, &picture);
      dirty = true;
    }
  }
  for (SDL_Event& e : held) SDL_PushEvent(&e);
  if (quitEvent) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return answer;
}

}  // namespace

void platform::internal::EndMessageBoxForQuit() {
  if (g_boxOpen.load()) g_endForQuit.store(true);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::vector<MessageBoxButton> buttons = platform::internal::ButtonsOf(type);
  size_t defaultIndex = platform::internal::DefaultIndex(type, buttons.size());
  int defaultAnswer = buttons[defaultIndex].id;
  if (platform::test::IsEnabled()) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.push_back(
        platform::test::MessageBoxRecord{owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type});
    return g_answer != 0 ? g_answer : defaultAnswer;
  }
  // A box without a caption is titled as on the platform.
  std::string captionUtf8 = caption != nullptr ? cp932::ToUtf8(caption) : std::string("Error");
  if (!Headless()) {
    // A quit on its way goes first: the box is over before it opens.
    if (platform::WindowSystem::QuitSignalPending()) return platform::internal::EscapeAnswer(buttons, defaultIndex);
    g_endForQuit.store(false);
    g_boxOpen.store(true);
    int answer = RunBox(owner, captionUtf8, text, type);
    g_boxOpen.store(false);
    g_endForQuit.store(false);
    if (answer > 0) return answer;
  }
  std::string textUtf8 = text != nullptr ? cp932::ToUtf8(text) : std::string();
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
