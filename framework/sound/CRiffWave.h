// A RIFF WAVE file in memory: its "fmt " record and its "data" chunk. The chunk sizes come
// from the file and are not trusted: "fmt " must hold the whole record it announces, and
// "data" is cut to the bytes that the file really has.
#pragma once

#include <vector>

#include "platform/mm/Multimedia.h"
#include "platform/base/Types.h"

class CRiffWave {
 public:
  // 0; 2 the memory file cannot be opened; 3 not a RIFF WAVE file; 4 no "fmt " chunk, or one
  // too short for its record; 5 no "data" chunk after it. The data stays the caller's.
  int Open(const BYTE* data, DWORD size);

  // The format record with its extra bytes (cbSize of them) after it; null before Open.
  const WAVEFORMATEX* GetFormat() const;
  const BYTE* GetData() const { return m_data; }
  DWORD GetDataSize() const { return m_dataSize; }

 private:
  int ReadFormat(const BYTE* chunk, DWORD present, DWORD declared);

  std::vector<BYTE> m_format;
  const BYTE* m_data = nullptr;
  DWORD m_dataSize = 0;
};
