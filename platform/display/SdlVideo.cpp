#include "platform/display/SdlVideo.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/display/SdlVideoKeys.h"
#include "platform/window/Window.h"

namespace platform {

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
  m_dummy = driver != nullptr && std::strcmp(driver, "dummy") == 0;
  // The system has no input-method window; text input would only bring one up.
  SDL_StopTextInput();
  return true;
}

bool SdlVideo::DesktopSize(int* width, int* height) const {
  if (!m_ok || m_dummy) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

namespace {

// What the renderer that the library tries first needs of its window. A renderer given a
// window without it makes the window again (under X a new window: the old one vanishes and
// the new one appears), so the window is made with it from the start.
Uint32 RendererWindowFlags() {
  const char* name = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  SDL_RendererInfo info;
  if ((name == nullptr || *name == '\0') && SDL_GetNumRenderDrivers() > 0 && SDL_GetRenderDriverInfo(0, &info) == 0) {
    name = info.name;
  }
  if (name == nullptr) return 0;
  if (std::strncmp(name, "opengl", 6) == 0) return SDL_WINDOW_OPENGL;  // opengl, opengles, opengles2
  if (std::strcmp(name, "metal") == 0) return SDL_WINDOW_METAL;
  return 0;
}

}  // namespace

bool SdlVideo::CreateWindow(HWND hwnd, const std::string& titleUtf8, int x, int y, int width, int height) {
  if (!EnsureInit()) return false;
  int w1 = std::max(width, 1), h1 = std::max(height, 1);
  SDL_Window* window = nullptr;
  if (Uint32 needs = RendererWindowFlags(); needs != 0) {
    window = SDL_CreateWindow(titleUtf8.c_str(), x, y, w1, h1, SDL_WINDOW_HIDDEN | needs);
  }
  // A driver without that kind of context (the dummy one) takes a plain window and a
  // renderer that needs nothing of it.
  if (window == nullptr) window = SDL_CreateWindow(titleUtf8.c_str(), x, y, w1, h1, SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    std::fprintf(stderr, "video: window: %s\n", SDL_GetError());
    return false;
  }
  RealWindow& w = m_windows[hwnd];
  w = RealWindow{};
  w.window = window;
  w.x = x;
  w.y = y;
  w.width = w1;
  w.height = h1;
  // The renderer now, while the window is hidden: should the library still make the window
  // again for it (a renderer tried later than the first), nobody sees it. The dummy driver
  // shows nothing, so its windows get none: drawing there would cost every present a texture
  // upload and a software render for nobody (what the window shows is its picture, which the
  // test mode reads back).
  if (!m_dummy) CreateRenderer(w);
  return true;
}

void SdlVideo::ReleaseRenderer(RealWindow& w) {
  if (w.texture != nullptr) SDL_DestroyTexture(w.texture);
  if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
  w.texture = nullptr;
  w.renderer = nullptr;
  w.textureWidth = 0;
  w.textureHeight = 0;
}

void SdlVideo::DestroyWindow(HWND hwnd) {
  auto it = m_windows.find(hwnd);
  if (it == m_windows.end()) return;
  ReleaseRenderer(it->second);
  SDL_DestroyWindow(it->second.window);
  m_windows.erase(it);
}

const SdlVideo::RealWindow* SdlVideo::Find(HWND hwnd) const {
  auto it = m_windows.find(hwnd);
  return it == m_windows.end() ? nullptr : &it->second;
}

SDL_Window* SdlVideo::Window(HWND hwnd) const {
  const RealWindow* w = Find(hwnd);
  return w == nullptr ? nullptr : w->window;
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
  auto it = m_windows.find(hwnd);
  if (it == m_windows.end()) return;
  it->second.x = x;
  it->second.y = y;
  // A full-screen window stays where it is; the place counts again when it is a window.
  if (!it->second.fullScreen) SDL_SetWindowPosition(it->second.window, x, y);
}

void SdlVideo::SetClientSize(HWND hwnd, int width, int height) {
  auto it = m_windows.find(hwnd);
  if (it == m_windows.end()) return;
  it->second.width = std::max(width, 1);
  it->second.height = std::max(height, 1);
  if (!it->second.fullScreen) SDL_SetWindowSize(it->second.window, it->second.width, it->second.height);
  it->second.pending = true;
  m_pending = true;
}

void SdlVideo::SetTitle(HWND hwnd, const std::string& titleUtf8) {
  if (SDL_Window* w = Window(hwnd)) SDL_SetWindowTitle(w, titleUtf8.c_str());
}

void SdlVideo::SetIcon(HWND hwnd, const ResourceIcon* icon) {
  SDL_Window* w = Window(hwnd);
  if (w == nullptr || icon == nullptr || icon->pixels == nullptr) return;
  if (icon->width <= 0 || icon->height <= 0 || icon->width > 1024 || icon->height > 1024) return;
  // The pixels are 0xAARRGGBB words, which is what ARGB8888 means for a 32-bit word.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(icon->pixels), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(w, surface);
  SDL_FreeSurface(surface);
}

void SdlVideo::SetTopmost(HWND hwnd, bool topmost) {
  if (SDL_Window* w = Window(hwnd)) SDL_SetWindowAlwaysOnTop(w, topmost ? SDL_TRUE : SDL_FALSE);
}

bool SdlVideo::DeviceSize(HWND hwnd, int* width, int* height) const {
  SDL_Window* w = Window(hwnd);
  if (w == nullptr) return false;
  SDL_GetWindowSize(w, width, height);
  return *width > 0 && *height > 0;
}

namespace {

// The part of an outer area that a logical area fills when scaled without distortion and
// centred: x, y, width, height.
SDL_Rect Fit(int outerWidth, int outerHeight, SIZE logical) {
  SDL_Rect r{0, 0, outerWidth, outerHeight};
  if (logical.cx <= 0 || logical.cy <= 0 || outerWidth <= 0 || outerHeight <= 0) return r;
  if (int64_t{outerWidth} * logical.cy <= int64_t{outerHeight} * logical.cx) {
    r.h = static_cast<int>(int64_t{outerWidth} * logical.cy / logical.cx);
  } else {
    r.w = static_cast<int>(int64_t{outerHeight} * logical.cx / logical.cy);
  }
  r.x = (outerWidth - r.w) / 2;
  r.y = (outerHeight - r.h) / 2;
  return r;
}

// Division rounding toward minus infinity, so that positions left of the picture stay left
// of it after scaling.
int FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

}  // namespace

void SdlVideo::Logical(const RealWindow& w, SIZE clientSize, SIZE* logical, RECT* client) {
  if (w.logical.cx > 0 && w.logical.cy > 0) {
    *logical = w.logical;
    *client = w.client;
    return;
  }
  *logical = clientSize;
  *client = RECT{0, 0, clientSize.cx, clientSize.cy};
}

void SdlVideo::SetPresentation(HWND hwnd, bool fullScreen, SIZE logical, const RECT& client) {
  auto it = m_windows.find(hwnd);
  if (it == m_windows.end()) return;
  RealWindow& w = it->second;
  w.logical = logical;
  w.client = client;
  w.pending = true;
  m_pending = true;
  if (fullScreen == w.fullScreen) return;
  w.fullScreen = fullScreen;
  if (SDL_SetWindowFullscreen(w.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    std::fprintf(stderr, "video: full screen: %s\n", SDL_GetError());
  }
  if (!fullScreen) {
    SDL_SetWindowSize(w.window, w.width, w.height);
    SDL_SetWindowPosition(w.window, w.x, w.y);
  }
}

bool SdlVideo::CreateRenderer(RealWindow& w) {
  if (w.renderer != nullptr) return true;
  if (w.rendererFailed) return false;
  // Smooth scaling when the picture is stretched onto a real window of another size.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (w.renderer == nullptr) {
    std::fprintf(stderr, "video: renderer: %s\n", SDL_GetError());
    w.rendererFailed = true;
    return false;
  }
  return true;
}

bool SdlVideo::EnsureRenderer(RealWindow& w, int width, int height) {
  if (!CreateRenderer(w)) return false;
  if (w.texture == nullptr || w.textureWidth != width || w.textureHeight != height) {
    if (w.texture != nullptr) SDL_DestroyTexture(w.texture);
    // XRGB words in memory are blue, green, red and a spare byte: the picture's own layout.
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (w.texture == nullptr) {
      std::fprintf(stderr, "video: texture: %s\n", SDL_GetError());
      w.textureWidth = 0;
      w.textureHeight = 0;
      return false;
    }
    w.textureWidth = width;
    w.textureHeight = height;
  }
  return true;
}

bool SdlVideo::Upload(HWND hwnd, const gdi::Canvas& picture, const RECT& area) {
  auto it = m_windows.find(hwnd);
  if (it == m_windows.end() || picture.IsEmpty() || picture.layout != gdi::PixelLayout::kBgrx32) return false;
  RealWindow& w = it->second;
  if (m_dummy) return true;
  bool fresh = w.texture == nullptr || w.textureWidth != picture.width || w.textureHeight != picture.height;
  if (!EnsureRenderer(w, picture.width, picture.height)) return false;
  // A new texture starts undefined: all of the picture goes in.
  RECT r = fresh ? RECT{0, 0, picture.width, picture.height} : area;
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, picture.width);
  r.bottom = std::min<LONG>(r.bottom, picture.height);
  if (r.left < r.right && r.top < r.bottom) {
    SDL_Rect rect{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                  static_cast<int>(r.bottom - r.top)};
    const BYTE* first = picture.Row(rect.y) + static_cast<ptrdiff_t>(rect.x) * 4;
    SDL_UpdateTexture(w.texture, &rect, first, picture.pitch);
  }
  w.pending = true;
  m_pending = true;
  return true;
}

void SdlVideo::Flush() {
  if (!m_pending) return;
  m_pending = false;
  for (auto& [hwnd, w] : m_windows) {
    if (!w.pending || w.renderer == nullptr || w.texture == nullptr) continue;
    w.pending = false;
    int outWidth = 0, outHeight = 0;
    if (SDL_GetRendererOutputSize(w.renderer, &outWidth, &outHeight) != 0 || outWidth <= 0 || outHeight <= 0) continue;
    SIZE logical;
    RECT client;
    Logical(w, SIZE{w.textureWidth, w.textureHeight}, &logical, &client);
    SDL_Rect fit = Fit(outWidth, outHeight, logical);
    SDL_Rect to{fit.x + static_cast<int>(int64_t{client.left} * fit.w / logical.cx),
                fit.y + static_cast<int>(int64_t{client.top} * fit.h / logical.cy),
                static_cast<int>(int64_t{client.right - client.left} * fit.w / logical.cx),
                static_cast<int>(int64_t{client.bottom - client.top} * fit.h / logical.cy)};
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &to);
    SDL_RenderPresent(w.renderer);
  }
}

bool SdlVideo::MouseFit(HWND hwnd, SIZE clientSize, SIZE* logical, RECT* client, SDL_Rect* fit) const {
  const RealWindow* w = Find(hwnd);
  if (w == nullptr) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(w->window, &width, &height);
  if (width <= 0 || height <= 0) return false;
  Logical(*w, clientSize, logical, client);
  if (logical->cx <= 0 || logical->cy <= 0) return false;
  *fit = Fit(width, height, *logical);
  return fit->w > 0 && fit->h > 0;
}

bool SdlVideo::DeviceToClient(HWND hwnd, SIZE clientSize, int x, int y, POINT* client) const {
  SIZE logical;
  RECT area;
  SDL_Rect fit;
  if (!MouseFit(hwnd, clientSize, &logical, &area, &fit)) return false;
  client->x = FloorDiv(int64_t{x - fit.x} * logical.cx, fit.w) - area.left;
  client->y = FloorDiv(int64_t{y - fit.y} * logical.cy, fit.h) - area.top;
  return true;
}

bool SdlVideo::ClientToDevice(HWND hwnd, SIZE clientSize, POINT client, int* x, int* y) const {
  SIZE logical;
  RECT area;
  SDL_Rect fit;
  if (!MouseFit(hwnd, clientSize, &logical, &area, &fit)) return false;
  *x = fit.x + FloorDiv(int64_t{client.x + area.left} * fit.w, logical.cx);
  *y = fit.y + FloorDiv(int64_t{client.y + area.top} * fit.h, logical.cy);
  return true;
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

HWND SdlVideo::FromId(uint32_t windowId) const {
  SDL_Window* target = SDL_GetWindowFromID(windowId);
  if (target == nullptr) return nullptr;
  for (const auto& [hwnd, window] : m_windows) {
    if (window.window == target) return hwnd;
  }
  return nullptr;
}

void SdlVideo::Poll(std::vector<WindowInputEvent>& out) {
  if (!m_ok) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowInputEvent in;
    in.fromDevice = true;
    switch (e.type) {
      case SDL_QUIT:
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
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The picture is drawn again at the new size; the program need not know.
            if (auto it = m_windows.find(in.hwnd); it != m_windows.end()) {
              it->second.pending = true;
              m_pending = true;
            }
            continue;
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
        int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches == 0) break;
        in.kind = WindowInputEvent::Kind::MouseWheel;
        in.delta = std::clamp(notches, -273, 273) * WHEEL_DELTA;
        out.push_back(in);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        in.hwnd = FromId(e.key.windowID);
        const keys::KeyEntry* entry = keys::EntryForKeycode(e.key.keysym.sym);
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
