// Fuzzes opening damaged movie files and playing a little of whatever opens, as the movie task
// drives the movie stream: a few frames, a seek into the middle, a seek to the end. The sound
// goes into the test-mode mixer, the clock is the virtual one. A stream that opened answers a
// time within its duration; whatever happened, nothing of it is left allocated.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "framework/movie/CMovieStream.h"
#include "platform/display/DirectDraw.h"
#include "platform/audio/DirectSound.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/movie/TestModeMovie.h"

namespace {

struct Machine {
  LPDIRECTDRAW directDraw = nullptr;
  LPDIRECTSOUND sound = nullptr;
  std::string path;

  Machine() {
    platform::test::Enable(true, 0);
    DirectDrawCreate(nullptr, &directDraw, nullptr);
    if (directDraw) directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    DirectSoundCreate(nullptr, &sound, nullptr);
    std::random_device random;
    path = (std::filesystem::temp_directory_path() / ("fuzz-movie-" + std::to_string(random()) + ".mpg")).string();
  }
  ~Machine() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

Machine& GetMachine() {
  static Machine machine;
  return machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Machine& m = GetMachine();
  if (!m.directDraw) __builtin_trap();
  {
    std::ofstream out(m.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    CMovieStream stream;
    if (stream.Open(m.path.c_str(), m.directDraw) == 1) {
      if (stream.GetWidth() < 1 || stream.GetHeight() < 1 || !stream.GetSurface()->GetSurface()) __builtin_trap();
      STREAM_TIME duration = stream.GetDuration();
      stream.SetVolume(-500);
      stream.Restart();
      for (int frame = 0; frame < 6; ++frame) {
        platform::test::AdvanceAudio(40);
        stream.UpdateFrame();
        STREAM_TIME t = stream.GetTime();
        if (t < 0 || t > duration) __builtin_trap();
      }
      stream.Seek(duration / 2);
      stream.UpdateFrame();
      stream.Stop();
      stream.Play();
      stream.Seek(duration);
      stream.UpdateFrame();
      if (stream.GetTime() != duration) __builtin_trap();
      stream.Release();
    }
    platform::test::TakeAudioOutput();
  }
  if (platform::test::LiveMultimediaObjects() != 0) __builtin_trap();
  return 0;
}
