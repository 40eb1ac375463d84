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
#include "game/sound/CSoundProcess.h"

class CDirectDrawSurface;
class CGameApp;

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
    kSettingFace = 9,             // ints 9 to 16: the message text's face name, 32 bytes
    kSettingTextSpeed = 17,       // 0 to 10
    kSettingAutoSpeedVoice = 18,  // auto-advance speed after voiced text
    kSettingAutoSpeed = 19,       // auto-advance speed after text without voice
    kSettingHoldSkip = 26,        // スキップ２ skips while held; 0 toggles on release
    kSettingWindowOpacity = 30,   // 0 to 255
    kSettingRightClick = 35,      // 0 hide the windows, 1 save screen, 2 configuration
    kSettingLowerMusic = 36,      // the music drops while a voice plays
    kSettingMuteAll = 38,
    kSettingMuteMusic = 39,
    kSettingMuteVoice = 40,       // the script's voices
    kSettingMuteEffect = 41,
    kSettingMasterLevel = 42,     // ints 42 to 62: the sound levels 0 to 10
    kSettingMusicLevel = 43,
    kSettingVoiceLevel = 45,
    kSettingEffectLevel = 46,
    kSettingVoiceChannelLevel = 48,  // ints 48 to 62: the level of voice channels 5 to 19
    kSettingLastLevel = 62,
    kSettingVoiceChannelMute = 63,   // ints 63 to 77: the mute of voice channels 5 to 19
    kSettingSaveLoadPage = 78,
    kSettingSaveLoadSlot = 79,
    kSettingQuickSaveIndex = 80,  // the slot the next quick save writes, 0 to 7
  };
  static constexpr int kFaceSize = 32;
  static constexpr int kChannelCount = 20;
  // The kinds of the script channels: 0 and 1 music, 2 to 4 sound effects, 5 to 19 voices.
  enum ChannelKind { kKindMusic = 0, kKindVoice = 1, kKindEffect = 2 };
  // One bit for each of the first 1000 entries of the event-picture list.
  static constexpr int kCgSeenBytes = 126;
  static constexpr int kCgSeenCount = 1000;
  enum ClickState { kIdle = 0, kHeld = 1, kReleased = 2, kPressed = 3 };
  enum GameMode { kModeNormal = 0, kModeGalleryReplay = 1, kModeSceneReplay = 2, kModeMusicRoom = 3, kModeDemo = 5 };

  CGameMain();
  ~CGameMain() override;

  // System data (sys\option.dat): the settings, the global variables and the seen event
  // pictures. InitSystemData: the defaults, "variable.csv", option.dat and the screen mode.
  void SetDefaultSettings();
  int InitSystemData();
  // 1 written; 0 (and an error-log line) when the file could not be written, the old one
  // then being as it was.
  int SaveSystemData(const char* name);
  // 1 read and applied; 0 when there is no such file, or (after an error-log line) when it
  // is damaged: then nothing of it is applied and the next save writes it anew.
  int LoadSystemData(const char* name);
  int IsCgSeen(const char* name) const;
  void MarkCgSeen(const char* name);
  void SetSaveLoadPosition(int page, int slot);
  // The face name of the settings (ints 9 to 16), always terminated.
  std::string GetFaceName() const;
  void SetFaceName(const char* face);
  const BYTE* GetCgSeenBits() const { return m_cgSeen; }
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
  // Refused (0) outside normal play; opens the right-click menu over the game.
  int OpenRightClickMenu();
  // A left click while the right-click menu is open: "ok.ogg", then the hovered button's
  // action (CGameMainRightClickMenu.cpp). 0 when the menu is closed and the click is the
  // game's.
  int ServeRightClickMenu();
  int OpenHistory();
  int RequestTitleReturn();
  int ReplayVoices();
  int OpenLoveStatus();
  // The game's sound channels: 20 for the script, 20 for the screens. System sounds are
  // streamed; a bad channel answers 0 (null).
  int PlaySystemSound(int channel, const char* file, int loop, int fadeIn);
  int StopSystemSound(int channel, DWORD milliseconds);
  int ToggleSystemSoundPause(int channel);
  int IsSystemSoundPlaying(int channel);
  CSoundProcess* GetSystemChannel(int channel);
  CSoundProcess* GetScriptChannel(int channel);
  static int GetChannelKind(int channel);
  void InitScriptChannels(int count);
  int GetScriptChannelCount() const { return m_scriptChannelCount; }
  int IsVoicePlaying();
  void StopVoices();
  void StopAllSounds();
  // Every channel's master, category and mute from the settings.
  void ApplySoundVolumes();
  // The music lowered under a playing voice (the lower-music setting).
  void SetVoiceDucking(int flag) { m_voiceDucking = flag; }
  int GetVoiceDucking() const { return m_voiceDucking; }
  // The category volume of a level 0 to 10 on a script or a system channel.
  static int ScriptLevelVolume(int level);
  static int SystemLevelVolume(int level);
  // The requests noted since the last call, oldest first ("OpenConfig", "EnterSubScript map.txt").
  std::vector<std::string> TakeRequests();

 private:
  int IsListed();
  // Slot 0 of the system-button bar: skip and auto need it shown.
  int IsBarShown();
  // The bar leaves the list with the game (its definition freed) and the menu closes.
  void EndSystemButtons(CGameApp& app);
  // Notes the request; 1.
  int Request(std::string request) {
    m_requests.push_back(std::move(request));
    return 1;
  }

  // Clamps every ranged setting of a loaded file, so that no later index leaves its range.
  void SanitizeSettings();

  int m_settings[kSettingCount] = {};
  BYTE m_cgSeen[kCgSeenBytes] = {};
  CSoundProcess m_scriptChannels[kChannelCount];
  CSoundProcess m_systemChannels[kChannelCount];
  int m_scriptChannelCount = kChannelCount;
  int m_voiceDucking = 0;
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
