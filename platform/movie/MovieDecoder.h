// The decoder behind a multimedia stream (platform/movie/MultimediaStream.h): one movie file read
// with libavformat, its video decoded on demand into DirectDraw surfaces, its audio decoded
// ahead on a thread of its own into the mixer. Nobody above the platform sees it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/DirectDraw.h"
#include "platform/movie/MultimediaStream.h"

namespace platform::internal {

class MovieDecoder {
 public:
  // The largest frame side accepted (a movie larger than any display is refused).
  static constexpr int kMaxSide = 4096;

  // Opens the file at `hostPath` (UTF-8). With `withAudio` its audio plays through the mixer at
  // `volume` when a sound device is open. Null, with *error set, when the file is missing or
  // holds no video that can be decoded.
  static std::unique_ptr<MovieDecoder> Open(const std::string& hostPath, bool withAudio, LONG volume, HRESULT* error);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  int GetWidth() const;
  int GetHeight() const;
  STREAM_TIME GetDuration() const;
  STREAM_TIME GetTime();
  void SetRunning(bool running);
  void Seek(STREAM_TIME time);
  void SetVolume(LONG volume);

  // Whether frames can be converted into surfaces of this pixel format.
  static bool CanConvertTo(const DDPIXELFORMAT& format);
  // Puts the frame due now into `rect` of `surface` unless the frame numbered *drawnSerial is
  // the one due (a sample keeps the number of the frame it drew last).
  HRESULT Present(IDirectDrawSurface* surface, const RECT& rect, uint64_t* drawnSerial);

  struct Impl;

 private:
  explicit MovieDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// Movie decoders alive in the process, for the test mode's count of what is left allocated.
int LiveMovieDecoders();

}  // namespace platform::internal
