/*
 * Loads sounds into DirectSound buffers and keeps the streamed ones supplied. A static sound is
 * decoded completely into temporary memory and copied into its buffer once. A streamed one plays a
 * ring of one second in an endless loop, while a one-shot timer, armed again after a refill,
 * overwrites the part already played with newly decoded data. Callers and the timer callback meet
 * under one nested lock, and timers are killed only after its outermost level has been left.
 */
#include "framework/sound/CSoundBuffer.h"

#include <cstring>
#include <memory>
#include <new>

#include "framework/sound/CAcm.h"
#include "framework/sound/CRiffWave.h"
#include "framework/sound/CSoundManager.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"
#include "platform/system/Files.h"
#include "platform/mm/Time.h"

namespace {

constexpr DWORD kStaticFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
// Without pan and frequency control, for devices that refuse the full set.
constexpr DWORD kStaticRetryFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
constexpr DWORD kStreamFlags = kStaticFlags | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2;
constexpr DWORD kStreamRetryFlags = kStaticRetryFlags | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2;
// Milliseconds: half of the one-second ring, so a refill comes before the play cursor has gone
// round to old data.
constexpr UINT kRefillPeriod = 500;
// A lost buffer is given this many restores, 10 ms apart, before it is given up.
constexpr int kRestoreTries = 100;
// The decoded whole sound gets this much room past its announced length.
constexpr DWORD kWorkSlack = 4096;

void Log(const char* text) { GetEngineLog().Print("%s", text); }

}  // namespace

class CSoundBuffer::CBufferLock {
 public:
  explicit CBufferLock(CSoundBuffer& buffer) : m_buffer(buffer) { m_buffer.EnterLock(); }
  ~CBufferLock() { m_buffer.LeaveLock(); }
  CBufferLock(const CBufferLock&) = delete;
  CBufferLock& operator=(const CBufferLock&) = delete;

 private:
  CSoundBuffer& m_buffer;
};

CSoundBuffer::CSoundBuffer() = default;

CSoundBuffer::~CSoundBuffer() {
  // A local is destroyed before the members, so LeaveLock still finds the lock and the list of
  // timers.
  CBufferLock lock(*this);
  Drop();
}

void CSoundBuffer::EnterLock() {
  m_lock.Enter();
  ++m_lockDepth;
}

// Kills are only collected under the lock and carried out by the outermost leave, after m_lock is
// free. If a kill has to wait for a running callback, that callback can then still get the lock it
// waits for; killing inside could block both for good.
void CSoundBuffer::LeaveLock() {
  std::vector<UINT> kills;
  if (--m_lockDepth == 0) kills.swap(m_timersToKill);
  m_lock.Leave();
  for (UINT id : kills) timeKillEvent(id);
}

void CSoundBuffer::KillRefillTimer() {
  UINT id = Disarm();
  if (id != 0) m_timersToKill.push_back(id);
}

// Back to the empty state, from which both creations start. Volume, mute and loop settings are
// left alone and apply to the next sound.
void CSoundBuffer::Drop() {
  CSoundManager::UnregisterBuffer(this);
  KillRefillTimer();
  if (m_lpDSB) {
    m_lpDSB->Stop();
    m_lpDSB->Release();
    m_lpDSB = nullptr;
  }
  m_Mp3.Close();
  m_ogg.Close();
  m_kind = kKindNone;
  m_writeOffset = 0;
  m_ringSize = 0;
  m_paused = 0;
  m_endCount = 0;
}

HRESULT CSoundBuffer::LockRegion(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2,
                                 LPDWORD bytes2) {
  HRESULT hr = m_lpDSB->Lock(offset, bytes, part1, bytes1, part2, bytes2, 0);
  if (hr == DSERR_BUFFERLOST) {
    m_lpDSB->Restore();
    hr = m_lpDSB->Lock(offset, bytes, part1, bytes1, part2, bytes2, 0);
  }
  return hr;
}

HRESULT CSoundBuffer::CreateBuffer(LPDIRECTSOUND device, const WAVEFORMATEX& format, DWORD bytes, DWORD flags,
                                   DWORD retryFlags) {
  if (!device) return DSERR_INVALIDPARAM;
  WAVEFORMATEX pcm = format;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = flags;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &pcm;
  HRESULT hr = device->CreateSoundBuffer(&desc, &m_lpDSB, nullptr);
  if (FAILED(hr)) {
    // Any failure leads to a second try with fewer controls. If that one succeeds, the buffer
    // plays but SetPan will fail on it.
    desc.dwFlags = retryFlags;
    hr = device->CreateSoundBuffer(&desc, &m_lpDSB, nullptr);
  }
  if (FAILED(hr)) m_lpDSB = nullptr;
  return hr;
}

int CSoundBuffer::CreateStaticSoundBuffer(LPDIRECTSOUND device, const BYTE* data, DWORD size) {
  CBufferLock lock(*this);
  Drop();
  CRiffWave wave;
  CAcm acm;
  COggVorbis ogg;
  enum { kPcm, kAcm, kOgg } source = kPcm;
  int riff = wave.Open(data, size);
  switch (riff) {
    case 2:
      Log(u8"CSoundBuffer::CreateStaticSoundBuffer : mmioOpenの失敗"_sj);
      return 2;
    case 3: {
      // Not a RIFF WAVE file: MP3 is tried first, then Ogg Vorbis. When both refuse, the caller
      // gets the code of the MP3 attempt.
      int mp3 = acm.Open(data, size);
      if (mp3 == 0) {
        source = kAcm;
      } else if (ogg.Open(data, size) == 0) {
        source = kOgg;
      } else {
        Log(u8"CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"_sj);
        return mp3;
      }
      break;
    }
    case 4:
      Log(u8"CSoundBuffer::CreateStaticSoundBuffer : fmtチャンクが指定できない"_sj);
      return 4;
    case 5:
      Log(u8"CSoundBuffer::CreateStaticSoundBuffer : データチャンクなさげ"_sj);
      return 5;
    default:
      if (wave.GetFormat()->wFormatTag != WAVE_FORMAT_PCM) {
        if (acm.OpenStream(wave.GetFormat(), wave.GetData(), wave.GetDataSize()) != 0) {
          Log(u8"CSoundBuffer::非対応のWAVE FORMAT"_sj);
          return 6;
        }
        source = kAcm;
      }
      break;
  }
  const WAVEFORMATEX* format = source == kAcm ? acm.GetDestinationFormat()
                               : source == kOgg ? ogg.GetFormat()
                                                : wave.GetFormat();
  DWORD length = source == kAcm ? acm.GetDestinationSize() : source == kOgg ? ogg.GetPcmSize() : wave.GetDataSize();
  // A sound longer than any DirectSound buffer is refused before its PCM is decoded.
  std::unique_ptr<BYTE[]> work;
  if (length <= DSBSIZE_MAX) work.reset(new (std::nothrow) BYTE[length + kWorkSlack]);
  if (!work) {
    Log(u8"CSoundBuffer::CreateStatocSoundBufferのCreateSoundBuffer()で失敗"_sj);
    return 7;
  }
  if (source == kAcm) {
    if (acm.Convert(work.get()) != 0) {
      Log(u8"CSoundBuffer::Acmでの変換に失敗"_sj);
      return 9;
    }
    // The size known beforehand sized the work memory; the buffer is made for what the conversion
    // really produced.
    length = acm.GetConvertedSize();
  } else if (source == kOgg) {
    // The answer is not needed: whatever cannot be decoded is zeroed by Read and plays as silence.
    ogg.Read(work.get(), length, 0);
  } else {
    std::memcpy(work.get(), wave.GetData(), length);
  }
  if (FAILED(CreateBuffer(device, *format, length, kStaticFlags, kStaticRetryFlags))) {
    Log(u8"CSoundBuffer::CreateStatocSoundBufferのCreateSoundBuffer()で失敗"_sj);
    return 7;
  }
  LPVOID part = nullptr;
  DWORD bytes = 0;
  if (FAILED(LockRegion(0, length, &part, &bytes, nullptr, nullptr))) {
    Log(u8"CSoundBuffer::CreateStaticSoundBufferのLock()に失敗"_sj);
    Drop();  // a half-built buffer must not look loaded
    return 8;
  }
  std::memcpy(part, work.get(), bytes);
  if (FAILED(m_lpDSB->Unlock(part, bytes, nullptr, 0))) {
    Log(u8"CSoundBuffer::CreateStaticSoundBufferのUnlock()に失敗"_sj);
    Drop();
    return 10;
  }
  m_kind = kKindStatic;
  return 0;
}

int CSoundBuffer::CreateStreamSoundBuffer(LPDIRECTSOUND device, const BYTE* data, DWORD size) {
  CBufferLock lock(*this);
  Drop();
  // MP3 is tried only when Ogg is refused, so at most one decoder is open, which FillData relies
  // on.
  if (m_ogg.OpenCopy(data, size) != 0 && m_Mp3.OpenCopy(data, size) != 0) {
    Log(u8"CSoundBuffer::CreateStreamSoundBuffer m_Mp3.Open error\n"_sj);
    return 1;
  }
  const WAVEFORMATEX* format = m_ogg.IsOpen() ? m_ogg.GetFormat() : m_Mp3.GetDestinationFormat();
  // One second of PCM: 176400 bytes for 16-bit stereo at 44100 Hz.
  m_ringSize = format->nAvgBytesPerSec;
  if (FAILED(CreateBuffer(device, *format, m_ringSize, kStreamFlags, kStreamRetryFlags))) {
    Log(u8"CSoundBuffer::CreateStreamSoundBufferのCreateSoundBuffer()で失敗"_sj);
    Drop();
    return 7;
  }
  // The first refill comes only 500 ms after the start, so the ring must be full before it plays.
  int r = FillRing(u8"CSoundBuffer::CreateStreamSoundBufferのLock()に失敗"_sj,
                   u8"CSoundBuffer::CreateSteramSoundBufferのUnlock()に失敗"_sj);
  if (r != 0) {
    Drop();
    return r;
  }
  m_kind = kKindStream;
  m_writeOffset = 0;
  return 0;
}

int CSoundBuffer::FillRing(const char* lockFailure, const char* unlockFailure) {
  LPVOID part1 = nullptr, part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  if (FAILED(LockRegion(0, m_ringSize, &part1, &bytes1, &part2, &bytes2))) {
    if (lockFailure) Log(lockFailure);
    return 8;
  }
  FillData(static_cast<BYTE*>(part1), bytes1, 0);
  if (part2) FillData(static_cast<BYTE*>(part2), bytes2, 0);
  if (FAILED(m_lpDSB->Unlock(part1, bytes1, part2, bytes2))) {
    if (unlockFailure) Log(unlockFailure);
    return 10;
  }
  return 0;
}

int CSoundBuffer::LoadFromFile(LPDIRECTSOUND device, const char* fileName) {
  CBufferLock lock(*this);
  if (!fileName) return 1;
  std::string name = fileName;  // the name may be our own, which the creation keeps
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD size = GetFileSize(file, nullptr);
  std::unique_ptr<BYTE[]> block;
  DWORD read = 0;
  bool ok = size != INVALID_FILE_SIZE && size <= 0x7FFFFFFFu;
  if (ok) block.reset(new (std::nothrow) BYTE[size ? size : 1]);
  ok = ok && block && ReadFile(file, block.get(), size, &read, nullptr) && read == size;
  CloseHandle(file);
  if (!ok || CreateStaticSoundBuffer(device, block.get(), size) != 0) return 1;
  // Remembered only after success, for Restore to build the buffer again from the same file.
  m_fileName = name;
  m_kind = kKindStatic;
  return 0;
}

int CSoundBuffer::Play(int loop) {
  CBufferLock lock(*this);
  if (!m_lpDSB) return 1;
  m_loop = loop;
  // A paused sound goes on from where its cursor stands; any other starts at 0, unless it is
  // playing already.
  if (m_paused) {
    m_paused = 0;
  } else {
    DWORD status = 0;
    m_lpDSB->GetStatus(&status);
    if (status & DSBSTATUS_PLAYING) return 2;
    m_lpDSB->SetCurrentPosition(0);
  }
  m_lpDSB->SetVolume(m_mute ? DSBVOLUME_MIN : m_volume);
  // A stream's ring always loops in DirectSound; whether the sound itself repeats is decided by
  // m_loop when data is decoded.
  HRESULT hr = m_lpDSB->Play(0, 0, (m_loop || m_kind == kKindStream) ? DSBPLAY_LOOPING : 0);
  if (hr == DSERR_BUFFERLOST) return Restore();
  // A paused stream keeps its timer, whose refills do nothing, so resuming finds one armed and
  // must not start a second.
  if (m_kind == kKindStream && GetTimerId() == 0) Set(kRefillPeriod, OnRefillTimer, reinterpret_cast<DWORD_PTR>(this));
  return 0;
}

int CSoundBuffer::Pause() {
  CBufferLock lock(*this);
  if (!m_lpDSB) return 1;
  DWORD status = 0;
  m_lpDSB->GetStatus(&status);
  if (!(status & DSBSTATUS_PLAYING)) return 1;
  m_paused = 1;
  m_lpDSB->Stop();
  return 0;
}

void CSoundBuffer::Stop() {
  CBufferLock lock(*this);
  if (!m_lpDSB) return;
  DWORD status = 0;
  m_lpDSB->GetStatus(&status);
  if (!(status & DSBSTATUS_PLAYING) && !m_paused) return;
  m_Mp3.Rewind();
  // The carry holds samples from before the seek, which Read would deliver first.
  m_ogg.ClearCarry();
  m_ogg.TimeSeek(0);
  m_writeOffset = 0;
  m_endCount = 0;
  KillRefillTimer();
  m_lpDSB->Stop();
  m_lpDSB->SetCurrentPosition(0);
  m_paused = 0;
  // The ring still holds the audio of the old position; it is filled from the beginning for the
  // next Play.
  if (m_kind == kKindStream) FillRing(nullptr, nullptr);
}

int CSoundBuffer::SetVolume(int volume) {
  if (volume > DSBVOLUME_MAX || volume < DSBVOLUME_MIN) return 1;
  CBufferLock lock(*this);
  m_volume = volume;
  if (m_mute || !m_lpDSB) return 0;
  return m_lpDSB->SetVolume(volume);
}

int CSoundBuffer::SetMute(int flag) {
  CBufferLock lock(*this);
  m_mute = flag;
  if (!m_lpDSB) return 0;
  return m_lpDSB->SetVolume(flag ? DSBVOLUME_MIN : m_volume);
}

int CSoundBuffer::SetPan(int pan) {
  CBufferLock lock(*this);
  if (!m_lpDSB) return 1;
  return m_lpDSB->SetPan(pan);
}

void CSoundBuffer::SetLoopStart(int milliseconds) {
  CBufferLock lock(*this);
  m_loopStart = milliseconds;
  m_ogg.SetLoopStart(milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds));
}

int CSoundBuffer::IsPlaying() {
  CBufferLock lock(*this);
  if (!m_lpDSB) return 0;
  DWORD status = 0;
  if (FAILED(m_lpDSB->GetStatus(&status))) return 0;
  return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

void CSoundBuffer::Release() {
  CBufferLock lock(*this);
  Drop();
}

int CSoundBuffer::Restore() {
  CBufferLock lock(*this);
  if (!m_lpDSB) return 1;
  DWORD status = 0;
  if (FAILED(m_lpDSB->GetStatus(&status))) return 2;
  if (!(status & DSBSTATUS_BUFFERLOST)) return 0;
  HRESULT hr = m_lpDSB->Restore();
  // Up to 99 waits of 10 ms follow the first try, about one second, all with the lock held.
  for (int tries = 1; hr == DSERR_BUFFERLOST && tries < kRestoreTries; ++tries) {
    Sleep(10);
    hr = m_lpDSB->Restore();
  }
  // Its contents are gone either way: the buffer is emptied, and one built from a file is
  // built again.
  KillRefillTimer();
  m_lpDSB->Release();
  // Cleared before the reload, whose Drop would otherwise release the buffer a second time.
  m_lpDSB = nullptr;
  int kind = m_kind;
  m_kind = kKindNone;
  if (kind == kKindStatic && !m_fileName.empty()) LoadFromFile(CSoundManager::GetDirectSound(), m_fileName.c_str());
  return FAILED(hr) ? 3 : 0;
}

int CSoundBuffer::ReadStream() {
  CBufferLock lock(*this);
  if (!m_lpDSB) {
    Log(u8"CSoundBuffer::ReadStream m_lpDSB がNULL"_sj);
    return 15;
  }
  if (m_paused) return 13;
  DWORD play = 0, write = 0;
  if (FAILED(m_lpDSB->GetCurrentPosition(&play, &write))) {
    Log(u8"CSoundBuffer::ReadStream GetCurrentPositionが変"_sj);
    play = write = 0;
  }
  // Both cursors at 0 count as not started yet, and so does a failed query; nothing is written
  // until a later refill.
  if (play == 0 && write == 0) return 16;
  // When the last region ended exactly at the end of the ring, the offset equals the ring size,
  // which is no valid position to lock.
  if (m_writeOffset == m_ringSize) m_writeOffset = 0;
  DWORD offset = m_writeOffset;
  // The region runs from the last write up to the play cursor. In a ring of 176400 with offset
  // 88200 and cursor 4410, it is 88200 + 4410 = 92610 bytes, wraps into two parts, and the next
  // offset is 180810 - 176400 = 4410. Equal positions mean the whole ring.
  DWORD length = play > offset ? play - offset : m_ringSize - offset + play;
  m_writeOffset = offset + length;
  if (m_writeOffset > m_ringSize) m_writeOffset -= m_ringSize;
  LPVOID part1 = nullptr, part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  HRESULT hr = LockRegion(offset, length, &part1, &bytes1, &part2, &bytes2);
  if (FAILED(hr)) {
    GetEngineLog().Print(u8"CSoundBuffer::ReadStreamのLock()に失敗 hr = %d offset %d size %d"_sj, static_cast<int>(hr),
                         static_cast<int>(offset), static_cast<int>(length));
    return 8;
  }
  // Only the first part's answer is returned: data that ends in the second part can be reported
  // only by the next refill.
  int r = FillData(static_cast<BYTE*>(part1), bytes1, m_loop);
  if (part2) FillData(static_cast<BYTE*>(part2), bytes2, m_loop);
  if (FAILED(m_lpDSB->Unlock(part1, bytes1, part2, bytes2))) {
    Log(u8"CSoundBuffer::ReadStreamのUnlock()に失敗"_sj);
    return 10;
  }
  return r;
}

int CSoundBuffer::FillData(BYTE* destination, DWORD length, int loop) {
  if (m_Mp3.IsStreamOpen()) return m_Mp3.CopyPcm(destination, length, loop);
  if (m_ogg.IsOpen()) return m_ogg.Read(destination, length, loop);
  return 0;
}

void CALLBACK CSoundBuffer::OnRefillTimer(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* self = reinterpret_cast<CSoundBuffer*>(user);
  CBufferLock lock(*self);
  // A timer killed or replaced since it was armed finds another id here and does nothing.
  if (self->GetTimerId() == 0 || self->GetTimerId() != timerId) return;
  self->Disarm();  // this one-shot timer has run
  if (self->ReadStream() == 99) {
    // The audio written before the end is still ahead of the cursor when 99 first comes. The count
    // goes to 1 and 2 on two refills, and the third, about a second or one lap later, stops the
    // sound.
    if (self->m_endCount > 1) {
      DWORD play = 0, write = 0;
      self->m_lpDSB->GetCurrentPosition(&play, &write);
      GetEngineLog().Print("CSoundBufferStream SILENCE!! but... a = %d b = %d", static_cast<int>(play),
                           static_cast<int>(write));
      self->Stop();
      return;
    }
    ++self->m_endCount;
  }
  // An emptied buffer has nothing left to refill.
  if (!self->m_lpDSB) return;
  // Armed only after the refill is done, so two refills never overlap.
  self->Set(kRefillPeriod, OnRefillTimer, user);
}
