#include "framework/sound/COggVorbis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/sound/CSectionLock.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"

namespace {

// Holes in a row that a read skips before it takes the data as ended.
constexpr int kHolesInARow = 8;

// One decoded sample as 16-bit PCM: scaled by 32768, rounded to the nearest integer (ties to
// even) and held at the 16-bit limits; a value too large for an int (or not a number) comes
// out as -32768, as the conversion of the processor does it.
inline int16_t ToSample(float value) {
  float scaled = value * 32768.f;
  if (!(scaled >= -2147483648.f && scaled < 2147483648.f)) return -32768;
  long rounded = std::lrint(scaled);
  return static_cast<int16_t>(rounded > 32767 ? 32767 : rounded < -32768 ? -32768 : rounded);
}

inline void StoreSample(BYTE* out, int16_t v) {
  out[0] = static_cast<BYTE>(static_cast<uint16_t>(v));
  out[1] = static_cast<BYTE>(static_cast<uint16_t>(v) >> 8);
}

// `frames` frames of the decoder's channel arrays as interleaved little-endian 16-bit PCM.
void ToPcm16(float* const* pcm, int channels, long frames, BYTE* out) {
  long j = 0;
#if defined(__SSE2__)
  if (channels == 2) {
    // Four frames at a time: the conversion rounds to nearest even, and the signed pack
    // holds the values at the 16-bit limits (the out-of-range marker -2^31 becomes -32768).
    const __m128 scale = _mm_set1_ps(32768.f);
    for (; j + 4 <= frames; j += 4) {
      __m128i l = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(pcm[0] + j), scale));
      __m128i r = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(pcm[1] + j), scale));
      __m128i packed = _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j * 4), packed);
    }
  }
#endif
  for (; j < frames; ++j) {
    for (int c = 0; c < channels; ++c) StoreSample(out + (j * channels + c) * 2, ToSample(pcm[c][j]));
  }
}

}  // namespace

COggVorbis::COggVorbis() = default;

COggVorbis::~COggVorbis() { Close(); }

size_t COggVorbis::fread_memory(void* destination, size_t size, size_t count, void* source) {
  auto* self = static_cast<COggVorbis*>(source);
  if (!self || size == 0 || count == 0 || self->m_position >= self->m_imageSize) return 0;
  size_t left = self->m_imageSize - self->m_position;
  size_t bytes = left / size < count ? left / size * size : size * count;
  std::memcpy(destination, self->m_image + self->m_position, bytes);
  self->m_position += static_cast<DWORD>(bytes);
  return bytes / size;
}

int COggVorbis::fseek_memory(void* source, ogg_int64_t offset, int origin) {
  auto* self = static_cast<COggVorbis*>(source);
  if (!self) return -1;
  // The low 32 bits of the offset, as a signed distance.
  int64_t distance = static_cast<int32_t>(static_cast<uint32_t>(offset));
  int64_t target;
  switch (origin) {
    case SEEK_SET:
      target = distance;
      break;
    case SEEK_CUR:
      target = static_cast<int64_t>(self->m_position) + distance;
      break;
    case SEEK_END:
      target = static_cast<int64_t>(self->m_imageSize) + distance;
      break;
    default:
      GetEngineLog().Print("%s", u8"COggVorbis::fseek_memoryで無効なorigin"_sj);
      self->m_position = 0;
      return 0;
  }
  if (target < 0 || target > 0xFFFFFFFFll) return -1;
  self->m_position = static_cast<DWORD>(target);
  return 0;
}

long COggVorbis::ftell_memory(void* source) {
  auto* self = static_cast<COggVorbis*>(source);
  return self ? static_cast<long>(self->m_position) : -1;
}

int COggVorbis::fclose_memory(void* source) { return source ? 0 : -1; }

int COggVorbis::OpenImage(const BYTE* data, DWORD size) {
  m_image = data;
  m_imageSize = size;
  m_position = 0;
  ov_callbacks callbacks{fread_memory, fseek_memory, fclose_memory, ftell_memory};
  if (ov_open_callbacks(this, &m_file, nullptr, 0, callbacks) < 0) {
    m_image = nullptr;
    m_imageSize = 0;
    m_ownedImage.reset();
    return -1;
  }
  vorbis_info* info = ov_info(&m_file, -1);
  ogg_int64_t samples = ov_pcm_total(&m_file, -1);
  if (!info || info->channels < 1 || info->channels > 255 || info->rate < 1 || info->rate > 0x7FFFFFFF / 1024 ||
      samples < 0) {
    ov_clear(&m_file);
    m_image = nullptr;
    m_imageSize = 0;
    m_ownedImage.reset();
    return -1;
  }
  m_format = WAVEFORMATEX{};
  m_format.wFormatTag = WAVE_FORMAT_PCM;
  m_format.nChannels = static_cast<WORD>(info->channels);
  m_format.nSamplesPerSec = static_cast<DWORD>(info->rate);
  m_format.wBitsPerSample = 16;
  m_format.nBlockAlign = static_cast<WORD>(2 * info->channels);
  m_format.nAvgBytesPerSec = m_format.nBlockAlign * m_format.nSamplesPerSec;
  m_format.cbSize = 18;
  // A length past 4 GB of PCM cannot be held in the count; such a sound can only stream.
  uint64_t bytes = static_cast<uint64_t>(samples) * m_format.nBlockAlign;
  m_pcmSize = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
  m_open = 1;
  return 0;
}

int COggVorbis::Open(const BYTE* data, DWORD size) {
  CSectionLock lock(m_lock);
  if (!data) return 1;
  if (size < 4 || std::memcmp(data, "OggS", 4) != 0) return 2;
  Close();
  return OpenImage(data, size) == 0 ? 0 : 3;
}

int COggVorbis::OpenCopy(const BYTE* data, DWORD size) {
  CSectionLock lock(m_lock);
  if (!data) return 1;
  if (size < 4 || std::memcmp(data, "OggS", 4) != 0) return 2;
  Close();
  m_ownedImage.reset(new (std::nothrow) BYTE[size]);
  if (!m_ownedImage) return 1;
  std::memcpy(m_ownedImage.get(), data, size);
  return OpenImage(m_ownedImage.get(), size) == 0 ? 0 : 1;
}

int COggVorbis::Read(BYTE* destination, DWORD size, int loop) {
  CSectionLock lock(m_lock);
  if (!m_open) {
    std::memset(destination, 0, size);
    return 99;
  }
  if (m_carryCount >= size) {
    std::memcpy(destination, m_carry, size);
    std::memmove(m_carry, m_carry + size, m_carryCount - size);
    m_carryCount -= size;
    return 0;
  }
  std::memcpy(destination, m_carry, m_carryCount);
  DWORD filled = m_carryCount;
  m_carryCount = 0;
  int holes = 0;
  // A second end met with no sample since the first (a sound without samples, or a loop start
  // at or past its end) is the end of the data, or the seek would repeat for ever.
  bool endWithoutSamples = false;
  const int channels = m_format.nChannels;
  const DWORD frameBytes = 2 * static_cast<DWORD>(channels);
  while (filled < size) {
    const DWORD wanted = size - filled;
    // One decoding step gives at most kCarrySize bytes, as much as fits in the carry.
    const DWORD frames = kCarrySize / frameBytes;
    float** pcm = nullptr;
    int section = 0;
    long n = ov_read_float(&m_file, &pcm, static_cast<int>(frames), &section);
    if (n == OV_HOLE && ++holes < kHolesInARow) continue;
    // The buffer plays the layout of the first link: a later link of another channel count
    // (a chained file) cannot be played in it and ends the sound like damaged data.
    vorbis_info* info = n > 0 ? ov_info(&m_file, -1) : nullptr;
    if (n > 0 && (!info || info->channels != channels)) n = OV_EBADLINK;
    if (n > 0) {
      holes = 0;
      endWithoutSamples = false;
      DWORD got = static_cast<DWORD>(n) * frameBytes;
      // A step that fits is converted straight into the destination; only the step that
      // overfills it goes through a scratch copy, its rest kept in the carry.
      if (got <= wanted) {
        ToPcm16(pcm, channels, n, destination + filled);
        filled += got;
        continue;
      }
      BYTE scratch[kCarrySize];
      ToPcm16(pcm, channels, n, scratch);
      std::memcpy(destination + filled, scratch, wanted);
      m_carryCount = got - wanted;
      std::memcpy(m_carry, scratch + wanted, m_carryCount);
      return 1;
    }
    // The end of the data, or damaged data taken as its end.
    holes = 0;
    if (!endWithoutSamples && (loop == 1 || m_loopStart != 0)) {
      endWithoutSamples = true;
      if (m_open && Restart(loop == 1 ? 0 : m_loopStart) == 0) continue;
    }
    std::memset(destination + filled, 0, size - filled);
    return 99;
  }
  return 1;
}

void COggVorbis::TimeSeek(DWORD milliseconds) {
  CSectionLock lock(m_lock);
  if (m_open) Restart(milliseconds);
}

int COggVorbis::Restart(DWORD milliseconds) {
  const BYTE* image = m_image;
  DWORD imageSize = m_imageSize;
  ov_clear(&m_file);
  m_file = OggVorbis_File{};
  m_position = 0;
  ov_callbacks callbacks{fread_memory, fseek_memory, fclose_memory, ftell_memory};
  if (!image || ov_open_callbacks(this, &m_file, nullptr, 0, callbacks) < 0) {
    // Nothing is left to clear; closing must not clear the decoder again.
    m_file = OggVorbis_File{};
    m_open = 0;
    m_ownedImage.reset();
    m_image = nullptr;
    m_imageSize = 0;
    m_pcmSize = 0;
    return -1;
  }
  m_image = image;
  m_imageSize = imageSize;
  uint64_t skip = static_cast<uint64_t>(milliseconds) * m_format.nSamplesPerSec / 1000 * m_format.nBlockAlign;
  // Decoded and dropped, without the conversion to PCM.
  const uint64_t frameBytes = m_format.nBlockAlign ? m_format.nBlockAlign : 1;
  int holes = 0;
  while (skip >= frameBytes) {
    float** pcm = nullptr;
    int section = 0;
    long n = ov_read_float(&m_file, &pcm, static_cast<int>(std::min<uint64_t>(skip / frameBytes, kCarrySize)),
                           &section);
    if (n == OV_HOLE && ++holes < kHolesInARow) continue;
    if (n <= 0) break;
    holes = 0;
    skip -= std::min<uint64_t>(skip, static_cast<uint64_t>(n) * frameBytes);
  }
  return 0;
}

void COggVorbis::ClearCarry() {
  CSectionLock lock(m_lock);
  std::memset(m_carry, 0, sizeof(m_carry));
  m_carryCount = 0;
}

void COggVorbis::SetLoopStart(DWORD milliseconds) {
  CSectionLock lock(m_lock);
  m_loopStart = milliseconds;
}

void COggVorbis::Close() {
  CSectionLock lock(m_lock);
  if (!m_open) return;
  ov_clear(&m_file);
  m_file = OggVorbis_File{};
  m_ownedImage.reset();
  m_image = nullptr;
  m_imageSize = 0;
  m_position = 0;
  m_pcmSize = 0;
  m_open = 0;
  m_format = WAVEFORMATEX{};
  std::memset(m_carry, 0, sizeof(m_carry));
  m_carryCount = 0;
  m_loopStart = 0;
}
