// The game screen: one task that holds the whole state of a game in progress and advances it
// once per frame. Its members live in files by concern: the task, its update order and input
// (CGameMain.cpp, CGameMainInput.cpp), the scene composition and the message windows
// (CGameMainScene.cpp, CGameMainObjects.cpp, CGameMainWindows.cpp), the choices
// (CGameMainChoice.cpp), the backlog (CGameMainBacklog.cpp), the script runner
// (CGameMainScript.cpp, CGameMainDispatch.cpp), the sound channels (CGameMainSound.cpp) and
// the system data (CGameMainSystemData.cpp). Requests for screens that are not built yet (the
// save screen, a quick save, ...) are still only noted by name (TakeRequests).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDIB.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/task/CGameTask.h"
#include "game/app/CGameObjectLoader.h"
#include "game/data/CHighlightList.h"
#include "game/save/ChoiceRecords.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveRecords.h"
#include "game/script/CScriptParser.h"
#include "game/script/ScriptRecord.h"
#include "game/sound/CSoundProcess.h"
#include "scene/effect/CEasyLeaf.h"
#include "scene/effect/CEasyRain.h"
#include "scene/effect/CEasySnow.h"
#include "scene/effect/WeatherRecord.h"
#include "scene/message/CDrawMessage.h"
#include "scene/message/CMessageLayout.h"
#include "scene/effect/WeatherRecord.h"
#include "scene/message/WindowTextState.h"
#include "scene/object/CAnimation.h"
#include "scene/object/CObjectManager.h"
#include "scene/object/CSurfaceBank.h"
#include "scene/object/ImageObjectRecord.h"
#include "scene/object/ObjectServices.h"
#include "scene/object/ZoomObjectRecord.h"
#include "scene/text/CFontDIB.h"
#include "scene/transition/CUpdateBlind.h"
#include "scene/transition/CUpdateCircle.h"
#include "scene/transition/CUpdateCross.h"
#include "scene/transition/CUpdateImageBlind.h"
#include "scene/transition/CUpdateImageCross.h"
#include "scene/transition/CUpdateImageCross_Direction.h"
#include "scene/transition/CUpdateMaskCross.h"
#include "scene/transition/CUpdateNoise.h"
#include "scene/transition/CUpdatePattern.h"
#include "scene/transition/CUpdateWater.h"
#include "screens/tarot/CTarot.h"
#include "screens/tarot/TarotEntry.h"

class CDirectDrawSurface;
class CEasyWeather;
class CGameApp;
class CMovieDxShow;

class CGameMain : public CGameTask, public CDrawMessage::Layers {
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

  // A game in game mode 0 with skip and auto off, new (save null) or loaded from save; the
  // game task is listed at 0x80000000 once the scene has faded in. 0 (nothing started, the
  // player told) when the save cannot be loaded.
  int StartGame(const char* script, const char* save);
  // Ends the game task; the read flags are saved first.
  int EndGame();
  int ReturnToTitle();
  // Stores the mode after setting the three scene variables the script reads for it.
  void SetGameMode(int mode);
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
  void SetQuickLoadPending(int flag) { m_quickLoadPending = flag; }
  int IsQuickLoadPending() const { return m_quickLoadPending; }
  void SetSelectLoadPending(int flag) { m_selectLoadPending = flag; }
  int IsSelectLoadPending() const { return m_selectLoadPending; }

  // Screens and actions of the game. Each is noted by name; those whose screen is not built
  // yet answer 1. None opens while a waited movie that does not loop plays.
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
  // At most this many notes wait to be taken; the newest are kept.
  static constexpr size_t kRequestsKept = 16384;

  // ---- The task's frame, input, waits, skip and auto (CGameMain.cpp, CGameMainInput.cpp) ----
  // The settings ints of skip and auto. The states are kept in the settings as well, so that
  // option.dat holds them where the stored layout has them.
  enum FrameSetting {
    kSettingSkipState = 21,
    kSettingSkipRequest = 25,  // set by the configuration screen, taken by the next update
    kSettingAutoState = 27,
    kSettingAutoClock = 28,    // timeGetTime() of the last auto step or of the end of the reveal
    kSettingAutoRequest = 29,  // set by the configuration screen, taken by the next update
    kSettingStopVoiceOnAdvance = 37,
  };
  // The arrow key the last key press left for the choices (0 none).
  enum ArrowKey { kArrowNone = 0, kArrowLeft = 1, kArrowRight = 2, kArrowUp = 3, kArrowDown = 4 };
  // Input is recent while it is at most this old.
  static constexpr DWORD kRecentInputMilliseconds = 10000;
  // The auto delay is this many milliseconds for each step of speed below 11.
  static constexpr int kAutoStepMilliseconds = 500;
  static constexpr int kSkipFps = 0;
  static constexpr int kNormalFps = 30;

  void OnUpdate();
  void OnDraw();
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  // The right button's release: closes an open right-click menu, else the right-click setting's
  // action; 0 while the yes/no dialog is listed.
  int OnRightClick();
  // Every update that completes: a release (2) becomes idle, a press (3) held, for both buttons.
  void DecayClickState();
  int AdvanceMessage();
  void SetTimedWait(DWORD milliseconds);
  // 1 while the timed wait runs; when it has run out its fields are cleared and the answer is 0.
  int UpdateTimedWait();
  int IsTimedWaitActive() const { return m_timedWaitActive; }
  int IsYesNoActive();
  int IsMovieWaiting();
  int HadRecentInput();
  DWORD GetLastInputTime() const { return m_lastInputTime; }
  int JumpToLabel(const char* label);
  int JumpTo(const char* first, const char* second);
  int SuspendMessageDisplay(int flag);
  int IsResumeDisplayPending() const { return m_resumeDisplay; }
  void OnResume();
  int ToggleWindowHidden();
  int HideSystemButtons(int flag);
  // Skip on under the conditions of the update's skip request: 1 when it started.
  int TryStartSkip();
  // The draw phase restarts it when the last cell of a window begins to show.
  void RestartAutoClock();
  DWORD GetAutoClock() const { return static_cast<DWORD>(m_settings[kSettingAutoClock]); }
  // The message display task (eyes, zoom objects and windows over the scene), started with the
  // game on the back buffer.
  CDrawMessage& GetDrawMessage() { return m_drawMessage; }

  // What the update reads and the choices, screens and script commands set.
  int IsFollowMouse() const { return m_followMouse; }
  void SetFollowMouse(int flag) { m_followMouse = flag ? 1 : 0; }
  int GetArrowKey() const { return m_arrowKey; }
  void SetArrowKey(int key) { m_arrowKey = key; }
  int GetSystemIconFlag() const { return m_systemIcon; }
  void SetSystemIconFlag(int flag) { m_systemIcon = flag ? 1 : 0; }
  int GetSaveRequest() const { return m_saveRequest; }
  void SetSaveRequest(int flag) { m_saveRequest = flag ? 1 : 0; }
  int GetResumeSkip() const { return m_resumeSkip; }
  void SetResumeSkip(int flag) { m_resumeSkip = flag ? 1 : 0; }
  void SetTitleReturnPending(int flag) { m_titleReturnPending = flag ? 1 : 0; }
  int IsTitleReturnPending() const { return m_titleReturnPending; }
  void SetQuickSavePending(int flag) { m_quickSavePending = flag ? 1 : 0; }
  int IsQuickSavePending() const { return m_quickSavePending; }
  // ---- end of the task's frame ----

  // ---- Variable and flow commands (CGameMainCmdFlow.cpp) ----
  // Rows of the command table; each answers kStepContinue, a jump included (the runner reads
  // on at the new position in the same frame).
 private:
  int CommandMov();
  int CommandAdd();
  int CommandSub();
  int CommandMul();
  int CommandDiv();
  int CommandMod();
  int CommandInc();
  int CommandDec();
  int CommandRnd();
  int CommandIf();
  int CommandJump();
  int CommandJumpR();
  int CommandJumpClear();
  int CommandReturn();
  // Stores dst's value wrapped to 32 bits, then clamped to the variable's range.
  void StoreWrapped(const char* name, long long value);
  // The number argument's rule: the number variable of that name, else a decimal integer.
  int Operand(const char* argument) { return EvalArgument(argument); }
  // 1 when one condition of the If command ("a>=3", "(b==2)") holds.
  int IsConditionTrue(const char* condition);

 public:
  // ---- end of variable and flow commands ----

  // ---- Image and zoom object commands (CGameMainCmdImage.cpp, CGameMainCmdZoom.cpp) ----
  // Rows of the command table. Argument 0 is the object's index (except for the creating and
  // the whole-array commands); an index outside the array changes nothing and leaves an
  // error-log line. The animated commands answer kStepWait when their wait flag is on.
 private:
  int CommandImageCreate();
  int CommandImageInit();
  int CommandBgInit();
  int CommandChrInit();
  int CommandImage();
  int CommandImageLoad();
  int CommandImageLoadInit();
  int CommandImageLoadEye();
  int CommandImagePos();
  int CommandImageVisible();
  int CommandImageRGBA();
  int CommandImageReverse();
  int CommandImageNegaposi();
  int CommandImageMono();
  int CommandImageRate();
  int CommandImageMove();
  int CommandImageFade();
  int CommandImageShake();
  int CommandImageShake2();
  int CommandImagePry();
  int CommandImageParts();
  int CommandImagePartsDel();
  int CommandImageMoveRate();
  int CommandImageMoveRotate();
  int CommandImageScroll();
  int CommandZoomCreate();
  int CommandZoomInit();
  int CommandZoomVisible();
  int CommandZoomDst();
  int CommandZoomSrc();
  int CommandZoomMove();
  int CommandZoomFade();
  // The record of argument 0, or null (with the error-log line naming the command).
  ImageObjectRecord* ImageArgument(const char* command, int* index = nullptr);
  ZoomObjectRecord* ZoomArgument(const char* command);
  // What every picture load of the commands does after the load itself: the kept filter on the
  // new picture, visible, and the event-picture bit of the file.
  void FinishObjectLoad(ImageObjectRecord* record, const char* file);
  // The placement shared by the load commands and ImagePos, from argument k on; addY is added
  // to y after a placement word (the short-name row's second number for Image).
  void PlaceFromArguments(int index, int k, int addY);
  // After an animated command: with the wait flag on, the timed wait of the frames and
  // kStepWait; else kStepContinue.
  int WaitForFrames(const char* waitArgument, int frames);
  // The scene cache composed from the objects now (the instant end of a change).
  void ComposeSceneNow();
  // "+" curve 1, "-" curve 2, anything else 0.
  static int CurveWord(const char* argument);
  // Starts the mover over `frames` frames from (fromX, fromY) to (toX, toY) along the curves,
  // marks the scene animating, and answers WaitForFrames for the wait argument.
  int StartMover(MoverRecord* mover, int frames, int fromX, int fromY, int toX, int toY, int curveX, int curveY,
                 const char* waitArgument);
  // ImageReverse, ImageNegaposi and ImageMono: one flag of the filter from argument 1.
  int SetFilterFlag(const char* command, int FilterRecord::*flag);

 public:
  // ---- end of the image and zoom object commands ----

  // ---- Scene composition and the message windows (CGameMainScene.cpp, CGameMainObjects.cpp,
  //      CGameMainWindows.cpp) ----
  static constexpr int kSceneWidth = 800;
  static constexpr int kSceneHeight = 600;
  static constexpr int kMovieSurface = 2;
  static constexpr int kNamePlateSurface = 4;
  static constexpr int kFaceSurface = 5;
  static constexpr int kNamePlateWidth = 256;
  static constexpr int kNamePlateHeight = 36;
  static constexpr int kSettingFaceShown = 20;    // the face picture beside the windows
  static constexpr int kSettingTextColour = 32;   // bytes r, g, b: the window styles' default
  // The letterbox level runs 0 to 255 by 10 a drawn frame; the bars are 60 and 152 pixels at
  // the full level.
  static constexpr int kLetterboxFull = 255;
  static constexpr int kLetterboxStep = 10;
  static constexpr int kLetterboxTop = 60;
  static constexpr int kLetterboxBottom = 152;
  static constexpr int kWeatherSlots = 3;  // rain, snow, leaves
  static constexpr int kFacePictureNameSize = 260;
  // One message window's pictures: its frame picture and the 800 x 600 surface its whole
  // text is rendered into, which DrawWindow copies cell by cell.
  struct WindowSurfacePair {
    CDirectDrawSurface image;
    CDirectDrawSurface text;
  };

  // The surfaces of the composition as a game starts: the scene cache, the previous screen,
  // the movie surface and work surface 0 (800 x 600, black), the window text surfaces, the
  // name plate with its plane, and "adv_win.bmp" as window 0's picture. 1 when every surface
  // was made.
  int CreateSceneSurfaces();
  void ReleaseSceneSurfaces();

  // live 1 shows a running movie's frames, 0 its still; covers 1 puts the cover pictures on
  // the movie's still. 1, or 0 when it stopped at a waited movie that does not loop.
  int DrawScene(CDirectDrawSurface* target, int live, int covers);
  // The composition's last step: the mask choice's hover picture under the mouse.
  void DrawMaskHoverAtMouse(CDirectDrawSurface* target);
  // Every image object in drawing order, the letterbox right above the bottom-most one;
  // black when nothing drew and no movie is on. 1.
  int DrawObjects(CDirectDrawSurface* target);
  int DrawEyes(CDirectDrawSurface* target) override;
  int DrawZoomObjects(CDirectDrawSurface* target) override;
  int DrawWindows(CDirectDrawSurface* target) override;
  // Window 0 to 2, or -1 for the current one: 0 for any other.
  int DrawWindow(CDirectDrawSurface* target, int window);
  // The speaker's plate, drawn into the plate surface character by character.
  void DrawNamePlate(const char* name);
  // Sets the fade of every window with a frame to 255, then the hidden flag.
  void SetWindowHidden(int flag);
  // The window's style (0 to 2, -1 the current one) to the message layout, then its area.
  int ApplyWindowStyle(int window);
  int SetTextOrigin(int window);
  void ResetWindowStyle(int window);
  void ResetWindowStyles();
  // 0 to 2 or -1 the current window; null outside.
  WindowSurfacePair* GetWindowSurface(int window);
  int DrawGameScreen(CDirectDrawSurface* target, int withWindows, int live);
  int DrawGameScreenNoHighlight(CDirectDrawSurface* target, int withWindows, int live);
  int DrawGameImage(CDirectDrawSurface* target);
  // The picture's white cover shape at the object's place (object -1: at (0, 0), unscaled):
  // 1 when one was drawn.
  int DrawHighlight(CDirectDrawSurface* target, const char* picture, int object);
  int DrawHighlights(CDirectDrawSurface* target);
  int LoadHighlightList(const char* name);
  // 1 and the cover's name when the table lists the picture (ASCII case ignored).
  int FindHighlight(const char* picture, char* destination, size_t width) const;
  CHighlightList& GetHighlightList() { return *m_highlights; }
  void SetLetterbox(int on, int immediate);
  int IsLetterboxOn() const { return m_letterboxOn; }
  int GetLetterboxLevel() const { return m_letterboxLevel; }
  // The weather tasks that SetWeatherVisible reaches (borrowed; null leaves the slot empty).
  void SetWeatherTask(int slot, CEasyWeather* task);
  // Sets the visible flag of every weather task that is listed.
  void SetWeatherVisible(int flag);
  // The script's movie task (borrowed), which DrawScene shows while the movie-wait flag is 1.
  void SetSceneMovie(CMovieDxShow* movie) { m_sceneMovie = movie; }
  // The face picture beside the windows: loaded into surface 5; an empty name clears it.
  int SetFacePicture(const char* name);
  const char* GetFacePicture() const { return m_facePicture; }
  int IsSceneAnimating() const { return m_sceneAnimating; }
  void SetSceneAnimating(int flag) { m_sceneAnimating = flag ? 1 : 0; }
  CDirectDrawSurface* GetSceneCache() { return &m_sceneCache; }
  CDirectDrawSurface* GetPreviousScreen() { return &m_previousScreen; }
  // How often the scene cache was composed from the objects (a count for the tests and the
  // surface viewer).
  unsigned GetSceneComposeCount() const { return m_sceneComposeCount; }

  // The object arrays. Indexes from scripts and saves reach records only through
  // GetImageObject and GetZoomObject, which check them.
  int CreateImageObjects(int count);
  void DestroyImageObjects();
  int CreateZoomObjects(int count);
  void DestroyZoomObjects();
  // The drawing order from the records' priorities: 1; 0 when the priorities were not a
  // permutation of 0 .. count - 1 (a damaged save) and each was reset to its index.
  int RebuildDrawOrder();
  // Swaps priorities with the object that holds p: 1, or 0 for an object or a priority
  // outside the array (nothing changes).
  int SetObjectPriority(int object, int priority);
  // Ends the position, rate, shake and fade movers of one object, or of all with -1: 1 when
  // at least one ended.
  int FinishMovers(int index);
  // "左", "中" or "右": the picture's bottom on the scene's bottom, centred on 200, 400 or 600.
  int PlaceObject(int object, const char* word);
  int GetImageObjectCount() const { return m_imageCount; }
  int GetZoomObjectCount() const { return m_zoomCount; }
  ImageObjectRecord* GetImageObject(int index);
  ZoomObjectRecord* GetZoomObject(int index);
  // The object drawn at position k of the order, -1 outside.
  int GetDrawOrder(int k) const;
  CObjectManager& GetObjectManager() { return m_objectManager; }
  const ObjectServices* GetObjectServices() const { return &m_objectServices; }
  // ---- end of scene composition ----

  // ---- Choices at run time (CGameMainChoice.cpp, CGameMainMaskChoice.cpp, CGameMainZap.cpp,
  //      CGameMainTarot.cpp; the script's commands in CGameMainCmdChoice.cpp) ----
  static constexpr int kChoiceTextSurface = 10;  // 800 x 600, the texts of the open choice
  static constexpr int kZapPartsSurface = 11;    // the timed choice's bar and buttons
  static constexpr int kZapSlideStart = 20;       // a button's slide counter as it starts in
  static constexpr int kChoiceButtonWidth = 480;
  static constexpr int kChoiceButtonHeight = 43;
  static constexpr int kChoiceTextSize = 23;
  static constexpr int kTarotEntryCount = CTarot::kPlaceCount;
  static constexpr int kTarotSpecialKind = 6;  // the story's special card, kept in the last entry
  // The settings the choice opening reads.
  static constexpr int kSettingCursorToChoice = 2;
  static constexpr int kSettingSkipStopsAtChoice = 24;
  // The timed choice as it shows: rebuilt from the block, never saved.
  struct ZapDisplayState {
    int hovered = -1;
    int rows[ZapBlock::kEntries] = {-1, -1, -1};
    int shown[ZapBlock::kEntries] = {};
    int running = 0;
    int appear = 0;  // 0 to 40; the buttons react from 20 on
    int slide[ZapBlock::kEntries] = {};
  };
  struct MaskColour {
    uint8_t red = 0, green = 0, blue = 0;
  };

  int IsChoiceActive() const { return m_choice.active; }
  // Opens or closes the choice over the entries as they stand.
  void SetChoiceActive(int flag) { m_choice.active = flag ? 1 : 0; }
  int IsMaskChoiceActive() const { return m_mask.active; }
  ChoiceBlock& GetChoiceBlock() { return m_choice; }
  MaskChoiceBlock& GetMaskChoiceBlock() { return m_mask; }
  ZapBlock& GetZapBlock() { return m_zap; }
  ZapDisplayState& GetZapDisplay() { return m_zapDisplay; }
  // The choice texts as the backlog and the save files keep them: one slot per entry.
  WindowTextState* GetChoiceText() { return &m_choiceText; }
  int GetTarotResult() const { return m_tarotResult; }
  void SetTarotResult(int result) { m_tarotResult = result; }
  // A new game: every block empty, nothing open.
  void ResetChoices();

  // The ordinary choice. Positions 0 to 3 top-left; (0, 0) outside.
  static POINT GetChoiceSlotPos(int i);
  int CountActiveChoices() const;
  // The last position below the active count whose button holds the point (edges count), -1.
  int HitTestChoiceAt(int x, int y) const;
  int HitTestChoice() const;
  // Where an entry's text starts so that it sits centred on x 400.
  static int ChoiceTextX(const char* text);
  // The characters of a choice text as they are drawn: each one's byte offset and x. A
  // double-byte character takes a full cell and a single byte half of one, so mixed text
  // stays whole and the centring holds. The number of characters, at most `max`.
  static int ChoiceCharacters(const char* text, int* offsets, int* xs, int max);
  int RenderChoiceTexts();
  // 1 drawn, or the windows hidden; 0 no choice open.
  int DrawChoices(CDirectDrawSurface* target);
  // The arrow keys over the active entries, wrapping: 3 the previous, 4 the next. From no
  // cursor 4 takes the first and 3 the last. The new cursor.
  int MoveChoiceCursor(int key);
  // The mouse move, the arrow key and the resume-skip flag it reads are the task's frame's
  // (SetFollowMouse, SetArrowKey, GetResumeSkip): the window procedure records the first two
  // and the opening of a choice sets the third.
  // The script's opening: the texts drawn, the cursor under the mouse, the resume-skip flag.
  // kStepChoice when it opened, kStepContinue with no active entry.
  int OpenChoice();
  // The update's handling of an open choice (the windows shown) and of an open mask choice;
  // the caller decays the click states and ends the update.
  void ServeChoice();
  void ServeMaskChoice();

  // The mask choice: regions of the hit picture told apart by colour.
  int SetMaskPicture(const char* name);
  int SetMaskEntryPicture(int i, const char* picture, int x, int y);
  int SetMaskEntry(int i, const char* first, const char* second, int red, int green, int blue);
  // Entry i, or -1 for all ten: picture released, fields zeroed.
  int ClearMaskEntry(int i);
  MaskChoiceEntry* GetMaskChoiceEntry(int i);
  CDIB& GetMaskPicture() { return m_maskPicture; }
  CDirectDrawSurface* GetMaskHoverPicture(int i);
  // The pixel's colour; black outside the picture.
  static MaskColour GetMaskColour(const CDIB& picture, int x, int y);
  int HitTestMaskChoice(int x, int y) const;
  // The last step of the scene: the hovered entry's picture. 1 when one was drawn.
  int DrawMaskHover(CDirectDrawSurface* target, int x, int y);

  // The timed choice.
  int UpdateZap();
  int DrawZap(CDirectDrawSurface* target);
  // Where a button stands: x by its slide counter (768 at rest), y by its slot.
  static int ZapButtonX(int slide);
  static int ZapButtonY(int slot);
  // A save loaded with an open timed choice shows it as already appeared.
  void RebuildZapDisplay();

  // Tarot entries and the tarot screen.
  int SetTarotEntry(int kind, const char* first, const char* second, const char* picture, int value);
  int ClearTarotEntry(int i);
  TarotEntry* GetTarotEntry(int i);
  int JumpTarot(int i);
  // The tarot screen over the game, which leaves the task list until the screen closes.
  int OpenTarot();
  CTarot& GetTarotScreen() { return m_tarotScreen; }
  // ---- end of choices ----

  // ---- Message-window and wait commands (CGameMainCmdWindow.cpp) ----
  // Rows of the command table. The style commands change the current window's fields and
  // answer kStepWindow, so that the runner gives the style to the layout before the text that
  // follows; the text commands add to the current window at once and answer kStepContinue.
  // With no current window (WinCurrent outside 0 to 2) they change nothing.
 private:
  int CommandWinCurrent();
  int CommandWinType();
  int CommandWinImage();
  int CommandWinMsgLength();
  int CommandWinDefFontColor();
  int CommandWinDefFontSize();
  int CommandWinFrame();
  int CommandWinPos();
  int CommandWinMsgHome();
  int CommandWinClear();
  int CommandWinFontColor();
  int CommandWinFontColorEnd();
  int CommandWinFontSize();
  int CommandWinFontSizeEnd();
  int CommandWinNumber();
  int CommandWinString();
  int CommandWinRubi();
  int CommandWinEmo();
  int CommandWinAlign();
  int CommandTW();
  int CommandSystemIcon();
  int CommandWinOn();
  int CommandWinOff();
  int CommandHistoryLine();
  int CommandFace();

 public:
  // ---- end of message-window and wait commands ----

  // ---- The backlog (CGameMainBacklog.cpp) ----
  // The messages read so far, for the backlog screen: 99 finished entries and the one being
  // prepared (head), which collects the voice files of the message on screen. Once the ring
  // is full the finished entries are, oldest first, head + 1 ... head + 99 (mod 100); before
  // that 0 ... count - 1. Not saved: a new game or a load empties it.
  struct BacklogRing {
    static constexpr int kEntryCount = 100;
    static constexpr int kMaxFinished = 99;
    static constexpr int kVoiceCount = 15;  // the voice channels 5 to 19
    static constexpr int kFirstVoiceChannel = 5;
    static constexpr int kVoiceSize = 32;
    WindowTextState entry[kEntryCount];
    char voice[kEntryCount][kVoiceCount][kVoiceSize] = {};
    int separator[kEntryCount] = {};
    int count = 0;
    int head = 0;
    // The ring slot of a position 0 (the oldest) ... count - 1 (the newest); -1 outside.
    int Slot(int position) const;
  };
  // The cell size of a backlog entry's text, and how far its later lines move up.
  static constexpr int kBacklogTextSize = 15;
  static constexpr int kBacklogLineLift = 6;

  const BacklogRing& GetBacklog() const { return *m_backlog; }
  // Finishes the head entry with the text (a page of horizontal, left-aligned text at size
  // 15 from (0, 0)) or, with a separator, as an empty separator entry; either may be null.
  // The next head starts without voices. 1.
  int AddBacklog(const WindowTextState* text, const int* separator);
  // Voice i (0 to 14: voice channel i + 5) of the head entry, cut at 31 bytes; null clears
  // it. 0 for an index outside.
  int SetBacklogVoice(int i, const char* file);
  // Copies voice i of the head entry, always terminated: 0 when it is empty or cannot be
  // copied.
  int GetBacklogVoice(int i, char* destination, size_t size) const;
  // The message layout as backlog pages are laid out: the writing direction, the face
  // "ＭＳ ゴシック" and left alignment.
  void ResetTextLayout(int vertical);
  // The window's text (-1 the current window) to the backlog when it has cells, with the new
  // head's voices cleared; then the text is cleared and the name plate drawn empty. 0 for a
  // window outside.
  int ClearWindow(int window);
  // Empties the ring (a new game, a load).
  void ResetBacklog();
  // Opens the backlog screen over the game and ends the game task until it closes: 0 when
  // refused (no entries, a dialog open, not in play, the screen already open).
  int OpenBacklogScreen();
  // The backlog screen's completion: the game task listed again.
  void ResumeAfterBacklog();
  // ---- end of the backlog ----

  // ---- Effect and transition commands (CGameMainCmdEffect.cpp) ----
  // The weather tasks run over the back buffer above the game and its windows.
  static constexpr DWORD kWeatherPriority = 0xA0000000u;
  enum WeatherSlot { kWeatherRain = 0, kWeatherSnow = 1, kWeatherLeaves = 2 };
  // The ripple always runs this long, whatever duration the script gives.
  static constexpr DWORD kWaterMilliseconds = 3000;
  // What a save keeps of the weather: each effect's switch and the script's last values.
  WeatherRecord& GetWeatherRecord() { return m_weatherRecord; }
  // Every effect whose switch the record has on is started again from its values (prefill 1:
  // spread over the screen at once), every other one stopped: a load restores the weather.
  void RestartWeather(int prefill);
  // Every weather task stopped; the record keeps its values (the end of a game).
  void StopWeather();
  CEasyRain& GetRain() { return *m_rain; }
  CEasySnow& GetSnow() { return *m_snow; }
  CEasyLeaf& GetLeaves() { return *m_leaves; }
  // The transition that Update started last, or null before the first (it may have ended).
  CTransition* GetLastTransition() const { return m_lastTransition; }

 private:
  int CommandEasyRain();
  int CommandEasyRainPow();
  int CommandEasyRainSpeed();
  int CommandEasyRainAngle();
  int CommandEasyRainRand();
  int CommandEasySnow();
  int CommandEasySnowPow();
  int CommandEasySnowSpeed();
  int CommandEasySnowAngle();
  int CommandEasySnowRand();
  int CommandEasyLeaf();
  int CommandEasyLeafPow();
  int CommandEasyLeafSpeed();
  int CommandEasyLeafAngle();
  int CommandEasyLeafRand();
  int CommandUpdate();
  int CommandRkoScope();
  // Each effect switched on from its record group onto the back buffer, or off.
  void StartRain(int prefill);
  void StartSnow(int prefill);
  void StartLeaves(int prefill);
  // Starts the transition of the kind from the previous screen to the scene cache: 1 when one
  // runs and will call OnResume, 0 when none was started (unknown kind, a picture that cannot be
  // read, a start the transition refused).
  int StartTransition(const char* kind, DWORD milliseconds, CDirectDrawSurface* destination);

 public:
  // ---- end of effect and transition commands ----

  // ---- Sound and movie commands (CGameMainCmdSound.cpp) ----
  // What a save keeps of script channel 0 to 19 (null outside) and of the script's movie.
  SoundChannelRecord* GetSoundRecord(int channel);
  MovieRecord& GetMovieRecord() { return m_movieRecord; }
  // Every channel record empty but for the music channels' loop, which is on; a game starts so.
  void ResetSoundRecords();
  // The movie task the movie commands drive (borrowed: the application's one instance). Without
  // one the movie commands keep their record and the runner's wait ends by itself.
  void SetMovieTask(CMovieDxShow* movie) { m_movieTask = movie; }
  CMovieDxShow* GetMovieTask() const { return m_movieTask; }

 private:
  int CommandSoundInit();
  int CommandSoundLoad();
  int CommandSoundPlay();
  int CommandSysSoundPlay();
  int CommandSoundRun();
  int CommandSoundLoop();
  int CommandSoundDir();
  int CommandSoundMute();
  int CommandSoundVolume();
  int CommandSoundLoopPos();
  int CommandSoundFade();
  int CommandImageMovieLoad();
  int CommandImageMovieStop();
  int CommandImageMoviePause();
  // ImageMovieRun and ImageMovieLoop: names the scripts use that do nothing.
  int CommandMovieNothing();
  // Argument 0 as a script channel: the channel and its index, or null outside 0 to 19.
  CSoundProcess* CommandChannel(int* channel);
  // Unload, load (music streamed, the rest whole), volumes, the record's name and, for a
  // voice, the backlog's.
  void LoadScriptChannel(int channel, const char* file);
  // In skip mode only the music channels start; the others stay loaded and silent.
  int IsHeldBySkip(int channel) const;
  // Every voice channel in use but `channel` unloaded: the voice about to play keeps its sound.
  void StopOtherVoices(int channel);
  static SoundChannelRecord LoopingRecord() {
    SoundChannelRecord record;
    record.loop = 1;
    return record;
  }

 public:
  // ---- end of the sound and movie commands ----

  // ---- Game start, title return, sub-scripts and demos (CGameMainStart.cpp) ----
  static constexpr int kModeMovieExtras = 4;
  static constexpr int kModeSubScriptPlay = 6;
  static constexpr DWORD kStartFadeMilliseconds = 1000;
  static constexpr int kStartImageObjects = 10;
  static constexpr int kStartZoomObjects = 5;
  static constexpr int kSceneTitleSize = 64;
  // The longest address WebJump hands on: the scheme prefix, the address and its terminator
  // fill the 256-byte address field.
  static constexpr size_t kWebAddressMax = 248;
  static constexpr size_t kDemoNameSize = 260;
  // Where a demo hands the game back: an empty script is the current one.
  struct DemoRecord {
    int active = 0;
    int number = 0;
    int mode = 0;
    char script[kDemoNameSize] = {};
    char label[kDemoNameSize] = {};
  };
  // The reset of the game state: script null is "main.txt". Run again on a running game it
  // releases what the last run made before making it anew.
  int Init(const char* script);
  // Releases everything a game made; safe when no game was started.
  void Teardown();
  // The scene composed into the cache and cross-faded in over the screen as it was; the game
  // task leaves the list until the fade ends (OnResume): 1 when the fade runs.
  int FadeInScene(int withZoom);
  // The scene title and the string variable "DATE" to the bar's save caption.
  void UpdateSaveCaption();
  const char* GetSceneTitle() const { return m_sceneTitle; }
  const DemoRecord& GetDemoRecord() const { return m_demo; }
  // 1 from StartGame until Teardown.
  int IsGameStarted() const { return m_gameStarted; }
  // No screen opens over the game while a movie is waited for and does not loop.
  int IsScreenBlockedByMovie();
  // The question of the title return (type 3 in the scene replay, else 2); the update acts on
  // the answer. 0 when the dialog was already open.
  int AskTitleReturn();
  // ---- end of game start, title return, sub-scripts and demos ----

  // ---- The script runner (CGameMainScript.cpp, CGameMainDispatch.cpp) ----
  static constexpr int kWindowCount = 3;
  static constexpr int kCommandCount = 128;
  static constexpr int kSettingEffectsOff = 7;  // picture effects are not animated
  // What a command tells the runner to do next.
  enum StepCode {
    kStepContinue = 0,    // the next segment in the same frame
    kStepWait = 1,        // draw the window's text and stop
    kStepStop = 2,        // stop for this frame
    kStepChoice = 3,      // skip and auto off, the choice text whole, stop
    kStepMaskChoice = 4,  // skip and auto off, stop
    kStepWindow = 5,      // the window's style to the layout, then go on
    kStepMovie = 6,       // wait for the movie, stop
    kStepNoObject = 7,    // as 0
  };
  // Makes the named script current with its label table: 1 always. The same name (case ignored) or
  // an empty one changes nothing; a script that cannot be read leaves the current one, its
  // name and the position as they were (the error log says why). The position is the caller's.
  int ReadScript(const char* name);
  // ReadScript's work: 0 when the named script could not be read (the current one stays).
  int SwitchScript(const char* name);
  // Walks the current script from the script position until a command stops it or the text
  // ends.
  void RunScript();
  // Carries out the tag ("<" to ">"): its step code; 0 for a name that is no command.
  int ExecCommand(const char* tag);
  // The number variable of that name (case ignored), or the text read as a decimal integer.
  int EvalArgument(const char* text);
  // A flag argument is on only as "ON", in any case.
  static int IsFlagOn(const char* argument);
  // The script's frames (30 a second) as milliseconds.
  static int FramesToMilliseconds(int frames);
  // Animated commands put their end state in place at once: skip mode or effects off.
  int IsInstantMode() const;
  static constexpr int kSettingSkipUnread = 22;  // skip goes on through unread text
  int IsSkipUnreadAllowed() const { return m_settings[kSettingSkipUnread] ? 1 : 0; }
  // The dispatch row of a command name (ASCII case ignored), or -1.
  static int FindCommand(const char* name);
  static const char* GetCommandName(int index);
  // 1 when the row's command is carried out here; 0 for a row whose handler is still empty.
  static int IsCommandBuilt(int index);

  const ScriptRecord& GetScript() const { return m_script; }
  int GetScriptPosition() const { return m_scriptPosition; }
  void SetScriptPosition(int position) { m_scriptPosition = position; }
  int GetCurrentWindow() const { return m_currentWindow; }
  void SetCurrentWindow(int window) { m_currentWindow = window; }
  // Window 0 to 2, or -1 for the current window; null outside.
  WindowTextState* GetWindowText(int window);
  CMessageLayout& GetMessageLayout() { return m_messageLayout; }
  // The text of the speaker's name plate as DrawNamePlate was last given it, "【" name "】".
  const std::string& GetNamePlateText() const { return m_namePlate; }
  int IsClickWait() const { return m_clickWait; }
  void SetClickWait(int flag) { m_clickWait = flag ? 1 : 0; }
  int IsVoiceAtWait() const { return m_voiceAtWait; }
  int IsMovieWait() const { return m_movieWait; }
  void SetMovieWait(int flag) { m_movieWait = flag ? 1 : 0; }
  // The arguments of the tag being carried out (empty past its count).
  const char* GetArgument(int n) const { return (n >= 0 && n < CScriptParser::kMaxArgs) ? m_args[n] : ""; }
  int GetArgumentCount() const { return m_argCount; }
  // ---- end of the script runner ----

  // ---- Saving and loading (CGameMainSave.cpp) ----
  // Save files live in save\ under the base folder. Save: 1 when save\<name> holds the game as
  // it stands (written through a temporary file); 0 outside game mode 0 (a demo, the extras
  // modes) or when the file could not be written, and then the old file is as it was and the
  // player is told. The settings go to option.dat first.
  int Save(const char* name);
  // 1 when the game stands at the saved point. 0 outside game mode 0, or for a file that is
  // missing, damaged or names a script that cannot be read: the player is told and nothing of
  // the game in progress has changed. The settings, the globals and the seen pictures stay
  // those in memory. Loading any file but save_sel.sav deletes save_sel.sav.
  int Load(const char* name);
  // The quick saves 96 to 103 by the settings' quick-save index, which advances before the
  // save so that option.dat keeps the new one; QuickLoad takes the most recent.
  int QuickSave();
  int QuickLoad();
  int SaveFileExists(const char* name);
  int SaveFileReadable(const char* name);
  int DeleteSaveFile(const char* name);
  // The full path of save\<name>, or "" for a name that is not a bare file name.
  std::string SaveFilePath(const char* name) const;
  // The thumbnail of save\<name> stretched into (x, y, w, h) of the target, with the target's
  // plane made opaque over (x, y, 120, 90): 1; 0 when the file cannot be read or is too short
  // to hold a thumbnail (nothing is drawn).
  int DrawSaveThumbnail(const char* name, CDirectDrawSurface* target, int x, int y, int w, int h);
  // The thumbnail block: the scene as the player sees it at rest, with the zoom objects and
  // the cover pictures, reduced to 120 x 90.
  int BuildSaveThumbnail(BYTE* out);
  // The state that belongs in a save file; and the whole of a decoded one applied.
  void GatherSaveContents(save_file::SaveFileContents& out);
  void ApplySaveContents(const save_file::SaveFileContents& in);

  // A slot's texts on the save/load screen's panel, each drawn grey at (+1, +1) and then
  // black: the label ("No.007", "QSave.3") at (x + 132, y + 2) in size 13, and when the file
  // can be read its date at (x + 194, y + 2), its time at (x + 292, y + 2) and its caption at
  // (x + 130, y + 28) in size 18. 1; 0 when the file cannot be read or is too short to hold
  // the date and the caption (the label is drawn all the same).
  int DrawSaveCaption(const char* name, CDirectDrawSurface* target, int x, int y, int number);
  // The save/load screen over the game in save (0) or load (1) mode; refused (0) while a
  // waited movie plays, outside game mode 0 and when the game task is not listed. The game
  // task ends until the screen closes.
  int OpenSaveLoadScreen(int mode);
  // The title's road into a saved game: a file that does not read whole is refused with the
  // player told and nothing started; otherwise StartGame with the save.
  int StartFromSave(const char* name);

  // The scene title is the game start's (GetSceneTitle); a load puts the saved one back.
  void SetSceneTitle(const char* title);
  // The two reserved ints belong to the task's frame; they are kept here until it keeps them.
  int GetSaveReserved(int i) const { return (i == 0 || i == 1) ? m_saveState.reserved[i] : 0; }
  // ---- end of saving and loading ----

 private:
  int IsListed();
  // Slot 0 of the system-button bar: skip and auto need it shown.
  int IsBarShown();
  // The bar leaves the list with the game (its definition freed) and the menu closes.
  void EndSystemButtons(CGameApp& app);
  // Notes the request; 1. Only the tests take the notes: outside them the oldest half is let
  // go whenever kRequestsKept are waiting, so that a long game does not grow without end.
  int Request(std::string request) {
    if (m_requests.size() >= kRequestsKept) {
      m_requests.erase(m_requests.begin(), m_requests.begin() + static_cast<std::ptrdiff_t>(kRequestsKept / 2));
    }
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
  int m_quickLoadPending = 0;
  int m_selectLoadPending = 0;
  std::vector<std::string> m_requests;

  // ---- The script runner's state ----
  using CommandHandler = int (CGameMain::*)();
  struct CommandRow {
    const char* name;
    CommandHandler handler;  // null: the command is not carried out yet and answers 0
  };
  static const CommandRow kCommands[kCommandCount];
  // One speaker line of a text segment: the name plate, the speaker field and the message.
  void AddSpeakerLine(WindowTextState* window, const char* segment);
  int CommandKW();

  ScriptRecord m_script;
  int m_scriptPosition = 0;
  int m_currentWindow = 0;
  std::vector<WindowTextState> m_windowText = std::vector<WindowTextState>(kWindowCount);
  CMessageLayout m_messageLayout;
  CScriptParser m_parser;
  std::vector<char> m_segment = std::vector<char>(CScriptParser::kWorkSize);
  char m_commandName[CScriptParser::kNameSize] = {};
  char m_args[CScriptParser::kMaxArgs][CScriptParser::kNameSize] = {};
  int m_argCount = 0;
  std::string m_namePlate;
  int m_clickWait = 0;
  int m_voiceAtWait = 0;
  int m_movieWait = 0;
  // ---- end of the script runner's state ----

  // ---- The backlog's state ----
  // About 2 MB: on the heap.
  std::unique_ptr<BacklogRing> m_backlog = std::make_unique<BacklogRing>();
  // ---- end of the backlog's state ----

  // ---- The choices' state (CGameMainChoice.cpp and the files beside it) ----
  int CommandSltAdd();
  int CommandSltDel();
  int CommandSltRun();
  int CommandSltMaskHitSet();
  int CommandSltMaskOverSet();
  int CommandSltMaskDel();
  int CommandSltMaskAdd();
  int CommandSltMaskRun();
  int CommandZapAdd();
  int CommandZapDel();
  int CommandZapRun();
  int CommandZapEnd();
  int CommandTarotAdd();
  int CommandTarotDel();
  int CommandTarotRun();
  // The tarot screen's completion: the game back in the task list, the click forgotten.
  void OnTarotClosed();
  void DrawGamePicture(CDirectDrawSurface* target);
  // 1 when the surface holds a picture: a released DirectDraw surface keeps its last size.
  static int HasPicture(const CDirectDrawSurface* surface);
  // The text into the zeroed field, cut on a character so that it ends inside the field.
  static void CopyCut(char* field, size_t size, const char* text);

  ChoiceBlock m_choice;
  WindowTextState m_choiceText;
  MaskChoiceBlock m_mask;
  CDIB m_maskPicture;
  CDirectDrawSurface m_maskHover[MaskChoiceBlock::kEntries];
  ZapBlock m_zap;
  ZapDisplayState m_zapDisplay;
  TarotEntry m_tarot[kTarotEntryCount];
  int m_tarotResult = 0;
  CTarot m_tarotScreen;
  // ---- end of the choices' state ----

  // ---- Scene composition's state ----
  // Steps the four movers of one object: how many reported a step.
  int StepObjectMovers(ImageObjectRecord* record);
  // The letterbox's level moves one step toward its flag; the bars are filled.
  void DrawLetterbox(CDirectDrawSurface* target);
  // The text reveal of one window by the text speed; restarts the auto clock when the last
  // cell begins.
  void RevealText(WindowTextState* text);
  // The cover picture of the name, decoded once and kept (null when it cannot be had).
  CDirectDrawSurface* CoverPicture(const char* cover);

  CGameObjectLoader m_objectLoader;
  CAnimation m_animation{&m_objectLoader};
  CSurfaceBank m_surfaceBank;
  FrameClock m_frameClock;
  ObjectServices m_objectServices{&m_objectLoader, &m_animation, &m_surfaceBank, &m_frameClock};
  CObjectManager m_objectManager{&m_objectServices};
  CDirectDrawSurface m_sceneCache;
  CDirectDrawSurface m_previousScreen;
  WindowSurfacePair m_windowSurfaces[kWindowCount];
  std::unique_ptr<ImageObjectRecord[]> m_images;
  int m_imageCount = 0;
  std::vector<int> m_drawOrder;
  std::unique_ptr<ZoomObjectRecord[]> m_zooms;
  int m_zoomCount = 0;
  int m_sceneAnimating = 0;
  unsigned m_sceneComposeCount = 0;
  int m_letterboxOn = 0;
  int m_letterboxLevel = 0;
  // Shared by the three windows: one more cell starts when it passes 8 - speed.
  int m_revealCounter = 0;
  char m_facePicture[kFacePictureNameSize] = {};
  std::unique_ptr<CHighlightList> m_highlights = std::make_unique<CHighlightList>();
  // Decoded cover pictures by cover name, white with the cover's plane.
  std::map<std::string, std::unique_ptr<CDirectDrawSurface>> m_covers;
  CEasyWeather* m_weather[kWeatherSlots] = {};
  CMovieDxShow* m_sceneMovie = nullptr;
  // ---- end of scene composition's state ----

  // ---- The task's frame: its state ----
  // The update's steps that answer a pending yes/no question once the dialog has closed.
  // 1 when the update must end here (the game went back to the title).
  int ServePendingAnswers();
  // The auto step of a click wait whose text is all shown.
  void UpdateAuto();
  int IsAnyChoiceOpen() const { return (IsChoiceActive() || IsMaskChoiceActive()) ? 1 : 0; }
  int IsMessageReadOrSkippable();
  void TakeInputTime();
  // The current window's text into its text surface, cleared first.
  void RenderCurrentWindowText();

  CDrawMessage m_drawMessage;
  int m_timedWaitActive = 0;
  DWORD m_timedWaitStart = 0;
  DWORD m_timedWaitDuration = 0;
  int m_followMouse = 0;
  int m_titleReturnPending = 0;
  int m_quickSavePending = 0;
  int m_arrowKey = kArrowNone;
  // The bar is shown at the start of a game, so the script wants it until it says otherwise.
  int m_systemIcon = 1;
  int m_saveRequest = 0;
  int m_resumeSkip = 0;
  DWORD m_lastInputTime = 0;
  int m_resumeDisplay = 0;
  // ---- end of the task's frame: its state ----

  // ---- The sound and movie commands' state ----
  // The music channels 0 and 1 loop unless the script says otherwise.
  SoundChannelRecord m_soundRecords[kChannelCount] = {LoopingRecord(), LoopingRecord()};
  MovieRecord m_movieRecord;
  CMovieDxShow* m_movieTask = nullptr;
  // ---- end of the sound and movie commands' state ----

  // ---- The message-window and wait commands' state ----
  // The current window's fields handed to `change` and written back: kStepWindow, or
  // kStepContinue and nothing changed when there is no current window.
  template <typename Change>
  int ChangeWindowFields(Change change);
  // The fade value that WinFrame, WinOn and WinOff give a window: none in instant mode.
  int FrameFade(const char* flag) const;
  // ---- end of the message-window and wait commands' state ----

  // ---- Saving and loading's state ----
  struct SaveState {
    int reserved[2] = {};
  };
  SaveState m_saveState;
  // ---- end of saving and loading's state ----

  // ---- Effect and transition commands' state ----
  WeatherRecord m_weatherRecord;
  // About 0.5 MB of particles together: on the heap.
  std::unique_ptr<CEasyRain> m_rain = std::make_unique<CEasyRain>();
  std::unique_ptr<CEasySnow> m_snow = std::make_unique<CEasySnow>();
  std::unique_ptr<CEasyLeaf> m_leaves = std::make_unique<CEasyLeaf>();
  // The rule and mask pictures of the picture-shaped transitions.
  CAlphaPlane m_transitionMask;
  CUpdateCross m_updateCross;
  CUpdateMaskCross m_updateMaskCross;
  CUpdateCircle m_updateCircle;
  CUpdateBlind m_updateBlind;
  CUpdateWater m_updateWater;
  CUpdateNoise m_updateNoise;
  CUpdateImageCross m_updateImageCross;
  CUpdateImageCross_Direction m_updateImageCrossDirection;
  CUpdateImageBlind m_updateImageBlind;
  CUpdatePattern m_updatePattern;
  CTransition* m_lastTransition = nullptr;
  // ---- end of effect and transition commands' state ----

  // ---- Game start, title return, sub-scripts and demos: their state ----
  // The game-flow commands (CGameMainCmdGame.cpp).
  int CommandSceneSet();
  int CommandTitleReturn();
  int CommandDemoEnd();
  int CommandDemoRun();
  int CommandSaveRun();
  int CommandWebJump();
  // Sets "g_scene_mode", "g_scene_page" and "g_scene_no" with notification.
  void SetSceneVariables(int mode, int page, int number);
  // Puts the story aside in special.sav: 1 when it was written.
  int SaveForSubScript();
  // The sub-script's end: the story back from special.sav at its message, faded in. When it
  // cannot be loaded the game returns to the title instead: 0.
  int ReturnFromSubScript();
  // The scene composed into the cache (with the zoom views) and the screen as it is copied to
  // the previous-screen surface: the back buffer, or null when a surface is missing.
  CDirectDrawSurface* ComposeFadeIn(int withZoom);
  // The screens that may be open over the game end without resuming it.
  void EndScreensOverGame();

  char m_sceneTitle[kSceneTitleSize] = {};
  DemoRecord m_demo;
  int m_gameStarted = 0;
  // The edged text of the windows (the styled text comes from the application).
  CFontDIB m_edgedText;
  // The new game's scene fading in over the screen as it was.
  CUpdateCross m_startFade;
  // ---- end of game start, title return, sub-scripts and demos: their state ----
};
