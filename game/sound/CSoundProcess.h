// One sound channel of the game: a sound from the sound archives in its own buffer, and the
// volume that reaches the device as the product of four factors (master, category, fade and
// script, each in hundredths of a decibel from -10000 to 0). Fades and volume slides make the
// channel a task for as long as they run.
#pragma once

#include "framework/sound/CSoundBuffer.h"
#include "framework/task/CGameTask.h"
#include "platform/base/Types.h"

class CSoundProcess : public CGameTask {
 public:
  static constexpr int kSilent = -10000;
  static constexpr int kPanLimit = 10000;
  static constexpr DWORD kFadePriority = 0x90000000u;
  // The file name field: 260 bytes, so at most 259 of a name are kept.
  static constexpr int kNameSize = 260;
  enum { kKindStatic = 1, kKindStream = 2 };

  CSoundProcess();
  ~CSoundProcess() override;

  // Reads `name` from the sound archives into a static (1) or streaming (2) buffer: 1 when
  // the buffer was made. A name that no sound archive holds releases the old sound, so that
  // a later Play does not play it, and answers 0.
  int Load(const char* name, int kind);
  int LoadStream(const char* name) { return Load(name, kKindStream); }
  int CreateFromMemory(const BYTE* data, DWORD size, int kind);

  int Play(int loop);
  int PlayFromLoopPosition(int position);
  int PlayAgain() { return Play(m_loop); }
  // Pauses (the position stays for the next Play) and clears the fade factor.
  int Stop();
  int TogglePause();
  void Release();
  void Reset();
  int Unload();

  int SetMasterVolume(int volume);
  int SetCategoryVolume(int volume);
  int SetVolume(int volume);
  // Sets the fade factor without applying it and stops any fade.
  int SetFadeVolume(int volume);
  int SetMuteA(int flag);
  int SetMuteB(int flag);
  int SetPan(int pan);
  int SetLoop(int flag);
  int SetLoopPosition(int flag, int position);

  // The composite volume of the four factors, also without a buffer.
  int GetVolume() const;
  // Master and category alone: where a fade-out from the base starts.
  int GetBaseVolume() const;
  int IsPlaying();
  int IsPaused() const;
  int IsLooping() const;
  int IsLoaded() const { return m_buffer.GetDirectSoundBuffer() != nullptr; }

  int FadeIn(DWORD milliseconds, int fromSilence);
  int FadeOut(DWORD milliseconds, int fromBase);
  int FadeOutAndStop(DWORD milliseconds, int fromBase);
  int SlideVolume(DWORD milliseconds, int target);

  void OnUpdate();

  const char* GetFileName() const { return m_fileName; }
  int GetMasterVolumeFactor() const { return m_master; }
  int GetCategoryVolumeFactor() const { return m_category; }
  int GetScriptVolume() const { return m_script; }
  int GetFadeVolume() const { return m_fade; }
  int GetPan() const { return m_pan; }
  int GetMuteA() const { return m_muteA; }
  int GetMuteB() const { return m_muteB; }
  int GetLoop() const { return m_loop; }
  int GetLoopPositionFlag() const { return m_loopPositionFlag; }
  int GetLoopPosition() const { return m_loopPosition; }
  int GetPlayingFlag() const { return m_playing; }
  int IsFading() const { return m_fadeIn || m_fadeOut || m_slide; }
  CSoundBuffer& GetBuffer() { return m_buffer; }

 private:
  // The composite volume onto a loaded buffer.
  void ApplyVolume();
  void ApplyMute();
  void StartTask();
  void UpdateFades();
  void SetFileName(const char* name);

  CSoundBuffer m_buffer;
  char m_fileName[kNameSize] = {};
  int m_master = 0;
  int m_category = 0;
  int m_muteA = 0;
  int m_muteB = 0;
  int m_pan = 0;
  int m_script = 0;
  int m_playing = 0;
  int m_loopPositionFlag = 0;
  int m_loopPosition = 0;
  int m_loop = 0;
  DWORD m_fadeStartTime = 0;
  DWORD m_fadeDuration = 0;
  int m_fadeIn = 0;
  int m_fadeOut = 0;
  int m_stopAfterFade = 0;
  int m_fade = 0;
  int m_fadeStart = 0;
  int m_slideFrom = 0;
  int m_slideTo = 0;
  int m_slide = 0;
  DWORD m_slideStartTime = 0;
  DWORD m_slideDuration = 0;
};
