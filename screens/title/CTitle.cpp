/*
 * Plays the opening and runs the title and special menus. OnUpdate is a state machine: a step of
 * the opening stores the state to follow, then starts a fade or a wait that suspends the task
 * until OnTransitionEnd lets it go on. WndProc mostly records input in flags, which OnUpdate uses
 * in the menu state and drops at the end of each update. PaintScreen draws the menu both for the
 * fade's target and for each frame in the menu state, so the two match. Starting in another mode
 * than boot skips the opening and fades straight to a menu.
 */
#include "screens/title/CTitle.h"

#include <initializer_list>

#include "framework/util/CMouse.h"
#include "game/app/CGameApp.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"
#include "platform/base/Crt.h"
#include "platform/window/Window.h"
#include "screens/config/CConfig.h"
#include "screens/frame/LayoutRows.h"
#include "screens/saveload/CSaveLoad.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

constexpr int kW = CGameApp::kGameWidth;
constexpr int kH = CGameApp::kGameHeight;
constexpr const char* kTitleParts = "title_parts.bmp";
constexpr const char* kTitleLogo = "title_rogo.bmp";
constexpr const char* kSpecialParts = "specal_parts.bmp";
constexpr const char* kSpecialLogo = "specal_rogo.bmp";
constexpr const char* kBrandLogo = "brandrogo.bmp";
constexpr const char* kWarning = "warning.bmp";
constexpr const char* kClickSound = "ok.ogg";
constexpr const char* kHoverSound = "mouse.ogg";
// The first voice channel of the variants: variant n speaks on channel 4 + n.
constexpr int kVoiceBase = 4;

// Indexed by variant, with the plain background at 0; the special pictures below follow the same
// order.
constexpr const char* kTitlePictures[] = {"title_bg.bmp", "title_1.bmp", "title_2.bmp",
                                          "title_3.bmp",  "title_4.bmp", "title_5.bmp"};
constexpr const char* kSpecialPictures[] = {"specal_bg.bmp", "specal_1.bmp", "specal_2.bmp",
                                            "specal_3.bmp",  "specal_4.bmp", "specal_5.bmp"};
// Variant 0 has no voice, and its null entry makes the lookup answer as it does for a number out
// of range.
constexpr const char* kBrandVoices[] = {nullptr,          "brand_v1.ogg", "brand_v2.ogg",
                                        "brand_v3.ogg",   "brand_v4.ogg", "brand_v5.ogg"};
constexpr const char* kTitleVoices[] = {nullptr,          "title_v1.ogg", "title_v2.ogg",
                                        "title_v3.ogg",   "title_v4.ogg", "title_v5.ogg"};

const char* Pick(const char* const* names, int n) { return (n >= 0 && n <= 5) ? names[n] : nullptr; }

// The items of each menu in their key order. Before the game is cleared the title menu has
// no special menu: its fourth row is the quit button.
constexpr int kTitleItems[] = {CTitle::kItemNewGame, CTitle::kItemLoad, CTitle::kItemConfig, CTitle::kItemQuit};
constexpr int kClearedItems[] = {CTitle::kItemNewGame, CTitle::kItemLoad, CTitle::kItemConfig, CTitle::kItemSpecial,
                                 CTitle::kItemQuit};
constexpr int kSpecialItems[] = {CTitle::kItemGallery, CTitle::kItemReplay, CTitle::kItemMusicRoom, CTitle::kItemBack};

}  // namespace

CTitle::CTitle() {
  SetNames("CTitle", u8"CTitle::【タイトル】"_sj);
  SetHandler<&CTitle::OnUpdate>(0);
  SetHandler<&CTitle::OnDraw>(1);
}

CTitle::~CTitle() = default;

CGameMain* CTitle::Game() const {
  CGameApp* app = GetGameApp();
  return app ? &app->GetGameMain() : nullptr;
}

const char* CTitle::TitlePicture(int n) { return Pick(kTitlePictures, n); }
const char* CTitle::SpecialPicture(int n) { return Pick(kSpecialPictures, n); }
const char* CTitle::BrandVoice(int n) { return Pick(kBrandVoices, n); }
const char* CTitle::TitleVoice(int n) { return Pick(kTitleVoices, n); }

// Moves one item along the menu on show and wraps at both ends; only the sign of the step counts.
// In the cleared menu, down from quit is (4 + 1) % 5 = 0, new game, and up from new game is (0 +
// 4) % 5 = 4, quit. Adding count - 1 instead of subtracting 1 keeps the remainder from going
// negative. A selection not in the menu, such as 0, enters at the first item going down and at the
// last going up.
int CTitle::CycleItem(int menuKind, int cleared, int selection, int step) {
  const int* items = kTitleItems;
  int count = 4;
  if (menuKind == kSpecial) {
    items = kSpecialItems;
  } else if (cleared) {
    items = kClearedItems;
    count = 5;
  }
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (items[i] == selection) at = i;
  }
  if (at < 0) return step > 0 ? items[0] : items[count - 1];
  return items[(at + (step > 0 ? 1 : count - 1)) % count];
}

int CTitle::GetVariable(const char* name) {
  CGameApp* app = GetGameApp();
  return app && name ? app->GetVariableManager().GetNumber(name) : 0;
}

// Resets the input and chooses the first state by mode. The variant is left alone, so a reopened
// title keeps the picture chosen earlier. Without an application it returns 1 and starts nothing.
int CTitle::Start(int mode) {
  CGameApp* app = GetGameApp();
  if (!app) return 1;
  m_mode = mode;
  SetParent(nullptr);
  ClearEndCallback();
  int result = CGameTask::Start(kPriority);
  m_pressed = 0;
  m_clicked = 0;
  m_rightClicked = 0;
  m_selection = 0;
  m_previousSelection = 0;
  // Set as if the mouse had moved, so the first menu update tests the pointer where it already
  // rests.
  m_mouseMoved = 1;
  m_skipped = 0;
  // Read once per start, before the layout table that depends on it: a change of the variable
  // shows when the title is next started.
  m_cleared = GetVariable("g_clear") == 1 ? 1 : 0;
  ReadLayoutRows(m_cleared ? "system4-2.lib" : "system4.lib", m_rows, kRowCount);
  // Made once and kept: a restart of the title (every return from a game) reuses them.
  for (CDirectDrawSurface* screen : {&m_oldScreen, &m_newScreen}) {
    if (screen->GetWidth() == kW && screen->GetHeight() == kH) continue;
    screen->Release();
    screen->Create(kW, kH, DDSCAPS_SYSTEMMEMORY);
  }
  m_newScreen.FillRect(0, 0, kW, kH, 0, 0, 0);
  // Set before the loads below, which choose their files by it.
  m_menuKind = mode == kSpecialMenu ? kSpecial : kTitleMenu;
  LoadMenuPictures();
  if (mode == kBoot) {
    // With no picture held, OnDraw leaves the back buffer as it is until the logo has been loaded.
    m_picture.Release();
    m_state = kStateLogo;
  } else {
    LoadBackground();
    m_state = kStateReopen;
  }
  return result;
}

void CTitle::LoadMenuPictures() {
  CGameApp* app = GetGameApp();
  if (!app) return;
  const bool special = m_menuKind == kSpecial;
  app->LoadSurface(special ? kSpecialParts : kTitleParts, &m_parts);
  app->LoadSurface(special ? kSpecialLogo : kTitleLogo, &m_logo);
}

void CTitle::LoadBackground() {
  CGameApp* app = GetGameApp();
  const char* name = m_menuKind == kSpecial ? SpecialPicture(m_variant) : TitlePicture(m_variant);
  // A failed load drops the old picture too, so the menu stands on black and not on the other
  // menu's background.
  if (!app || !name || !app->LoadSurface(name, &m_picture)) m_picture.Release();
}

// The common end of fades and waits, and also the completion given to the configuration screen. It
// only notes a click; OnUpdate decides whether the current state allows the skip.
void CTitle::OnTransitionEnd() {
  if (m_cross.GetClick2() || m_wait.GetClick2()) m_skipped = 1;
  Suspend(0);
}

// Fades from what the back buffer shows now to m_newScreen, which the caller must have painted
// before. Without a back buffer it returns without suspending, and since the callers in OnUpdate
// have already stored the next state, the sequence simply goes on.
void CTitle::CrossToNewScreen(DWORD ms) {
  CGameApp* app = GetGameApp();
  CDirectDrawSurface* back = app ? app->GetDraw().GetBackBuffer() : nullptr;
  if (!back) return;
  m_oldScreen.BitBlt(0, 0, kW, kH, back, 0, 0, 0);
  m_cross.Start<&CTitle::OnTransitionEnd>(ms, back, &m_oldScreen, &m_newScreen, nullptr, this);
  Suspend(1);
}

// Keeps the picture in m_picture, so OnDraw goes on showing it after the fade. If it cannot be
// loaded, the fade goes to black.
void CTitle::ShowPicture(const char* name, DWORD ms) {
  CGameApp* app = GetGameApp();
  if (!app || !name || !app->LoadSurface(name, &m_picture)) m_picture.Release();
  m_newScreen.FillRect(0, 0, kW, kH, 0, 0, 0);
  if (m_picture.GetWidth() > 0) m_newScreen.BitBlt(0, 0, kW, kH, &m_picture, 0, 0, 0);
  CrossToNewScreen(ms);
}

void CTitle::Wait(DWORD ms) {
  m_wait.Start<&CTitle::OnTransitionEnd>(ms, this);
  Suspend(1);
}

void CTitle::ShowMenu() {
  PaintScreen(&m_newScreen);
  CrossToNewScreen(kFade);
}

void CTitle::PlayTitleMusic() {
  CGameMain* game = Game();
  // Started only when the channel is silent, so music that is still playing is not begun again.
  if (game && !game->IsSystemSoundPlaying(kMusicChannel)) game->PlaySystemSound(kMusicChannel, kMusic, 1, 0);
}

void CTitle::PlayTitleBgm() {
  CGameMain* game = Game();
  if (!game) return;
  PlayTitleMusic();
  // Variant 3, for example, speaks on channel 7, the same channel its brand voice used.
  if (const char* voice = TitleVoice(m_variant)) game->PlaySystemSound(kVoiceBase + m_variant, voice, 0, 0);
}

void CTitle::OnUpdate() {
  CGameMain* game = Game();
  // The state is already the next one when a transition ends. A click during the warning's hold is
  // therefore seen in kStateTitlePicture, and the title picture's own fade is left out in favour
  // of the menu.
  if (m_state >= kStateTitlePicture && m_state <= 8 && m_skipped) {
    m_state = kStateSkipped;
    if (game && game->IsSystemSoundPlaying(kHoverChannel)) game->StopSystemSound(kHoverChannel, 0);
  }
  // Dropped even where it had no effect, so a click during the logo does not skip a later step.
  m_skipped = 0;
  switch (m_state) {
    case kStateLogo:
      // The fifth variant exists in the data but is never drawn.
      m_variant = crt::rand() % 4 + 1;
      m_state = kStateBrandVoice;
      ShowPicture(kBrandLogo, kFade);
      break;
    case kStateBrandVoice:
      if (game) game->PlaySystemSound(kVoiceBase + m_variant, BrandVoice(m_variant), 0, 0);
      m_state = kStateWarning;
      Wait(kBrandHold);
      break;
    case kStateWarning:
      m_state = kStateWarningHold;
      ShowPicture(kWarning, kFade);
      break;
    case kStateWarningHold:
      m_state = kStateTitlePicture;
      Wait(kWarningHold);
      break;
    case kStateTitlePicture:
      m_state = kStateMenuFade;
      ShowPicture(TitlePicture(m_variant), kFade);
      break;
    case kStateMenuFade:
      m_state = kStateMusic;
      ShowMenu();
      break;
    // Does the loading that ShowPicture would have done, then fades directly to the menu and joins
    // the normal path at the music.
    case kStateSkipped:
      m_menuKind = kTitleMenu;
      LoadBackground();
      m_state = kStateMusic;
      ShowMenu();
      break;
    case kStateReopen:
      LoadBackground();
      m_state = kStateMenu;
      ShowMenu();
      // A game's start faded the music out, so a return from the game would find the title
      // silent; after the load screen or the configuration it still plays and goes on. The
      // title voice belongs to the opening only.
      PlayTitleMusic();
      break;
    case kStateMusic:
      PlayTitleBgm();
      m_state = kStateMenu;
      break;
    case kStateMenu:
      // Selection 0 means no item, so a click beside the menu does nothing.
      if (m_clicked && m_selection >= 1 && m_selection <= 9) {
        if (game) game->PlaySystemSound(kClickChannel, kClickSound, 0, 0);
        m_clicked = 0;
        DoMenuAction(m_selection);
      } else if (m_rightClicked && m_menuKind == kSpecial) {
        m_menuKind = kTitleMenu;
        m_selection = 0;
        LoadBackground();
        LoadMenuPictures();
      }
      // Comes after the click, which thus acts on the item that was already highlighted. After a
      // change of menu the selection stays 0 until the mouse moves or an arrow key is pressed.
      UpdateHover();
      break;
    default:
      break;
  }
  // Cleared in every state, so clicks received during the opening do not choose an item once the
  // menu appears.
  m_clicked = 0;
  m_rightClicked = 0;
}

// Tests the pointer only after a mouse move, so a resting mouse does not undo a choice made with
// the arrow keys. A move does replace it, with 0 when no item is hit.
void CTitle::UpdateHover() {
  if (!m_mouseMoved) return;
  CGameApp* app = GetGameApp();
  // Returns with the move still noted, so the pointer is tested again once the dialog has closed.
  if (app && app->GetYesNo().IsOpen()) return;
  m_mouseMoved = 0;
  if (!app) return;
  MousePosition mouse = CMouse::GetPos();
  const int x = CMouse::PosX(mouse), y = CMouse::PosY(mouse);
  m_selection = 0;
  auto test = [&](int row, int item) {
    if (HitLayoutRow(m_rows[row], x, y)) m_selection = item;
  };
  // Item numbers serve as row numbers here, except in the menu without the special item, where row
  // 4 stands for quit.
  if (m_menuKind == kSpecial) {
    for (int row = kItemGallery; row <= kItemBack; ++row) test(row, row);
  } else if (m_cleared) {
    for (int row = 1; row <= 3; ++row) test(row, row);
    test(kItemQuit, kItemQuit);
    test(kItemSpecial, kItemSpecial);
  } else {
    for (int row = 1; row <= 3; ++row) test(row, row);
    test(4, kItemQuit);
  }
}

void CTitle::DoMenuAction(int item) {
  CGameApp* app = GetGameApp();
  CGameMain* game = Game();
  if (!app || !game) return;
  switch (item) {
    case kItemNewGame:
      // With the base of 4 these are channels 5 to 9, one for each of the five variants, so the
      // loop need not know which voice is playing.
      for (int channel = kVoiceBase + 1; channel <= kVoiceBase + 5; ++channel) game->StopSystemSound(channel, 0);
      game->StopSystemSound(0, 1000);
      game->StopSystemSound(kMusicChannel, 1000);
      game->SetGameMode(CGameMain::kModeNormal);
      game->StartGame("main.txt", nullptr);
      End();
      break;
    case kItemLoad:
      // The load screen brings the title back at its menu, or starts the chosen game, when
      // it closes.
      if (m_menuKind == kTitleMenu && app->GetSaveLoad().OpenOverTitle()) End();
      break;
    case kItemSpecial:
      if (m_menuKind != kTitleMenu || !m_cleared) break;
      // The kind changes before the two loads, which read it. The old selection is an item of the
      // other menu and has to be cleared with it.
      m_menuKind = kSpecial;
      m_selection = 0;
      LoadBackground();
      LoadMenuPictures();
      break;
    case kItemConfig:
      // The screen lists the title again through the completion, at the reopening state,
      // which fades the menu back in.
      if (m_menuKind != kTitleMenu || !app->GetConfig().Start<&CTitle::OnTransitionEnd>(this)) break;
      End();
      m_state = kStateReopen;
      break;
    case kItemQuit:
      if (m_menuKind == kTitleMenu) app->SetQuitRequest(1);
      break;
    case kItemBack:
      if (m_menuKind != kSpecial) break;
      m_menuKind = kTitleMenu;
      m_selection = 0;
      LoadBackground();
      LoadMenuPictures();
      break;
    default:
      // The configuration and the extras screens are not built yet: their items are shown
      // and do nothing.
      break;
  }
}

// Draws one layout row in the state of the item it stands for. The two numbers differ only for row
// 4 shown as quit. A row without a size, or missing parts, is left out.
void CTitle::DrawRow(CDirectDrawSurface* target, int row, int shownAs) {
  const LayoutRow& r = m_rows[row];
  if (r.W() <= 0 || r.H() <= 0 || m_parts.GetWidth() <= 0) return;
  int state = LayoutRow::kNormal;
  // The pressed look goes to the selected item whichever key or button is held, even if the mouse
  // button went down elsewhere.
  if (m_selection == shownAs) state = m_pressed ? LayoutRow::kPressed : LayoutRow::kHover;
  const LayoutRow::Group& g = r.state[state];
  target->BitBlt(r.X(), r.Y(), r.W(), r.H(), &m_parts, g.sx, g.sy, 2);
}

void CTitle::PaintScreen(CDirectDrawSurface* target) {
  if (!target) return;
  if (m_picture.GetWidth() > 0) {
    target->BitBlt(0, 0, kW, kH, &m_picture, 0, 0, 0);
  } else {
    target->FillRect(0, 0, kW, kH, 0, 0, 0);
  }
  if (m_menuKind == kSpecial) {
    if (m_logo.GetWidth() > 0) target->BitBlt(296, 271, 208, 37, &m_logo, 0, 0, 2);
    if (m_parts.GetWidth() > 0) target->BitBlt(223, 270, 48, 200, &m_parts, 0, 0, 2);
    for (int row = kItemGallery; row <= kItemBack; ++row) DrawRow(target, row, row);
    return;
  }
  if (m_logo.GetWidth() > 0) target->BitBlt(136, 439, 520, 161, &m_logo, 0, 0, 2);
  // The strip is 200 high with the special item and 160 without it, 40 less for the one row fewer.
  if (m_parts.GetWidth() > 0) target->BitBlt(223, 270, 48, m_cleared ? 200 : 160, &m_parts, 0, 0, 2);
  for (int row = 1; row <= 3; ++row) DrawRow(target, row, row);
  if (m_cleared) {
    DrawRow(target, kItemSpecial, kItemSpecial);
    DrawRow(target, kItemQuit, kItemQuit);
  } else {
    DrawRow(target, 4, kItemQuit);
  }
}

void CTitle::OnDraw() {
  CGameApp* app = GetGameApp();
  CDirectDrawSurface* back = app ? app->GetDraw().GetBackBuffer() : nullptr;
  if (!back) return;
  if (m_state == kStateMenu) {
    PaintScreen(back);
  } else if (m_picture.GetWidth() > 0) {
    back->BitBlt(0, 0, kW, kH, &m_picture, 0, 0, 0);
  }
  // The selection changes in WndProc by key and in OnUpdate by mouse, so comparing it here gives
  // both the same sound. Leaving the items, a change to 0, is silent.
  if (m_selection != m_previousSelection) {
    m_previousSelection = m_selection;
    CGameMain* game = Game();
    if (m_selection != 0 && game) game->PlaySystemSound(kHoverChannel, kHoverSound, 0, 0);
  }
}

// Records input for the next update; only the arrow keys change the selection at once. While the
// dialog is open, keys and buttons are ignored, but a mouse move is still noted. Every message
// then goes on to the base class.
int CTitle::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CGameApp* app = GetGameApp();
  const int dialogOpen = app && app->GetYesNo().IsOpen() ? 1 : 0;
  switch (message) {
    case WM_KEYDOWN:
      if (dialogOpen) break;
      if (wParam == VK_RETURN) m_pressed = 1;
      if (wParam == VK_UP) m_selection = CycleItem(m_menuKind, m_cleared, m_selection, -1);
      if (wParam == VK_DOWN) m_selection = CycleItem(m_menuKind, m_cleared, m_selection, 1);
      break;
    case WM_KEYUP:
      if (!dialogOpen && wParam == VK_RETURN) {
        // Enter works like the left button: going down shows the item pressed, and the release
        // makes the click.
        m_clicked = 1;
        m_pressed = 0;
      }
      break;
    case WM_MOUSEMOVE:
      m_mouseMoved = 1;
      break;
    case WM_LBUTTONDOWN:
      if (!dialogOpen) m_pressed = 1;
      break;
    case WM_LBUTTONUP:
      if (!dialogOpen) {
        m_clicked = 1;
        m_pressed = 0;
      }
      break;
    case WM_RBUTTONUP:
      if (!dialogOpen) m_rightClicked = 1;
      break;
    default:
      break;
  }
  return CGameTask::WndProc(hwnd, message, wParam, lParam);
}
