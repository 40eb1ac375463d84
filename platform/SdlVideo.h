// The real windows behind the emulated ones: one hidden SDL window per top-level window,
// whose drawable is the emulated client area, and the translation of the library's events
// into platform input events. Video is initialised on first use; when no display can be
// opened the dummy driver takes over, so that a headless run goes on.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/Types.h"
#include "platform/WindowInputEvent.h"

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

  // Creates the window hidden, its client area at (x, y) on the screen.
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

  void CaptureMouse(bool on);
  void WarpMouse(HWND hwnd, int x, int y);
  void ShowCursor(bool visible);

  // Moves every pending library event into `out` as platform input events.
  void Poll(std::vector<WindowInputEvent>& out);

 private:
  HWND FromId(uint32_t windowId) const;

  bool m_tried = false;
  bool m_ok = false;
  bool m_dummy = false;
  std::map<HWND, SDL_Window*> m_windows;
};

}  // namespace platform
