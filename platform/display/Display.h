// Inside the platform: the emulated display and the picture of every top-level window.
//
// The emulated display has the desktop's size until a display mode is set (IDirectDraw::
// SetDisplayMode, ChangeDisplaySettingsA); GetSystemMetrics reports it. Each window keeps its
// client area as a 32-bit picture of the client size: window DCs draw into it, Blts onto the
// primary surface copy into it, and each such change is presented: handed to the test's
// present handler at once, uploaded to the real window's texture, and shown on the screen at
// the next flush (when the window thread looks at its queue or sleeps), so that the several
// Blts of one frame reach the screen together.
//
// A visible window whose client area covers the emulated display exactly is full screen: the
// real window takes the whole real desktop and shows the emulated display on it, scaled
// without distortion and centred between black bands. Otherwise the real window shows the
// client area, scaled the same way when its size differs.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gdi/GdiCanvas.h"
#include "platform/base/Types.h"

namespace platform {

// The bit count of the emulated display's pixel format (platform/display/DirectDrawMemory.cpp).
int DisplayBitsPerPixel();
// The largest side of an emulated display mode.
constexpr int kMaxDisplaySide = 8192;

class Display {
 public:
  static Display& Instance();

  // The desktop: the size a test set, else the real desktop's, else the headless size.
  SIZE DesktopSize();
  // The emulated display: the desktop until a mode is set.
  SIZE ModeSize();
  // Sets the emulated mode; the desktop's size (or 0 x 0) puts the desktop back. Every
  // top-level window is sent WM_DISPLAYCHANGE (wParam the bit count, lParam the size) when the
  // size changes, then placed full screen or in a window again.
  void SetMode(int width, int height, int bitsPerPixel);

  // The window's picture for a window DC, at the client size (resized, keeping what fits,
  // only while no DC of the window is out); it stays in place until EndDraw.
  gdi::Canvas BeginDraw(HWND hwnd);
  // Ends a BeginDraw; the whole picture is presented.
  void EndDraw(HWND hwnd);
  // Copies `area` (screen coordinates) of a screen-sized canvas (a primary surface) into the
  // window's picture where it lies on the client area, and presents that part.
  void PresentScreenArea(HWND hwnd, const gdi::Canvas& screen, const RECT& area);
  // A pixel of the window's picture; false outside it or for a window never drawn.
  bool ReadPixel(HWND hwnd, int x, int y, BYTE* red, BYTE* green, BYTE* blue);

  // The window's place, size or visibility changed: full screen or windowed again.
  void WindowChanged(HWND hwnd);
  void WindowDestroyed(HWND hwnd);
  bool IsFullScreen(HWND hwnd);

  // Shows every presented picture not yet on the screen. Only the window thread shows
  // anything; from another thread this does nothing.
  void Flush();
  // The thread that owns the windows (the first to create one).
  void NoteWindowThread();

  // Test settings back to their defaults: no desktop size, no mode, no present handler.
  void ResetForTests();
  void SetTestDesktopSize(int width, int height);

 private:
  struct Picture {
    std::vector<BYTE> memory;
    int width = 0;
    int height = 0;
    int dcCount = 0;
    bool fullScreen = false;
    gdi::Canvas AsCanvas() {
      return gdi::Canvas{memory.data(), width, height, width * 4, false, gdi::PixelLayout::kBgrx32};
    }
  };

  Display() = default;
  // The picture at the window's client size (under m_lock).
  Picture& Sized(HWND hwnd);
  // Hands the area of the picture to the test and to the real window.
  void Present(HWND hwnd, const RECT& area);
  bool OnWindowThread() const;

  std::mutex m_lock;
  std::map<HWND, Picture> m_pictures;
  int m_modeWidth = 0;
  int m_modeHeight = 0;
  int m_testDesktopWidth = 0;
  int m_testDesktopHeight = 0;
  // Written once by the window thread; other threads (the mixer's sleeps) only read it.
  std::atomic<bool> m_haveWindowThread{false};
  std::thread::id m_windowThread;
};

}  // namespace platform
