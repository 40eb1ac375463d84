/*
 * Keeps the tables of window classes and windows, calls window procedures, and mirrors top-level
 * windows onto real ones through m_video. Input from m_video or Inject collects in m_pending; Pump
 * takes it out one event at a time, and Handle either queues a message or sends one at once. Peek
 * and Get pump before they read the queue, and Dispatch passes a message to its window's procedure
 * through Send. A procedure may destroy windows, so a Window pointer has to be looked up again
 * after a Send. m_windowsMutex covers changes to the window table, m_inputMutex the pending
 * events.
 */
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Cp932.h"
#include "platform/display/Display.h"
#include "platform/window/MessageBoxQuit.h"
#include "platform/window/Resources.h"
#include "platform/base/TestMode.h"
#include "platform/mm/Time.h"

namespace platform {

namespace {

// Set by the quit-signal handler; nothing but a lock-free store may happen there.
constinit std::atomic<bool> g_quitSignal{false};
// An atomic built on a lock could leave the signal handler waiting for the very thread it
// interrupted, so such a target is refused at build time.
static_assert(std::atomic<bool>::is_always_lock_free);

// The one stock cursor; its handle is the address of this byte.
constinit char g_arrowCursor = 0;

// The smallest window the platform lets a framed window shrink to.
constexpr int kMinTrackWidth = 112;
constexpr int kMinTrackHeight = 27;
// How far beyond the screen a framed window may grow by default.
constexpr int kMaxTrackMargin = 12;

// Indexed by button (left, right, middle) and then by state, 0 for up and 1 for down: [1][1] is
// WM_RBUTTONDOWN.
constexpr UINT kButtonMessages[3][2] = {
    {WM_LBUTTONUP, WM_LBUTTONDOWN}, {WM_RBUTTONUP, WM_RBUTTONDOWN}, {WM_MBUTTONUP, WM_MBUTTONDOWN}};

// Class and property names compare without ASCII case, as atoms do on the platform;
// the bytes of double-byte characters stay as they are (a trail byte may look like a
// letter). An integer name (MAKEINTATOM) gets a key of its own.
std::string NameKey(LPCSTR name) {
  // The number 5 becomes the key "#5", which the text "#5" yields as well, so both name the same
  // property.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string key;
  for (size_t i = 0; name[i] != '\0'; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // The bytes 0x83 0x41 stay as they are, although 0x41 alone is 'A' and would become 'a'. A
    // lead byte at the very end is taken as a single byte, so the index cannot step over the
    // terminator.
    if (cp932::IsLeadByte(c) && name[i + 1] != '\0') {
      key += name[i];
      key += name[++i];
      continue;
    }
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  }
  return key;
}

// WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so it has to be compared whole: a
// window with a plain border does not count as framed.
bool IsFramed(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) != 0; }

}  // namespace

WindowSystem& WindowSystem::Instance() {
  static WindowSystem instance;
  return instance;
}

HCURSOR WindowSystem::ArrowCursor() { return reinterpret_cast<HCURSOR>(&g_arrowCursor); }

void WindowSystem::NoteQuitSignal() {
  // The flag is stored first, so code set going by EndMessageBoxForQuit already finds it.
  g_quitSignal.store(true);
  internal::EndMessageBoxForQuit();
}

bool WindowSystem::QuitSignalPending() { return g_quitSignal.load(); }

// Copies as many whole characters as fit and returns the bytes written without the terminator.
// With dstMax 4, three bytes are free: "ab" takes two, a double-byte character would need bytes
// three and four, so the copy stops and returns 2.
int WindowSystem::CopyText(std::string_view src, LPSTR dst, int dstMax) {
  if (dst == nullptr || dstMax <= 0) return 0;
  size_t limit = static_cast<size_t>(dstMax) - 1;
  size_t n = 0;
  while (n < src.size()) {
    size_t len = cp932::IsLeadByte(static_cast<unsigned char>(src[n])) ? 2 : 1;
    if (n + len > src.size()) break;  // a lead byte without its trail byte is dropped
    if (n + len > limit) break;
    n += len;
  }
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
  return static_cast<int>(n);
}

// Gives the frame's thickness on each side, not a rectangle on the screen. The thickest style
// wins: a caption without a sizing frame carries both WS_DLGFRAME and WS_BORDER, and testing
// WS_DLGFRAME first gives it border plus edge. Caption and menu bar add to the top alone; exStyle
// does not change the result.
RECT WindowSystem::Frame(DWORD style, DWORD exStyle, bool menu) {
  int side = 0;
  if (style & WS_THICKFRAME) {
    side = kSizingFrame;
  } else if (style & WS_DLGFRAME) {
    side = kBorder + kEdge;
  } else if (style & WS_BORDER) {
    side = kBorder;
  }
  int top = side + ((style & WS_CAPTION) == WS_CAPTION ? kCaption : 0) + (menu ? kMenuBar : 0);
  return RECT{side, top, side, side};
}

// Takes no lock and sets no error; Lookup adds the error and IsWindow the lock. The pointer holds
// until Free erases the entry, however many other windows come and go.
WindowSystem::Window* WindowSystem::Find(HWND hwnd) {
  auto it = m_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == m_windows.end() ? nullptr : it->second.get();
}

const WindowSystem::Window* WindowSystem::Find(HWND hwnd) const {
  auto it = m_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == m_windows.end() ? nullptr : it->second.get();
}

WindowSystem::Window* WindowSystem::Lookup(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

const WindowSystem::Window* WindowSystem::Lookup(HWND hwnd) const {
  const Window* w = Find(hwnd);
  if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// A number is matched against the atoms, a text against the folded keys, so "MyClass" and
// "MYCLASS" find the same class.
WindowSystem::WindowClass* WindowSystem::FindClass(LPCSTR name) {
  if (name == nullptr) return nullptr;
  if (IS_INTRESOURCE(name)) {
    WORD atom = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    for (auto& c : m_classes) {
      if (c->atom == atom) return c.get();
    }
    return nullptr;
  }
  std::string key = NameKey(name);
  for (auto& c : m_classes) {
    if (c->key == key) return c.get();
  }
  return nullptr;
}

// CreateWindow and Free change the table under this same lock, so a thread that asks here cannot
// meet it half changed.
bool WindowSystem::IsWindow(HWND hwnd) const {
  std::lock_guard<std::mutex> lock(m_windowsMutex);
  return Find(hwnd) != nullptr;
}

// Hands out copied handles because callers send messages to them: a procedure may create or
// destroy windows, which would upset a walk over m_windows itself. A window with an owner but
// without WS_CHILD counts as top-level.
std::vector<HWND> WindowSystem::TopLevelWindows() const {
  std::vector<HWND> out;
  for (const auto& [handle, w] : m_windows) {
    if (!(w->style & WS_CHILD)) out.push_back(w->handle);
  }
  return out;
}

HWND WindowSystem::FirstTopLevel() const {
  for (const auto& [handle, w] : m_windows) {
    if (!(w->style & WS_CHILD)) return w->handle;
  }
  return nullptr;
}

// A child's rect is relative to its parent's client area, a top-level one to the screen, so the
// origins add up along the chain. A top-level window at left 100 with a side of 4 has its client
// area at 104; a frameless child at left 10 in it starts at 114.
POINT WindowSystem::ClientOrigin(const Window& w) const {
  RECT f = Frame(w.style, w.exStyle, w.menu);
  POINT p{w.rect.left + f.left, w.rect.top + f.top};
  if (w.style & WS_CHILD) {
    if (const Window* parent = Find(w.parent)) {
      POINT o = ClientOrigin(*parent);
      p.x += o.x;
      p.y += o.y;
    }
  }
  return p;
}

// A window smaller than its own frame has an empty client area, not a negative one.
SIZE WindowSystem::ClientSize(const Window& w) const {
  RECT f = Frame(w.style, w.exStyle, w.menu);
  return SIZE{std::max<LONG>(0, w.rect.right - w.rect.left - f.left - f.right),
              std::max<LONG>(0, w.rect.bottom - w.rect.top - f.top - f.bottom)};
}

// ---- classes and windows ----

WORD WindowSystem::RegisterClass(const WNDCLASSA* wc) {
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
      IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(wc->lpszClassName) != nullptr) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // 0 is the failure result and so cannot serve as an atom. A counter that has come round to it
  // ends registration; atoms of unregistered classes are not given out again.
  if (m_nextAtom == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->name = wc->lpszClassName;
  c->key = NameKey(wc->lpszClassName);
  c->atom = m_nextAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  m_classes.push_back(std::move(c));
  // c is empty after the move, so the atom is read from the stored class.
  return m_classes.back()->atom;
}

BOOL WindowSystem::UnregisterClass(LPCSTR className) {
  WindowClass* c = FindClass(className);
  if (c == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Windows hold a plain pointer to their class and Send reads the procedure through it, so the
  // class has to outlive them.
  if (c->windowCount > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  m_classes.erase(std::find_if(m_classes.begin(), m_classes.end(), [c](const auto& p) { return p.get() == c; }));
  return TRUE;
}

// Lets the window adjust its size limits through WM_GETMINMAXINFO, then clamps the size in place.
// With the default limits on a 640-pixel-wide screen, a framed width of 50 becomes 112 and one of
// 5000 becomes 652. The minimum is applied last and wins if the two limits cross. The procedure
// may destroy the window here, so callers must look it up again.
void WindowSystem::SizeLimits(HWND hwnd, int* width, int* height) {
  const Window* w = Find(hwnd);
  if (w == nullptr) return;
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT f = Frame(w->style, w->exStyle, w->menu);
  // Taken before the message goes out, since w may no longer exist afterwards.
  bool framed = IsFramed(w->style);
  MINMAXINFO info{};
  // A maximised window hangs its side frame over the screen's edges: on 640x480 with a side of 4
  // it measures 648x488 and starts at (-4, -4). The caption is part of that height and stays
  // visible.
  info.ptMaxSize = POINT{screenWidth + f.left + f.right, screenHeight + f.bottom * 2};
  info.ptMaxPosition = POINT{-f.left, -f.bottom};
  info.ptMinTrackSize = POINT{kMinTrackWidth, kMinTrackHeight};
  info.ptMaxTrackSize = POINT{screenWidth + kMaxTrackMargin, screenHeight + kMaxTrackMargin};
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // An unframed window still gets the message, but its size stays as requested.
  if (!framed) return;
  *width = std::max<int>(std::min<int>(*width, info.ptMaxTrackSize.x), info.ptMinTrackSize.x);
  *height = std::max<int>(std::min<int>(*height, info.ptMaxTrackSize.y), info.ptMinTrackSize.y);
}

// The last step of a window's life: it sends no message itself, so WM_NCDESTROY has to go out
// before it. The display and the queue drop the handle first, and the lock is held just for the
// change to the table.
void WindowSystem::Free(HWND hwnd) {
  m_video.DestroyWindow(hwnd);
  Display::Instance().WindowDestroyed(hwnd);
  m_queue.RemoveWindow(hwnd);
  std::lock_guard<std::mutex> lock(m_windowsMutex);
  auto it = m_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == m_windows.end()) return;
  --it->second->wndClass->windowCount;
  m_windows.erase(it);
}

// Enters the window in the table first, so that messages can reach it, then settles its size,
// makes the real window, and sends WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE in that order before
// showing it. The result is null when the procedure refuses the window or destroys it on the way.
HWND WindowSystem::CreateWindow(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  WindowClass* wc = FindClass(className);
  if (wc == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool child = (style & WS_CHILD) != 0;
  Display::Instance().NoteWindowThread();
  // A parent that is given must exist, and a child cannot do without one.
  if ((parent != nullptr && Find(parent) == nullptr) || (child && parent == nullptr)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto w = std::make_unique<Window>();
  HWND hwnd = reinterpret_cast<HWND>(m_nextHandle);
  // Steps of two keep the low bit of handles unchanged, which leaves the odd value beside each one
  // free for its menu handle. The handle of a destroyed window is not used again.
  m_nextHandle += 2;
  w->handle = hwnd;
  w->wndClass = wc;
  w->parent = parent;
  // Kept hidden until the Show at the end, which then sees a real change and so sends
  // WM_SHOWWINDOW and asks for a first paint.
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->exStyle = exStyle;
  // On the platform a child's menu argument is its identifier, so it adds no menu bar to the
  // frame.
  w->menu = !child && menu != nullptr;
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  w->text = windowName != nullptr ? windowName : "";
  {
    std::lock_guard<std::mutex> lock(m_windowsMutex);
    m_windows.emplace(reinterpret_cast<uintptr_t>(hwnd), std::move(w));
    // Counted from here on, so the class cannot be unregistered by a procedure that runs during
    // the messages below.
    ++wc->windowCount;
  }
  int cx = std::max(width, 0);
  int cy = std::max(height, 0);
  // Only top-level windows get a real window and size limits; a child exists in the table alone.
  if (!child) {
    SizeLimits(hwnd, &cx, &cy);
    Window* created = Find(hwnd);
    // The procedure may have destroyed the window while it answered WM_GETMINMAXINFO.
    if (created == nullptr) return nullptr;
    created->rect.right = created->rect.left + cx;
    created->rect.bottom = created->rect.top + cy;
    // The real window stands for the client area alone, so it gets the client origin and size, not
    // rect.
    POINT origin = ClientOrigin(*created);
    SIZE size = ClientSize(*created);
    if (m_video.CreateWindow(hwnd, cp932::ToUtf8(created->text), origin.x, origin.y, size.cx, size.cy)) {
      m_video.SetIcon(hwnd, GetIconResource(wc->icon));
    }
  }
  // Carries the style as the caller gave it, WS_VISIBLE included, and the position as requested,
  // but the size after the limits.
  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cy = cy;
  cs.cx = cx;
  cs.y = y;
  cs.x = x;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  if (Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
    // Refused before it existed: only the non-client part has to go.
    Send(hwnd, WM_NCDESTROY, 0, 0);
    Free(hwnd);
    return nullptr;
  }
  if (const Window* created = Find(hwnd)) {
    // The procedure works on a copy: whatever it changes, the client area is still worked out by
    // Frame.
    RECT r = created->rect;
    Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  }
  // By now the window counts as created, so a refusal goes through Destroy and its full run of
  // messages.
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    Destroy(hwnd);
    return nullptr;
  }
  // A procedure can destroy its window during WM_CREATE and still return success.
  if (!IsWindow(hwnd)) return nullptr;
  if (style & WS_VISIBLE) Show(hwnd, SW_SHOW);
  return hwnd;
}

BOOL WindowSystem::Destroy(HWND hwnd) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return FALSE;
  // A procedure that destroys its window again from WM_DESTROY gets FALSE here instead of starting
  // a second round.
  if (w->destroying) return FALSE;
  w->destroying = true;
  // Done while the window is still in the table, so it can receive its WM_CAPTURECHANGED.
  if (m_capture == hwnd) ReleaseCapture();
  m_video.Hide(hwnd);
  // The handle is dropped without WM_ACTIVATE or WM_KILLFOCUS, and no other window is activated in
  // its place.
  if (m_active == hwnd) m_active = nullptr;
  if (m_lastActive == hwnd) m_lastActive = nullptr;
  Send(hwnd, WM_DESTROY, 0, 0);
  // Children and owned windows go with their parent, each after the parent's WM_DESTROY
  // and before its WM_NCDESTROY.
  std::vector<HWND> owned;
  // Collected after WM_DESTROY, so windows that the procedure made or removed there are accounted
  // for. The handles are copied because each Destroy below erases entries from the table being
  // walked.
  for (const auto& [handle, other] : m_windows) {
    if (other->parent == hwnd) owned.push_back(other->handle);
  }
  for (HWND o : owned) Destroy(o);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  Free(hwnd);
  return TRUE;
}

// Returns whether the window was visible before, not whether the call worked: showing a hidden
// window gives FALSE.
BOOL WindowSystem::Show(HWND hwnd, int cmdShow) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  bool topLevel = !(w->style & WS_CHILD);
  bool show = cmdShow != SW_HIDE;
  // Sent only on a real change and before the style bit flips, so the procedure still reads the
  // old state.
  if (show != wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    w = Find(hwnd);
    if (w == nullptr) return FALSE;
  }
  if (!show) {
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    m_video.Hide(hwnd);
    if (topLevel) Display::Instance().WindowChanged(hwnd);
    return wasVisible ? TRUE : FALSE;
  }
  w->style |= WS_VISIBLE;
  m_video.Show(hwnd);
  if (topLevel) Display::Instance().WindowChanged(hwnd);
  // A minimised window counts as visible, but it is neither activated nor marked for painting.
  if (cmdShow == SW_MINIMIZE || cmdShow == SW_SHOWMINIMIZED) {
    w->style |= WS_MINIMIZE;
    m_video.Minimize(hwnd);
    return wasVisible ? TRUE : FALSE;
  }
  if (w->style & WS_MINIMIZE) {
    w->style &= ~static_cast<DWORD>(WS_MINIMIZE);
    m_video.Restore(hwnd);
  }
  if (!wasVisible) m_queue.Invalidate(hwnd);
  // Comes last because activation calls procedures that may destroy the window; w is not used
  // afterwards.
  if (topLevel && cmdShow != SW_SHOWNOACTIVATE) Activate(hwnd);
  return wasVisible ? TRUE : FALSE;
}

BOOL WindowSystem::Update(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Paints at once, past the queue. Validating before WM_PAINT means that an area the procedure
  // invalidates while painting stays marked for the next round.
  if (m_queue.NeedsPaint(hwnd)) {
    m_queue.Validate(hwnd);
    Send(hwnd, WM_PAINT, 0, 0);
  }
  return TRUE;
}

BOOL WindowSystem::SetText(HWND hwnd, LPCSTR text) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return FALSE;
  // The text is kept in the program's own code page, as GetText returns it; just the real title is
  // converted to UTF-8.
  w->text = text != nullptr ? text : "";
  m_video.SetTitle(hwnd, cp932::ToUtf8(w->text));
  return TRUE;
}

int WindowSystem::GetText(HWND hwnd, LPSTR text, int maxCount) const {
  const Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  return CopyText(w->text, text, maxCount);
}

// Applies size, position, topmost state and visibility in that order, each unless its flag says
// otherwise. The old size is read first, because a move without a resize has to carry it along.
BOOL WindowSystem::SetPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return FALSE;
  bool topLevel = !(w->style & WS_CHILD);
  LONG width = w->rect.right - w->rect.left;
  LONG height = w->rect.bottom - w->rect.top;
  if (!(flags & SWP_NOSIZE)) {
    int newWidth = std::max(cx, 0);
    int newHeight = std::max(cy, 0);
    if (topLevel) SizeLimits(hwnd, &newWidth, &newHeight);
    // SizeLimits has sent a message, so the earlier pointer may be stale.
    w = Find(hwnd);
    if (w == nullptr) return FALSE;
    width = newWidth;
    height = newHeight;
  }
  if (!(flags & SWP_NOMOVE)) {
    w->rect.left = x;
    w->rect.top = y;
  }
  // Rebuilt from the new left and top: a window from 10 to 110 that moves to 50 ends at 150.
  w->rect.right = w->rect.left + width;
  w->rect.bottom = w->rect.top + height;
  if (topLevel) {
    POINT origin = ClientOrigin(*w);
    SIZE size = ClientSize(*w);
    m_video.SetClientSize(hwnd, size.cx, size.cy);
    m_video.SetClientOrigin(hwnd, origin.x, origin.y);
    Display::Instance().WindowChanged(hwnd);
    w = Find(hwnd);
    if (w == nullptr) return FALSE;
  }
  if (!(flags & SWP_NOZORDER)) {
    // Other values of insertAfter leave the stacking order as it is.
    if (insertAfter == HWND_TOPMOST) {
      w->exStyle |= WS_EX_TOPMOST;
      m_video.SetTopmost(hwnd, true);
    } else if (insertAfter == HWND_NOTOPMOST) {
      w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
      m_video.SetTopmost(hwnd, false);
    }
  }
  if (flags & SWP_SHOWWINDOW) Show(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
  return TRUE;
}

// Gives screen coordinates: a child's stored rect is relative, so the parent's client origin is
// added to it.
BOOL WindowSystem::GetRect(HWND hwnd, LPRECT rect) const {
  const Window* w = Find(hwnd);
  if (w == nullptr || rect == nullptr) {
    SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *rect = w->rect;
  if (w->style & WS_CHILD) {
    if (const Window* parent = Find(w->parent)) {
      POINT o = ClientOrigin(*parent);
      rect->left += o.x;
      rect->right += o.x;
      rect->top += o.y;
      rect->bottom += o.y;
    }
  }
  return TRUE;
}

BOOL WindowSystem::GetClient(HWND hwnd, LPRECT rect) const {
  const Window* w = Find(hwnd);
  if (w == nullptr || rect == nullptr) {
    SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SIZE size = ClientSize(*w);
  *rect = RECT{0, 0, size.cx, size.cy};
  return TRUE;
}

BOOL WindowSystem::ClientToScreen(HWND hwnd, LPPOINT point) const {
  const Window* w = Find(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  POINT o = ClientOrigin(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL WindowSystem::ScreenToClient(HWND hwnd, LPPOINT point) const {
  const Window* w = Find(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  POINT o = ClientOrigin(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL WindowSystem::Invalidate(HWND hwnd) {
  // A null handle stands for every window in the table.
  if (hwnd == nullptr) {
    for (const auto& [handle, w] : m_windows) m_queue.Invalidate(w->handle);
    return TRUE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  m_queue.Invalidate(hwnd);
  return TRUE;
}

BOOL WindowSystem::Validate(HWND hwnd) {
  if (hwnd == nullptr) return TRUE;
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  m_queue.Validate(hwnd);
  return TRUE;
}

LONG WindowSystem::GetLong(HWND hwnd, int index) const {
  const Window* w = Lookup(hwnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
    default:
      // No window has extra bytes or a dialog procedure (DWLP_DLGPROC reads 0: not a dialog).
      return 0;
  }
}

// Returns the former value, so a 0 can mean either a failure or an old value of 0. A new style
// changes the stored bits alone: the real window is not shown, hidden or resized here, though
// later Frame calculations follow the new bits.
LONG WindowSystem::SetLong(HWND hwnd, int index, LONG value) {
  Window* w = Lookup(hwnd);
  if (w == nullptr) return 0;
  LONG old = 0;
  switch (index) {
    case GWL_STYLE:
      old = static_cast<LONG>(w->style);
      w->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      break;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}

BOOL WindowSystem::SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = Find(hwnd);
  if (w == nullptr || name == nullptr) {
    SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string key = NameKey(name);
  // An existing property is overwritten, so a key occurs once per window and GetProp and
  // RemoveProp can stop at the first match.
  for (Property& p : w->props) {
    if (p.key == key) {
      p.data = data;
      return TRUE;
    }
  }
  w->props.push_back(Property{std::move(key), data});
  return TRUE;
}

HANDLE WindowSystem::GetProp(HWND hwnd, LPCSTR name) const {
  const Window* w = Find(hwnd);
  if (w == nullptr || name == nullptr) return nullptr;
  std::string key = NameKey(name);
  for (const Property& p : w->props) {
    if (p.key == key) return p.data;
  }
  return nullptr;
}

// Hands the data back and forgets it; nothing here frees what the handle refers to.
HANDLE WindowSystem::RemoveProp(HWND hwnd, LPCSTR name) {
  Window* w = Find(hwnd);
  if (w == nullptr || name == nullptr) return nullptr;
  std::string key = NameKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it) {
    if (it->key == key) {
      HANDLE data = it->data;
      w->props.erase(it);
      return data;
    }
  }
  return nullptr;
}

int WindowSystem::GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      // The screen is the emulated display mode, not the real desktop.
      SIZE screen = Display::Instance().ModeSize();
      return index == SM_CXSCREEN ? screen.cx : screen.cy;
    }
    case SM_CXDOUBLECLK:
      return MessageQueue::kDoubleClickWidth;
    case SM_CYDOUBLECLK:
      return MessageQueue::kDoubleClickHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return kBorder;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return kEdge;
    case SM_CYCAPTION:
      return kCaption;
    default:
      return 0;
  }
}

// The close requests form a chain: Alt+F4 sends WM_SYSCOMMAND, that sends WM_CLOSE, and that
// destroys the window. Each link goes through Send, so a window's own procedure can stop it at any
// point.
LRESULT WindowSystem::DefProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCCALCSIZE:
      // Turns the window rectangle into the client rectangle in place, by the same Frame that
      // ClientSize uses.
      if (const Window* w = Find(hwnd); w != nullptr && lParam != 0) {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        RECT f = Frame(w->style, w->exStyle, w->menu);
        r->left += f.left;
        r->top += f.top;
        r->right -= f.right;
        r->bottom -= f.bottom;
      }
      return 0;
    case WM_CLOSE:
      Destroy(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The platform uses the low four bits of a system command itself, so they are masked off
      // before the comparison.
      if ((wParam & 0xFFF0) == SC_CLOSE) Send(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4: the same road as the close box.
      if (wParam == VK_F4 && (lParam & (LPARAM{1} << 29)) != 0) Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETCURSOR:
      // The class cursor applies over the client area alone; TRUE tells the sender that the cursor
      // has been set.
      if (const Window* w = Find(hwnd); w != nullptr && LOWORD(lParam) == HTCLIENT && w->wndClass->cursor != nullptr) {
        SetCursor(w->wndClass->cursor);
        return TRUE;
      }
      return 0;
    case WM_PAINT:
      m_queue.Validate(hwnd);
      return 0;
    default:
      return 0;
  }
}

// ---- the system menu ----

namespace {

// What the platform puts in the system menu of a window with WS_SYSMENU.
constexpr UINT kSystemMenuItems[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};

// A window's menu handle is its own handle plus one: window handles are even.
HMENU MenuOf(HWND hwnd) { return reinterpret_cast<HMENU>(reinterpret_cast<uintptr_t>(hwnd) + 1); }
// Undoes MenuOf: 0x10001 leads back to window 0x10000. An even value is no menu handle and gives
// null, which RemoveMenu then reports as an invalid parameter.
HWND WindowOfMenu(HMENU menu) {
  uintptr_t value = reinterpret_cast<uintptr_t>(menu);
  return (value & 1) != 0 ? reinterpret_cast<HWND>(value - 1) : nullptr;
}

}  // namespace

HMENU WindowSystem::GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = Lookup(hwnd);
  if (w == nullptr || !(w->style & WS_SYSMENU)) return nullptr;
  // Reverting brings back the removed commands and, as on the platform, returns no handle.
  if (revert) {
    w->removedMenuItems.clear();
    return nullptr;
  }
  return MenuOf(hwnd);
}

BOOL WindowSystem::RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Window* w = Find(WindowOfMenu(menu));
  if (w == nullptr || flags != MF_BYCOMMAND || !(w->style & WS_SYSMENU)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A command that is unknown or already removed fails here, which keeps the list of removed ones
  // free of duplicates.
  if (!SystemMenuHas(w->handle, position)) return FALSE;
  w->removedMenuItems.push_back(position);
  return TRUE;
}

bool WindowSystem::SystemMenuHas(HWND hwnd, UINT command) const {
  const Window* w = Find(hwnd);
  if (w == nullptr || !(w->style & WS_SYSMENU)) return false;
  if (std::find(std::begin(kSystemMenuItems), std::end(kSystemMenuItems), command) == std::end(kSystemMenuItems)) {
    return false;
  }
  return std::find(w->removedMenuItems.begin(), w->removedMenuItems.end(), command) == w->removedMenuItems.end();
}

// ---- the queue ----

BOOL WindowSystem::Peek(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (msg == nullptr) return FALSE;
  // The handle value -1 asks for messages that belong to no window, so it must not go through the
  // window check.
  bool threadOnly = hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
  if (hwnd != nullptr && !threadOnly && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Input has to be turned into messages first, or the queue would not yet hold what has just
  // arrived.
  Pump();
  return m_queue.Peek(msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Returns -1 on an error, FALSE for WM_QUIT and TRUE for anything else, so a caller that tests for
// non-zero alone takes an error for a message.
BOOL WindowSystem::Get(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) return -1;
  bool threadOnly = hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
  for (;;) {
    // Checked on each round, since the window may be destroyed by a procedure that Peek runs
    // through Pump.
    if (hwnd != nullptr && !threadOnly && !IsWindow(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
    // Read before the queue is searched: a message posted between the empty Peek and the wait then
    // differs from this number, and the wait need not sleep through it.
    uint64_t seen = m_queue.Sequence();
    if (Peek(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (test::IsEnabled()) {
      // The test mode never waits for real: an empty queue gives a WM_NULL without a
      // window, which nothing handles, and the test decides what happens next.
      *msg = MSG{};
      msg->time = timeGetTime();
      msg->pt = m_queue.CursorPos();
      return TRUE;
    }
    // Wakes at least every 10 ms to look at the windowing library and the quit signal.
    m_queue.WaitForPost(seen, std::chrono::milliseconds(10));
  }
}

BOOL WindowSystem::Translate(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      char c = m_queue.CharacterOf(*msg);
      if (c != 0) {
        UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        // Placed at the front so that the character follows its own key message instead of queuing
        // behind later keys. The cast keeps a byte such as 0x82 from being sign-extended in
        // wParam.
        m_queue.PostFront(msg->hwnd, charMessage, static_cast<unsigned char>(c), msg->lParam, msg->time);
      }
      return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT WindowSystem::Dispatch(const MSG* msg) {
  // A message without a window, such as the WM_NULL of the test mode, has no procedure to go to.
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Calls the procedure directly and returns its answer. For an unknown window the result is 0 and
// the error is set, so a handle that died during an earlier message can still be passed in.
LRESULT WindowSystem::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    const Window* w = Lookup(hwnd);
    if (w == nullptr) return 0;
    proc = w->wndClass->proc;
  }
  // Nothing of the window is held across the call: the procedure may destroy it.
  return proc(hwnd, message, wParam, lParam);
}

BOOL WindowSystem::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed and posts a message that belongs to no window.
  if (hwnd != nullptr && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  m_queue.Post(hwnd, message, wParam, lParam, timeGetTime());
  return TRUE;
}

void WindowSystem::PostQuit(int exitCode) { m_queue.PostQuit(exitCode); }

// ---- focus, capture and cursor ----

void WindowSystem::Activate(HWND hwnd) {
  const Window* w = Find(hwnd);
  if (w == nullptr || (w->style & WS_CHILD)) return;
  // Without this check a repeated focus event would send the whole series of messages again.
  if (m_appActive && m_active == hwnd) return;
  HWND old = m_active;
  // Set before the first message, so a procedure that calls back in here finds the new state. The
  // order is then: the application becomes active, the old window loses activation and focus, the
  // new one gains them.
  m_active = hwnd;
  m_lastActive = hwnd;
  if (!m_appActive) {
    m_appActive = true;
    for (HWND top : TopLevelWindows()) Send(top, WM_ACTIVATEAPP, TRUE, 0);
  }
  if (old != nullptr && old != hwnd) {
    Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  Send(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void WindowSystem::Deactivate() {
  if (!m_appActive) return;
  // m_active is cleared before the messages, hence the copy. m_lastActive keeps its value, so that
  // a later focus event can return to the same window.
  HWND old = m_active;
  m_appActive = false;
  m_active = nullptr;
  m_queue.ResetInputState();
  if (m_capture != nullptr) ReleaseCapture();
  if (old != nullptr) Send(old, WM_ACTIVATE, WA_INACTIVE, 0);
  for (HWND top : TopLevelWindows()) Send(top, WM_ACTIVATEAPP, FALSE, 0);
  if (old != nullptr) Send(old, WM_KILLFOCUS, 0, 0);
}

HWND WindowSystem::SetCapture(HWND hwnd) {
  HWND old = m_capture;
  if (hwnd != nullptr && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Capturing again for the same window changes nothing and sends no WM_CAPTURECHANGED.
  if (old == hwnd) return old;
  // Changed before the old owner is told, so its procedure already sees the new one.
  m_capture = hwnd;
  m_video.CaptureMouse(hwnd != nullptr);
  if (old != nullptr) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL WindowSystem::ReleaseCapture() {
  HWND old = m_capture;
  if (old == nullptr) return TRUE;
  m_capture = nullptr;
  m_video.CaptureMouse(false);
  Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

BOOL WindowSystem::GetCursorPos(LPPOINT point) const {
  if (point == nullptr) return FALSE;
  *point = m_queue.CursorPos();
  return TRUE;
}

// Moves the emulated cursor first, then the real pointer outside the test mode, and lastly queues
// a move event. The WM_MOUSEMOVE does not come from this call itself but from a later Pump.
BOOL WindowSystem::SetCursorPos(int x, int y) {
  m_queue.SetCursorPos(POINT{x, y});
  HWND target = InputTarget(nullptr, true);
  const Window* w = Find(target);
  if (w == nullptr) return TRUE;
  POINT origin = ClientOrigin(*w);
  // The event carries client coordinates: with the client area at (4, 23), screen position (100,
  // 100) becomes (96, 77).
  POINT client{x - origin.x, y - origin.y};
  if (!test::IsEnabled()) {
    int deviceX, deviceY;
    if (m_video.ClientToDevice(target, ClientSize(*w), client, &deviceX, &deviceY)) {
      m_video.WarpMouse(target, deviceX, deviceY);
    }
  }
  // The platform reports the jump as a mouse move, as any move of the cursor.
  WindowInputEvent move;
  move.kind = WindowInputEvent::Kind::MouseMove;
  move.x = client.x;
  move.y = client.y;
  Inject(move);
  return TRUE;
}

HCURSOR WindowSystem::SetCursor(HCURSOR cursor) {
  HCURSOR old = m_cursor;
  m_cursor = cursor;
  UpdateCursor();
  return old;
}

int WindowSystem::ShowCursor(BOOL show) {
  // Calls are counted: after two hides from 0 the count is -2, and it takes two shows to reach 0,
  // where the cursor can be seen again.
  m_showCount += show ? 1 : -1;
  UpdateCursor();
  return m_showCount;
}

void WindowSystem::UpdateCursor() { m_video.ShowCursor(m_showCount >= 0 && m_cursor != nullptr); }

// ---- input ----

void WindowSystem::Inject(const WindowInputEvent& event) {
  std::lock_guard<std::mutex> lock(m_inputMutex);
  m_pending.push_back(event);
}

// The mouse prefers the window with the capture, the keyboard the active one, and each falls back
// on the other. Then come the window where the event arrived and the first top-level one. Handles
// are checked because they may outlive their window; null means that there is no window to take
// the input.
HWND WindowSystem::InputTarget(HWND arrived, bool mouse) const {
  HWND first = mouse ? m_capture : m_active;
  HWND second = mouse ? m_active : m_capture;
  if (first != nullptr && Find(first) != nullptr) return first;
  if (second != nullptr && Find(second) != nullptr) return second;
  if (arrived != nullptr && Find(arrived) != nullptr) return arrived;
  return FirstTopLevel();
}

void WindowSystem::Pump() {
  // What was presented since the thread last looked reaches the screen now.
  Display::Instance().Flush();
  if (m_video.IsInitialised()) {
    // Polled into a list of its own, so m_inputMutex is not held while the windowing library runs.
    std::vector<WindowInputEvent> polled;
    m_video.Poll(polled);
    // The test mode's input is the only input: what a real desktop sends is dropped, so
    // that a run gives the same messages wherever it runs.
    if (!test::IsEnabled()) {
      std::lock_guard<std::mutex> lock(m_inputMutex);
      m_pending.insert(m_pending.end(), polled.begin(), polled.end());
    }
  }
  // The order matters: the flag is cleared only once there is a window to receive the request, so
  // a signal that comes before the first window stays pending.
  if (g_quitSignal.load() && FirstTopLevel() != nullptr && g_quitSignal.exchange(false)) {
    WindowInputEvent quit;
    quit.kind = WindowInputEvent::Kind::QuitRequest;
    Handle(quit);
  }
  // One event at a time: a window procedure called from here may look at the queue
  // again and so come back here.
  for (;;) {
    WindowInputEvent event;
    {
      // The event is copied and removed, and the lock released, before Handle runs: a procedure
      // called from there may use Inject or Pump, which take this same lock.
      std::lock_guard<std::mutex> lock(m_inputMutex);
      if (m_pending.empty()) break;
      event = m_pending.front();
      m_pending.pop_front();
    }
    Handle(event);
  }
}

void WindowSystem::Handle(const WindowInputEvent& event) {
  switch (event.kind) {
    case WindowInputEvent::Kind::MouseMove:
    case WindowInputEvent::Kind::MouseButton:
      HandleMouse(event);
      break;
    case WindowInputEvent::Kind::MouseWheel: {
      // The wheel goes to the focus, not to the window under the cursor.
      HWND target = InputTarget(event.hwnd, false);
      if (target != nullptr) m_queue.MouseWheel(target, event.delta, m_queue.CursorPos(), timeGetTime());
      break;
    }
    case WindowInputEvent::Kind::Key: {
      HWND target = InputTarget(event.hwnd, false);
      if (target != nullptr) {
        m_queue.Key(target, event.vk, event.scanCode, event.extended, event.down, event.repeat, timeGetTime());
      }
      break;
    }
    case WindowInputEvent::Kind::CloseBox:
      if (IsWindow(event.hwnd)) {
        POINT c = m_queue.CursorPos();
        // Goes in as a system command, so the procedure can refuse it before it becomes WM_CLOSE.
        // lParam packs the cursor's x into the low word and y into the high one.
        Send(event.hwnd, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
      }
      break;
    case WindowInputEvent::Kind::QuitRequest:
      for (HWND top : TopLevelWindows()) {
        // Closing one window may take others from the list with it, so each is checked again.
        if (IsWindow(top)) Send(top, WM_CLOSE, 0, 0);
      }
      break;
    case WindowInputEvent::Kind::Expose:
      if (IsWindow(event.hwnd)) m_queue.Invalidate(event.hwnd);
      break;
    case WindowInputEvent::Kind::Focus:
      if (event.down) {
        HWND target = event.hwnd;
        // Focus on an unknown window goes to the last active one if it still exists, and otherwise
        // to the first top-level window.
        if (Find(target) == nullptr) target = Find(m_lastActive) != nullptr ? m_lastActive : FirstTopLevel();
        if (target != nullptr) Activate(target);
      } else {
        Deactivate();
      }
      break;
    case WindowInputEvent::Kind::WindowMoved:
      // A full-screen window covers the real desktop wherever the emulated one is.
      if (Display::Instance().IsFullScreen(event.hwnd)) break;
      if (Window* w = Find(event.hwnd); w != nullptr && !(w->style & WS_CHILD)) {
        // The desktop placed the real window: the emulated one follows, so that screen
        // positions keep meaning the same thing in both.
        POINT origin = ClientOrigin(*w);
        // event.x and event.y give the client origin, so the difference shifts the whole rect and
        // keeps its size: an origin of 104 reported at 154 moves both sides by 50.
        LONG dx = event.x - origin.x;
        LONG dy = event.y - origin.y;
        w->rect.left += dx;
        w->rect.right += dx;
        w->rect.top += dy;
        w->rect.bottom += dy;
      }
      break;
  }
}

// Brings a position to screen coordinates, then to the client area of the window that gets the
// message. A device event is relative to the real window where it happened, any other one to the
// client area of the target, which is why the two start differently.
void WindowSystem::HandleMouse(const WindowInputEvent& event) {
  POINT screen;
  HWND target;
  if (event.fromDevice) {
    const Window* source = Find(event.hwnd);
    if (source == nullptr) return;
    POINT client{event.x, event.y};
    // The real window shows the client area (or, full screen, the emulated display) scaled
    // to fit: its positions go back through the same fit.
    POINT mapped;
    if (m_video.DeviceToClient(event.hwnd, ClientSize(*source), event.x, event.y, &mapped)) client = mapped;
    POINT origin = ClientOrigin(*source);
    screen = POINT{origin.x + client.x, origin.y + client.y};
    target = (m_capture != nullptr && Find(m_capture) != nullptr) ? m_capture : event.hwnd;
  } else {
    target = InputTarget(nullptr, true);
    const Window* w = Find(target);
    if (w == nullptr) return;
    POINT origin = ClientOrigin(*w);
    screen = POINT{origin.x + event.x, origin.y + event.y};
  }
  // Stored before the test against the client area, so GetCursorPos follows the mouse even when no
  // message results.
  m_queue.SetCursorPos(screen);
  // Both branches above have found this window and nothing has been sent since, so it exists.
  const Window* w = Find(target);
  POINT origin = ClientOrigin(*w);
  POINT client{screen.x - origin.x, screen.y - origin.y};
  // A captured target skips the client test and WM_SETCURSOR, so its coordinates may be negative
  // or lie beyond its size.
  bool captured = target == m_capture;
  if (!captured) {
    // Without the capture a window sees the mouse only over its client area.
    SIZE size = ClientSize(*w);
    // The far edges are outside: in a client area 640 wide, x runs from 0 to 639.
    if (client.x < 0 || client.y < 0 || client.x >= size.cx || client.y >= size.cy) return;
    UINT mouseMessage = WM_MOUSEMOVE;
    if (event.kind == WindowInputEvent::Kind::MouseButton && event.button >= 0 && event.button <= 2) {
      mouseMessage = kButtonMessages[event.button][event.down ? 1 : 0];
    }
    // Sent at once, ahead of the queued mouse message. The procedure may destroy the window, so it
    // is looked up again.
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, mouseMessage));
    w = Find(target);
    if (w == nullptr) return;
  }
  // Double clicks are asked for by the class style CS_DBLCLKS.
  MessageQueue::MouseTarget mouse{target, client, screen, (w->wndClass->style & CS_DBLCLKS) != 0};
  if (event.kind == WindowInputEvent::Kind::MouseMove) {
    m_queue.MouseMove(mouse, timeGetTime());
  } else {
    m_queue.MouseButton(mouse, event.button, event.down, timeGetTime());
  }
}

// Drops input that has not been handled yet and a pending quit signal, but leaves windows, focus
// and capture alone.
void WindowSystem::ResetInput() {
  {
    std::lock_guard<std::mutex> lock(m_inputMutex);
    m_pending.clear();
  }
  m_queue.ResetInputState();
  g_quitSignal.store(false);
}

void WindowSystem::Reset() {
  // Destroying a window takes its owned windows along, so later handles in the list may already be
  // gone.
  for (HWND top : TopLevelWindows()) {
    if (IsWindow(top)) Destroy(top);
  }
  // Has to follow the windows: Free counts down through each window's pointer to its class.
  m_classes.clear();
  // Cleared after the windows are gone, so that messages their procedures posted while being
  // destroyed go as well.
  m_queue.Clear();
  {
    std::lock_guard<std::mutex> lock(m_inputMutex);
    m_pending.clear();
  }
  m_active = nullptr;
  m_lastActive = nullptr;
  m_appActive = false;
  m_capture = nullptr;
  m_cursor = ArrowCursor();
  m_showCount = 0;
  g_quitSignal.store(false);
}

}  // namespace platform
