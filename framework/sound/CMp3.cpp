/*
 * Streams compressed audio as PCM. Open recognises a RIFF WAVE or raw MP3 file, records the source
 * range and block size and opens the conversion stream; OpenCopy does this on a private copy and
 * fills the decode-ahead buffer. CopyPcm takes PCM from the front of that buffer and calls Decode
 * to top it up from m_sourcePosition. The methods share this state under m_lock and call each
 * other while holding it, so the lock has to be recursive.
 */
#include "framework/sound/CMp3.h"

#include <cstring>
#include <new>

#include "framework/sound/CRiffWave.h"
#include "framework/sound/CSectionLock.h"
#include "framework/util/CLogFile.h"
#include "platform/base/Cp932.h"
#include "platform/base/Debug.h"

namespace {

// A source block must give PCM by itself; a format whose blocks are tiny (MP3 inside a RIFF
// WAVE has a block align of 1) is converted in blocks of at least this many bytes.
constexpr DWORD kSmallBlock = 256;
constexpr DWORD kLeastBlock = 4096;

}  // namespace

CMp3::CMp3() = default;

CMp3::~CMp3() { Close(); }

int CMp3::Open(const BYTE* data, DWORD size) {
  CSectionLock lock(m_lock);
  CRiffWave wave;
  int riff = wave.Open(data, size);
  if (riff == 0) {
    const WAVEFORMATEX* format = wave.GetFormat();
    DWORD block = format->nBlockAlign;
    if (block == 0) return 4;
    // Rounds kLeastBlock up to a multiple of the block align, so no block is cut: 1 gives 4096,
    // 144 gives 29 * 144 = 4176. The zero check above also guards this division.
    if (block < kSmallBlock) block = (kLeastBlock + block - 1) / block * block;
    m_source = wave.GetData();
    m_sourceSize = wave.GetDataSize();
    m_sourceBlock = block;
    return OpenStream(format, m_source, block);
  }
  // 3 means the data is not a RIFF WAVE and may be a raw MP3; other codes go to the caller.
  if (riff != 3) return riff;
  Mp3Layout layout{};
  if (ReadMp3(data, size, &layout) != 0) return 1;
  m_mp3Format = layout.format;
  m_source = data + layout.sourceOffset;
  m_sourceSize = layout.sourceLength;
  // Ten frames per block: 4170 bytes for a frame of 417.
  m_sourceBlock = 10u * layout.format.nBlockSize;
  return OpenStream(&m_mp3Format.wfx, m_source, m_sourceBlock - 4);
}

int CMp3::OpenCopy(const BYTE* data, DWORD size) {
  CSectionLock lock(m_lock);
  // Frees the former copy, so `data` must not point into it.
  Close();
  if (!data || size == 0) return 1;
  m_copy.reset(new (std::nothrow) BYTE[size]);
  if (!m_copy) {
    OutputDebugStringA(u8"CSoundBuffer:CreateStreamSoundBuffer メモリたりまへん\n"_sj);
    return 1;
  }
  std::memcpy(m_copy.get(), data, size);
  // Open leaves m_source pointing into m_copy, which therefore has to live until Close.
  int r = Open(m_copy.get(), size);
  if (r != 0) {
    Close();
    return r;
  }
  // Room for 32 source blocks of PCM: 32 * 50688 = 1622016 bytes when a block announces 50688.
  uint64_t capacity = 32ull * GetDestinationSize();
  if (m_sourceSize < capacity) {
    if (!m_shortLogged) {
      GetEngineLog().Print("CMp3::OpenCopy: %u bytes are shorter than the decode-ahead capacity %llu: not streamed",
                           static_cast<unsigned>(m_sourceSize), static_cast<unsigned long long>(capacity));
      m_shortLogged = 1;
    }
    Close();
    return 1;
  }
  m_capacity = static_cast<DWORD>(capacity);
  m_decodeAhead.reset(new (std::nothrow) BYTE[m_capacity]());
  if (!m_decodeAhead) {
    Close();
    return 1;
  }
  m_validCount = 0;
  m_sourcePosition = 0;
  Decode(0);
  return 0;
}

int CMp3::Decode(int loop) {
  for (;;) {
    CSectionLock lock(m_lock);
    if (!m_decodeAhead) return 1;
    // Stops while a whole block's output still fits; the 64-bit sum cannot wrap.
    if (m_capacity < static_cast<uint64_t>(m_validCount) + GetDestinationSize()) return 2;
    DWORD begin = m_sourcePosition;
    DWORD taken = m_sourceSize - begin < m_sourceBlock ? m_sourceSize - begin : m_sourceBlock;
    // Moved on before the conversion, so a block that fails is passed over by the next call.
    m_sourcePosition += taken;
    DWORD made = 0;
    if (taken > 0) {
      DWORD room = 0;
      if (acmStreamSize(m_stream, taken, &room, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) return 3;
      if (room > m_capacity - m_validCount) room = m_capacity - m_validCount;
      ACMSTREAMHEADER header{};
      header.cbStruct = sizeof(header);
      header.pbSrc = const_cast<BYTE*>(m_source) + begin;
      header.cbSrcLength = taken;
      header.pbDst = m_decodeAhead.get() + m_validCount;
      header.cbDstLength = room;
      if (acmStreamPrepareHeader(m_stream, &header, 0) != MMSYSERR_NOERROR) return 3;
      // A block from the first source byte starts the decoder afresh (after a rewind or a
      // loop); the last block lets it finish its last frame.
      DWORD flags = (begin == 0 ? ACM_STREAMCONVERTF_START : 0) |
                    (m_sourcePosition == m_sourceSize ? ACM_STREAMCONVERTF_END : 0);
      MMRESULT converted = acmStreamConvert(m_stream, &header, flags);
      acmStreamUnprepareHeader(m_stream, &header, 0);
      made = converted == MMSYSERR_NOERROR ? header.cbDstLengthUsed : 0;
      if (made == 0) return 3;
    }
    // A full block with more source behind it goes round again; a short or last block, or none
    // left, falls through to the end handling.
    if (taken == m_sourceBlock && m_sourcePosition < m_sourceSize) {
      m_validCount += made;
      continue;
    }
    GetEngineLog().Print("%s", u8"Mp3Fileの終端に来てるもよう"_sj);
    m_validCount += made;
    if (loop) {
      // Decoding goes on from the first byte at the next call, not in this one.
      m_sourcePosition = 0;
    } else {
      std::memset(m_decodeAhead.get() + m_validCount, 0, m_capacity - m_validCount);
    }
    return 0;
  }
}

int CMp3::CopyPcm(BYTE* destination, DWORD demand, int loop) {
  CSectionLock lock(m_lock);
  if (!m_decodeAhead) return 1;
  // Hands out all that is held, decodes more and tries again for the rest; with 1000 bytes held
  // and 3000 wanted, 2000 remain after the first pass.
  while (m_validCount < demand) {
    GetEngineLog().Print(u8"CMp3::CopyPcmで有効なバッファサイズより大きいサイズを要求された ValidSize %d demandSize %d"_sj,
                         static_cast<int>(m_validCount), static_cast<int>(demand));
    std::memcpy(destination, m_decodeAhead.get(), m_validCount);
    demand -= m_validCount;
    destination += m_validCount;
    m_validCount = 0;
    Decode(loop);
    // Nothing new was decoded, so the rest becomes silence; this also ends the loop.
    if (m_validCount == 0) {
      std::memset(destination, 0, demand);
      return 99;
    }
  }
  std::memcpy(destination, m_decodeAhead.get(), demand);
  // The two ranges can overlap, hence memmove.
  std::memmove(m_decodeAhead.get(), m_decodeAhead.get() + demand, m_validCount - demand);
  m_validCount -= demand;
  return Decode(loop);
}

void CMp3::Rewind() {
  CSectionLock lock(m_lock);
  if (!m_decodeAhead) return;
  m_sourcePosition = 0;
  m_validCount = 0;
  Decode(0);
}

int CMp3::Close() {
  CSectionLock lock(m_lock);
  int wasOpen = IsStreamOpen();
  // The stream is closed before the copy it was opened on is freed. m_shortLogged is left alone,
  // so reopening does not log again.
  CloseStream();
  m_copy.reset();
  m_decodeAhead.reset();
  m_source = nullptr;
  m_sourceSize = 0;
  m_sourcePosition = 0;
  m_sourceBlock = 0;
  m_validCount = 0;
  m_capacity = 0;
  return wasOpen ? 0 : 1;
}
