// Movie playback as a ratio to real time ("realtime" is seconds of movie per second of the
// benchmark): one second of the 800 x 600 MPEG-1 test movie decoded and converted into the
// video surface frame by frame, as the movie task pulls it, in two of the display's pixel
// formats; and the same with its MP2 sound decoded into the mixer as well.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/movie/CMovieStream.h"
#include "platform/audio/DirectSound.h"
#include "platform/testing/MovieTestData.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/display/TestModeDisplay.h"

namespace {

void PlaySeconds(benchmark::State& state, int pixelFormat, bool withSound) {
  movie_test::Movie movie = movie_test::Mpeg1WithAudio();
  if (movie.path.empty()) {
    state.SkipWithError("ffmpeg is missing: no test movie");
    return;
  }
  platform::test::Session session;
  platform::test::SetDisplayPixelFormat(pixelFormat);
  LPDIRECTSOUND sound = nullptr;
  if (withSound && DirectSoundCreate(nullptr, &sound, nullptr) != DS_OK) sound = nullptr;
  CDirectDrawManager& manager = GetDirectDrawManager();
  CDirectDrawSurface primary;
  {
    CMovieStream stream;
    if (manager.Init(nullptr, 0, 0) != 0 || manager.CreatePrimary(&primary) != 0 ||
        stream.Open(movie.path.string().c_str(), manager.GetDirectDraw()) != 1 || (withSound && !sound)) {
      state.SkipWithError("the movie does not open");
    } else {
      for (auto _ : state) {
        stream.Restart();
        for (int frame = 0; frame < movie.fps; ++frame) {
          platform::test::AdvanceAudio(1000 / static_cast<DWORD>(movie.fps));
          benchmark::DoNotOptimize(stream.UpdateFrame());
        }
        if (sound) platform::test::TakeAudioOutput();
      }
      state.counters["realtime"] =
          benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    stream.Release();
  }
  primary.Release();
  manager.ClearSurfaces();
  if (sound) sound->Release();
}

void BM_MovieSecond8888(benchmark::State& state) { PlaySeconds(state, 8888, false); }
void BM_MovieSecond565(benchmark::State& state) { PlaySeconds(state, 565, false); }
void BM_MovieSecondWithSound(benchmark::State& state) { PlaySeconds(state, 8888, true); }

}  // namespace

BENCHMARK(BM_MovieSecond8888)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieSecond565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieSecondWithSound)->Unit(benchmark::kMillisecond);
