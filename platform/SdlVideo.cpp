/*
 * Keeps a real SDL window for each emulated window handle and feeds SDL's events back as platform
 * input events. EnsureInit comes first: CreateWindow calls it, and until it succeeds Poll,
 * CaptureMouse and ShowCursor do nothing. The map m_windows is the shared state, filled by
 * CreateWindow and emptied by DestroyWindow. The window calls look the handle up through Window
 * and quietly do nothing for a handle it does not know, so callers need not check for a real
 * window. Poll goes the other way, from SDL's window id to the handle through FromId.
 */
#include "platform/SdlVideo.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/SdlVideoKeys.h"
#include "platform/Window.h"

namespace platform {

// A failure is remembered as well as a success: m_tried is set before the first attempt, so later
// calls answer m_ok without trying again.
bool SdlVideo::EnsureInit() {
  if (m_tried) return m_ok;
  m_tried = true;
  // The program handles the close of its last window itself (the close box asks first),
  // and quit signals reach the window procedure through our own handler.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "video: %s; going on without a display\n", SDL_GetError());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "video: %s\n", SDL_GetError());
      return false;
    }
  }
  m_ok = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  // Asks SDL for the driver in use instead of noting the fallback above, so m_dummy is also true
  // when the environment chose the dummy driver at the first attempt.
  m_dummy = driver != nullptr && std::strcmp(driver, "dummy") == 0;
  // The system has no input-method window; text input would only bring one up.
  SDL_StopTextInput();
  return true;
}

bool SdlVideo::DesktopSize(int* width, int* height) const {
  if (!m_ok || m_dummy) return false;
  SDL_DisplayMode mode;
  // Both sizes are written together or not at all; a failed query leaves the caller's values as
  // they were.
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

bool SdlVideo::CreateWindow(HWND hwnd, const std::string& titleUtf8, int x, int y, int width, int height) {
  if (!EnsureInit()) return false;
  // Sizes below 1 are raised to 1, here as in SetClientSize, so an emulated client area of 0 by 0
  // has a real window of 1 by 1.
  SDL_Window* window =
      SDL_CreateWindow(titleUtf8.c_str(), x, y, std::max(width, 1), std::max(height, 1), SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    std::fprintf(stderr, "video: window: %s\n", SDL_GetError());
    return false;
  }
  m_windows[hwnd] = window;
  return true;
}

// The map entry goes together with the SDL window, so neither Window nor FromId can hand out a
// destroyed one. An unknown handle is ignored.
void SdlVideo::DestroyWindow(HWND hwnd) {
  auto it = m_windows.find(hwnd);
  if (it == m_windows.end()) return;
  SDL_DestroyWindow(it->second);
  m_windows.erase(it);
}

SDL_Window* SdlVideo::Window(HWND hwnd) const {
  auto it = m_windows.find(hwnd);
  return it == m_windows.end() ? nullptr : it->second;
}

void SdlVideo::Show(HWND hwnd) {
  if (SDL_Window* w = Window(hwnd)) SDL_ShowWindow(w);
}

void SdlVideo::Hide(HWND hwnd) {
  if (SDL_Window* w = Window(hwnd)) SDL_HideWindow(w);
}

void SdlVideo::Minimize(HWND hwnd) {
  if (SDL_Window* w = Window(hwnd)) SDL_MinimizeWindow(w);
}

void SdlVideo::Restore(HWND hwnd) {
  if (SDL_Window* w = Window(hwnd)) SDL_RestoreWindow(w);
}

void SdlVideo::SetClientOrigin(HWND hwnd, int x, int y) {
  if (SDL_Window* w = Window(hwnd)) SDL_SetWindowPosition(w, x, y);
}

void SdlVideo::SetClientSize(HWND hwnd, int width, int height) {
  if (SDL_Window* w = Window(hwnd)) SDL_SetWindowSize(w, std::max(width, 1), std::max(height, 1));
}

void SdlVideo::SetTitle(HWND hwnd, const std::string& titleUtf8) {
  if (SDL_Window* w = Window(hwnd)) SDL_SetWindowTitle(w, titleUtf8.c_str());
}

void SdlVideo::SetIcon(HWND hwnd, const ResourceIcon* icon) {
  SDL_Window* w = Window(hwnd);
  if (w == nullptr || icon == nullptr || icon->pixels == nullptr) return;
  // The bounds also keep the row length passed below small: at most 1024 * 4 = 4096 bytes.
  if (icon->width <= 0 || icon->height <= 0 || icon->width > 1024 || icon->height > 1024) return;
  // The pixels are 0xAARRGGBB words, which is what ARGB8888 means for a 32-bit word.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(icon->pixels), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  // The surface only borrows the icon's pixels, and SDL makes its own copy for the window, so
  // freeing the surface leaves both intact.
  SDL_SetWindowIcon(w, surface);
  SDL_FreeSurface(surface);
}

void SdlVideo::SetTopmost(HWND hwnd, bool topmost) {
  if (SDL_Window* w = Window(hwnd)) SDL_SetWindowAlwaysOnTop(w, topmost ? SDL_TRUE : SDL_FALSE);
}

bool SdlVideo::DeviceSize(HWND hwnd, int* width, int* height) const {
  SDL_Window* w = Window(hwnd);
  if (w == nullptr) return false;
  // Both pointers must be valid; they are written even when the answer is then false for an empty
  // size.
  SDL_GetWindowSize(w, width, height);
  return *width > 0 && *height > 0;
}

void SdlVideo::CaptureMouse(bool on) {
  // Refused when the window has no keyboard focus or the driver cannot capture; a held
  // button keeps the pointer's events coming on most desktops all the same.
  if (m_ok) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void SdlVideo::WarpMouse(HWND hwnd, int x, int y) {
  if (SDL_Window* w = Window(hwnd)) SDL_WarpMouseInWindow(w, x, y);
}

void SdlVideo::ShowCursor(bool visible) {
  if (m_ok) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Searches the map by value. Null covers an id SDL no longer knows, such as that of an event still
// queued when its window was destroyed, and a window missing from the map.
HWND SdlVideo::FromId(uint32_t windowId) const {
  SDL_Window* target = SDL_GetWindowFromID(windowId);
  if (target == nullptr) return nullptr;
  for (const auto& [hwnd, window] : m_windows) {
    if (window == target) return hwnd;
  }
  return nullptr;
}

// Appends to `out` in SDL's order and keeps what it already holds. Events without a translation
// are taken off SDL's queue and dropped.
void SdlVideo::Poll(std::vector<WindowInputEvent>& out) {
  if (!m_ok) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowInputEvent in;
    in.fromDevice = true;
    switch (e.type) {
      case SDL_QUIT:
        // A quit request belongs to no particular window, so no handle is looked up.
        in.kind = WindowInputEvent::Kind::QuitRequest;
        out.push_back(in);
        break;
      case SDL_WINDOWEVENT:
        in.hwnd = FromId(e.window.windowID);
        if (in.hwnd == nullptr) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            in.kind = WindowInputEvent::Kind::CloseBox;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            in.kind = WindowInputEvent::Kind::Expose;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            in.kind = WindowInputEvent::Kind::Focus;
            in.down = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
          case SDL_WINDOWEVENT_MOVED:
            in.kind = WindowInputEvent::Kind::WindowMoved;
            in.x = e.window.data1;
            in.y = e.window.data2;
            break;
          default:
            // Goes on to the next SDL event. A break would leave just the inner switch and push an
            // event whose kind was not set.
            continue;
        }
        out.push_back(in);
        break;
      case SDL_MOUSEMOTION:
        in.hwnd = FromId(e.motion.windowID);
        if (in.hwnd == nullptr) break;
        in.kind = WindowInputEvent::Kind::MouseMove;
        in.x = e.motion.x;
        in.y = e.motion.y;
        out.push_back(in);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        in.hwnd = FromId(e.button.windowID);
        if (in.hwnd == nullptr) break;
        if (e.button.button == SDL_BUTTON_LEFT) {
          in.button = 0;
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
          in.button = 1;
        } else if (e.button.button == SDL_BUTTON_MIDDLE) {
          in.button = 2;
        } else {
          // Leaves the outer switch, so buttons other than these three produce no event.
          break;
        }
        in.kind = WindowInputEvent::Kind::MouseButton;
        in.down = e.type == SDL_MOUSEBUTTONDOWN;
        in.x = e.button.x;
        in.y = e.button.y;
        out.push_back(in);
        break;
      case SDL_MOUSEWHEEL: {
        in.hwnd = FromId(e.wheel.windowID);
        // A flipped wheel reports its direction reversed; negating it gives the same sign for the
        // same physical turn.
        int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches == 0) break;
        in.kind = WindowInputEvent::Kind::MouseWheel;
        // The clamp keeps the delta within a signed 16-bit value: 273 * 120 = 32760 fits, 274 *
        // 120 = 32880 would not. Two notches give 240.
        in.delta = std::clamp(notches, -273, 273) * WHEEL_DELTA;
        out.push_back(in);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Unlike button and motion events, key and wheel events are passed on even when the handle
        // is null.
        in.hwnd = FromId(e.key.windowID);
        const keys::KeyEntry* entry = keys::EntryForKeycode(e.key.keysym.sym);
        // Keys without an entry in the key table are dropped.
        if (entry == nullptr) break;
        in.kind = WindowInputEvent::Kind::Key;
        in.vk = entry->vk;
        in.scanCode = entry->scanCode;
        in.extended = entry->extended;
        in.down = e.type == SDL_KEYDOWN;
        in.repeat = e.key.repeat != 0;
        out.push_back(in);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace platform
