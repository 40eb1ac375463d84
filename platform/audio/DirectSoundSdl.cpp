// DirectSound over SDL audio: one output device at 44.1 kHz, 16-bit stereo, and a software
// mixer in the SDL audio callback (or, in the test mode, one that runs from the virtual clock).
// Every buffer's state is guarded by its device's mutex, which the mixer holds while it mixes.
// Other sources (a movie's audio) are mixed after the buffers.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/base/TestModeReset.h"
#include "platform/audio/AudioInternal.h"
#include "platform/audio/DirectSound.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/mm/Time.h"

namespace {

constexpr DWORD kOutputRate = platform::internal::kMixerRate;
// A buffer at the output rate steps one source frame per output frame (32.32 fixed point).
constexpr uint64_t kUnitStep = uint64_t{1} << 32;
// The most frames mixed in one pass, and the size of the SDL callback's buffer: 1024 frames are
// about 23 ms.
constexpr size_t kChunkFrames = 1024;
// Ten minutes of test-mode output at most.
constexpr size_t kCaptureLimit = static_cast<size_t>(kOutputRate) * 2 * 600;
constexpr DWORD kWriteLeadMs = 10;

class SoundBuffer;
struct DeviceState;
// Declared ahead because DeviceGuard calls it, while its body needs the complete SoundBuffer.
void MixToClock(DeviceState& d);

// Shared by the DirectSound object and its buffers, so it lives until the last of them is
// released. `lock` guards the buffers and sources as well as the mixing state.
struct DeviceState {
  std::mutex lock;
  // Not owned: a buffer takes itself off the list in Release before it is deleted. Primary buffers
  // are never listed.
  std::vector<SoundBuffer*> buffers;  // live secondary buffers, in creation order
  std::vector<std::shared_ptr<platform::internal::MixerSource>> sources;
  bool testMode = false;
  // Stays 0 in the test mode, which opens no SDL device.
  SDL_AudioDeviceID sdlDevice = 0;
  std::vector<float> mix;  // one chunk of interleaved stereo
  // Test mode: the virtual time already mixed, and what was output.
  DWORD lastClock = 0;
  // A 64-bit sum of the clock's steps, so it goes on growing when the 32-bit clock wraps.
  uint64_t elapsedMs = 0;
  uint64_t mixedFrames = 0;
  std::deque<int16_t> capture;
  // How many of the next Restore calls on lost buffers fail, counted over all buffers together.
  int failingRestores = 0;
};

// Guards g_device and g_testDevicePresent. The code here lets go of it before it takes a device's
// own mutex.
std::mutex g_deviceLock;
std::shared_ptr<DeviceState> g_device;  // the open device, if any
bool g_testDevicePresent = true;

float Gain(LONG centibels) { return platform::internal::VolumeGain(centibels); }

// Holds the device's mutex; in the test mode the mixer first catches up with the virtual clock,
// so that the call takes effect at the virtual time it is made.
class DeviceGuard {
 public:
  // The mutex is taken before the body runs, as MixToClock requires. It is not recursive, so a
  // method holding a guard must not call another that makes one.
  explicit DeviceGuard(DeviceState& d) : m_guard(d.lock) {
    if (d.testMode) MixToClock(d);
  }

 private:
  std::lock_guard<std::mutex> m_guard;
};

// The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a block of 4
// and 176400 bytes per second. Later code relies on this, since it divides by nBlockAlign and uses
// it to step through the data.
bool ValidPcm(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
         f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
         f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

class SoundBuffer : public IDirectSoundBuffer {
 public:
  SoundBuffer(std::shared_ptr<DeviceState> device, DWORD flags) : m_device(std::move(device)), m_flags(flags) {}

  // Must succeed before the buffer is listed for mixing. The caller has checked the format and
  // that at least one frame fits.
  bool InitSecondary(const WAVEFORMATEX& format, DWORD bytes) {
    m_format = format;
    m_format.cbSize = 0;
    // The trailing parentheses zero the memory. For 16-bit data that is silence; in 8-bit data
    // silence is 128, so the caller has to fill the buffer in.
    m_data = std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[bytes]());
    if (!m_data) return false;
    m_size = bytes;
    // Bytes left over after the last whole frame are never played.
    m_frames = bytes / format.nBlockAlign;
    // The source frames per output frame, in 32.32 fixed point.
    m_step = (static_cast<uint64_t>(format.nSamplesPerSec) << 32) / kOutputRate;
    return true;
  }

  bool IsPrimary() const { return (m_flags & DSBCAPS_PRIMARYBUFFER) != 0; }

  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override {
    DeviceGuard guard(*m_device);
    if (IsPrimary()) {
      if (playCursor) *playCursor = 0;
      if (writeCursor) *writeCursor = 0;
      return DS_OK;
    }
    if (playCursor) *playCursor = PlayCursor();
    if (writeCursor) *writeCursor = WriteCursor();
    return DS_OK;
  }

  // A lost buffer reports only that. m_looping keeps its value after a stop, so it is reported
  // only together with playing.
  HRESULT GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    DWORD s = 0;
    if (m_lost) {
      s |= DSBSTATUS_BUFFERLOST;
    } else if (m_playing) {
      s |= DSBSTATUS_PLAYING;
      if (m_looping) s |= DSBSTATUS_LOOPING;
    }
    *status = s;
    return DS_OK;
  }

  // The format is only stored: the mixer does not look at the primary buffer.
  HRESULT SetFormat(LPCWAVEFORMATEX format) override {
    if (!IsPrimary()) return DSERR_INVALIDCALL;
    if (!format || !ValidPcm(*format)) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    m_format = *format;
    return DS_OK;
  }

  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
               DWORD flags) override {
    if (IsPrimary()) return DSERR_INVALIDCALL;
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    if (m_lost) return DSERR_BUFFERLOST;
    // The two flags replace the caller's values: one the offset, the other the length. With both,
    // the whole buffer is handed out starting at the write cursor.
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = WriteCursor();
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = m_size;
    if (offset >= m_size || bytes == 0 || bytes > m_size) return DSERR_INVALIDPARAM;
    // In a buffer of 1000 bytes, 300 bytes from offset 900 give 100 bytes at the end and 200 at
    // the start. A caller that passes no second part gets only the first, and `bytes1` tells how
    // much that is.
    DWORD first = std::min(bytes, m_size - offset);
    *part1 = m_data.get() + offset;
    *bytes1 = first;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
    if (first < bytes && part2 && bytes2) {
      *part2 = m_data.get();
      *bytes2 = bytes - first;
    }
    return DS_OK;
  }

  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
    if (reserved != 0) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    if (m_lost) return DSERR_BUFFERLOST;
    if (IsPrimary()) return DS_OK;
    // The position is left alone, so Play resumes after a Stop, and on a buffer already playing it
    // only changes the looping.
    m_playing = true;
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD position) override {
    if (IsPrimary()) return DSERR_INVALIDCALL;
    DeviceGuard guard(*m_device);
    if (position >= m_size) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame: byte 7 with 4-byte frames becomes frame 1. The fraction
    // becomes zero, which the fast path in MixInto depends on.
    m_position = static_cast<uint64_t>(position / m_format.nBlockAlign) << 32;
    return DS_OK;
  }

  HRESULT SetVolume(LONG volume) override {
    // m_flags is fixed at creation, so it can be read without the lock. A volume out of range is
    // refused, not clamped.
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    m_volume = volume;
    UpdateGains();
    return DS_OK;
  }

  HRESULT SetPan(LONG pan) override {
    if (!(m_flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    m_pan = pan;
    UpdateGains();
    return DS_OK;
  }

  HRESULT Stop() override {
    DeviceGuard guard(*m_device);
    m_playing = false;
    return DS_OK;
  }

  // There is nothing to copy back, since Lock gave out the buffer's own memory; the parts are only
  // checked to lie inside it.
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override {
    if (IsPrimary()) return DSERR_INVALIDCALL;
    uintptr_t begin = reinterpret_cast<uintptr_t>(m_data.get());
    uintptr_t end = begin + m_size;
    auto inside = [&](LPVOID p, DWORD n) {
      uintptr_t b = reinterpret_cast<uintptr_t>(p);
      // Compares against the room left instead of adding `n` to `b`, which could overflow. A null
      // part is accepted only with a length of 0.
      return !p ? n == 0 : (b >= begin && b <= end && n <= end - b);
    };
    if (!part1 || !inside(part1, bytes1) || !inside(part2, bytes2)) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    return DS_OK;
  }

  HRESULT Restore() override {
    DeviceGuard guard(*m_device);
    // Restoring clears only the lost mark. The position and contents stay, but MarkLost ended the
    // playback, so the caller has to call Play again.
    if (!m_lost) return DS_OK;
    if (m_device->failingRestores > 0) {
      --m_device->failingRestores;
      return DSERR_BUFFERLOST;
    }
    m_lost = false;
    return DS_OK;
  }

  // There is no reference count: a single Release destroys the buffer.
  ULONG Release() override {
    {
      DeviceGuard guard(*m_device);
      auto& list = m_device->buffers;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    delete this;
    return 0;
  }

  // Called with the device's mutex held.
  void MarkLost() {
    m_lost = true;
    m_playing = false;
  }

  // Adds `frames` output frames of this buffer into `mix` (interleaved stereo); called with the
  // device's mutex held.
  void MixInto(float* mix, size_t frames) {
    if (!m_playing || m_lost || m_frames == 0) return;
    // A silent buffer still moves on, so its cursors advance and a buffer that does not loop still
    // ends on time.
    if (m_gainLeft == 0.0f && m_gainRight == 0.0f) {
      Advance(frames);
      return;
    }
    // The fast path needs whole frames throughout: a step of exactly one and no fraction left in
    // the position.
    if (m_step == kUnitStep && static_cast<uint32_t>(m_position) == 0 && m_format.wBitsPerSample == 16) {
      MixAtOutputRate(mix, frames);
      return;
    }
    const uint64_t end = static_cast<uint64_t>(m_frames) << 32;
    for (size_t i = 0; i < frames; ++i) {
      uint32_t index = static_cast<uint32_t>(m_position >> 32);
      float left, right;
      Sample(index, &left, &right);
      uint32_t fraction = static_cast<uint32_t>(m_position);
      // Interpolates linearly towards the next frame. At 22050 Hz the output is frame 0, the mean
      // of frames 0 and 1, frame 1, and so on.
      if (fraction != 0) {
        uint32_t next = index + 1;
        // After the last frame comes the first one when looping; otherwise the last is held.
        if (next >= m_frames) next = m_looping ? 0 : index;
        float nextLeft, nextRight;
        Sample(next, &nextLeft, &nextRight);
        float t = static_cast<float>(fraction) * (1.0f / 4294967296.0f);
        left += (nextLeft - left) * t;
        right += (nextRight - right) * t;
      }
      mix[2 * i] += left * m_gainLeft;
      mix[2 * i + 1] += right * m_gainRight;
      m_position += m_step;
      if (m_position >= end) {
        if (!m_looping) {
          m_playing = false;
          m_position = 0;
          return;
        }
        // Subtracting keeps the fraction, so a loop does not shift the pitch or timing at the
        // seam.
        m_position -= end;
      }
    }
  }

 private:
  DWORD PlayCursor() const { return static_cast<DWORD>(m_position >> 32) * m_format.nBlockAlign; }

  DWORD WriteCursor() const {
    DWORD play = PlayCursor();
    if (!m_playing) return play;
    // Dividing and multiplying by the block size rounds down to whole frames: 22050 Hz mono 16-bit
    // gives 441 bytes for 10 ms, rounded to 440.
    DWORD lead = m_format.nAvgBytesPerSec * kWriteLeadMs / 1000 / m_format.nBlockAlign * m_format.nBlockAlign;
    return static_cast<DWORD>((static_cast<uint64_t>(play) + lead) % m_size);
  }

  void Advance(size_t frames) {
    const uint64_t end = static_cast<uint64_t>(m_frames) << 32;
    uint64_t moved = m_position + m_step * frames;
    if (moved < end) {
      m_position = moved;
    } else if (m_looping) {
      // A short loop may go round several times in one chunk, hence the remainder instead of one
      // subtraction.
      m_position = moved % end;
    } else {
      m_playing = false;
      m_position = 0;
    }
  }

  // The common case of MixInto: 16-bit frames at the output rate, so that every output frame
  // is one source frame with nothing to interpolate. The same sums as the general loop, in
  // runs up to the buffer's end.
  void MixAtOutputRate(float* mix, size_t frames) {
    const uint64_t end = static_cast<uint64_t>(m_frames) << 32;
    const bool stereo = m_format.nChannels == 2;
    size_t i = 0;
    while (i < frames) {
      const uint32_t index = static_cast<uint32_t>(m_position >> 32);
      // Each run stops at the buffer's end: a looping buffer of 500 frames fills 1024 output
      // frames in runs of 500, 500 and 24.
      const size_t run = std::min<size_t>(frames - i, m_frames - index);
      const BYTE* p = m_data.get() + static_cast<size_t>(index) * m_format.nBlockAlign;
      float* out = mix + 2 * i;
      for (size_t k = 0; k < run; ++k) {
        const BYTE* f = p + k * m_format.nBlockAlign;
        const float left = static_cast<int16_t>(f[0] | (f[1] << 8));
        const float right = stereo ? static_cast<int16_t>(f[2] | (f[3] << 8)) : left;
        out[2 * k] += left * m_gainLeft;
        out[2 * k + 1] += right * m_gainRight;
      }
      i += run;
      m_position += static_cast<uint64_t>(run) << 32;
      if (m_position >= end) {
        if (!m_looping) {
          m_playing = false;
          m_position = 0;
          return;
        }
        m_position -= end;
      }
    }
  }

  // Reads one frame as 16-bit sample units. A mono sample goes to both sides, and 8-bit data is
  // unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
  void Sample(uint32_t index, float* left, float* right) const {
    const BYTE* p = m_data.get() + static_cast<size_t>(index) * m_format.nBlockAlign;
    if (m_format.wBitsPerSample == 16) {
      int16_t l = static_cast<int16_t>(p[0] | (p[1] << 8));
      int16_t r = m_format.nChannels == 2 ? static_cast<int16_t>(p[2] | (p[3] << 8)) : l;
      *left = l;
      *right = r;
    } else {
      int l = (p[0] - 128) * 256;
      int r = m_format.nChannels == 2 ? (p[1] - 128) * 256 : l;
      *left = static_cast<float>(l);
      *right = static_cast<float>(r);
    }
  }

  // A positive pan cuts the left side and a negative one the right. Volume -1000 with pan 2000
  // gives the left side -3000, a gain of about 0.032, and the right -1000, about 0.316.
  void UpdateGains() {
    LONG leftCut = m_pan > 0 ? m_pan : 0;
    LONG rightCut = m_pan < 0 ? -m_pan : 0;
    m_gainLeft = Gain(m_volume - leftCut);
    m_gainRight = Gain(m_volume - rightCut);
  }

  std::shared_ptr<DeviceState> m_device;
  DWORD m_flags;
  WAVEFORMATEX m_format{};
  std::unique_ptr<BYTE[]> m_data;
  DWORD m_size = 0;
  DWORD m_frames = 0;
  uint64_t m_step = 0;
  uint64_t m_position = 0;  // in source frames, 32.32 fixed point
  bool m_playing = false;
  bool m_looping = false;
  bool m_lost = false;
  LONG m_volume = 0;
  LONG m_pan = 0;
  float m_gainLeft = 1.0f;
  float m_gainRight = 1.0f;
};

// Mixes `frames` frames of every playing buffer into `out`; the device's mutex is held.
void MixFrames(DeviceState& d, int16_t* out, size_t frames) {
  while (frames > 0) {
    size_t n = std::min(frames, kChunkFrames);
    // The sum is kept in float and limited only at the end, so loud sounds that cancel each other
    // out are not clipped on the way; 30000 + 30000 comes out as 32767.
    d.mix.assign(n * 2, 0.0f);
    for (SoundBuffer* b : d.buffers) b->MixInto(d.mix.data(), n);
    for (const auto& source : d.sources) source->MixInto(d.mix.data(), n);
    for (size_t i = 0; i < n * 2; ++i) {
      float v = std::nearbyint(d.mix[i]);
      out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    out += n * 2;
    frames -= n;
  }
}

void SdlCallback(void* user, Uint8* stream, int length) {
  DeviceState& d = *static_cast<DeviceState*>(user);
  std::lock_guard<std::mutex> guard(d.lock);
  // A frame is two 16-bit samples, 4 bytes, so 4096 bytes are 1024 frames.
  MixFrames(d, reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

// The test-mode mixer: catches up with the virtual clock; the device's mutex is held.
void MixToClock(DeviceState& d) {
  DWORD now = timeGetTime();
  // Unsigned subtraction gives the right step even when the clock wraps: from 0xFFFFFFFB to 5 is
  // 10 ms.
  DWORD delta = now - d.lastClock;
  d.lastClock = now;
  if (delta > 0x80000000u) return;  // the test set the clock back: nothing to mix
  d.elapsedMs += delta;
  // The target comes from the total time, so rounding never adds up: ten steps of 1 ms give 441
  // frames in all, where 44 for each step would give 440.
  uint64_t target = d.elapsedMs * kOutputRate / 1000;
  if (target <= d.mixedFrames) return;
  size_t frames = static_cast<size_t>(target - d.mixedFrames);
  d.mixedFrames = target;
  std::vector<int16_t> out(frames * 2);
  MixFrames(d, out.data(), frames);
  d.capture.insert(d.capture.end(), out.begin(), out.end());
  // Drops the oldest samples. The limit is even, so the capture still starts with a left sample.
  if (d.capture.size() > kCaptureLimit) d.capture.erase(d.capture.begin(), d.capture.end() - kCaptureLimit);
}

class DirectSound : public IDirectSound {
 public:
  explicit DirectSound(std::shared_ptr<DeviceState> device) : m_device(std::move(device)) {}

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) override {
    if (!desc || !out || outer || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
      // A primary buffer has no data to play, so it is not added to the mixer's list.
      if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
      *out = new SoundBuffer(m_device, desc->dwFlags);
      return DS_OK;
    }
    if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    if (!ValidPcm(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
        desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign) {
      return DSERR_INVALIDPARAM;
    }
    auto* buffer = new SoundBuffer(m_device, desc->dwFlags);
    if (!buffer->InitSecondary(*desc->lpwfxFormat, desc->dwBufferBytes)) {
      delete buffer;
      return DSERR_OUTOFMEMORY;
    }
    // The buffer is allocated and set up before the lock is taken, so the mixer does not wait for
    // that and only sees finished buffers.
    std::lock_guard<std::mutex> guard(m_device->lock);
    if (m_device->testMode) MixToClock(*m_device);
    m_device->buffers.push_back(buffer);
    *out = buffer;
    return DS_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    return DS_OK;
  }

  ULONG Release() override {
    // No lock may be held here: closing waits for the callback, and the callback needs the
    // device's mutex, so holding it would deadlock.
    if (m_device->sdlDevice != 0) {
      SDL_CloseAudioDevice(m_device->sdlDevice);  // waits for a running callback
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      m_device->sdlDevice = 0;
    }
    {
      std::lock_guard<std::mutex> guard(g_deviceLock);
      // Frees the slot for the next DirectSoundCreate. Buffers not yet released keep the state
      // alive through their own references.
      if (g_device == m_device) g_device.reset();
    }
    {
      std::lock_guard<std::mutex> guard(m_device->lock);
      for (const auto& source : m_device->sources) source->Detached();
      m_device->sources.clear();
    }
    delete this;
    return 0;
  }

 private:
  std::shared_ptr<DeviceState> m_device;
};

// Returns a reference of its own, so the state stays valid for the caller even if the device is
// released meanwhile.
std::shared_ptr<DeviceState> OpenDevice() {
  std::lock_guard<std::mutex> guard(g_deviceLock);
  return g_device;
}

// The test-mode device, with its mutex held for `action`.
template <typename Action>
void WithTestDevice(Action action) {
  // Does nothing without a test-mode device. The clock is not caught up here: an action that needs
  // that calls MixToClock itself, and must not use a DeviceGuard, since the mutex is already held.
  std::shared_ptr<DeviceState> device = OpenDevice();
  if (!device || !device->testMode) return;
  std::lock_guard<std::mutex> guard(device->lock);
  action(*device);
}

}  // namespace

HRESULT DirectSoundCreate(LPCGUID deviceGuid, LPDIRECTSOUND* out, LPUNKNOWN outer) {
  if (!out || outer) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (deviceGuid) return DSERR_NODRIVER;
  std::lock_guard<std::mutex> guard(g_deviceLock);
  if (g_device) return DSERR_ALLOCATED;
  auto device = std::make_shared<DeviceState>();
  if (platform::test::IsEnabled()) {
    if (!g_testDevicePresent) return DSERR_NODRIVER;
    device->testMode = true;
    // Mixing starts at the moment of opening: opened at 5000 ms, the device has 441 frames to mix
    // at 5010 ms.
    device->lastClock = timeGetTime();
  } else {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kChunkFrames;
    want.callback = SdlCallback;
    // A plain pointer, valid because the DirectSound object keeps its reference until it has
    // closed the SDL device.
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // The last 0 allows no changes to the format, so SDL converts where the hardware differs and
    // the callback can count on 16-bit stereo at 44.1 kHz.
    device->sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->sdlDevice == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return DSERR_NODRIVER;
    }
    // SDL opens a device paused; the callbacks start only now.
    SDL_PauseAudioDevice(device->sdlDevice, 0);
  }
  // Set only after all that can be refused has succeeded, so a failed call leaves the slot free
  // for another try.
  g_device = device;
  *out = new DirectSound(device);
  return DS_OK;
}

namespace platform::internal {

void MixAudioToClock() {
  WithTestDevice([](DeviceState& d) { MixToClock(d); });
}

bool AttachMixerSource(std::shared_ptr<MixerSource> source, bool* testMode) {
  if (testMode) *testMode = false;
  std::shared_ptr<DeviceState> device = OpenDevice();
  if (!device || !source) return false;
  // The guard catches up before the source is added, so the source is not mixed into time already
  // past.
  DeviceGuard guard(*device);
  device->sources.push_back(std::move(source));
  if (testMode) *testMode = device->testMode;
  return true;
}

void DetachMixerSource(const MixerSource* source) {
  std::shared_ptr<DeviceState> device = OpenDevice();
  if (!device) return;
  // Kept alive past the mutex, so that the source is never destroyed inside the mixer.
  std::shared_ptr<MixerSource> detached;
  // Declared after `detached`, so it is destroyed first and the mutex is free when the source's
  // reference goes.
  DeviceGuard guard(*device);
  auto& list = device->sources;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == source) {
      detached = std::move(*it);
      list.erase(it);
      break;
    }
  }
}

}  // namespace platform::internal

namespace platform::internal {

void ResetTestAudio() {
  {
    std::lock_guard<std::mutex> guard(g_deviceLock);
    g_testDevicePresent = true;
  }
  // Not mixed up to the clock first: what a reset drops nobody reads.
  WithTestDevice([](DeviceState& d) {
    d.capture.clear();
    d.failingRestores = 0;
  });
}

}  // namespace platform::internal

namespace platform::test {

// Takes effect at the next DirectSoundCreate in the test mode; a device already open goes on.
void SetAudioDevicePresent(bool present) {
  std::lock_guard<std::mutex> guard(g_deviceLock);
  g_testDevicePresent = present;
}

std::vector<int16_t> TakeAudioOutput() {
  std::vector<int16_t> out;
  WithTestDevice([&](DeviceState& d) {
    // Catches up first, so the result reaches the present virtual time: 10 ms after opening it
    // holds 882 values, 441 for each side. A second call without moving the clock returns nothing.
    MixToClock(d);
    out.assign(d.capture.begin(), d.capture.end());
    d.capture.clear();
  });
  return out;
}

void LoseSoundBuffers(int failingRestores) {
  WithTestDevice([&](DeviceState& d) {
    // Sound due before the loss is still mixed; from here on the lost buffers are left out until
    // they are restored and played again.
    MixToClock(d);
    for (SoundBuffer* b : d.buffers) b->MarkLost();
    // With 2, the next two Restore calls on lost buffers fail, whichever buffers they are for, and
    // the third succeeds.
    d.failingRestores = failingRestores;
  });
}

}  // namespace platform::test
