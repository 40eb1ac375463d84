/*
 * Combines four stored volume factors into one buffer volume and moves two of them over time.
 * Factors are clamped and kept even without a buffer, so they can be set before a sound is loaded.
 * A fade drives the fade factor and a slide drives the script factor, each with its own start time
 * and duration. Starting either puts the channel in the application's task list, where the update
 * handler advances both by the millisecond clock. When the last of them finishes, the task ends
 * itself.
 */
#include "game/sound/CSoundProcess.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/app/CQBLApp.h"
#include "framework/sound/CSoundManager.h"
#include "game/app/CGameApp.h"
#include "platform/base/Cp932.h"
#include "platform/mm/Time.h"

namespace {

int ClampVolume(int v) { return std::clamp(v, CSoundProcess::kSilent, 0); }

// A factor as a percentage from 0 to 100.
int Percent(int factor) { return factor * 100 / 10000 + 100; }

// The whole percent of a run that has passed, 0 for a run of no length. 64 bits: the
// product overflows 32 bits after about 11.9 hours.
int64_t PercentDone(DWORD elapsed, DWORD duration) {
  // UpdateFades calls this before it knows whether a fade runs, so a channel that only slides can
  // arrive here with a fade duration of 0; the test prevents a division by zero.
  if (duration == 0) return 0;
  return static_cast<int64_t>(elapsed) * 100 / duration;
}

}  // namespace

CSoundProcess::CSoundProcess() {
  SetNames("CSoundProcess", "CSoundProcess");
  // This only registers the handler. The channel joins the task list in StartTask, when a fade or
  // slide begins.
  SetHandler<&CSoundProcess::OnUpdate>(0);
}

CSoundProcess::~CSoundProcess() = default;

void CSoundProcess::SetFileName(const char* name) {
  std::memset(m_fileName, 0, sizeof m_fileName);
  if (!name) return;
  // Cut on a character, never inside a double-byte one.
  size_t n = 0;
  while (name[n] && n < kNameSize - 1) {
    // A lead byte right before the terminator counts as one byte, so the scan cannot step over the
    // end of the string.
    size_t step = cp932::IsLeadByte(static_cast<unsigned char>(name[n])) && name[n + 1] ? 2 : 1;
    // At n = 258 a double-byte character would end at 260, past the 259 bytes allowed, so 258 are
    // kept. The cleared field supplies the terminating zero.
    if (n + step > kNameSize - 1) break;
    n += step;
  }
  std::memcpy(m_fileName, name, n);
}

int CSoundProcess::Load(const char* name, int kind) {
  CGameApp* app = GetGameApp();
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!app || !name || !app->ReadArchiveFile(name, CGameApp::kSoundArchive, &data, &size)) {
    Release();
    SetFileName(nullptr);
    return 0;
  }
  int created = CreateFromMemory(data, size, kind);
  CGameApp::FreeBuffer(&data);
  SetFileName(name);
  // A fade of the previous sound must not carry over. The other factors stay, and ApplyVolume puts
  // them on the new buffer.
  m_fade = 0;
  m_fadeStart = 0;
  m_fadeIn = 0;
  m_fadeOut = 0;
  ApplyVolume();
  return created;
}

int CSoundProcess::CreateFromMemory(const BYTE* data, DWORD size, int kind) {
  // The old sound goes before the arguments are checked, so a call with null data also leaves the
  // channel empty.
  if (IsLoaded()) Release();
  CQBLApp* app = GetApp();
  if (!app || !data) return 0;
  return app->GetSoundManager().CreateSoundBuffer(&m_buffer, data, size, kind) == 0 && IsLoaded() ? 1 : 0;
}

int CSoundProcess::Play(int loop) {
  if (!IsLoaded()) return 0;
  m_loop = loop;
  // With a loop position set, the `loop` argument is only remembered for PlayAgain; the buffer
  // gets its looping from the position.
  if (m_loopPositionFlag) return PlayFromLoopPosition(m_loopPosition);
  m_buffer.Play(loop);
  m_playing = 1;
  ApplyMute();
  return 1;
}

int CSoundProcess::PlayFromLoopPosition(int position) {
  if (!IsLoaded()) return 0;
  m_buffer.Play(0);
  m_buffer.SetLoopStart(position);
  m_loopPosition = position;
  // Setting the flag sends later Play calls through here too, until SetLoopPosition or Reset
  // clears it.
  m_loopPositionFlag = 1;
  m_playing = 1;
  ApplyMute();
  return 1;
}

int CSoundProcess::Stop() {
  if (!IsLoaded()) return 0;
  m_buffer.Pause();
  m_playing = 0;
  m_fade = 0;
  return 1;
}

int CSoundProcess::TogglePause() {
  if (!IsLoaded()) return 0;
  if (m_buffer.IsPaused()) {
    // Resuming passes the buffer's own loop state back, so a pause does not change it. Unlike
    // Stop, this leaves the fade factor alone.
    m_buffer.Play(m_buffer.IsLoop());
    m_playing = 1;
  } else {
    m_buffer.Pause();
    m_playing = 0;
  }
  return 1;
}

void CSoundProcess::Release() {
  if (IsLoaded()) m_buffer.Pause();
  m_playing = 0;
  m_fade = 0;
  m_buffer.Release();
}

void CSoundProcess::Reset() {
  m_muteA = 0;
  m_muteB = 0;
  m_master = 0;
  m_category = 0;
  m_script = 0;
  m_fadeStartTime = 0;
  m_fadeDuration = 0;
  m_fadeIn = 0;
  m_fadeOut = 0;
  m_stopAfterFade = 0;
  m_fade = 0;
  m_fadeStart = 0;
  m_slide = 0;
  m_slideFrom = 0;
  m_slideTo = 0;
  m_pan = 0;
  m_playing = 0;
  m_loop = 0;
  m_loopPositionFlag = 0;
  m_loopPosition = 0;
  SetFileName(nullptr);
  if (IsLoaded()) {
    m_buffer.SetMute(0);
    m_buffer.SetPan(0);
    ApplyVolume();
  }
}

int CSoundProcess::Unload() {
  Reset();
  Release();
  // UpdateFades returns at once without a buffer and so would not reach its own End; a channel
  // unloaded during a fade has to leave the list here.
  if (GetApp() && GetApp()->GetTaskList().Contains(this)) End();
  return 1;
}

int CSoundProcess::SetMasterVolume(int volume) {
  m_master = ClampVolume(volume);
  ApplyVolume();
  return 1;
}

int CSoundProcess::SetCategoryVolume(int volume) {
  m_category = ClampVolume(volume);
  ApplyVolume();
  return 1;
}

int CSoundProcess::SetVolume(int volume) {
  m_script = ClampVolume(volume);
  ApplyVolume();
  return 1;
}

int CSoundProcess::SetFadeVolume(int volume) {
  m_fade = ClampVolume(volume);
  m_fadeStart = m_fade;
  m_fadeIn = 0;
  m_fadeOut = 0;
  return 1;
}

int CSoundProcess::SetMuteA(int flag) {
  m_muteA = flag;
  ApplyMute();
  return 1;
}

int CSoundProcess::SetMuteB(int flag) {
  m_muteB = flag;
  ApplyMute();
  return 1;
}

int CSoundProcess::SetPan(int pan) {
  m_pan = std::clamp(pan, -kPanLimit, kPanLimit);
  if (IsLoaded()) m_buffer.SetPan(m_pan);
  return 1;
}

int CSoundProcess::SetLoop(int flag) {
  m_loop = flag;
  return 1;
}

int CSoundProcess::SetLoopPosition(int flag, int position) {
  m_loopPositionFlag = flag;
  m_loopPosition = position;
  return 1;
}

int CSoundProcess::GetBaseVolume() const { return Percent(m_master) * (m_category + 10000) / 100 - 10000; }

// Each step drops fractions. Factors of -2500 for master, category and fade give 75 * 7500 / 100 =
// 5625, then 5625 * 75 / 100 = 4218, so -5782. The category is not rounded to a whole percent
// first: -250 there gives -250, while -250 as master gives 98 percent and -200.
int CSoundProcess::GetVolume() const {
  int t = Percent(m_master) * (m_category + 10000) / 100;
  t = t * Percent(m_fade) / 100;
  t = t * Percent(m_script) / 100;
  return t - 10000;
}

void CSoundProcess::ApplyVolume() {
  if (IsLoaded()) m_buffer.SetVolume(GetVolume());
}

void CSoundProcess::ApplyMute() {
  if (IsLoaded()) m_buffer.SetMute(m_muteA || m_muteB ? 1 : 0);
}

int CSoundProcess::IsPlaying() { return IsLoaded() ? m_buffer.IsPlaying() : 0; }

int CSoundProcess::IsPaused() const { return IsLoaded() ? m_buffer.IsPaused() : 0; }

// PlayFromLoopPosition starts the buffer with loop 0, so the flag has to be asked as well.
int CSoundProcess::IsLooping() const { return IsLoaded() && (m_loopPositionFlag || m_buffer.IsLoop()) ? 1 : 0; }

void CSoundProcess::StartTask() {
  char description[320];
  std::snprintf(description, sizeof description, "CSoundProcess::%s%s", static_cast<const char*>(u8"【♪】"_sj),
                m_fileName);
  SetName(description);
  // A fade begun while another fade or a slide runs shares the task already listed.
  if (GetApp() && !GetApp()->GetTaskList().Contains(this)) Start(kFadePriority);
}

int CSoundProcess::FadeIn(DWORD milliseconds, int fromSilence) {
  if (!IsLoaded()) return 0;
  if (fromSilence) {
    m_fade = kSilent;
    m_fadeStart = kSilent;
    m_fadeIn = 0;
    m_fadeOut = 0;
    // The buffer is silenced now, since the first update comes only with a later frame.
    m_buffer.SetVolume(kSilent);
  }
  m_fadeStart = m_fade;
  m_fadeStartTime = timeGetTime();
  m_fadeDuration = milliseconds;
  m_fadeIn = 1;
  m_fadeOut = 0;
  StartTask();
  return 1;
}

int CSoundProcess::FadeOut(DWORD milliseconds, int fromBase) {
  if (!IsLoaded()) return 0;
  if (fromBase) {
    SetFadeVolume(GetBaseVolume());
    m_buffer.SetVolume(m_fade);
  }
  m_fadeStart = m_fade;
  m_fadeStartTime = timeGetTime();
  m_fadeDuration = milliseconds;
  m_fadeIn = 0;
  m_fadeOut = 1;
  m_stopAfterFade = 0;
  StartTask();
  return 1;
}

int CSoundProcess::FadeOutAndStop(DWORD milliseconds, int fromBase) {
  if (!FadeOut(milliseconds, fromBase)) return 0;
  // Set after the call because FadeOut clears this flag.
  m_stopAfterFade = 1;
  return 1;
}

int CSoundProcess::SlideVolume(DWORD milliseconds, int target) {
  if (!IsLoaded()) return 0;
  m_slideFrom = m_script;
  m_slideTo = ClampVolume(target);
  m_slideStartTime = timeGetTime();
  m_slideDuration = milliseconds;
  m_slide = 1;
  StartTask();
  return 1;
}

void CSoundProcess::OnUpdate() { UpdateFades(); }

void CSoundProcess::UpdateFades() {
  if (!IsLoaded()) return;
  DWORD now = timeGetTime();
  bool finished = false;
  // Unsigned subtraction stays right when the millisecond clock wraps to 0.
  DWORD elapsed = now - m_fadeStartTime;
  int64_t pct = PercentDone(elapsed, m_fadeDuration);
  if (m_fadeIn) {
    if (elapsed < m_fadeDuration) {
      // From -10000 at 50 percent: -10000 + 5000 = -5000.
      m_fade = static_cast<int>(m_fadeStart - int64_t{m_fadeStart} * pct / 100);
    } else {
      m_fadeIn = 0;
      m_fade = 0;
      finished = true;
    }
    ApplyVolume();
  }
  if (m_fadeOut) {
    if (elapsed < m_fadeDuration) {
      // From -3000 at 50 percent: -3000 - 7000 * 50 / 100 = -6500.
      m_fade = static_cast<int>(m_fadeStart + (int64_t{kSilent} - m_fadeStart) * pct / 100);
      ApplyVolume();
    } else {
      // Cleared before Stop and the IsFading test below, which would otherwise still count this
      // fade as running.
      m_fadeOut = 0;
      m_fade = kSilent;
      finished = true;
      if (m_stopAfterFade) {
        Stop();
        // The slide, if any, goes on from the next frame; with nothing left the task ends
        // here rather than running on with nothing to do.
        if (!IsFading()) End();
        return;
      }
      ApplyVolume();
    }
  }
  if (m_slide) {
    DWORD slideElapsed = now - m_slideStartTime;
    if (slideElapsed < m_slideDuration) {
      int64_t slidePct = PercentDone(slideElapsed, m_slideDuration);
      // The same formula serves both directions: -2000 to -6000 and -6000 to -2000 both stand at
      // -4000 halfway. SetVolume also applies the result.
      SetVolume(static_cast<int>(m_slideFrom - (int64_t{m_slideFrom} - m_slideTo) * slidePct / 100));
    } else {
      m_slide = 0;
      SetVolume(m_slideTo);
      finished = true;
    }
  }
  if (finished && !IsFading()) End();
}
