// The multimedia calls of the platform interface besides the clock (platform/mm/Time.h): the wave
// format record shared by DirectSound and the compression manager, one-shot multimedia timers,
// and the RIFF reader over a file held in memory.
#pragma once

#include "platform/base/Types.h"

typedef UINT MMRESULT;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NOMEM 7
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11

// The wave format record. The platform lays it out without padding (18 bytes), and a format
// with extra bytes (cbSize of them) carries them directly after the record in memory.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "the wave format record has no padding");
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

#define WAVE_FORMAT_PCM 1
#define WAVE_FORMAT_ADPCM 0x0002
#define WAVE_FORMAT_IMA_ADPCM 0x0011
#define WAVE_FORMAT_MPEGLAYER3 0x0055

// One-shot multimedia timers. Every callback runs on the one timer thread of the process, one
// at a time. In the platform's test mode a timer is due by the virtual clock and runs only when
// the test lets the audio time pass (platform/audio/TestModeAudio.h).
typedef void(CALLBACK* LPTIMECALLBACK)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                                       DWORD_PTR reserved2);

#define TIME_ONESHOT 0x0000
#define TIME_PERIODIC 0x0001
#define TIME_CALLBACK_FUNCTION 0x0000

// Arms a one-shot timer that calls `callback` about `delay` ms from now; answers its id, or 0
// when it cannot (periodic timers are not offered). Ids are never reused within a run.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Disarms a timer. When its callback is running on the timer thread, waits for it to end
// (except on the timer thread itself): so never call it while holding a lock that the callback
// takes. MMSYSERR_INVALPARAM for an id that is not armed (already run, or never armed).
MMRESULT timeKillEvent(UINT timerId);

// The RIFF reader over a file in memory.
typedef DWORD FOURCC;
#define mmioFOURCC(a, b, c, d)                                                                          \
  (static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |      \
   (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24))
#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')
#define FOURCC_MEM mmioFOURCC('M', 'E', 'M', ' ')

struct HMMIO__;
typedef HMMIO__* HMMIO;

// The fields of the open request that a memory file uses: fccIOProc FOURCC_MEM, the buffer
// and its size. wErrorRet receives the reason of a refused open.
struct MMIOINFO {
  DWORD dwFlags;
  FOURCC fccIOProc;
  LPVOID pIOProc;
  UINT wErrorRet;
  LONG cchBuffer;
  char* pchBuffer;
};
typedef MMIOINFO* LPMMIOINFO;

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;  // as the file says: it may claim more bytes than the file has
  FOURCC fccType;
  DWORD dwDataOffset;  // offset of the chunk's data (of the form type for RIFF and LIST)
  DWORD dwFlags;
};
typedef MMCKINFO* LPMMCKINFO;
typedef const MMCKINFO* LPCMMCKINFO;

#define MMIO_READ 0x00000000
#define MMIO_WRITE 0x00000001
#define MMIO_READWRITE 0x00000002
#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040

#define MMIOERR_BASE 256
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)

// Opens a memory file for reading: `name` is null and `info` names FOURCC_MEM with the caller's
// buffer, which must stay alive until mmioClose. Answers null (with info->wErrorRet) otherwise.
HMMIO mmioOpenA(LPSTR name, LPMMIOINFO info, DWORD flags);
MMRESULT mmioClose(HMMIO file, UINT flags);
// Reads chunk headers from the current position, within `parent` when given: the next chunk
// (flags 0), the next chunk with ck->ckid (MMIO_FINDCHUNK), or the next "RIFF" or "LIST" chunk
// of form ck->fccType (MMIO_FINDRIFF, MMIO_FINDLIST). On success the position is at the chunk's
// data (past the form type for RIFF and LIST); MMIOERR_CHUNKNOTFOUND when none is left.
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO ck, LPCMMCKINFO parent, UINT flags);
// Moves past the end of a chunk entered by mmioDescend (and its pad byte when its size is odd).
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO ck, UINT flags);
