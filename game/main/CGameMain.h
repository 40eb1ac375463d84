// Stand-in of the game task until the game screen is built. It is listed and ended like the
// real one and keeps the state that the application's start-up, frame loop and commands read
// and change: the settings the application uses, skip and auto, the click states, the hidden
// windows, the pending quick-load and back-to-choice flags, the game mode and the demo flag.
// Every request for a screen or an action that the real task carries out (the save screen,
// the backlog, a quick save, the system sounds, ...) is only noted by name, so that the roads
// into the game can be followed until it exists. It runs no script and draws nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/task/CGameTask.h"

class CDirectDrawSurface;

class CGameMain : public CGameTask {
 public:
  static constexpr DWORD kPriority = 0x80000000u;
  static constexpr int kSettingCount = 88;
  static constexpr int kSurfaceCount = 13;
  // The surface that holds the choice button parts ("choices_parts.bmp").
  static constexpr int kChoicePartsSurface = 8;
  // The ints of the settings record that the application reads and writes.
  enum Setting {
    kSettingWheel = 3,            // the wheel advances the text
    kSettingConfirm = 4,          // yes/no confirmations on
    kSettingWindow = 5,           // 1 window, other values full screen
    kSettingLetterbox = 6,        // full screen in the letterbox display
    kSettingScreenMode = 8,       // the application's screen mode (window size)
    kSettingHoldSkip = 26,        // スキップ２ skips while held; 0 toggles on release
    kSettingQuickSaveIndex = 80,  // the slot the next quick save writes, 0 to 7
  };
  enum ClickState { kIdle = 0, kHeld = 1, kReleased = 2, kPressed = 3 };
  enum GameMode { kModeNormal = 0, kModeSceneReplay = 2, kModeMusicRoom = 3, kModeDemo = 5 };

  CGameMain();
  ~CGameMain() override;

  // System data: the defaults, "variable.csv" and the screen mode from the settings.
  void SetDefaultSettings();
  int InitSystemData();
  int SaveSystemData(const char* name);
  int GetSetting(int n) const { return (n >= 0 && n < kSettingCount) ? m_settings[n] : 0; }
  void SetSetting(int n, int value) {
    if (n >= 0 && n < kSettingCount) m_settings[n] = value;
  }

  // A game: listed at 0x80000000 in game mode 0 with skip and auto off.
  int StartGame(const char* script, const char* save);
  // Ends the game task; the read flags are saved first.
  int EndGame();
  int ReturnToTitle();
  void SetGameMode(int mode) { m_gameMode = mode; }
  int GetGameMode() const { return m_gameMode; }
  int StartDemo(int number, const char* script, const char* label);
  int EndDemo();
  int IsDemoPending() const { return m_demoPending; }
  // The message-window type (the script's WinType command): 0 at start.
  int GetWindowType() const { return m_windowType; }
  void SetWindowType(int type) { m_windowType = type; }
  CDirectDrawSurface* GetSurface(int n);

  int SetLeftClick(int press);
  int SetRightClick(int press);
  int GetLeftClick() const { return m_leftClick; }
  int GetRightClick() const { return m_rightClick; }
  int ToggleMessageWindowCommand();
  int IsWindowHidden() const { return m_windowHidden; }
  int SetSkipMode(int on);
  int StopSkip();
  int IsSkipMode() const { return m_skip; }
  int SetAutoMode(int on);
  int StopAuto();
  int IsAutoMode() const { return m_auto; }
  int IsChoiceActive() const { return m_choiceActive; }
  void SetChoiceActive(int flag) { m_choiceActive = flag ? 1 : 0; }
  void SetQuickLoadPending(int flag) { m_quickLoadPending = flag; }
  int IsQuickLoadPending() const { return m_quickLoadPending; }
  void SetSelectLoadPending(int flag) { m_selectLoadPending = flag; }
  int IsSelectLoadPending() const { return m_selectLoadPending; }

  // Screens and actions of the game, noted by name; each answers 1.
  int OpenFlow();
  int EnterSubScript(const char* script);
  int OpenSaveMenu();
  int OpenLoadMenu();
  int RequestQuickSave();
  int OpenConfig();
  int OpenRightClickMenu();
  int OpenHistory();
  int RequestTitleReturn();
  int ReplayVoices();
  int OpenLoveStatus();
  int PlaySystemSound(int channel, const char* file, int loop, int fadeIn);
  // The requests noted since the last call, oldest first ("OpenConfig", "EnterSubScript map.txt").
  std::vector<std::string> TakeRequests();

 private:
  int IsListed();
  // Notes the request; 1.
  int Request(std::string request) {
    m_requests.push_back(std::move(request));
    return 1;
  }

  int m_settings[kSettingCount] = {};
  std::unique_ptr<CDirectDrawSurface> m_surfaces[kSurfaceCount];
  int m_gameMode = kModeNormal;
  int m_demoPending = 0;
  int m_demoReturnMode = kModeNormal;
  int m_windowType = 0;
  int m_leftClick = kIdle;
  int m_rightClick = kIdle;
  int m_windowHidden = 0;
  int m_skip = 0;
  int m_auto = 0;
  int m_choiceActive = 0;
  int m_quickLoadPending = 0;
  int m_selectLoadPending = 0;
  std::vector<std::string> m_requests;
};
