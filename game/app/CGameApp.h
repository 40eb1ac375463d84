// The game's application object: derives from the engine's application base, holds the
// single-instance lock, runs the game's frame loop and offers the file layer through which
// every data file of the game is read.
//
// The file layer: fourteen archives in the base folder, five main ones in the order of the
// archive index (the picture and sound main archives are never opened) and nine content
// archives; the lookup of a file by its kind; buffers for whole files; pictures into
// surfaces, images and alpha planes; the save folders; the movie switch; and small helpers
// several subsystems share.
#pragma once

#include <functional>
#include <string>

#include "framework/app/CQBLApp.h"
#include "framework/archive/CArchiveFile.h"
#include "game/app/CErrorLog.h"
#include "platform/FileInfo.h"

class CAlphaPlane;
class CDIB;
class CDirectDrawSurface;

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
  static constexpr int kMainArchiveCount = 5;
  static constexpr const char* kMainArchiveNames[kMainArchiveCount] = {"msg.arc", "gra.arc", "snd.arc", "dat.arc",
                                                                       "sys.arc"};
  // Looked up in this order: the first six hold pictures, the last three sounds.
  static constexpr int kContentArchiveCount = 9;
  static constexpr int kPictureArchiveCount = 6;
  static constexpr const char* kContentArchiveNames[kContentArchiveCount] = {
      "system.arc", "effect.arc", "ev1.arc", "ev2.arc", "std.arc", "bg.arc", "bgm.arc", "se.arc", "vo.arc"};
  // The largest file the layer reads into memory: sizes come from the archives' directories.
  static constexpr DWORD kMaxBufferSize = 128u << 20;
  // Registry values of the install-path mode are at most this long, their NUL included.
  static constexpr DWORD kRegistryTextSize = 260;

  CGameApp();
  ~CGameApp() override;

  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  int MainLoop() override;

  // 1: this instance may run (the game's lock is held); 0: refused, a message box was shown.
  int CheckSingleInstance();
  // Mode 0: the base folder is the current folder, the main archives lie in it; answers 1.
  // Mode 1: the install folder and archive paths from the registry; 0 with a message box
  // when any value is missing.
  int SetArchivePaths(int mode);
  int Init();
  int Shutdown();
  void SetQuitRequest(int flag) { m_quitRequest = flag; }
  int GetQuitRequest() const { return m_quitRequest; }
  int IsStartingUp() const { return m_startingUp; }
  // The base folder, ending in "\"; of any length.
  const std::string& GetBaseFolder() const { return m_baseFolder; }
  // The number of frames the loop has run.
  unsigned GetFrameCount() const { return m_frameCount; }
  CErrorLog& GetErrorLog() { return m_errorLog; }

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
  // The archive that holds a picture, or null when the picture may be looked for as a loose
  // file; `refused` tells a name that must not be looked for at all.
  CArchiveFile* PictureSource(const char* name, CArchiveFile* archive, bool* refused);
  // Runs the loader (0 = loaded, as the picture classes answer) on the picture's source; 1
  // for a name that must not be looked for.
  int LoadPicture(const char* name, CArchiveFile* archive, const std::function<int(CArchiveFile*)>& load);
  // The manager's way to read a surface again after the display changed.
  int ReloadPicture(const char* name, CDirectDrawSurface* surface);

  int m_quitRequest = 0;
  int m_startingUp = 1;
  HANDLE m_instanceMutex = nullptr;
  int m_screenWidth = 0;
  int m_screenHeight = 0;
  std::string m_baseFolder;
  unsigned m_frameCount = 0;

  CErrorLog m_errorLog;
  CArchiveFile m_mainArchives[kMainArchiveCount];
  CArchiveFile m_contentArchives[kContentArchiveCount];
  ArchiveFileRecord m_archiveRecords[kMainArchiveCount];
  std::string m_mainArchivePaths[kMainArchiveCount];
  std::string m_mediaType;
  DWORD m_installType = 0;
  // 1 once the display manager reads pictures through this object.
  int m_pictureReaderSet = 0;
};

// The application object as the game's, or null when there is none (or it is another kind).
CGameApp* GetGameApp();
