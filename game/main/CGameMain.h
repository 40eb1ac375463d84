// The game screen: one task that holds the whole state of a game in progress and advances it
// once per frame. Its members live in files by concern: the task, its update order and input
// (CGameMain.cpp, CGameMainInput.cpp), the scene composition and the message windows
// (CGameMainScene.cpp, CGameMainObjects.cpp, CGameMainWindows.cpp), the choices
// (CGameMainChoice.cpp), the backlog (CGameMainBacklog.cpp), the script runner
// (CGameMainScript.cpp, CGameMainDispatch.cpp), the sound channels (CGameMainSound.cpp) and
// the system data (CGameMainSystemData.cpp). Requests for screens that are not built yet (the
// save screen, a quick save, ...) are still only noted by name (TakeRequests).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/task/CGameTask.h"
#include "game/save/SaveRecords.h"
#include "game/script/CScriptParser.h"
#include "game/script/ScriptRecord.h"
#include "game/sound/CSoundProcess.h"
#include "scene/message/CDrawMessage.h"
#include "scene/message/CMessageLayout.h"
#include "scene/message/WindowTextState.h"

class CDirectDrawSurface;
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

  // ---- The task's frame, input, waits, skip and auto (CGameMain.cpp, CGameMainInput.cpp) ----
  void OnUpdate();
  void OnDraw();
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnRightClick();
  // Every update that completes: a release (2) becomes idle, a press (3) held.
  void DecayClickState();
  int AdvanceMessage();
  void SetTimedWait(DWORD milliseconds);
  int UpdateTimedWait();
  int IsYesNoActive();
  int IsMovieWaiting();
  int HadRecentInput();
  int JumpToLabel(const char* label);
  int JumpTo(const char* first, const char* second);
  int SuspendMessageDisplay(int flag);
  void OnResume();
  int ToggleWindowHidden();
  int HideSystemButtons(int flag);
  // Skip on under the conditions of the update's skip request: 1 when it started.
  int TryStartSkip();
  // The draw phase restarts it when the last cell of a window begins to show.
  void RestartAutoClock();
  // ---- end of the task's frame ----

  // ---- Scene composition and the message windows (CGameMainScene.cpp, CGameMainObjects.cpp,
  //      CGameMainWindows.cpp) ----
  int DrawScene(CDirectDrawSurface* target, int live, int covers);
  int DrawEyes(CDirectDrawSurface* target) override;
  int DrawZoomObjects(CDirectDrawSurface* target) override;
  int DrawWindows(CDirectDrawSurface* target) override;
  // Sets the fade of every window with a frame to 255, then the hidden flag.
  void SetWindowHidden(int flag);
  // ---- end of scene composition ----

  // ---- Choices at run time (CGameMainChoice.cpp) ----
  int IsMaskChoiceActive() const;
  // The update's handling of an open choice (the windows shown) and of an open mask choice.
  void ServeChoice();
  void ServeMaskChoice();
  int UpdateZap();
  int DrawChoices(CDirectDrawSurface* target);
  int DrawZap(CDirectDrawSurface* target);
  // ---- end of choices ----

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
  // The speaker's name plate, "【" name "】"; only its text is kept until the plate is drawn.
  void DrawNamePlate(const char* text) { m_namePlate = text ? text : ""; }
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

  // ---- The sound and movie commands' state ----
  // The music channels 0 and 1 loop unless the script says otherwise.
  SoundChannelRecord m_soundRecords[kChannelCount] = {LoopingRecord(), LoopingRecord()};
  MovieRecord m_movieRecord;
  CMovieDxShow* m_movieTask = nullptr;
  // ---- end of the sound and movie commands' state ----
};
