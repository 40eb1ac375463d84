// The movie task: one movie at a time from the game's movie folder, a frame per draw phase to
// the back buffer, to a surface of the caller's, or left in the stream's surface for the scene
// to take; skipped by Enter or a left click when the caller allows it, looped when asked, and
// ended at its end. A movie may be stored disguised as a picture (CDisguisedMovie); the movie
// folder is only ever read. The game owns the one instance.
#pragma once

#include <string>
#include <string_view>

#include "framework/app/CMessageReceiver.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/movie/CMovieStream.h"
#include "framework/task/CTask.h"
#include "scene/movie/CFlagLink.h"

class CMovieHost;

class CMovieDxShow : public CTask, public CMessageReceiver {
 public:
  static constexpr DWORD kPriority = 0xA0000000u;
  // The area each frame is drawn over in draw-to-screen mode: the game screen.
  static constexpr int kScreenWidth = 800;
  static constexpr int kScreenHeight = 600;

  CMovieDxShow();
  ~CMovieDxShow() override;
  CMovieDxShow(const CMovieDxShow&) = delete;
  CMovieDxShow& operator=(const CMovieDxShow&) = delete;

  // Needed before the first Play; borrowed.
  void SetHost(CMovieHost* host) { m_host = host; }

  // Starts `file`, "movie\" followed by a plain file name (".bmp" names a disguised movie),
  // after stopping any movie before it. Draw to screen 1: each frame onto `target` (null: the
  // back buffer); 0: the frames stay in the stream's surface for the scene. `target`, when
  // given, is made anew at the movie's size. 1 when it plays; 0 when movies are switched off (then finished
  // at once), the name is refused or the movie cannot be opened (after its message box).
  int Play(const char* file, int drawToScreen, CDirectDrawSurface* target);
  int PlayToScreen(const char* file) { return Play(file, 1, nullptr); }
  // Ends the movie; keep 1 leaves the task listed (Play's own stop before a new movie).
  void Stop(int keep);
  // The stream stands still and goes on where it stood.
  void Pause();
  void Resume();
  void SetVolume(int volume);
  void SetSkipAllowed(int flag) { m_skipAllowed = flag ? 1 : 0; }
  // The picture the scene shows with the movie, loaded by the host's picture loader; it stays
  // for the movie started next.
  int LoadOverlay(const char* file);
  CDirectDrawSurface* GetOverlaySurface() { return &m_overlay; }
  // Copies from the stream's surface: 1, or 0 when there is nothing to copy from or to.
  int BlitToSurface(CDirectDrawSurface* destination, int x, int y, int w, int h, int sx, int sy);
  // Jumps to the end, so that the next draw ends the movie; nothing while the yes/no dialog runs.
  void Skip();
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnUpdate();
  void OnDraw();

  void SetLoop(int flag) { m_loop = flag ? 1 : 0; }
  int GetLoop() const { return m_loop; }
  int IsFinished() const { return m_finished; }
  int IsSkipped() const { return m_skipped; }
  int IsSkipAllowed() const { return m_skipAllowed; }
  int IsDrawToScreen() const { return m_drawToScreen; }
  int IsPlaying() const;
  // The stream's time, never past its duration, and its duration; once a movie ended, where
  // it ended and how long it was, so that a caller that finds it finished can compare the two.
  STREAM_TIME GetTime();
  STREAM_TIME GetDuration();
  // The movie's file in the movie folder, as the last successful Play found it.
  const std::string& GetPath() const { return m_path; }
  CMovieStream& GetStream() { return m_stream; }
  CFlagLink& GetLink() { return m_link; }

  // The game's number variable that must be non-zero before the movie `file` may be skipped,
  // or null for a movie that may always be skipped.
  static const char* SkipGuard(std::string_view file);
  // A file name with no folder in it: no "/", "\", ":" or "..", no control character, and
  // whole double-byte characters.
  static bool IsPlainName(std::string_view name);

 private:
  // The movie folder's path of `file` and what to open for it; false when `file` is refused.
  bool Resolve(const char* file, std::string* stored, std::string* opened, bool* disguised) const;
  // A disguised movie's data into the scratch file: true, or false after its message box.
  bool Unpack(const std::string& stored, const std::string& scratch);
  void DropScratch();
  void Begin();

  CMovieHost* m_host = nullptr;
  CFlagLink m_link;
  int m_finished = 0;
  int m_skipAllowed = 0;
  CMovieStream m_stream;
  std::string m_path;
  // The plain copy of a disguised movie being played, removed when it stops.
  std::string m_scratch;
  CDirectDrawSurface* m_target = nullptr;
  CDirectDrawSurface m_overlay;
  int m_overlayLoaded = 0;  // loaded since the last Play: the stop before the next keeps it
  int m_skipped = 0;
  int m_drawToScreen = 0;
  int m_restored = 0;
  int m_loop = 0;
  STREAM_TIME m_endTime = 0;
  STREAM_TIME m_endDuration = 0;
};
