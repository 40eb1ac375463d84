// One movie file played through the multimedia-stream interfaces: its primary video decoded
// frame by frame into a system-memory surface of the movie's size in the display's pixel
// format, its primary audio on the default renderer with its own volume. Only the movie task
// uses it, always from the window thread. Times are stream times in 100 ns units.
#pragma once

#include "framework/image/CDirectDrawSurface.h"
#include "platform/movie/MultimediaStream.h"

class CMovieStream {
 public:
  CMovieStream();
  // Ends the thread's COM use; the interfaces must have been released by Release before.
  virtual ~CMovieStream();
  CMovieStream(const CMovieStream&) = delete;
  CMovieStream& operator=(const CMovieStream&) = delete;

  // Closes any previous movie and opens `path` (CP932) into a new video surface: 1, or 0 with
  // everything released.
  int Open(const char* path, IDirectDraw* directDraw);
  // Releases the audio interface, the filter graph, the sample, the DirectDraw video stream,
  // the video stream and the multimedia stream, in this order, then the video surface.
  void Release();

  // The stream runs: 1 (0 when no movie is open).
  int Play();
  // The stream stops where it is: 1 (0 when no movie is open).
  int Stop();
  void Seek(STREAM_TIME time);
  // 0 when no movie is open.
  STREAM_TIME GetTime();
  STREAM_TIME GetDuration();
  // The frame due now into the video surface: 1; 0 at the end of the movie, on a failure or
  // when no movie is open. While the back buffer is lost nothing is decoded and 1 answered.
  int UpdateFrame();
  // A new sample over the whole video surface: 1; on failure everything is released and 0
  // answered.
  int ResetSample();
  // Clamps to -10000..0 and stores the volume (hundredths of a decibel), applied at once
  // unless muted: 1.
  int SetVolume(int volume);
  // Applies the volume (-10000 when muted), seeks to the start and runs: 1 (0 when no movie
  // is open).
  int Restart();

  void SetMute(int mute) { m_mute = mute ? 1 : 0; }
  int IsMute() const { return m_mute; }
  int GetVolume() const { return m_volume; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int IsOpen() const { return m_multiMediaStream ? 1 : 0; }
  CDirectDrawSurface* GetSurface() { return &m_surface; }

 private:
  // The steps of Open after CoInitialize: false at the first that fails.
  bool OpenStreams(const char* path, IDirectDraw* directDraw);
  bool CreateSample();

  IAMMultiMediaStream* m_multiMediaStream = nullptr;
  IMediaStream* m_videoStream = nullptr;
  IDirectDrawMediaStream* m_directDrawStream = nullptr;
  IDirectDrawStreamSample* m_sample = nullptr;
  IBasicAudio* m_audio = nullptr;
  IGraphBuilder* m_filterGraph = nullptr;
  CDirectDrawSurface m_surface;
  int m_width = 0;
  int m_height = 0;
  int m_mute = 0;
  int m_volume = 0;
};
