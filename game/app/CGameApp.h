// The game's application object: derives from the engine's application base, owns every
// manager, screen, table and archive object of the game (created once by the constructor, in
// a fixed order and without reading any file), holds the single-instance lock, runs the game's
// start-up and frame loop, asks the quit question, turns the player's input into the system
// commands and offers the file layer through which every data file of the game is read.
//
// The file layer: fourteen archives in the base folder, five main ones in the order of the
// archive index (the picture and sound main archives are never opened) and nine content
// archives; the lookup of a file by its kind; buffers for whole files; pictures into
// surfaces, images and alpha planes; the save folders; the movie switch; and small helpers
// several subsystems share.
//
// The code lies in four files by concern: the life cycle, frame loop and window procedure
// (CGameApp.cpp), input and system commands (CGameAppInput.cpp), the file layer
// (CGameAppFiles.cpp) and the shared helpers (CGameAppHelpers.cpp).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/app/CQBLApp.h"
#include "framework/archive/CArchiveFile.h"
#include "framework/sound/CSoundManager.h"
#include "game/app/ArchiveSet.h"
#include "game/app/CErrorLog.h"
#include "platform/system/FileInfo.h"

class CAlphaPlane;
class CDIB;
class CDirectDrawSurface;
class CEventCgList;
class CGameMain;
class CHistory;
class CConfig;
class CSaveLoad;
class CImageAliasList;
class CInitSetting;
class CKeyConfig;
class CKidokuManager;
class CMovieDxShow;
class CMovieHost;
class CNameTable;
class CPanicManager;
class CRightClickMenu;
class CSystemButtonManager;
class CTextRenderer;
class CTitle;
class CVariableManager;
class CViewerNumList;
class CViewerScript;
class CViewerSound;
class CViewerSurf;
class CViewerTask;
class CYesNoManager;

class CGameApp : public CQBLApp {
 public:
  static constexpr const char* kLauncherMutexName = "Corvinwick_XQ_menu";
  static constexpr const char* kGameMutexName = "Corvinwick_XQ_app";

  // The kind of a file, which says where it is looked up.
  enum ArchiveIndex {
    kScriptArchive = 0,   // msg.arc
    kPictureArchive = 1,  // the six picture archives, through the picture loaders only
    kSoundArchive = 2,    // the three sound archives, in order
    kDataArchive = 3,     // dat.arc
    kLayoutArchive = 4,   // sys.arc
  };
  // The archives' names and keys are kept in ArchiveSet.h, which the sample game reads too.
  static constexpr int kMainArchiveCount = archive_set::kMainArchiveCount;
  static constexpr const auto& kMainArchiveNames = archive_set::kMainArchiveNames;
  // Looked up in this order: the first six hold pictures, the last three sounds.
  static constexpr int kContentArchiveCount = archive_set::kContentArchiveCount;
  static constexpr int kPictureArchiveCount = archive_set::kPictureArchiveCount;
  static constexpr const auto& kContentArchiveNames = archive_set::kContentArchiveNames;
  // The largest file the layer reads into memory: sizes come from the archives' directories.
  static constexpr DWORD kMaxBufferSize = 128u << 20;
  // Registry values of the install-path mode are at most this long, their NUL included.
  static constexpr DWORD kRegistryTextSize = 260;

  // The input indexes of the keys, buttons and the wheel (the key table's slots).
  enum InputIndex {
    kInputWheelForward = 0,
    kInputMiddleButton = 1,
    kInputLeftButton = 2,
    kInputRightButton = 3,
    kInputEnter = 4,  // also the wheel rotated backward
    kInputSpace = 5,
    kInputControl = 6,
    kInputShift = 7,
    kInputBackspace = 8,
    kInputDelete = 9,
    kInputInsert = 10,
    kInputHome = 11,
    kInputEnd = 12,
    kInputPageUp = 13,
    kInputPageDown = 14,
    kInputEscape = 15,
    kInputF1 = 16,  // to F12 at 27
    kInputKeyS = 28,
    kInputKeyL = 29,
    kInputKeyC = 30,
  };
  // The system commands (the key table and the system buttons name them).
  enum SystemCommand {
    kCommandDecide = 1,
    kCommandDecide2 = 2,
    kCommandCancel = 3,
    kCommandHideWindow = 4,
    kCommandFlow = 5,
    kCommandMap = 6,
    kCommandAuto = 7,
    kCommandSkip = 8,
    kCommandHoldSkip = 9,
    kCommandSave = 10,
    kCommandLoad = 11,
    kCommandQuickSave = 12,
    kCommandQuickLoad = 13,
    kCommandMenu = 14,
    kCommandToggleBar = 15,
    kCommandConfig = 16,
    kCommandSliderMenu = 17,
    kCommandHistory = 18,
    kCommandHistoryUp = 19,
    kCommandHistoryDown = 20,
    kCommandTitle = 21,
    kCommandQuit = 22,
    kCommandPanic = 23,
    kCommandSurfaceViewer = 24,
    kCommandSoundViewer = 25,
    kCommandScriptViewer = 26,
    kCommandTaskViewer = 27,
    kCommandLastChoice = 28,
    kCommandScreenChange = 29,
    kCommandMinimise = 30,
    kCommandVoiceReplay = 31,
    kCommandLoveStatus = 32,
    kCommandKeyList = 33,
  };
  // The commands of the menu resources (the window has no menu bar: they arrive only when
  // sent from outside).
  enum MenuCommand {
    kMenuAbout = 40046,
    kMenuExit = 40047,
    kMenuLaunchSettings = 40154,
    kMenuSurfaceViewer = 40157,
    kMenuTaskViewer = 40159,
    kMenuScriptViewer = 40162,
    kMenuSoundViewer = 40164,
    kMenuPath = 40166,
  };
  // The size the game draws at, whatever the screen shows.
  static constexpr int kGameWidth = 800;
  static constexpr int kGameHeight = 600;
  // The work surfaces: two of the game's size made by Init, the panic cover's picture
  // ("panic.bmp", read by Init when the archives hold it), and one that nothing uses.
  static constexpr int kWorkSurfaceCount = 4;
  static constexpr int kPanicSurface = 2;

  CGameApp();
  ~CGameApp() override;

  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  int MainLoop() override;

  // 1: this instance may run (the game's lock is held, or it could not be made at all: the
  // game then runs unguarded, with a line in the engine log and, from Init on, in the error
  // log); 0: refused, a message box was shown.
  int CheckSingleInstance();
  int IsInstanceLockMissing() const { return m_instanceLockFailed; }
  // Mode 0: the base folder is the current folder, the main archives lie in it; answers 1.
  // Mode 1: the install folder and archive paths from the registry; 0 with a message box
  // when any value is missing.
  int SetArchivePaths(int mode);
  // Start-up once the window exists: 1 done; 0 an archive is missing or cannot be read (its
  // box was shown) and the game must not run.
  int Init();
  // The end of the game's own road: full screen left, work surfaces released, the game
  // ended (its read flags saved), the window destroyed, then the single-instance lock given
  // up, so that a new instance cannot start before the last file is written. Answers 1.
  int Shutdown();
  // Stores the flag; 1 also asks the quit question (the editor-style box while the panic
  // cover shows). The frame loop reads the answer once the dialog has closed.
  void SetQuitRequest(int flag);
  int GetQuitRequest() const { return m_quitRequest; }
  // The quit road of every quit command: 0 (ignored) while the yes/no dialog runs, else the
  // game's auto and skip stop, the question is asked, and 1.
  int OnQuitCommand();
  // 1 exactly while the panic cover shows.
  int IsPanicActive() const;
  int IsStartingUp() const { return m_startingUp; }
  // The game's picture size, 800 x 600 in every screen mode; answers 0 as the base does. It
  // hides the base's, which the display keeps using for the size it scales the picture to
  // (640 x 480 in screen mode 1).
  int GetScreenSize(int* w, int* h) const;
  // The base folder, ending in "\"; of any length.
  const std::string& GetBaseFolder() const { return m_baseFolder; }
  // The number of frames the loop has run.
  unsigned GetFrameCount() const { return m_frameCount; }

  // Input. The index of a key's virtual-key code, or -1 for a key that has none.
  static int InputIndexOfKey(WPARAM virtualKey);
  // DoSystemCommand of the key table's command for the index.
  int OnInputKey(int index, int pressed);
  // Carries the command out: 1 when it was (also the commands that do nothing, 14, 20, and
  // 23 without a panic picture); 0 when it was ignored (start-up not finished, the yes/no
  // dialog running), was a press, ended a demo, or is 9 or outside 1 to 33. Commands act on
  // the release; only the hold-to-skip command acts on the press as well.
  int DoSystemCommand(int id, int pressed);
  // Removes every queued key press and left and right button release of the thread; a
  // WM_QUIT met on the way stays queued.
  void FlushInput();
  // Window or full screen for the game: 1 when the mode asked for holds afterwards, 0 when
  // full screen failed and the window came back.
  int SetScreenMode(int fullScreen, int letterbox, int screenMode, int force);
  // The quick save that a quick load reads: base folder + "save\save<n>.sav" with n the
  // slot written last before the given quick-save index (96 to 103).
  std::string QuickLoadPath(int quickSaveIndex) const;

  // The objects of the game.
  CErrorLog& GetErrorLog() { return *m_errorLog; }
  CKeyConfig& GetKeyConfig() { return *m_keyConfig; }
  CInitSetting& GetInitSetting() { return *m_initSetting; }
  CTextRenderer& GetTextRenderer() { return *m_textRenderer; }
  CPanicManager& GetPanicManager() { return *m_panicManager; }
  CVariableManager& GetVariableManager() { return *m_variables; }
  CNameTable& GetNameTable() { return *m_nameTable; }
  CSystemButtonManager& GetSystemButtons() { return *m_systemButtons; }
  CKidokuManager& GetKidokuManager() { return *m_kidoku; }
  CYesNoManager& GetYesNo() { return *m_yesNo; }
  CViewerTask& GetTaskViewer() { return *m_viewerTask; }
  CViewerScript& GetScriptViewer() { return *m_viewerScript; }
  CViewerNumList& GetVariableViewer() { return *m_viewerNumList; }
  CViewerSurf& GetSurfaceViewer() { return *m_viewerSurf; }
  CViewerSound& GetSoundViewer() { return *m_viewerSound; }
  // The sound manager through which the game creates its sound buffers.
  CSoundManager& GetGameSoundManager() { return *m_gameSound; }
  CGameMain& GetGameMain() { return *m_gameMain; }
  CTitle& GetTitle() { return *m_title; }
  CHistory& GetHistory() { return *m_history; }
  CConfig& GetConfig() { return *m_config; }
  CSaveLoad& GetSaveLoad() { return *m_saveLoad; }
  CEventCgList& GetEventCgList() { return *m_eventCgList; }
  CImageAliasList& GetImageAliasList() { return *m_imageAliases; }
  CDirectDrawSurface* GetWorkSurface(int n);
  CRightClickMenu& GetRightClickMenu() { return *m_rightClickMenu; }
  // The one movie task, which the game's movie commands drive and its scene shows.
  CMovieDxShow& GetMovie() { return *m_movie; }

  // The system-button bar of the game's message-window type: its parts picture into the
  // game's choice-parts surface and its table to the bar, each replacing what the last call
  // gave. Start-up calls it, and the game again whenever the window type changes; a missing
  // table shows its box "<name> がありません。".
  void LoadSystemButtons();

  // Opening the archives. Each answers 1, or 0 after a message box that lists the archive
  // files that are missing (or that cannot be read): start-up stops then.
  int OpenMainArchives();
  int OpenContentArchives();
  // Opens main archive `index` with the key and records the file's information: 1, or 0
  // after an error-log line when the archive cannot be read.
  int OpenArchive(int index, const char* path, const char* key);
  CArchiveFile* GetMainArchive(int index);
  CArchiveFile* GetContentArchive(int index);
  const std::string& GetMainArchivePath(int index) const;

  // Reading whole files. Buffers come from AllocBuffer and go back through FreeBuffer.
  // ReadFile frees *buffer first when it is set, then reads as ReadArchiveFile.
  int ReadFile(const char* name, int index, BYTE** buffer, DWORD* size);
  // 1 with a new zero-filled buffer of the file's size; 0 after an error-log line when the
  // file is not there or cannot be read (*buffer is then null).
  int ReadArchiveFile(const char* name, int index, BYTE** buffer, DWORD* size);
  // Frees the buffer and clears the pointer; 1.
  static int FreeBuffer(BYTE** buffer);
  // Frees the old buffer and allocates `size` zero-filled bytes: 1; 0 (and a null buffer)
  // when the size is above kMaxBufferSize or the memory cannot be had.
  static int AllocBuffer(BYTE** buffer, DWORD size);
  // The decoded size of the file in the main archive of that index, 0 when absent.
  DWORD GetFileSize(const char* name, int index);
  // 1 when the main archive of that index holds the file and can be opened.
  int FileExists(const char* name, int index);
  // The first picture (or sound) archive whose directory holds the name, or null.
  CArchiveFile* FindImageArchive(const char* name);
  CArchiveFile* FindSoundArchive(const char* name);

  // Pictures, from the named archive or else from the first picture archive that holds
  // them. A picture that no archive holds is looked for as a loose file in the start-up
  // folder, and only under a plain name (no folder, drive or ".."). Each releases the old
  // picture first and answers 1 when the picture was loaded, 0 when it stays empty.
  int LoadSurface(const char* name, CDirectDrawSurface* surface, CArchiveFile* archive = nullptr);
  int LoadImageFile(const char* name, CDIB* image, CArchiveFile* archive = nullptr);
  int LoadAlphaPlane(const char* name, CAlphaPlane* plane, CArchiveFile* archive = nullptr);

  // The base folder into a zeroed destination: 1, or 0 and an empty text when it does not
  // fit (a cut path would name another folder).
  int GetBaseDir(char* destination, int size) const;
  // Creates the folder base folder + name: 1 when it exists afterwards.
  int MakeDir(const char* name) const;
  // Files always come from the archives.
  int IsArchiveMode() const { return 1; }
  // 0 when base folder + "movie.ini" exists and its first word is exactly "off"; else 1.
  int IsMovieEnabled() const;

  // Helpers. Destinations are zero-filled and get whole characters only; a text that does
  // not fit gives 0 and an empty destination.
  // The file name with its extension, without folder or drive.
  static int GetFileName(const char* path, char* destination, int size);
  // The extension without its dot; empty when the name has none.
  static int GetExtension(const char* path, char* destination, int size);
  // 1 when the extension equals `extension` without regard to ASCII case; never for a name
  // without extension.
  static int HasExtension(const char* path, const char* extension);
  // 1 when left <= x <= left + width and top <= y <= top + height: the right and bottom edges
  // count as inside.
  static int PtInRect(int x, int y, int left, int top, int width, int height);
  // 1 when the first byte of the text is a Shift-JIS lead byte.
  static int IsLeadByte(const char* text);
  // The decimal digits of the value, "-" first when negative; with commas a "," after every
  // digit that has a non-zero multiple of three digits after it; full width uses "０".."９",
  // "－" and "，".
  static int FormatNumber(char* destination, int size, int value, int fullWidth, int commas);
  // Every pixel becomes the integer average of its red, green and blue (each widened to
  // 8 bits), in the surface's own format: 8888 (its fourth byte becomes 0), 888, 565 and 555;
  // a surface of any other format is left as it is. 1 when the pixels were reached.
  static int GreyFilter(CDirectDrawSurface* surface);
  // The text (at most its first 1024 bytes, whole characters) as CF_TEXT: 0 copied; -1 no
  // memory for the copy; -2 the clipboard cannot be opened.
  static int CopyToClipboard(HWND window, const char* text);
  // The local date and time, "YYYY/MM/DD hh:mm".
  static int GetDateText(char* destination, int size);
  // The main archive's modification time, "%4d/%2d/%2d(weekday) %02d:%02d" in local time,
  // and 1; "ファイル実行" and 0 when none was recorded for that archive.
  int GetArchiveTimeText(int index, char* destination, int size) const;

 private:
  // What the file system told of a main archive when it was opened.
  struct ArchiveFileRecord {
    int recorded = 0;
    WIN32_FILE_ATTRIBUTE_DATA info{};
  };

  void ReleaseInstanceLock();
  int ReadInstallPaths();
  void ReportFile(const char* text, const char* file);
  // One error-log line naming an archive just opened whose directory lists members past the
  // end of the file (a file cut short): those members are absent, the others read.
  void ReportPastEnd(const CArchiveFile& archive);
  // The archive that holds a picture, or null when the picture may be looked for as a loose
  // file; `refused` tells a name that must not be looked for at all.
  CArchiveFile* PictureSource(const char* name, CArchiveFile* archive, bool* refused);
  // Runs the loader (0 = loaded, as the picture classes answer) on the picture's source; 1
  // for a name that must not be looked for.
  int LoadPicture(const char* name, CArchiveFile* archive, const std::function<int(CArchiveFile*)>& load);
  // The manager's way to read a surface again after the display changed.
  int ReloadPicture(const char* name, CDirectDrawSurface* surface);

  // Start-up tables: a missing one shows its box and start-up goes on.
  void LoadKeyTable();
  // A layout table of the layout archive, unscrambled, handed to the reader: false (after
  // the box "<name> がありません。") when it cannot be read.
  bool ReadLayoutTable(const char* name, const std::function<void(const char*, size_t)>& read);
  int IsYesNoRunning();
  int IsGameRunning();
  // The system commands that need the game task, with the game listed.
  void DoGameCommand(int id);
  void ToggleViewer(int id);
  void QuickLoad();
  void BackToLastChoice();
  void SwitchScreen();
  void Minimise();
  // The application's screen mode becomes the settings' one; full screen is left when it was
  // on or the mode changed.
  void TakeSettingsScreenMode();
  void FlushInput(UINT keepRelease);
  void ShowEditorQuestion();

  int m_quitRequest = 0;
  int m_startingUp = 1;
  HANDLE m_instanceMutex = nullptr;
  int m_instanceLockFailed = 0;
  HCURSOR m_arrowCursor = nullptr;
  int m_screenWidth = 0;
  int m_screenHeight = 0;
  std::string m_baseFolder;
  unsigned m_frameCount = 0;

  // The game's objects, in the order the constructor makes them.
  std::unique_ptr<CErrorLog> m_errorLog;
  std::unique_ptr<CKeyConfig> m_keyConfig;
  std::unique_ptr<CInitSetting> m_initSetting;
  std::unique_ptr<CTextRenderer> m_textRenderer;
  std::unique_ptr<CPanicManager> m_panicManager;
  std::unique_ptr<CVariableManager> m_variables;
  std::unique_ptr<CNameTable> m_nameTable;
  std::unique_ptr<CSystemButtonManager> m_systemButtons;
  std::unique_ptr<CKidokuManager> m_kidoku;
  std::unique_ptr<CYesNoManager> m_yesNo;
  std::unique_ptr<CViewerTask> m_viewerTask;
  std::unique_ptr<CViewerScript> m_viewerScript;
  std::unique_ptr<CViewerNumList> m_viewerNumList;
  std::unique_ptr<CViewerSurf> m_viewerSurf;
  std::unique_ptr<CViewerSound> m_viewerSound;
  std::unique_ptr<CSoundManager> m_gameSound;
  std::unique_ptr<CGameMain> m_gameMain;
  std::unique_ptr<CTitle> m_title;
  std::unique_ptr<CHistory> m_history;
  std::unique_ptr<CConfig> m_config;
  std::unique_ptr<CSaveLoad> m_saveLoad;
  std::unique_ptr<CEventCgList> m_eventCgList;
  std::unique_ptr<CImageAliasList> m_imageAliases;
  CArchiveFile m_mainArchives[kMainArchiveCount];
  CArchiveFile m_contentArchives[kContentArchiveCount];
  std::unique_ptr<CDirectDrawSurface> m_workSurfaces[kWorkSurfaceCount];
  std::unique_ptr<CRightClickMenu> m_rightClickMenu;
  std::unique_ptr<CMovieHost> m_movieHost;
  std::unique_ptr<CMovieDxShow> m_movie;

  ArchiveFileRecord m_archiveRecords[kMainArchiveCount];
  std::string m_mainArchivePaths[kMainArchiveCount];
  std::string m_mediaType;
  DWORD m_installType = 0;
  // 1 once the display manager reads pictures through this object.
  int m_pictureReaderSet = 0;
};

// The application object as the game's, or null when there is none (or it is another kind).
CGameApp* GetGameApp();
