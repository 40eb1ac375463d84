// Multimedia streams: one movie file read as a stream object whose primary video is decoded
// frame by frame into a DirectDraw surface and whose primary audio plays on the default
// renderer, which is the same software mixer as the DirectSound buffers (platform/audio/DirectSound.h).
// Semantics the system relies on:
// - the stream object needs CoInitialize on the calling thread; it is initialised for reading,
//   the video purpose is added with the display's IDirectDraw and the audio purpose with
//   AMMSF_ADDDEFAULTRENDERER before OpenFile; every call comes from one thread;
// - OpenFile reads MPEG-1 and MPEG-2 program streams (and MPEG elementary and transport
//   streams) with MPEG-1/2 video and MPEG audio layers I to III; a file without a video stream
//   it can decode is refused; a file without audio it can decode plays silent;
// - times are STREAM_TIME, 100 ns units from the start of the file; GetTime runs while the
//   state is STREAMSTATE_RUN and stands still while it is STREAMSTATE_STOP (Seek and SetState
//   keep the other); it follows the audio clock of the mixer (the wall clock when there is no
//   audio or no sound device, the virtual clock in the test mode), never passes GetDuration
//   and reaches exactly GetDuration at the end of the file, so that a caller waiting for
//   time >= duration always ends (also when the pictures and sound end before the length the
//   file announced; a file that announces none has a day's length and ends the same way);
// - IStreamSample::Update puts the frame due at the current time into the sample's surface,
//   converted to the surface's pixel format (scaled when the rectangle is not the frame's
//   size) without waiting: S_OK (also when the frame due is already there), MS_S_ENDOFSTREAM
//   once the last frame is shown and the time is at the end, MS_E_NOTRUNNING while stopped, or
//   the surface's DirectDraw error; the surface must outlive the sample;
// - IBasicAudio::put_Volume sets the audio's own volume in hundredths of a decibel
//   (-10000..0), on top of the mixer's.
#pragma once

#include <cstdint>

#include "platform/base/Com.h"
#include "platform/display/DirectDraw.h"
#include "platform/base/Types.h"

typedef int64_t LONGLONG;
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;

typedef GUID IID;
typedef GUID CLSID;
typedef GUID MSPID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const MSPID& REFMSPID;

inline bool IsEqualGUID(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

#define E_NOINTERFACE static_cast<HRESULT>(0x80004002u)
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFu)
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110u)
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
#define HRESULT_FILE_NOT_FOUND static_cast<HRESULT>(0x80070002u)

// The multimedia-stream results (facility ITF).
#define MS_S_PENDING static_cast<HRESULT>(0x00040001u)
#define MS_S_NOUPDATE static_cast<HRESULT>(0x00040002u)
#define MS_S_ENDOFSTREAM static_cast<HRESULT>(0x00040003u)
#define MS_E_SAMPLEALLOC static_cast<HRESULT>(0x80040401u)
#define MS_E_PURPOSEID static_cast<HRESULT>(0x80040402u)
#define MS_E_NOSTREAM static_cast<HRESULT>(0x80040403u)
#define MS_E_NOSEEKING static_cast<HRESULT>(0x80040404u)
#define MS_E_INCOMPATIBLE static_cast<HRESULT>(0x80040405u)
#define MS_E_BUSY static_cast<HRESULT>(0x80040406u)
#define MS_E_NOTINIT static_cast<HRESULT>(0x80040407u)
#define MS_E_SOURCEALREADYDEFINED static_cast<HRESULT>(0x80040408u)
#define MS_E_INVALIDSTREAMTYPE static_cast<HRESULT>(0x80040409u)
#define MS_E_NOTRUNNING static_cast<HRESULT>(0x8004040Au)
// The file holds no stream that can be played.
#define VFW_E_UNSUPPORTED_STREAM static_cast<HRESULT>(0x80040265u)
#define VFW_E_INVALID_FILE_FORMAT static_cast<HRESULT>(0x8004022Fu)

// CoCreateInstance contexts.
#define CLSCTX_INPROC_SERVER 0x1

// The code page of MultiByteToWideChar: the system's ANSI code page, CP932.
#define CP_ACP 0

typedef LONGLONG STREAM_TIME;

enum STREAM_TYPE { STREAMTYPE_READ = 0, STREAMTYPE_WRITE = 1, STREAMTYPE_TRANSFORM = 2 };
enum STREAM_STATE { STREAMSTATE_STOP = 0, STREAMSTATE_RUN = 1 };

// IAMMultiMediaStream::AddMediaStream: play the audio on the default renderer.
#define AMMSF_ADDDEFAULTRENDERER 0x00000001

extern const CLSID CLSID_AMMultiMediaStream;
extern const IID IID_IAMMultiMediaStream;
extern const IID IID_IMediaStream;
extern const IID IID_IDirectDrawMediaStream;
extern const IID IID_IGraphBuilder;
extern const IID IID_IBasicAudio;
extern const MSPID MSPID_PrimaryVideo;
extern const MSPID MSPID_PrimaryAudio;

// CP932 text (`bytes` of it, or up to its terminator when -1, which is then converted too) to
// UTF-16 in `wide`: the number of characters written, or 0 with ERROR_INSUFFICIENT_BUFFER when
// `wideChars` is too small (nothing is then guaranteed about `wide`). With `wideChars` 0 the
// length needed. A byte pair CP932 does not define becomes U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR wide, int wideChars);

// Per thread: S_OK the first time, S_FALSE when the thread had already called it; each call
// wants its CoUninitialize.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
// Only CLSID_AMMultiMediaStream exists here, asked for as IID_IAMMultiMediaStream, without an
// outer object; CO_E_NOTINITIALIZED before CoInitialize on the thread.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out);

class IDirectDrawPalette;

class IStreamSample {
 public:
  // Synchronous: `flags` 0, no event and no callback (E_INVALIDARG otherwise).
  virtual HRESULT Update(DWORD flags, HANDLE event, LPVOID apcFunction, DWORD_PTR apcData) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IStreamSample() = default;
};

class IDirectDrawStreamSample : public IStreamSample {
 protected:
  ~IDirectDrawStreamSample() override = default;
};

class IMediaStream {
 public:
  // IID_IMediaStream, and IID_IDirectDrawMediaStream for a video stream.
  virtual HRESULT QueryInterface(REFIID iid, LPVOID* out) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IMediaStream() = default;
};

class IDirectDrawMediaStream : public IMediaStream {
 public:
  // The surface the stream would like, in `desired` (dwSize sizeof(DDSURFACEDESC)): the
  // frame's width and height, off-screen plain in system memory; the other pointers may be
  // null. MS_E_NOSTREAM before OpenFile.
  virtual HRESULT GetFormat(LPDDSURFACEDESC current, IDirectDrawPalette** palette, LPDDSURFACEDESC desired,
                            LPDWORD flags) = 0;
  // A sample that draws into `rect` of `surface` (the whole surface when null); `flags` 0.
  // MS_E_INCOMPATIBLE for a pixel format the stream cannot convert to.
  virtual HRESULT CreateSample(LPDIRECTDRAWSURFACE surface, const RECT* rect, DWORD flags,
                               IDirectDrawStreamSample** sample) = 0;

 protected:
  ~IDirectDrawMediaStream() override = default;
};

class IGraphBuilder {
 public:
  // IID_IGraphBuilder, and IID_IBasicAudio for the audio renderer's volume.
  virtual HRESULT QueryInterface(REFIID iid, LPVOID* out) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IGraphBuilder() = default;
};

class IBasicAudio {
 public:
  // Hundredths of a decibel, -10000 (silent) to 0; E_INVALIDARG outside.
  virtual HRESULT put_Volume(LONG volume) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IBasicAudio() = default;
};

class IMultiMediaStream {
 public:
  virtual HRESULT GetMediaStream(REFMSPID purpose, IMediaStream** stream) = 0;
  virtual HRESULT SetState(STREAM_STATE state) = 0;
  virtual HRESULT GetTime(STREAM_TIME* time) = 0;
  virtual HRESULT GetDuration(STREAM_TIME* duration) = 0;
  // Clamped to 0..duration; the state is kept.
  virtual HRESULT Seek(STREAM_TIME time) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IMultiMediaStream() = default;
};

class IAMMultiMediaStream : public IMultiMediaStream {
 public:
  // STREAMTYPE_READ, flags 0, no graph of the caller's own.
  virtual HRESULT Initialize(STREAM_TYPE type, DWORD flags, IGraphBuilder* filterGraph) = 0;
  // The video purpose takes the display's DirectDraw object (flags 0); the audio purpose takes
  // none and AMMSF_ADDDEFAULTRENDERER. `stream` may be null.
  virtual HRESULT AddMediaStream(LPDIRECTDRAW directDraw, const MSPID* purpose, DWORD flags, IMediaStream** stream) = 0;
  // `flags` 0. A missing file answers HRESULT_FILE_NOT_FOUND, one that holds nothing playable
  // VFW_E_UNSUPPORTED_STREAM or VFW_E_INVALID_FILE_FORMAT.
  virtual HRESULT OpenFile(LPCWSTR fileName, DWORD flags) = 0;
  virtual HRESULT GetFilterGraph(IGraphBuilder** graph) = 0;

 protected:
  ~IAMMultiMediaStream() override = default;
};
