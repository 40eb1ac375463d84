/*
 * Shows the back buffer on the primary and moves the program between window and full screen. Init
 * makes both surfaces through the manager and falls back to GDI when the back buffer fails. Flip
 * is installed as the handler and calls Present, which picks the copy for the current mode.
 * SetFullScreen and SetFullScreenLetterbox choose between DirectDraw and Windows display settings
 * by the manager's pixel-format code. Both routes set m_switching while they work, so that WndProc
 * reloads nothing for messages they cause. SetLetterboxGeometry must run before Init if the back
 * buffer is to have the display's size.
 */
#include "framework/display/CDraw.h"

#include <algorithm>
#include <cstdio>

#include "framework/app/CEngineStatics.h"
#include "framework/app/CQBLApp.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"

namespace {

// The display messages that make every surface be recreated, with their names for the log.
struct DisplayMessage {
  UINT message;
  const char* name;
};
constexpr DisplayMessage kDisplayMessages[] = {
    {WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE"},       {WM_DEVMODECHANGE, "WM_DEVMODECHANGE"},
    {WM_DISPLAYCHANGE, "WM_DISPLAYCHANGE"},         {WM_QUERYNEWPALETTE, "WM_QUERYNEWPALETTE"},
    {WM_PALETTEISCHANGING, "WM_PALETTEISCHANGING"}, {WM_PALETTECHANGED, "WM_PALETTECHANGED"},
};

// The Blt failures that the log names; any other is logged by its code only.
constexpr HRESULT kNamedBltErrors[] = {
    DDERR_UNSUPPORTED,   DDERR_GENERIC,   DDERR_INVALIDPARAMS, DDERR_INVALIDCLIPLIST, DDERR_INVALIDOBJECT,
    DDERR_INVALIDRECT,   DDERR_NOALPHAHW, DDERR_NOCLIPLIST,    DDERR_NOMIRRORHW,      DDERR_NORASTEROPHW,
    DDERR_NOROTATIONHW,  DDERR_NOSTRETCHHW, DDERR_NOZBUFFERHW, DDERR_SURFACEBUSY,     DDERR_NODDROPSHW,
    DDERR_SURFACELOST,
};

// Crossed edges count as empty too. Clipping in Present can produce them: a dirty area from 700 to
// 720 on a buffer 640 wide becomes 700 to 640.
bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT Offset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

CDraw::CDraw() {
  SetClassNameText("CDraw");
  SetName("CDraw::Flip");
  SetHandler<&CDraw::Flip>(0);
}

CDraw::~CDraw() = default;

// Answers 1 whatever happened on the way; failures go to the log. The order matters: the manager
// needs the window for the primary's clipper, and the primary's pixel format before the back
// buffer is made.
int CDraw::Init(HWND hwnd, int width, int height, int fullScreen, DWORD backBufferCaps, int gdiOnly, int letterbox) {
  CDisplayMode::Init(hwnd, width, height, fullScreen);
  CDirectDrawManager& manager = GetDirectDrawManager();
  CLogFile& log = GetEngineLog();
  if (manager.Init(hwnd, fullScreen, gdiOnly) != 0) log.Print("%s", u8"DirectDrawManagerの初期化に失敗"_sj);
  CQBLApp* app = GetApp();
  if (app) app->GetWindow().GetReceiverList().Add(&manager, 1);
  if (manager.CreatePrimary(&m_primary) != 0) log.Print("%s", u8"PrimarySurfaceの作成に失敗"_sj);
  // Without the letterbox geometry there is no display to size the back buffer by.
  int backWidth = width, backHeight = height;
  // Letterboxing needs a back buffer as large as the display, because Present takes the black
  // bands from the area beside the game picture.
  if (letterbox == 1 && m_displayWidth > 0 && m_displayHeight > 0) {
    backWidth = m_displayWidth;
    backHeight = m_displayHeight;
  }
  int result = manager.CreateSurface(&m_backBuffer, backWidth, backHeight, backBufferCaps);
  if (result != 0) {
    log.Print("%s", u8"SecondarySurfaceの作成に失敗"_sj);
    char text[128];
    std::snprintf(text, sizeof text, u8"SecondarySurfaceの作成に失敗%d"_sj, result);
    MessageBoxA(nullptr, text, nullptr, MB_OK);
    // GDI mode: the back buffer becomes a plain DIB at the game's size.
    manager.SetPixelFormat(0);
    m_primary.SetPixelFormat(0);
    manager.CreateSurface(&m_backBuffer, width, height, backBufferCaps);
  }
  m_backBuffer.SetScreen(1);
  m_backDesc = *m_backBuffer.GetSurfaceDesc();
  // WndProc is virtual, so messages sent to this base still arrive in CDraw::WndProc.
  if (app) app->GetWindow().GetReceiverList().Add(static_cast<CDisplayMode*>(this), 1);
  SetFps(30);
  // Comes after the surfaces exist, because the switch saves and restores the back buffer's
  // picture.
  if (fullScreen == 1) SetFullScreen(1);
  // Sized from the back buffer as it turned out, which covers both the letterbox size and the GDI
  // fallback.
  m_workImage.Create(m_backBuffer.GetWidth(), m_backBuffer.GetHeight(), 1, 24);
  m_letterboxCapable = letterbox;
  return 1;
}

void CDraw::SetLetterboxGeometry(int displayWidth, int displayHeight, int gameWidth, int gameHeight, int offsetX,
                                 int offsetY) {
  m_displayWidth = displayWidth;
  m_displayHeight = displayHeight;
  m_gameWidth = gameWidth;
  m_gameHeight = gameHeight;
  m_offsetX = offsetX;
  m_offsetY = offsetY;
}

// Without an application the mode is 0, which Present treats as an unscaled copy.
int CDraw::ScreenMode() const {
  const CQBLApp* app = GetApp();
  return app ? app->GetScreenMode() : 0;
}

void CDraw::ScreenSize(int* w, int* h) const {
  if (const CQBLApp* app = GetApp()) {
    app->GetScreenSize(w, h);
    return;
  }
  *w = GetClientWidth();
  *h = GetClientHeight();
}

void CDraw::GameSize(int* w, int* h) const {
  const CQBLApp* app = GetApp();
  // Width and height are taken as a pair: if one of them is not positive, both come from the
  // client size.
  if (app && app->GetWidth() > 0 && app->GetHeight() > 0) {
    *w = app->GetWidth();
    *h = app->GetHeight();
    return;
  }
  *w = GetClientWidth();
  *h = GetClientHeight();
}

void CDraw::Flip() {
  // A repaint is shown at once and outside the frame timing: it ignores m_skipPresent and returns
  // before the wait.
  if (m_repaintPending) {
    m_repaintPending = 0;
    Present();
    return;
  }
  if (!m_skipPresent) Present();
  // A frame whose picture is skipped still waits, so the pace stays the same.
  m_frameRate.Wait();
}

void CDraw::Blit(const RECT& to, const RECT& from) {
  IDirectDrawSurface* primary = m_primary.GetSurface();
  IDirectDrawSurface* back = m_backBuffer.GetSurface();
  if (!primary || !back) return;
  // Blt takes pointers to modifiable rectangles, hence the copies of the const arguments.
  RECT destination = to;
  RECT source = from;
  HRESULT hr = primary->Blt(&destination, back, &source, DDBLT_WAIT, nullptr);
  if (hr == DD_OK) return;
  CLogFile& log = GetEngineLog();
  if (std::find(std::begin(kNamedBltErrors), std::end(kNamedBltErrors), hr) != std::end(kNamedBltErrors)) {
    log.Print("flip %s", DirectDrawErrorName(hr));
  }
  // Both surfaces are restored but the copy is not tried again here; the next Blit uses them.
  if (hr == DDERR_SURFACELOST) {
    m_primary.Restore();
    m_backBuffer.Restore();
  }
  log.Print("Flip %x", static_cast<unsigned>(hr));
}

// Chooses between a GDI copy, the letterbox, an unscaled copy of the dirty area and a scaled copy
// of the whole picture. Except when GetDC fails in GDI mode, it ends by clearing the dirty
// rectangle, so that the next frame records only its own drawing.
void CDraw::Present() {
  HWND hwnd = GetHwnd();
  int gameWidth, gameHeight, screenWidth, screenHeight;
  GameSize(&gameWidth, &gameHeight);
  ScreenSize(&screenWidth, &screenHeight);
  int mode = ScreenMode();
  if (m_primary.GetPixelFormat() == 0) {
    // GDI mode. The picture is scaled as in DirectDraw mode, so that what is shown and where
    // the scaled mouse clicks agree in screen modes 1 and 2.
    HDC source = nullptr;
    if (m_backBuffer.GetDC(&source) != 0) return;
    HDC window = ::GetDC(hwnd);
    if (window) {
      if (mode == 0) {
        ::BitBlt(window, 0, 0, m_backBuffer.GetWidth(), m_backBuffer.GetHeight(), source, 0, 0, SRCCOPY);
      } else {
        ::StretchBlt(window, 0, 0, screenWidth, screenHeight, source, 0, 0, gameWidth, gameHeight, SRCCOPY);
      }
      ::ReleaseDC(hwnd, window);
    }
    // Given back even when the window had no DC, since the back buffer's DC was already taken.
    m_backBuffer.ReleaseDC(source);
    m_backBuffer.ClearDirtyRect();
    return;
  }
  POINT origin{0, 0};
  // The primary is addressed in screen coordinates. With the client area at (100, 50), a dirty
  // column range of 10 to 20 lands at 110 to 120.
  ClientToScreen(hwnd, &origin);
  RECT bounds{0, 0, m_backBuffer.GetWidth(), m_backBuffer.GetHeight()};
  RECT dirty;
  m_backBuffer.GetDirtyRect(&dirty);
  // Only what lies on the back buffer can be copied from it.
  dirty = RECT{std::max(dirty.left, bounds.left), std::max(dirty.top, bounds.top), std::min(dirty.right, bounds.right),
               std::min(dirty.bottom, bounds.bottom)};
  if (IsFullScreen() && m_letterboxActive) {
    // The back buffer is the whole display with the game at its top-left: black to the right
    // of and below the game, so that the picture shifted by the offsets brings the right and
    // bottom bands along; the left and top bands are copied from that black.
    m_backBuffer.FillRect(m_gameWidth, 0, m_displayWidth - m_gameWidth, m_displayHeight, 0, 0, 0);
    m_backBuffer.FillRect(0, m_gameHeight, m_displayWidth, m_displayHeight - m_gameHeight, 0, 0, 0);
    m_backBuffer.AddDirtyRect(0, 0, m_displayWidth, m_displayHeight);
    Blit(RECT{origin.x, origin.y, origin.x + m_offsetX, origin.y + m_displayHeight},
         RECT{m_gameWidth, 0, m_gameWidth + m_offsetX, m_displayHeight});
    // With a 1280 x 1024 display, a 1280 x 960 game and a vertical offset of 32, rows 0 to 32 are
    // copied from the black rows 960 to 992.
    if (m_offsetY > 0) {
      Blit(RECT{origin.x, origin.y, origin.x + m_displayWidth, origin.y + m_offsetY},
           RECT{0, m_gameHeight, m_displayWidth, m_gameHeight + m_offsetY});
    }
    Blit(RECT{origin.x + m_offsetX, origin.y + m_offsetY, origin.x + m_offsetX + bounds.right,
              origin.y + m_offsetY + bounds.bottom},
         bounds);
  } else if (mode == 0) {
    // A frame in which nothing was drawn is not presented; in full screen too, where the
    // empty rectangle would only be refused.
    if (!IsEmpty(dirty)) Blit(Offset(dirty, origin.x, origin.y), dirty);
  } else if (IsFullScreen() || m_backBuffer.IsDirty()) {
    // The whole game picture is stretched, not just the dirty part: 640 x 480 on a 1280 x 960
    // screen doubles each pixel both ways. The source is limited to the back buffer, because Blt
    // refuses a rectangle that reaches beyond its surface.
    Blit(RECT{origin.x, origin.y, origin.x + screenWidth, origin.y + screenHeight},
         RECT{0, 0, std::min<LONG>(gameWidth, bounds.right), std::min<LONG>(gameHeight, bounds.bottom)});
  }
  m_backBuffer.ClearDirtyRect();
}

// Copies the picture to system memory, which a change of display mode does not lose. Without a
// back buffer the target is left untouched, and RestoreBackBuffer does nothing for a target that
// has no surface.
void CDraw::SaveBackBuffer(CDirectDrawSurface* saved) {
  if (!m_backBuffer.GetSurface()) return;
  if (GetDirectDrawManager().CreateSurface(saved, m_backBuffer.GetWidth(), m_backBuffer.GetHeight(),
                                           DDSCAPS_SYSTEMMEMORY) != 0) {
    return;
  }
  saved->GetSurface()->Blt(nullptr, m_backBuffer.GetSurface(), nullptr, DDBLT_WAIT, nullptr);
}

void CDraw::RestoreBackBuffer(CDirectDrawSurface* saved) {
  if (!saved->GetSurface() || !m_backBuffer.GetSurface()) return;
  m_backBuffer.GetSurface()->Blt(nullptr, saved->GetSurface(), nullptr, DDBLT_WAIT, nullptr);
  // Marks the whole buffer, so that the next Present shows it even if nothing is drawn before
  // then.
  m_backBuffer.AddDirtyRect(0, 0, m_backBuffer.GetWidth(), m_backBuffer.GetHeight());
}

// Answers the result of SetDisplayMode, or DDERR_GENERIC when there is no device. The full-screen
// flag is set and the window is moved in either case, so a nonzero answer does not mean that
// nothing changed.
int CDraw::SwitchDisplay(int on, bool letterbox) {
  CDirectDrawManager& manager = GetDirectDrawManager();
  HWND hwnd = GetHwnd();
  if (m_letterboxCapable) m_letterboxActive = 0;
  SetFullScreenFlag(on);
  m_switching = 1;
  // The display change may lose the back buffer's picture: it goes through a copy.
  CDirectDrawSurface saved;
  SaveBackBuffer(&saved);
  IDirectDraw* directDraw = manager.GetDirectDraw();
  HRESULT hr = DDERR_GENERIC;
  int screenWidth, screenHeight;
  ScreenSize(&screenWidth, &screenHeight);
  if (on) {
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Takes Move out of the system menu, so that the full-screen window cannot be dragged away
    // from the screen origin.
    RemoveMenu(GetSystemMenu(hwnd, FALSE), SC_MOVE, MF_BYCOMMAND);
    // The letterbox uses the whole display, a screen mode other than 0 the scaled size, and mode 0
    // the client size.
    int targetWidth = GetClientWidth(), targetHeight = GetClientHeight();
    if (letterbox) {
      targetWidth = m_displayWidth;
      targetHeight = m_displayHeight;
    } else if (ScreenMode() != 0) {
      targetWidth = screenWidth;
      targetHeight = screenHeight;
    }
    GetEngineLog().Print("setdisplaymode fullscreen");
    if (directDraw) {
      hr = directDraw->SetDisplayMode(static_cast<DWORD>(targetWidth), static_cast<DWORD>(targetHeight),
                                      BackBufferBits());
    }
    // Must come before RestoreBackBuffer: a lost back buffer has to be usable again before the
    // saved picture can be copied into it.
    manager.CheckSurfaceLost();
    RestoreBackBuffer(&saved);
    // The frame lies outside the screen at the top and left, so that the client area starts
    // exactly at (0, 0) and fills the new mode.
    RECT frame = GetFrameRect(targetWidth, targetHeight);
    MoveWindow(hwnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    if (letterbox && m_letterboxCapable) m_letterboxActive = 1;
  } else {
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // With TRUE, Windows puts the default system menu back, and with it the Move entry removed on
    // the way to full screen.
    GetSystemMenu(hwnd, TRUE);
    if (directDraw) {
      // Goes back to the desktop size that Init stored, since by now the current screen size is
      // that of the full-screen mode.
      hr = directDraw->SetDisplayMode(static_cast<DWORD>(GetDesktopWidth()), static_cast<DWORD>(GetDesktopHeight()),
                                      BackBufferBits());
    }
    manager.CheckSurfaceLost();
    RestoreBackBuffer(&saved);
    if (letterbox) {
      Center();
      if (m_letterboxCapable) m_letterboxActive = 0;
      // A window as wide as the desktop is not shown: full screen stays.
      if (GetDesktopWidth() == GetClientWidth()) SetFullScreen(1);
    } else {
      int windowWidth = GetClientWidth(), windowHeight = GetClientHeight();
      if (ScreenMode() != 0) {
        windowWidth = screenWidth;
        windowHeight = screenHeight;
      }
      Center(windowWidth, windowHeight);
      // A window as large as the desktop is not shown: full screen stays.
      if (GetDesktopWidth() == windowWidth && GetDesktopHeight() == windowHeight) SetFullScreen(1);
    }
  }
  saved.Release();
  m_switching = 0;
  return hr;
}

// The route for GDI mode, which changes the display through Windows instead of DirectDraw. It uses
// the client size from Init whatever the screen mode is, and answers 0 without looking at the
// result of the change.
int CDraw::SetFullScreenBySettings(int on) {
  HWND hwnd = GetHwnd();
  SetFullScreenFlag(on);
  m_switching = 1;
  if (on) {
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    DEVMODEA settings{};
    settings.dmSize = sizeof settings;
    // Starts from the current settings, so that only the width and height differ and the colour
    // depth stays.
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &settings);
    settings.dmPelsWidth = static_cast<DWORD>(GetClientWidth());
    settings.dmPelsHeight = static_cast<DWORD>(GetClientHeight());
    settings.dmFields |= DM_PELSWIDTH | DM_PELSHEIGHT;
    ChangeDisplaySettingsA(&settings, CDS_FULLSCREEN);
    RECT frame = GetFrameRect();
    MoveWindow(hwnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
  } else {
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Null settings return the display to the mode stored in the registry.
    ChangeDisplaySettingsA(nullptr, 0);
    Center();
    // The nested call sets the full-screen flag to 1 again and moves the window back to the screen
    // origin.
    if (GetDesktopWidth() == GetClientWidth()) SetFullScreenBySettings(1);
  }
  m_switching = 0;
  return 0;
}

int CDraw::SetFullScreen(int on) {
  if (GetDirectDrawManager().GetPixelFormat() == 0) return SetFullScreenBySettings(on);
  return SwitchDisplay(on, false);
}

int CDraw::SetFullScreenLetterbox(int on) {
  // The letterbox shows the game unscaled, so the application is put into mode 0 before either
  // route is taken.
  if (CQBLApp* app = GetApp()) app->SetScreenModeValue(0);
  if (GetDirectDrawManager().GetPixelFormat() == 0) return SetFullScreenBySettings(on);
  return SwitchDisplay(on, true);
}

int CDraw::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class comes first because it fills in the size limits, without which a frame larger
  // than the screen would be cut down.
  CDisplayMode::WndProc(hwnd, message, wParam, lParam);
  CLogFile& log = GetEngineLog();
  switch (message) {
    case WM_PAINT:
      // The back buffer answers the repaint next, through Flip.
      m_repaintPending = 1;
      break;
    case WM_DESTROY:
      // Full screen is left while the registry is still filled, because the switch back walks it
      // in CheckSurfaceLost.
      if (IsFullScreen()) SetFullScreen(0);
      GetDirectDrawManager().ClearSurfaces();
      break;
    case WM_ACTIVATEAPP:
      if (wParam == 0) {
        // The picture survives the display change in the work image.
        m_workImage.CopyFromSurface(&m_backBuffer);
        // Runs after the copy above, since the switch changes the display mode and could cost the
        // back buffer its picture.
        if (IsFullScreen()) SetFullScreen(0);
      }
      break;
    default:
      // Messages that are not in the table pass through without a log entry or a reload.
      for (const DisplayMessage& m : kDisplayMessages) {
        if (m.message != message) continue;
        log.Print("%s", u8"CDraw::WndProcに"_sj);
        log.Print("%s", m.name);
        log.Print("%s", u8"が来たよ"_sj);
        // The messages that a change of display mode causes itself reload nothing.
        if (m_switching) break;
        GetDirectDrawManager().Reload();
        HDC back = nullptr;
        // A back buffer recreated by Reload comes back blank, as it has no picture file. The work
        // image, filled when the program was last deactivated, is painted into it and marked dirty
        // for the next Present.
        if (m_backBuffer.GetDC(&back) == 0) {
          ::BitBlt(back, 0, 0, m_workImage.GetWidth(), m_workImage.GetHeight(), m_workImage.GetDC(), 0, 0, SRCCOPY);
          m_backBuffer.ReleaseDC(back);
          m_backBuffer.AddDirtyRect(0, 0, m_backBuffer.GetWidth(), m_backBuffer.GetHeight());
        }
        break;
      }
      break;
  }
  return 0;
}
