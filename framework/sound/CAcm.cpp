/*
 * Decodes a whole compressed sound held in memory to PCM through the Windows Audio Compression
 * Manager. For an MP3, Open has ReadMp3 find the first frame and describe it as a wave format,
 * then passes format and data to OpenStream. OpenStream lets the manager choose the PCM format and
 * announce the output size; Convert then does the decoding in one call. The sound bytes are not
 * copied, so the caller has to keep them until Convert is done.
 */
#include "framework/sound/CAcm.h"

#include <cstring>

#include "platform/base/Cp932.h"
#include "platform/base/Debug.h"

namespace {

// MPEG-1 bit rates in kbit/s by layer (I, II, III) and index; index 0 (free format) and 15
// (reserved) have no rate, and so no frame length.
constexpr int kBitRates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};
constexpr int kSampleRates[4] = {44100, 48000, 32000, 0};

}  // namespace

CAcm::CAcm() = default;

CAcm::~CAcm() { CloseStream(); }

int CAcm::ReadMp3(const BYTE* data, DWORD size, Mp3Layout* layout) {
  // At least 129 bytes, so the look at the last 128 below stays inside the data.
  if (!data || size <= 128) return 5;
  DWORD start = 0;
  if (data[0] == 'I' && data[1] == 'D' && data[2] == '3') {
    // The tag size has seven bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257, and the 10 bytes of
    // tag header make it 267.
    DWORD tag = ((data[6] & 0x7Fu) << 21) | ((data[7] & 0x7Fu) << 14) | ((data[8] & 0x7Fu) << 7) | (data[9] & 0x7Fu);
    tag += 10;
    if (static_cast<uint64_t>(tag) + 128 >= size) return 6;
    start = tag;
  }
  const BYTE* frame = data + start;
  DWORD left = size - start;
  if (frame[0] != 0xFF) return 7;
  // From 0xF8 on, the sync bits are followed by the MPEG-1 version bits, the only version the
  // tables cover.
  if (frame[1] < 0xF8) return 8;
  int layer = (frame[1] >> 1) & 3;
  if (layer == 0) {
    OutputDebugStringA(u8"CAcm::Open MP3が無効なレイヤ"_sj);
    return 1;
  }
  int kbps = kBitRates[3 - layer][frame[2] >> 4];
  int rate = kSampleRates[(frame[2] >> 2) & 3];
  if (kbps == 0 || rate == 0) return 1;
  int channels = (frame[3] & 0xC0) == 0xC0 ? 1 : 2;
  if (data[size - 128] == 'T' && data[size - 127] == 'A' && data[size - 126] == 'G') left -= 128;
  // The compression manager is handed the frames from just past the first frame's header, as
  // the sounds were always converted: the decoder finds the next frame, so the first one (the
  // encoder's tag frame in most files) is not played.
  if (left <= 4) return 5;
  MPEGLAYER3WAVEFORMAT& f = layout->format;
  f = MPEGLAYER3WAVEFORMAT{};
  f.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  f.wfx.nChannels = static_cast<WORD>(channels);
  f.wfx.nSamplesPerSec = static_cast<DWORD>(rate);
  f.wfx.nAvgBytesPerSec = static_cast<DWORD>(kbps) * 1000 / 8;
  f.wfx.nBlockAlign = 1;
  f.wfx.wBitsPerSample = 0;
  f.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  f.wID = MPEGLAYER3_ID_MPEG;
  f.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  // 128 * 144000 / 44100 gives 417, the fraction dropped.
  f.nBlockSize = static_cast<WORD>(kbps * 144000 / rate);
  f.nFramesPerBlock = 1;
  f.nCodecDelay = 1393;
  layout->sourceOffset = start + 4;
  layout->sourceLength = left - 4;
  return 0;
}

int CAcm::Open(const BYTE* data, DWORD size) {
  Mp3Layout layout{};
  int r = ReadMp3(data, size, &layout);
  if (r != 0) return r;
  m_mp3Format = layout.format;
  return OpenStream(&m_mp3Format.wfx, data + layout.sourceOffset, layout.sourceLength);
}

int CAcm::OpenStream(const WAVEFORMATEX* format, const BYTE* data, DWORD length) {
  CloseStream();
  if (!format) return 1;
  const BYTE* raw = reinterpret_cast<const BYTE*>(format);
  // The cbSize extra bytes follow the structure and hold the codec's own settings, so they are
  // copied with it.
  m_sourceFormat.assign(raw, raw + sizeof(WAVEFORMATEX) + format->cbSize);
  m_sourceData = data;
  m_sourceLength = length;
  auto* source = reinterpret_cast<WAVEFORMATEX*>(m_sourceFormat.data());
  m_destinationFormat = WAVEFORMATEX{};
  // Only the PCM tag is prescribed; the manager fills in rate, channels and bits.
  m_destinationFormat.wFormatTag = WAVE_FORMAT_PCM;
  if (acmFormatSuggest(nullptr, source, &m_destinationFormat, sizeof(WAVEFORMATEX), ACM_FORMATSUGGESTF_WFORMATTAG) !=
      MMSYSERR_NOERROR) {
    return 1;
  }
  if (acmStreamOpen(&m_stream, nullptr, source, &m_destinationFormat, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) !=
      MMSYSERR_NOERROR) {
    m_stream = nullptr;
    return 2;
  }
  DWORD announced = 0;
  if (acmStreamSize(m_stream, length, &announced, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) {
    CloseStream();
    return 3;
  }
  if (announced == 0) {
    CloseStream();
    return 4;
  }
  m_destinationSize = announced;
  m_open = 1;
  return 0;
}

int CAcm::Convert(BYTE* destination) {
  if (!m_open) return 1;
  m_header = ACMSTREAMHEADER{};
  m_header.cbStruct = sizeof(ACMSTREAMHEADER);
  m_header.pbSrc = const_cast<BYTE*>(m_sourceData);
  m_header.cbSrcLength = m_sourceLength;
  // `destination` must hold m_destinationSize bytes, the amount acmStreamSize announced.
  m_header.pbDst = destination;
  m_header.cbDstLength = m_destinationSize;
  if (acmStreamPrepareHeader(m_stream, &m_header, 0) != MMSYSERR_NOERROR) return 2;
  // The whole source in one call: a fresh start, and the last frame decoded too.
  MMRESULT r = acmStreamConvert(m_stream, &m_header, ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END);
  // Done after a failed conversion too: a prepared header has to be unprepared before its stream
  // is closed.
  acmStreamUnprepareHeader(m_stream, &m_header, 0);
  return r == MMSYSERR_NOERROR ? 0 : 3;
}

void CAcm::CloseStream() {
  if (m_stream) acmStreamClose(m_stream, 0);
  m_stream = nullptr;
  m_open = 0;
  m_destinationSize = 0;
}
