/*
 * Decodes a movie into a DirectDraw surface through a chain of COM interfaces. Open builds the
 * chain link by link, and UpdateFrame then pulls the due picture through the sample into
 * m_surface. Release takes the chain down from whatever stage it reached, which is why a failed
 * open, a failed ResetSample and the destructor share it. Volume and mute live outside the chain
 * and carry over from one movie to the next.
 */
#include "framework/movie/CMovieStream.h"

#include <algorithm>

#include "framework/app/CQBLApp.h"

CMovieStream::CMovieStream() = default;

CMovieStream::~CMovieStream() {
  // A movie still open here would keep its decoder running after the object is gone.
  Release();
  CoUninitialize();
}

int CMovieStream::Open(const char* path, IDirectDraw* directDraw) {
  CoInitialize(nullptr);
  // Comes before the argument check, so a refused call still closes the previous movie.
  Release();
  // Without DirectDraw (the GDI display) there is nothing to make the video surface with.
  if (!path || !directDraw) return 0;
  if (FAILED(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                              reinterpret_cast<LPVOID*>(&m_multiMediaStream)))) {
    // IsOpen, Play and Stop judge by this pointer alone, so it must be null after a failure.
    m_multiMediaStream = nullptr;
    return 0;
  }
  if (!OpenStreams(path, directDraw)) {
    Release();
    return 0;
  }
  return 1;
}

bool CMovieStream::OpenStreams(const char* path, IDirectDraw* directDraw) {
  if (FAILED(m_multiMediaStream->Initialize(STREAMTYPE_READ, 0, nullptr))) return false;
  // Both streams have to exist before OpenFile, which connects the file's contents to them.
  if (FAILED(m_multiMediaStream->AddMediaStream(directDraw, &MSPID_PrimaryVideo, 0, nullptr))) return false;
  if (FAILED(m_multiMediaStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr))) {
    return false;
  }
  // A path that does not fit is refused rather than cut (a cut one would name another file).
  WCHAR wide[MAX_PATH];
  // The count includes the terminating null, so at most 259 characters fit.
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) == 0) return false;
  if (FAILED(m_multiMediaStream->OpenFile(wide, 0))) return false;
  if (FAILED(m_multiMediaStream->GetMediaStream(MSPID_PrimaryVideo, &m_videoStream))) return false;
  if (FAILED(
          m_videoStream->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<LPVOID*>(&m_directDrawStream)))) {
    return false;
  }
  if (FAILED(m_multiMediaStream->GetFilterGraph(&m_filterGraph))) return false;
  if (FAILED(m_filterGraph->QueryInterface(IID_IBasicAudio, reinterpret_cast<LPVOID*>(&m_audio)))) return false;

  DDSURFACEDESC desired{};
  desired.dwSize = sizeof desired;
  if (FAILED(m_directDrawStream->GetFormat(nullptr, nullptr, &desired, nullptr))) return false;
  m_width = static_cast<int>(desired.dwWidth);
  m_height = static_cast<int>(desired.dwHeight);

  // The display's pixel format: no format is given.
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  desc.dwWidth = desired.dwWidth;
  desc.dwHeight = desired.dwHeight;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface* surface = nullptr;
  if (directDraw->CreateSurface(&desc, &surface, nullptr) != DD_OK || !surface) return false;
  m_surface.Attach(surface);
  // The wrapper answers its size and pitch from its cached description, which attaching does
  // not fill in: it is read from the surface here.
  DDSURFACEDESC* cached = m_surface.GetSurfaceDesc();
  *cached = DDSURFACEDESC{};
  // DirectDraw rejects a description whose dwSize is not set.
  cached->dwSize = sizeof *cached;
  if (surface->GetSurfaceDesc(cached) != DD_OK) return false;
  return CreateSample();
}

bool CMovieStream::CreateSample() {
  if (FAILED(m_directDrawStream->CreateSample(m_surface.GetSurface(), nullptr, 0, &m_sample))) {
    m_sample = nullptr;
    return false;
  }
  return true;
}

// Each pointer is tested and then cleared, so a half-built chain or a second call does no harm.
// The sample goes before the surface it draws into.
void CMovieStream::Release() {
  if (m_audio) m_audio->Release();
  m_audio = nullptr;
  if (m_filterGraph) m_filterGraph->Release();
  m_filterGraph = nullptr;
  if (m_sample) m_sample->Release();
  m_sample = nullptr;
  if (m_directDrawStream) m_directDrawStream->Release();
  m_directDrawStream = nullptr;
  if (m_videoStream) m_videoStream->Release();
  m_videoStream = nullptr;
  if (m_multiMediaStream) m_multiMediaStream->Release();
  m_multiMediaStream = nullptr;
  m_surface.Release();
}

int CMovieStream::Play() {
  if (!m_multiMediaStream) return 0;
  m_multiMediaStream->SetState(STREAMSTATE_RUN);
  return 1;
}

int CMovieStream::Stop() {
  if (!m_multiMediaStream) return 0;
  m_multiMediaStream->SetState(STREAMSTATE_STOP);
  return 1;
}

void CMovieStream::Seek(STREAM_TIME time) {
  if (m_multiMediaStream) m_multiMediaStream->Seek(time);
}

STREAM_TIME CMovieStream::GetTime() {
  STREAM_TIME time = 0;
  if (m_multiMediaStream && FAILED(m_multiMediaStream->GetTime(&time))) time = 0;
  return time;
}

STREAM_TIME CMovieStream::GetDuration() {
  STREAM_TIME duration = 0;
  if (m_multiMediaStream && FAILED(m_multiMediaStream->GetDuration(&duration))) duration = 0;
  return duration;
}

int CMovieStream::UpdateFrame() {
  if (!m_sample) return 0;
  // An application need not exist; the check for a lost buffer is then skipped.
  if (CQBLApp* app = GetApp()) {
    IDirectDrawSurface* back = app->GetDraw().GetBackBuffer()->GetSurface();
    if (back && back->IsLost() == DDERR_SURFACELOST) return 1;
  }
  // The end of the stream comes as a success code other than S_OK, so SUCCEEDED would miss it.
  return m_sample->Update(0, nullptr, nullptr, 0) == S_OK ? 1 : 0;
}

// Keeps the stream and its position, so the next UpdateFrame draws the current picture again.
int CMovieStream::ResetSample() {
  if (m_sample) m_sample->Release();
  m_sample = nullptr;
  if (!m_directDrawStream || !m_surface.GetSurface() || !CreateSample()) {
    Release();
    return 0;
  }
  return 1;
}

int CMovieStream::SetVolume(int volume) {
  // The limits are those of put_Volume: 500 becomes 0 and -20000 becomes -10000.
  m_volume = std::clamp(volume, -10000, 0);
  if (m_audio && m_mute == 0) m_audio->put_Volume(m_volume);
  return 1;
}

int CMovieStream::Restart() {
  if (!m_multiMediaStream) return 0;
  // SetMute only stores its flag and Open applies no volume, so the stored values reach the audio
  // here, before the stream runs.
  if (m_audio) m_audio->put_Volume(m_mute ? -10000 : m_volume);
  m_multiMediaStream->Seek(0);
  m_multiMediaStream->SetState(STREAMSTATE_RUN);
  return 1;
}
