/*
 * Locates the format record and the sample data of a RIFF WAVE image through the multimedia
 * library's memory file. Open walks from the RIFF chunk to the format chunk and on to the data
 * chunk; ReadFormat copies the record out of the image, whereas the data is only pointed at, so
 * the caller's memory must outlive its use.
 */
#include "framework/sound/CRiffWave.h"

#include <cstring>
#include <new>

namespace {

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

// The bytes of a chunk that the file really has.
DWORD Present(const MMCKINFO& ck, DWORD size) {
  // A 50-byte file with data at 44 has 6 bytes left, even if the chunk claims 0x7FFFFFF0.
  if (ck.dwDataOffset >= size) return 0;
  DWORD left = size - ck.dwDataOffset;
  return ck.cksize < left ? ck.cksize : left;
}

}  // namespace

int CRiffWave::Open(const BYTE* data, DWORD size) {
  m_format.clear();
  m_data = nullptr;
  m_dataSize = 0;
  // The memory file takes its length as a signed LONG, so anything above 0x7FFFFFFF is refused
  // here.
  if (!data || size > 0x7FFFFFFFu) return 2;
  MMIOINFO info{};
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = reinterpret_cast<char*>(const_cast<BYTE*>(data));
  info.cchBuffer = static_cast<LONG>(size);
  HMMIO file = mmioOpenA(nullptr, &info, MMIO_READ);
  if (!file) return 2;
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  int result = 0;
  if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
    result = 3;
  } else {
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
      result = 4;
    } else {
      result = ReadFormat(data + chunk.dwDataOffset, Present(chunk, size), chunk.cksize);
      // The search for the data goes on behind the format chunk; a data chunk before it is not
      // found and gives 5.
      mmioAscend(file, &chunk, 0);
      chunk = MMCKINFO{};
      chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
      if (result == 0 && mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) result = 5;
      if (result == 0) {
        m_data = data + chunk.dwDataOffset;
        m_dataSize = Present(chunk, size);
      }
    }
  }
  mmioClose(file, 0);
  // When only the data chunk is missing, the record is already stored and has to go again.
  if (result != 0) m_format.clear();
  return result;
}

int CRiffWave::ReadFormat(const BYTE* chunk, DWORD present, DWORD declared) {
  if (present < 16) return 4;
  WAVEFORMATEX f{};
  f.wFormatTag = Word(chunk);
  f.nChannels = Word(chunk + 2);
  f.nSamplesPerSec = Dword(chunk + 4);
  f.nAvgBytesPerSec = Dword(chunk + 8);
  f.nBlockAlign = Word(chunk + 12);
  f.wBitsPerSample = Word(chunk + 14);
  // PCM has no extra bytes, whatever a longer record says; any other format with a record of
  // 18 bytes or more must hold the extra bytes it announces.
  if (f.wFormatTag != WAVE_FORMAT_PCM && declared >= 18) {
    if (present < 18) return 4;
    f.cbSize = Word(chunk + 16);
    // A record of 22 bytes has room for 4 extra ones and is refused if it announces 40.
    if (present - 18 < f.cbSize) return 4;
  }
  m_format.resize(sizeof(WAVEFORMATEX) + f.cbSize);
  std::memcpy(m_format.data(), &f, sizeof(f));
  if (f.cbSize) std::memcpy(m_format.data() + sizeof(WAVEFORMATEX), chunk + 18, f.cbSize);
  return 0;
}

const WAVEFORMATEX* CRiffWave::GetFormat() const {
  return m_format.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(m_format.data());
}
