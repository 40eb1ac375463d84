// One DirectSound secondary buffer and the decoder that feeds it: static (the whole sound
// decoded once, from a RIFF WAVE, a raw MP3 or an Ogg Vorbis file) or streaming (one second
// of PCM used as a ring, refilled every 500 ms on the multimedia-timer thread from an Ogg
// Vorbis or MP3 decoder that keeps its own copy of the file).
//
// Locks: the buffer's lock, then its decoder's. The refill timer is tested, cleared and
// re-armed under the buffer's lock; a timer that is disarmed under the lock is killed only
// once the lock is let go (killing waits for a running refill, which takes the lock), so that
// no refill ever runs on a buffer that has been destroyed.
#pragma once

#include <string>
#include <vector>

#include "framework/sound/CMMTimer.h"
#include "framework/sound/CMp3.h"
#include "framework/sound/COggVorbis.h"
#include "framework/util/CCriticalSection.h"
#include "platform/audio/DirectSound.h"

class CSoundBuffer : public CMMTimer {
 public:
  enum { kKindNone = 0, kKindStatic = 1, kKindStream = 2 };

  CSoundBuffer();
  ~CSoundBuffer() override;

  // A static buffer from a whole sound file in memory (the caller keeps the data): 0; 2 the
  // memory file cannot be opened; 4 RIFF WAVE without a usable "fmt "; 5 without "data"; 6 a
  // compressed format nothing converts; 7 the DirectSound buffer cannot be created; 8 it
  // cannot be locked; 9 the conversion failed; 10 it cannot be unlocked; for data that is
  // neither RIFF WAVE, MP3 nor Ogg Vorbis, the code of the MP3 reader (1 to 8).
  int CreateStaticSoundBuffer(LPDIRECTSOUND device, const BYTE* data, DWORD size);
  // A streaming buffer: 0; 1 neither decoder accepts the data; 7, 8, 10 as above.
  int CreateStreamSoundBuffer(LPDIRECTSOUND device, const BYTE* data, DWORD size);
  // A static buffer from a file of the file system: 0, or 1 when that fails.
  int LoadFromFile(LPDIRECTSOUND device, const char* fileName);

  // 0 started or resumed; 1 nothing loaded; 2 already playing; the result of Restore when the
  // buffer was lost.
  int Play(int loop);
  // 0 paused; 1 nothing loaded or not playing. A stream keeps its refill timer.
  int Pause();
  // Stops and rewinds (a stream's ring is filled again from the start).
  void Stop();
  // 1 for a volume outside -10000..0 (nothing stored); else DirectSound's result (0 when
  // muted or nothing is loaded).
  int SetVolume(int volume);
  int SetMute(int flag);
  int SetPan(int pan);
  void SetLoopStart(int milliseconds);

  int IsPlaying();
  int IsPaused() const { return m_paused; }
  int IsLoop() const { return m_loop; }
  int IsMute() const { return m_mute; }
  int GetVolume() const { return m_volume; }
  int GetKind() const { return m_kind; }
  LPDIRECTSOUNDBUFFER GetDirectSoundBuffer() const { return m_lpDSB; }

  // Unregisters, stops and empties the buffer.
  void Release();
  // 1 nothing loaded; 2 the status cannot be read; 3 a lost buffer could not be restored;
  // 0 otherwise. A lost buffer is emptied (one built from a file is loaded again).
  int Restore();

  // One refill: the decoder's result for the first part (0, 1, 2, 3 or 99 = end of the data),
  // or 8 Lock failed, 10 Unlock failed, 13 paused, 15 nothing loaded, 16 both cursors at 0.
  int ReadStream();
  // Fills PCM from the open decoder (0 when none is open).
  int FillData(BYTE* destination, DWORD length, int loop);

  static void CALLBACK OnRefillTimer(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

 private:
  class CBufferLock;

  void EnterLock();
  void LeaveLock();
  // Disarms the refill timer; it is killed when the lock is let go.
  void KillRefillTimer();
  // Empties the buffer: unregistered, timer killed, DirectSound buffer and decoders released.
  void Drop();
  // Lock with one restore when DirectSound answers that the buffer is lost.
  HRESULT LockRegion(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2);
  HRESULT CreateBuffer(LPDIRECTSOUND device, const WAVEFORMATEX& format, DWORD bytes, DWORD flags, DWORD retryFlags);
  // Fills the whole ring from the decoder: 0, 8 or 10.
  int FillRing(const char* lockFailure, const char* unlockFailure);

  DWORD m_writeOffset = 0;
  int m_paused = 0;
  DWORD m_ringSize = 0;
  CCriticalSection m_lock;
  LPDIRECTSOUNDBUFFER m_lpDSB = nullptr;
  int m_mute = 0;
  int m_volume = 0;
  int m_endCount = 0;
  int m_kind = kKindNone;
  CMp3 m_Mp3;
  COggVorbis m_ogg;
  std::string m_fileName;
  int m_loop = 0;
  int m_loopStart = 0;
  // Depth of the buffer's lock, and the timers disarmed under it, to kill once it is let go.
  int m_lockDepth = 0;
  std::vector<UINT> m_timersToKill;
};
