// The decoder of an MP3 (or compressed RIFF WAVE) streaming buffer: it keeps a copy of the
// file and converts it block by block into a decode-ahead buffer, from which every refill
// copies PCM.
#pragma once

#include <memory>

#include "framework/sound/CAcm.h"
#include "framework/util/CCriticalSection.h"

class CMp3 : public CAcm {
 public:
  CMp3();
  ~CMp3() override;

  // Opens `data` in place (a RIFF WAVE file or a raw MP3 file): 0; 2 the memory file cannot
  // be opened; 4 a RIFF WAVE without a usable "fmt "; 5 without "data"; 1 every fault of a
  // raw MP3 header; else the code of OpenStream.
  int Open(const BYTE* data, DWORD size) override;
  // Opens a copy of the file for streaming: 0; 1 too short to stream (its compressed size
  // must exceed the decode-ahead capacity), out of memory, or the code of Open.
  int OpenCopy(const BYTE* data, DWORD size);
  // Fills `demand` bytes of PCM: 99 the data ended (the rest of the destination is zeroed);
  // 1 nothing is open; else the result of the decode ahead that follows (0 or 2 full, 3 a
  // block gave no PCM).
  int CopyPcm(BYTE* destination, DWORD demand, int loop);
  // Back to the first source byte with the decode-ahead buffer filled anew.
  void Rewind();
  // 1 when nothing was open.
  int Close();

  DWORD GetCapacity() const { return m_capacity; }

 private:
  int Decode(int loop);

  DWORD m_sourceBlock = 0;
  DWORD m_validCount = 0;
  std::unique_ptr<BYTE[]> m_copy;
  const BYTE* m_source = nullptr;
  DWORD m_sourceSize = 0;
  DWORD m_sourcePosition = 0;
  std::unique_ptr<BYTE[]> m_decodeAhead;
  DWORD m_capacity = 0;
  CCriticalSection m_lock;
  // The refusal of a file too short to stream is logged once per decoder, so that a silent
  // music channel is explained without filling the log.
  int m_shortLogged = 0;
};
