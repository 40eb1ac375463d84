// The title screen. Started at boot it plays the opening (brand logo and voice, the warning)
// and then shows the title picture with its menu, the title music and a title voice; started
// again directly at the menu whenever a game or an extras screen returns to the title. The
// variant (which brand voice, title voice and title picture) is drawn once per run at boot
// and kept, so every return to the title looks the same.
#pragma once

#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CGameTask.h"
#include "scene/transition/CTimeWait.h"
#include "scene/transition/CUpdateCross.h"
#include "screens/frame/LayoutRow.h"

class CGameMain;

class CTitle : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0x80000000u;
  enum Mode { kBoot = 0, kMenu = 1, kSpecialMenu = 2 };
  enum MenuKind { kTitleMenu = 0, kSpecial = 1 };
  enum State {
    kStateTitlePicture = 2,
    kStateMenuFade = 3,
    kStateLogo = 4,
    kStateBrandVoice = 5,
    kStateWarning = 6,
    kStateWarningHold = 7,
    kStateSkipped = 9,
    kStateReopen = 10,
    kStateMusic = 11,
    kStateMenu = 12,
  };
  enum Item {
    kItemNewGame = 1,
    kItemLoad = 2,
    kItemConfig = 3,
    kItemSpecial = 4,
    kItemQuit = 5,
    kItemGallery = 6,
    kItemReplay = 7,
    kItemMusicRoom = 8,
    kItemBack = 9,
  };
  static constexpr int kRowCount = 10;
  static constexpr int kMusicChannel = 1;
  static constexpr int kHoverChannel = 2;
  static constexpr int kClickChannel = 3;
  static constexpr const char* kMusic = "BGM_001.ogg";
  // The nominal durations of the opening; the transitions' timing makes them shorter.
  static constexpr DWORD kFade = 500;
  static constexpr DWORD kBrandHold = 2000;
  static constexpr DWORD kWarningHold = 10000;

  CTitle();
  ~CTitle() override;

  // Lists the title at its priority (CGameTask::Start's answer) in the mode given.
  int Start(int mode);
  void DoMenuAction(int item);
  void LoadBackground();
  int GetVariable(const char* name);

  void OnUpdate();
  void OnDraw();
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The next item of the current menu after (step 1) or before (step -1) `selection`,
  // wrapping within that menu's own items; from 0 (none) the first or the last.
  static int CycleItem(int menuKind, int cleared, int selection, int step);
  // The picture and voice names of variant n (0 to 5); null for any other.
  static const char* TitlePicture(int n);
  static const char* SpecialPicture(int n);
  static const char* BrandVoice(int n);
  static const char* TitleVoice(int n);

  int GetMode() const { return m_mode; }
  int GetState() const { return m_state; }
  int GetMenuKind() const { return m_menuKind; }
  int GetSelection() const { return m_selection; }
  int GetVariant() const { return m_variant; }
  int IsCleared() const { return m_cleared; }
  const LayoutRow& GetRow(int n) const { return m_rows[(n >= 0 && n < kRowCount) ? n : 0]; }

 private:
  CGameMain* Game() const;
  // The transitions' completion: lists the title again and notes whether a click ended them.
  void OnTransitionEnd();
  void ShowPicture(const char* name, DWORD ms);
  void CrossToNewScreen(DWORD ms);
  void Wait(DWORD ms);
  void ShowMenu();
  void LoadMenuPictures();
  void PlayTitleBgm();
  // The title music alone, unless its channel already plays (a game's start faded it out).
  void PlayTitleMusic();
  void PaintScreen(CDirectDrawSurface* target);
  void DrawRow(CDirectDrawSurface* target, int row, int shownAs);
  void UpdateHover();

  int m_mode = kBoot;
  int m_menuKind = kTitleMenu;
  int m_pressed = 0;
  int m_clicked = 0;
  int m_rightClicked = 0;
  int m_state = 0;
  int m_selection = 0;
  int m_previousSelection = 0;
  LayoutRow m_rows[kRowCount];
  CDirectDrawSurface m_newScreen;
  CDirectDrawSurface m_oldScreen;
  CDirectDrawSurface m_picture;
  CDirectDrawSurface m_parts;
  CDirectDrawSurface m_logo;
  int m_mouseMoved = 0;
  int m_variant = -1;
  int m_cleared = 0;
  int m_skipped = 0;
  CUpdateCross m_cross;
  CTimeWait m_wait;
};
