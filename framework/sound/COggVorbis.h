// Decoding of an Ogg Vorbis file held in memory into 16-bit signed little-endian PCM, through
// vorbisfile with memory callbacks. A static buffer decodes through a decoder that reads the
// caller's data in place; a streaming buffer owns a decoder with its own copy of the file.
#pragma once

// The callbacks are ours: vorbisfile's stdio ones are left out.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <memory>

#include "framework/util/CCriticalSection.h"
#include "platform/mm/Multimedia.h"
#include "platform/base/Types.h"

class COggVorbis {
 public:
  COggVorbis();
  virtual ~COggVorbis();
  COggVorbis(const COggVorbis&) = delete;
  COggVorbis& operator=(const COggVorbis&) = delete;

  // Opens the image in place (the caller keeps it alive): 0; 1 null data; 2 it does not begin
  // with "OggS"; 3 vorbisfile refuses it.
  int Open(const BYTE* data, DWORD size);
  // Opens a copy of the image: 0; 1 null data, out of memory or vorbisfile refuses it; 2 not
  // "OggS".
  int OpenCopy(const BYTE* data, DWORD size);
  // Fills exactly `size` bytes: 0 all from the carry of the last decoding step; 1 decoded
  // (also after looping back); 99 the data ended and the rest of the destination is zeroed.
  // At the end it seeks back to sample 0 when `loop` is 1, else to the loop start when one is
  // set. Damaged data ends the sound like its end: a few holes in a row are skipped, any
  // other read error or more holes than that are not retried.
  int Read(BYTE* destination, DWORD size, int loop);
  void TimeSeek(DWORD milliseconds);
  void ClearCarry();
  void SetLoopStart(DWORD milliseconds);
  void Close();

  int IsOpen() const { return m_open; }
  DWORD GetPcmSize() const { return m_open ? m_pcmSize : 0; }
  const WAVEFORMATEX* GetFormat() const { return m_open ? &m_format : nullptr; }

  // The memory callbacks handed to vorbisfile; `source` is the decoder.
  static size_t fread_memory(void* destination, size_t size, size_t count, void* source);
  static int fseek_memory(void* source, ogg_int64_t offset, int origin);
  static long ftell_memory(void* source);
  static int fclose_memory(void* source);

  static constexpr DWORD kCarrySize = 4096;

 private:
  int OpenImage(const BYTE* data, DWORD size);
  // Goes back to `milliseconds` from the start of the image: 0, or -1 when the image can no
  // longer be opened (the decoder is then closed). The decoder is opened anew and decodes up
  // to that time rather than seeking: the system's Ogg library can write past its buffers
  // when a decoder that has seeked once reads on after another seek in a damaged stream, and
  // every looping sound seeks at each of its ends.
  int Restart(DWORD milliseconds);

  DWORD m_pcmSize = 0;
  int m_open = 0;
  DWORD m_imageSize = 0;
  DWORD m_position = 0;
  const BYTE* m_image = nullptr;
  std::unique_ptr<BYTE[]> m_ownedImage;
  WAVEFORMATEX m_format{};
  OggVorbis_File m_file{};
  BYTE m_carry[kCarrySize] = {};
  DWORD m_carryCount = 0;
  CCriticalSection m_lock;
  DWORD m_loopStart = 0;
};
