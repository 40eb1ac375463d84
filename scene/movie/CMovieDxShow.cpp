/*
 * Plays one movie at a time as a task of the game's main loop. A play request is checked against
 * the movie folder, a disguised file is first unpacked into a scratch copy, and the stream is
 * opened on a plain file. From there the draw handler fetches a frame, copies it out when asked
 * to, and ends or rewinds the movie when its time is up. Stopping closes the stream before the
 * scratch copy is deleted and keeps the end time for callers who ask later.
 */
#include "scene/movie/CMovieDxShow.h"

#include <algorithm>
#include <cctype>

#include "framework/app/CEngineStatics.h"
#include "framework/app/CQBLApp.h"
#include "framework/display/CDirectDrawManager.h"
#include "platform/base/Cp932.h"
#include "platform/system/Files.h"
#include "platform/system/HostPath.h"
#include "scene/movie/CDisguisedMovie.h"
#include "scene/movie/CMovieHost.h"

namespace {

constexpr char kFolder[] = "movie\\";
// The plain copy of a disguised movie lives beside the game's files, never in the movie folder.
constexpr char kScratchName[] = "movieplay.tmp";

// Compares byte by byte without regard to case; the cast to unsigned char is needed because
// tolower has no defined result for a negative char.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opening the file for a moment lets Play tell a movie that cannot be read (missing box) from one
// the stream cannot play (init error box).
bool CanRead(const std::string& path) {
  if (!IsFile(path)) return false;
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || !file) return false;
  CloseHandle(file);
  return true;
}

HWND MainWindow() {
  CQBLApp* app = GetApp();
  return app ? app->GetHwnd() : nullptr;
}

void ShowMissing(const std::string& path) {
  MessageBoxA(MainWindow(), u8"ムービーファイルが見当たりません。"_sj, platform::ShownPath(path).c_str(),
              MB_OK | MB_ICONERROR);
}

void ShowInitError() {
  MessageBoxA(MainWindow(), u8"ムービー再生で初期化エラーが発生しました。"_sj, "ERROR.DxShow", MB_OK | MB_ICONERROR);
}

}  // namespace

CMovieDxShow::CMovieDxShow() {
  SetName(u8"CMovieDxShow::【ムービー】"_sj);
  SetClassNameText("CMovieDxShow");
  SetHandler<&CMovieDxShow::OnUpdate>(0);
  SetHandler<&CMovieDxShow::OnDraw>(1);
}

CMovieDxShow::~CMovieDxShow() {
  m_stream.Release();
  DropScratch();
}

// Strips folder and extension and compares the whole base name: "movie\Ed3.bmp" becomes "Ed3" and
// gives "g_endmovie3", while "ed2x" matches nothing.
const char* CMovieDxShow::SkipGuard(std::string_view file) {
  size_t slash = file.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  static const struct {
    const char* movie;
    const char* variable;
  } kGuards[] = {{"prologueskip", "g_prologueskip"},
                 {"zapopen", "g_zapopen"},
                 {"ed1", "g_endmovie1"},
                 {"ed2", "g_endmovie2"},
                 {"ed3", "g_endmovie3"},
                 {"gameover", "g_gameover"}};
  for (const auto& g : kGuards) {
    if (SameText(name, g.movie)) return g.variable;
  }
  return nullptr;
}

bool CMovieDxShow::IsPlainName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (cp932::IsLeadByte(c)) {
      // A trail byte may be 0x5C; it belongs to its character. A lead byte without one is refused.
      if (++i >= name.size() || static_cast<unsigned char>(name[i]) < 0x40) return false;
      continue;
    }
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool CMovieDxShow::Resolve(const char* file, std::string* stored, std::string* opened, bool* disguised) const {
  std::string_view given(file);
  const std::string_view folder(kFolder);
  if (given.size() <= folder.size() || !SameText(given.substr(0, folder.size()), folder)) return false;
  std::string_view name = given.substr(folder.size());
  if (!IsPlainName(name)) return false;
  const std::string base = m_host->GetBaseFolder() + kFolder;
  // IsPlainName has refused trail bytes below 0x40, so a dot (0x2E) found here is a real dot and
  // not half of a character.
  size_t dot = name.rfind('.');
  std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  *disguised = false;
  *stored = base + std::string(name);
  *opened = *stored;
  if (!SameText(extension, ".bmp")) return true;
  if (IsFile(*stored)) {
    *disguised = true;
    *opened = m_host->GetBaseFolder() + kScratchName;
    return true;
  }
  // A movie left undisguised by an earlier version of the game plays as it is.
  *stored = base + std::string(stem) + ".mpg";
  *opened = *stored;
  return true;
}

bool CMovieDxShow::Unpack(const std::string& stored, const std::string& scratch) {
  std::vector<BYTE> key;
  if (!m_host->ReadDisguiseKey(&key) || key.empty()) {
    ShowInitError();
    return false;
  }
  CDisguisedMovie movie;
  int result = movie.Open(stored.c_str(), key);
  if (result == CDisguisedMovie::kCannotOpen) {
    ShowMissing(stored);
    return false;
  }
  if (result == CDisguisedMovie::kOk) result = movie.CopyTo(scratch.c_str());
  if (result != CDisguisedMovie::kOk) {
    ShowInitError();
    return false;
  }
  // From here on the copy is this object's to delete: the next Stop, a failed open or the
  // destructor removes it through DropScratch.
  m_scratch = scratch;
  return true;
}

void CMovieDxShow::DropScratch() {
  if (!m_scratch.empty()) DeleteFileA(m_scratch.c_str());
  m_scratch.clear();
}

int CMovieDxShow::Play(const char* file, int drawToScreen, CDirectDrawSurface* target) {
  if (!m_host || !m_host->IsMovieEnabled()) {
    m_drawToScreen = drawToScreen;
    m_finished = 1;
    return 0;
  }
  // Must come before Unpack: every disguised movie uses the same scratch name, and this stop
  // deletes the old copy. It also sets m_finished, so each failure return below leaves a waiting
  // caller free to go on.
  Stop(1);
  m_drawToScreen = drawToScreen;
  m_target = target;
  m_restored = 0;
  std::string stored, opened;
  bool disguised = false;
  if (!file || !Resolve(file, &stored, &opened, &disguised)) {
    ShowMissing(m_host->GetBaseFolder() + (file ? file : ""));
    return 0;
  }
  if (disguised) {
    if (!Unpack(stored, opened)) return 0;
    m_restored = 1;
  } else if (!CanRead(opened)) {
    ShowMissing(opened);
    return 0;
  }
  CDirectDrawManager& display = GetDirectDrawManager();
  if (!m_stream.Open(opened.c_str(), display.GetDirectDraw())) {
    ShowInitError();
    DropScratch();
    m_restored = 0;
    return 0;
  }
  if (target) {
    target->Release();
    target->CreateSurface(display.GetDirectDraw(), m_stream.GetWidth(), m_stream.GetHeight(), DDSCAPS_SYSTEMMEMORY,
                          display.GetPixelFormat());
  }
  Begin();
  // The name in the movie folder is kept, so for a disguised movie GetPath gives the ".bmp" and
  // not the scratch copy.
  m_path = stored;
  m_skipped = 0;
  m_finished = 0;
  m_endTime = 0;
  m_endDuration = 0;
  return 1;
}

void CMovieDxShow::Begin() {
  CQBLApp* app = GetApp();
  if (app) {
    app->GetWindow().GetReceiverList().Add(this, 0);
    // A stop earlier in this frame left the kill flag set; the sweep would drop the new movie.
    SetKill(0);
    app->GetTaskList().AddTask(this, kPriority);
  }
  m_link.SetFlagA(0);
  m_stream.Restart();
  m_finished = 0;
}

int CMovieDxShow::IsPlaying() const {
  CQBLApp* app = GetApp();
  // A stopped task can stay listed until the next sweep, so the kill flag is asked too.
  return app && app->GetTaskList().Contains(this) && !IsKilled() ? 1 : 0;
}

void CMovieDxShow::Stop(int keep) {
  // The end is noted while the stream can still tell it; a second stop finds the stream closed and
  // leaves the noted values alone.
  if (m_stream.IsOpen()) {
    m_endDuration = m_stream.GetDuration();
    m_endTime = std::min(m_stream.GetTime(), m_endDuration);
  }
  m_stream.Release();
  // Runs only for a movie still playing, so a repeated stop does not signal the link's peer again.
  // Flag A then holds OnDraw back until flag B is raised or a new movie begins.
  if (!keep && IsPlaying()) {
    m_link.Release();
    SetKill(1);
    SetRemoved(1);
    m_link.SetFlagA(1);
    m_loop = 0;
  }
  m_finished = 1;
  DropScratch();
  m_restored = 0;
  // An overlay loaded for the movie about to start survives the stop before it.
  if (m_overlayLoaded) {
    m_overlayLoaded = 0;
  } else {
    m_overlay.Release();
  }
}

void CMovieDxShow::Pause() { m_stream.Stop(); }

void CMovieDxShow::Resume() { m_stream.Play(); }

void CMovieDxShow::SetVolume(int volume) { m_stream.SetVolume(volume); }

int CMovieDxShow::LoadOverlay(const char* file) {
  m_overlay.Release();
  // The next Stop spends this mark, so with a load and then Play the picture survives Play's own
  // stop, and the stop after that releases it.
  m_overlayLoaded = 1;
  return m_host && file ? m_host->LoadSurface(&m_overlay, file) : 0;
}

int CMovieDxShow::BlitToSurface(CDirectDrawSurface* destination, int x, int y, int w, int h, int sx, int sy) {
  if (!destination || !destination->GetSurface() || !m_stream.GetSurface()->GetSurface()) return 0;
  destination->BitBlt(x, y, w, h, m_stream.GetSurface(), sx, sy, 0);
  return 1;
}

void CMovieDxShow::Skip() {
  if (m_host && m_host->IsDialogRunning()) return;
  // With the time at the end and m_finished set, the next OnDraw stops the movie. Clearing the
  // target sends that last draw, in draw-to-screen mode, to the back buffer.
  m_stream.Seek(m_stream.GetDuration());
  m_skipped = 1;
  m_finished = 1;
  m_target = nullptr;
}

STREAM_TIME CMovieDxShow::GetTime() {
  if (!m_stream.IsOpen()) return m_endTime;
  return std::min(m_stream.GetTime(), m_stream.GetDuration());
}

STREAM_TIME CMovieDxShow::GetDuration() { return m_stream.IsOpen() ? m_stream.GetDuration() : m_endDuration; }

void CMovieDxShow::OnUpdate() {
  if (m_link.GetFlagB()) {
    m_link.SetFlagA(0);
    m_link.SetFlagB(0);
  }
}

void CMovieDxShow::OnDraw() {
  // Run again here so that a flag B raised since the update phase still counts in this frame.
  OnUpdate();
  if (m_link.GetFlagA()) return;
  m_stream.UpdateFrame();
  if (m_drawToScreen) {
    CQBLApp* app = GetApp();
    CDirectDrawSurface* destination = m_target ? m_target : app ? app->GetDraw().GetBackBuffer() : nullptr;
    if (destination) {
      BlitToSurface(destination, 0, 0, kScreenWidth, kScreenHeight, 0, 0);
      destination->AddDirtyRect(0, 0, kScreenWidth, kScreenHeight);
    }
  }
  // Tested after the draw, so the last frame is still shown. A looping movie is rewound in place,
  // with stream and task kept.
  if (m_stream.GetTime() >= m_stream.GetDuration() || m_finished) {
    if (m_loop) {
      m_stream.Seek(0);
      return;
    }
    Stop(0);
  }
}

int CMovieDxShow::WndProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SYSCOLORCHANGE:
    case WM_DEVMODECHANGE:
    case WM_DISPLAYCHANGE:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTEISCHANGING:
    case WM_PALETTECHANGED:
      m_stream.ResetSample();
      return 0;
    case WM_KEYUP:
      if (wParam != VK_RETURN) return 0;
      [[fallthrough]];
    case WM_LBUTTONUP:
      // A looping movie is not skippable: OnDraw would answer the jump to the end with a rewind.
      if (!m_skipAllowed || m_loop) return 0;
      Skip();
      // Skip ignores the request while the dialog runs, so the message is then reported as not
      // handled.
      return m_host && m_host->IsDialogRunning() ? 0 : 1;
    default:
      return 0;
  }
}
