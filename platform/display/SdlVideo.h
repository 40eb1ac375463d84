// The real windows behind the emulated ones: one hidden SDL window per top-level window,
// whose drawable is the emulated client area, and the translation of the library's events
// into platform input events. Video is initialised on first use; when no display can be
// opened the dummy driver takes over, so that a headless run goes on.
//
// Each real window presents through one renderer and one streaming texture of the client
// size: Upload copies a changed part of the window's picture into the texture, Flush draws
// the texture and shows it. The window is made with what its renderer needs and the renderer
// at once, while the window is hidden, so that showing it is all anyone sees of it; with the
// dummy driver, which shows nothing, there is no renderer and a present ends at the picture. The texture is drawn into a logical area (the client area, or
// the whole emulated display in full screen) that is scaled onto the real window without
// distortion and centred between black bands; mouse positions are mapped back through the
// same fit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gdi/GdiCanvas.h"
#include "platform/window/Resources.h"
#include "platform/base/Types.h"
#include "platform/window/WindowInputEvent.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace platform {

class SdlVideo {
 public:
  SdlVideo() = default;
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // Initialises video once; false when even the dummy driver failed.
  bool EnsureInit();
  bool IsInitialised() const { return m_ok; }
  // True with the dummy driver: nothing reaches a screen.
  bool IsDummy() const { return m_dummy; }
  // The desktop size; false when unknown (no video, or the dummy driver's invented one).
  bool DesktopSize(int* width, int* height) const;

  // Creates the window hidden, its client area at (x, y) on the screen, with what its renderer
  // needs, and the renderer, so that showing it is the only change anyone sees.
  bool CreateWindow(HWND hwnd, const std::string& titleUtf8, int x, int y, int width, int height);
  void DestroyWindow(HWND hwnd);
  SDL_Window* Window(HWND hwnd) const;
  void Show(HWND hwnd);
  void Hide(HWND hwnd);
  void Minimize(HWND hwnd);
  void Restore(HWND hwnd);
  void SetClientOrigin(HWND hwnd, int x, int y);
  void SetClientSize(HWND hwnd, int width, int height);
  void SetTitle(HWND hwnd, const std::string& titleUtf8);
  void SetIcon(HWND hwnd, const ResourceIcon* icon);
  void SetTopmost(HWND hwnd, bool topmost);
  // The real window's size in the units of mouse positions; false without a real window.
  bool DeviceSize(HWND hwnd, int* width, int* height) const;

  // Where the client area is shown: full screen (the real window covers the desktop and the
  // logical area is the emulated display, the client area at `client` inside it) or in a
  // window (the logical area is the client area itself).
  void SetPresentation(HWND hwnd, bool fullScreen, SIZE logical, const RECT& client);
  // Copies `area` of the window's picture (the client size) into its texture; the window is
  // shown again at the next Flush. False when there is no renderer for it. Nothing with the
  // dummy driver, which shows nothing.
  bool Upload(HWND hwnd, const gdi::Canvas& picture, const RECT& area);
  // Draws and shows every window uploaded to (or resized) since the last flush.
  void Flush();
  bool HasPending() const { return m_pending; }
  // A position in the real window (the units of its mouse events) as client coordinates,
  // through the fit of the logical area; false without a real window.
  bool DeviceToClient(HWND hwnd, SIZE clientSize, int x, int y, POINT* client) const;
  bool ClientToDevice(HWND hwnd, SIZE clientSize, POINT client, int* x, int* y) const;

  void CaptureMouse(bool on);
  void WarpMouse(HWND hwnd, int x, int y);
  void ShowCursor(bool visible);

  // Moves every pending library event into `out` as platform input events.
  void Poll(std::vector<WindowInputEvent>& out);

 private:
  struct RealWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    bool rendererFailed = false;
    bool pending = false;
    bool fullScreen = false;
    // The windowed place and size asked for, put back when full screen ends.
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    SIZE logical{0, 0};
    RECT client{0, 0, 0, 0};
  };
  // The logical area and the client rectangle inside it, the client size when no
  // presentation was set.
  static void Logical(const RealWindow& w, SIZE clientSize, SIZE* logical, RECT* client);
  // The logical area's fit in the real window, in the units of mouse positions.
  bool MouseFit(HWND hwnd, SIZE clientSize, SIZE* logical, RECT* client, SDL_Rect* fit) const;
  HWND FromId(uint32_t windowId) const;
  const RealWindow* Find(HWND hwnd) const;
  // The window's renderer, made once; false when none could be made.
  bool CreateRenderer(RealWindow& w);
  // The renderer and a streaming texture of width x height.
  bool EnsureRenderer(RealWindow& w, int width, int height);
  void ReleaseRenderer(RealWindow& w);

  bool m_tried = false;
  bool m_ok = false;
  bool m_dummy = false;
  bool m_pending = false;
  std::map<HWND, RealWindow> m_windows;
};

}  // namespace platform
