/*
 * Drawing goes into one picture per window, kept in m_pictures, and from there to the test's
 * handler and the real window. It enters through a BeginDraw and EndDraw pair or through
 * PresentScreenArea, and both end in Present. SetMode stores the size, tells the top-level windows
 * and has WindowChanged decide again which are full screen. m_lock guards pictures and sizes and
 * is not recursive, so a method that locks it is called only after the guard's block has closed.
 * The Win32 functions check their arguments, then use the same Display.
 */
#include "platform/display/Display.h"

#include <algorithm>
#include <functional>

#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

namespace platform {

namespace {

// The test's present handler, kept apart from the display's lock: the handler may look at
// the display again.
std::mutex g_handlerLock;
std::function<void(const test::PresentedFrame&)> g_presentHandler;

// A failed query or an inverted rectangle counts as 0 x 0, so Sized never computes a negative byte
// count.
SIZE ClientSizeOf(HWND hwnd) {
  RECT r{};
  if (!GetClientRect(hwnd, &r)) return SIZE{0, 0};
  return SIZE{std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top)};
}

}  // namespace

Display& Display::Instance() {
  // Never destroyed: static objects that release surfaces at the end of the process may
  // still present.
  static Display* display = new Display;
  return *display;
}

SIZE Display::DesktopSize() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_testDesktopWidth > 0 && m_testDesktopHeight > 0) return SIZE{m_testDesktopWidth, m_testDesktopHeight};
  }
  int width = WindowSystem::kHeadlessScreenWidth;
  int height = WindowSystem::kHeadlessScreenHeight;
  SdlVideo& video = WindowSystem::Instance().Video();
  if (!test::IsEnabled() && video.EnsureInit()) video.DesktopSize(&width, &height);
  return SIZE{width, height};
}

SIZE Display::ModeSize() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_modeWidth > 0 && m_modeHeight > 0) return SIZE{m_modeWidth, m_modeHeight};
  }
  return DesktopSize();
}

void Display::SetMode(int width, int height, int bitsPerPixel) {
  SIZE desktop = DesktopSize();
  SIZE before = ModeSize();
  // The desktop is stored as 0 x 0, not by its numbers: after SetMode(1920, 1080) on a 1920 x 1080
  // desktop, ModeSize follows the desktop if its size changes later.
  bool desktopMode = (width == desktop.cx && height == desktop.cy) || width <= 0 || height <= 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_modeWidth = desktopMode ? 0 : width;
    m_modeHeight = desktopMode ? 0 : height;
  }
  SIZE after = ModeSize();
  WindowSystem& windows = WindowSystem::Instance();
  // A window procedure may destroy windows while it handles the message, so the loops walk this
  // list taken beforehand and ask IsWindow before each use.
  std::vector<HWND> tops = windows.TopLevelWindows();
  if (after.cx != before.cx || after.cy != before.cy) {
    for (HWND top : tops) {
      if (IsWindow(top)) {
        // Sent with no lock held, since a window procedure may ask for the display's size. For 800
        // x 600 the low word is 800 and the high word 600.
        SendMessageA(top, WM_DISPLAYCHANGE, static_cast<WPARAM>(bitsPerPixel),
                     MAKELPARAM(static_cast<WORD>(after.cx), static_cast<WORD>(after.cy)));
      }
    }
  }
  // This pass runs even when the size stayed the same, and after all the messages, because a
  // window may have moved or resized itself in reply.
  for (HWND top : tops) {
    if (IsWindow(top)) WindowChanged(top);
  }
}

Display::Picture& Display::Sized(HWND hwnd) {
  Picture& picture = m_pictures[hwnd];
  SIZE size = ClientSizeOf(hwnd);
  // A canvas that is out points straight into memory; replacing the vector would leave it
  // dangling. Until the count is back to 0 the picture keeps its old size, whatever the client
  // area does.
  if (picture.dcCount == 0 && (picture.width != size.cx || picture.height != size.cy)) {
    Picture resized;
    resized.width = size.cx;
    resized.height = size.cy;
    resized.fullScreen = picture.fullScreen;
    // The cast comes first so that the product is computed in size_t; 120 x 40 gives 19200 bytes.
    // Zero bytes make the newly gained area black.
    resized.memory.assign(static_cast<size_t>(size.cx) * size.cy * 4, 0);
    gdi::CopyArea(resized.AsCanvas(), 0, 0, size.cx, size.cy, picture.AsCanvas(), 0, 0);
    picture = std::move(resized);
  }
  return picture;
}

gdi::Canvas Display::BeginDraw(HWND hwnd) {
  std::lock_guard<std::mutex> guard(m_lock);
  Picture& picture = Sized(hwnd);
  ++picture.dcCount;
  return picture.AsCanvas();
}

void Display::EndDraw(HWND hwnd) {
  RECT area{0, 0, 0, 0};
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_pictures.find(hwnd);
    if (it == m_pictures.end()) return;
    if (it->second.dcCount > 0) --it->second.dcCount;
    // WindowDestroyed leaves the entry alone while a DC is out, so the last release removes it
    // here and presents nothing.
    if (it->second.dcCount == 0 && !IsWindow(hwnd)) {
      m_pictures.erase(it);
      return;
    }
    area = RECT{0, 0, it->second.width, it->second.height};
  }
  Present(hwnd, area);
}

void Display::PresentScreenArea(HWND hwnd, const gdi::Canvas& screen, const RECT& area) {
  POINT origin{0, 0};
  if (!ClientToScreen(hwnd, &origin)) return;
  RECT client{0, 0, 0, 0};
  {
    std::lock_guard<std::mutex> guard(m_lock);
    Picture& picture = Sized(hwnd);
    // Screen to client is a subtraction, then a clip to the picture. With the origin at (10, 20),
    // a 120 x 40 picture and the area (100, 5) to (140, 30), the result is (90, 0) to (120, 10),
    // read from (100, 20) on the screen.
    client.left = std::max<LONG>(area.left - origin.x, 0);
    client.top = std::max<LONG>(area.top - origin.y, 0);
    client.right = std::min<LONG>(area.right - origin.x, picture.width);
    client.bottom = std::min<LONG>(area.bottom - origin.y, picture.height);
    if (client.left >= client.right || client.top >= client.bottom) return;
    gdi::CopyArea(picture.AsCanvas(), client.left, client.top, client.right - client.left, client.bottom - client.top,
                  screen, client.left + origin.x, client.top + origin.y);
  }
  Present(hwnd, client);
}

void Display::Present(HWND hwnd, const RECT& area) {
  // The picture stays in place while it is handed on: only this thread resizes it.
  gdi::Canvas canvas;
  bool fullScreen = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_pictures.find(hwnd);
    if (it == m_pictures.end() || it->second.width <= 0 || it->second.height <= 0) return;
    canvas = it->second.AsCanvas();
    fullScreen = it->second.fullScreen;
  }
  std::function<void(const test::PresentedFrame&)> handler;
  {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    handler = g_presentHandler;
  }
  if (handler) {
    // The frame carries a pointer to the picture's own pixels, so a handler that wants them later
    // has to copy them.
    test::PresentedFrame frame{hwnd, area, canvas.width, canvas.height, canvas.pitch, canvas.bits, fullScreen};
    handler(frame);
  }
  if (OnWindowThread()) WindowSystem::Instance().Video().Upload(hwnd, canvas, area);
}

bool Display::ReadPixel(HWND hwnd, int x, int y, BYTE* red, BYTE* green, BYTE* blue) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_pictures.find(hwnd);
  if (it == m_pictures.end() || x < 0 || y < 0 || x >= it->second.width || y >= it->second.height) return false;
  gdi::ReadPixel(it->second.AsCanvas(), x, y, red, green, blue);
  return true;
}

void Display::WindowChanged(HWND hwnd) {
  if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) != 0) return;
  SIZE mode = ModeSize();
  SIZE client = ClientSizeOf(hwnd);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  bool visible = (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
  // All four must match: an 800 x 600 client area at (0, 0) fills an 800 x 600 mode, but not at
  // (1, 0).
  bool fullScreen = visible && origin.x == 0 && origin.y == 0 && client.cx == mode.cx && client.cy == mode.cy;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // This may create an entry before anything is drawn; it has no pixels until Sized gives it
    // some, and Sized carries the flag over.
    m_pictures[hwnd].fullScreen = fullScreen;
  }
  SdlVideo& video = WindowSystem::Instance().Video();
  if (fullScreen) {
    video.SetPresentation(hwnd, true, mode, RECT{origin.x, origin.y, origin.x + client.cx, origin.y + client.cy});
  } else {
    video.SetPresentation(hwnd, false, client, RECT{0, 0, client.cx, client.cy});
  }
}

void Display::WindowDestroyed(HWND hwnd) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_pictures.find(hwnd);
  // A DC still out keeps the memory it points at until it is released.
  if (it != m_pictures.end() && it->second.dcCount == 0) m_pictures.erase(it);
}

bool Display::IsFullScreen(HWND hwnd) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_pictures.find(hwnd);
  return it != m_pictures.end() && it->second.fullScreen;
}

void Display::NoteWindowThread() {
  if (m_haveWindowThread.load()) return;
  m_windowThread = std::this_thread::get_id();
  m_haveWindowThread.store(true);
}

bool Display::OnWindowThread() const {
  // The thread is stored before the flag, and never again.
  return m_haveWindowThread.load() && std::this_thread::get_id() == m_windowThread;
}

void Display::Flush() {
  if (!OnWindowThread()) return;
  SdlVideo& video = WindowSystem::Instance().Video();
  if (video.HasPending()) video.Flush();
}

void Display::ResetForTests() {
  {
    // The Display is never destroyed, so one test's sizes would otherwise reach the next. The two
    // locks are held one after the other, never together.
    std::lock_guard<std::mutex> guard(m_lock);
    m_modeWidth = 0;
    m_modeHeight = 0;
    m_testDesktopWidth = 0;
    m_testDesktopHeight = 0;
  }
  std::lock_guard<std::mutex> guard(g_handlerLock);
  g_presentHandler = nullptr;
}

void Display::SetTestDesktopSize(int width, int height) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_testDesktopWidth = std::max(width, 0);
  m_testDesktopHeight = std::max(height, 0);
}

}  // namespace platform

BOOL EnumDisplaySettingsA(LPCSTR device, DWORD modeNum, DEVMODEA* mode) {
  if (device != nullptr || mode == nullptr || mode->dmSize != sizeof(DEVMODEA)) return FALSE;
  // Modes are not listed by number: a loop counting up from 0 gets FALSE at once.
  if (modeNum != ENUM_CURRENT_SETTINGS && modeNum != ENUM_REGISTRY_SETTINGS) return FALSE;
  platform::Display& display = platform::Display::Instance();
  SIZE size = modeNum == ENUM_CURRENT_SETTINGS ? display.ModeSize() : display.DesktopSize();
  WORD asked = mode->dmSize;
  *mode = DEVMODEA{};
  mode->dmSize = asked;
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = static_cast<DWORD>(platform::DisplayBitsPerPixel());
  mode->dmPelsWidth = static_cast<DWORD>(size.cx);
  mode->dmPelsHeight = static_cast<DWORD>(size.cy);
  mode->dmDisplayFrequency = 60;
  return TRUE;
}

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
  platform::Display& display = platform::Display::Instance();
  int bits = platform::DisplayBitsPerPixel();
  if (mode == nullptr) {
    if (flags != 0) return DISP_CHANGE_BADFLAGS;
    display.SetMode(0, 0, bits);
    return DISP_CHANGE_SUCCESSFUL;
  }
  if (flags != CDS_FULLSCREEN) return DISP_CHANGE_BADFLAGS;
  if (mode->dmSize != sizeof(DEVMODEA)) return DISP_CHANGE_FAILED;
  SIZE current = display.ModeSize();
  // A side whose field bit is missing keeps its current value, so a caller may change just the
  // width.
  DWORD width = (mode->dmFields & DM_PELSWIDTH) ? mode->dmPelsWidth : static_cast<DWORD>(current.cx);
  DWORD height = (mode->dmFields & DM_PELSHEIGHT) ? mode->dmPelsHeight : static_cast<DWORD>(current.cy);
  // A negative int stored in the unsigned field is huge and fails here too. The upper limit also
  // keeps both sides within the 16-bit words of WM_DISPLAYCHANGE.
  if (width < 1 || height < 1 || width > platform::kMaxDisplaySide || height > platform::kMaxDisplaySide) {
    return DISP_CHANGE_BADMODE;
  }
  if ((mode->dmFields & DM_BITSPERPEL) && mode->dmBitsPerPel != static_cast<DWORD>(bits)) return DISP_CHANGE_BADMODE;
  display.SetMode(static_cast<int>(width), static_cast<int>(height), bits);
  return DISP_CHANGE_SUCCESSFUL;
}

namespace platform::test {

void SetPresentHandler(std::function<void(const PresentedFrame&)> handler) {
  std::lock_guard<std::mutex> guard(g_handlerLock);
  g_presentHandler = std::move(handler);
}

bool ReadWindowPixel(HWND hwnd, int x, int y, BYTE* red, BYTE* green, BYTE* blue) {
  return Display::Instance().ReadPixel(hwnd, x, y, red, green, blue);
}

void SetDesktopSize(int width, int height) { Display::Instance().SetTestDesktopSize(width, height); }

SIZE GetDisplayModeSize() { return Display::Instance().ModeSize(); }

bool IsFullScreenWindow(HWND hwnd) { return Display::Instance().IsFullScreen(hwnd); }

}  // namespace platform::test
