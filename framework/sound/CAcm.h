// Conversion of compressed audio to 16-bit PCM through the compression manager: a raw MP3
// file (its first frame header gives the MPEG Layer-3 format) or the compressed "data" of a
// RIFF WAVE file (its own format), converted whole in one call.
#pragma once

#include <vector>

#include "platform/audio/Acm.h"
#include "platform/base/Types.h"

// Where the MP3 frames of a raw MP3 file lie, and their format.
struct Mp3Layout {
  MPEGLAYER3WAVEFORMAT format;
  DWORD sourceOffset;  // of the bytes handed to the compression manager
  DWORD sourceLength;
};

class CAcm {
 public:
  CAcm();
  CAcm(const CAcm&) = delete;
  CAcm& operator=(const CAcm&) = delete;

  // A raw MP3 file in memory (the caller keeps it): 0; 5 too short (128 bytes or less); 6 an
  // ID3v2 tag that leaves 128 bytes or less; 7 the first byte is not 0xFF; 8 the second is
  // below 0xF8 (no MPEG-1 frame sync); 1 a header that gives no frame length (layer, bit rate
  // or sample rate reserved); else the code of OpenStream.
  virtual int Open(const BYTE* data, DWORD size);
  // Opens a conversion of `length` bytes of `data` in `format` (whose extra bytes follow it)
  // to PCM: 0; 1 no PCM format is suggested; 2 the stream cannot be opened; 3 its size
  // cannot be estimated; 4 it announces no output.
  virtual int OpenStream(const WAVEFORMATEX* format, const BYTE* data, DWORD length);
  // Converts the whole source into `destination` (GetDestinationSize bytes): 0; 1 no stream;
  // 2 the header cannot be prepared; 3 the conversion failed.
  virtual int Convert(BYTE* destination);
  virtual ~CAcm();

  // The PCM bytes of the last conversion; the size OpenStream announced; the PCM format
  // (null when no stream is open).
  DWORD GetConvertedSize() const { return m_header.cbDstLengthUsed; }
  DWORD GetDestinationSize() const { return m_destinationSize; }
  const WAVEFORMATEX* GetDestinationFormat() const { return m_open ? &m_destinationFormat : nullptr; }
  int IsStreamOpen() const { return m_open; }
  void CloseStream();

  // The MP3 reader: the first frame after an ID3v2 tag and before an ID3v1 trailer; answers
  // the codes of Open (0, 1, 5, 6, 7, 8).
  static int ReadMp3(const BYTE* data, DWORD size, Mp3Layout* layout);

 protected:
  std::vector<BYTE> m_sourceFormat;  // the source format with its extra bytes
  const BYTE* m_sourceData = nullptr;
  DWORD m_sourceLength = 0;
  WAVEFORMATEX m_destinationFormat{};
  HACMSTREAM m_stream = nullptr;
  ACMSTREAMHEADER m_header{};
  DWORD m_destinationSize = 0;
  MPEGLAYER3WAVEFORMAT m_mp3Format{};
  BYTE m_open = 0;
};
