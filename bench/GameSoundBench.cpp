// The game's 40 sound channels playing at once, as a ratio to real time ("realtime" is seconds
// of sound per second of the benchmark; 100 / realtime is the share of one core), half of them
// fading all the while, their fades run once a frame. Argument 1: 22 of them are Ogg Vorbis
// streams as in the game (the two music channels and the twenty system channels), so the
// decoding is measured too; argument 0: all 40 are static buffers, the mixing alone.
// "core_percent" is the CPU time of the whole process (the mixing and fades on this thread,
// the decoding on the timer thread) per second of sound, in percent of one core: on a shared
// machine it stays put where the real time also counts the waits for a busy processor.
#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>
#include <vector>

#include "framework/app/CQBLApp.h"
#include "framework/testing/SoundTestData.h"
#include "game/sound/CSoundProcess.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/base/TestMode.h"

namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Mix40GameChannels(benchmark::State& state) {
  std::vector<BYTE> ogg = sound_test::ReadBytes(sound_test::Ogg(4));
  if (ogg.empty()) {
    state.SkipWithError("oggenc or sox is missing");
    return;
  }
  std::vector<int16_t> samples(44100 * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 97) % 4000);
  std::vector<BYTE> wav = sound_test::PcmWav(samples, 44100, 2);
  platform::test::Enable(true);
  platform::test::SetAudioDevicePresent(true);
  {
    CQBLApp app;
    SetApp(&app);
    if (app.GetSoundManager().Init(nullptr) != 0) {
      state.SkipWithError("no test-mode sound device");
    } else {
      std::vector<std::unique_ptr<CSoundProcess>> channels;
      for (int i = 0; i < 40; ++i) {
        auto c = std::make_unique<CSoundProcess>();
        bool stream = state.range(0) && (i < 2 || i >= 20);
        const std::vector<BYTE>& data = stream ? ogg : wav;
        c->CreateFromMemory(data.data(), static_cast<DWORD>(data.size()),
                            stream ? CSoundProcess::kKindStream : CSoundProcess::kKindStatic);
        c->SetMasterVolume(-500);
        c->SetCategoryVolume(-250 * (i % 8));
        c->SetPan(500 * (i % 20) - 5000);
        c->Play(1);
        channels.push_back(std::move(c));
      }
      int round = 0;
      const double cpuBefore = ProcessCpuSeconds();
      for (auto _ : state) {
        // Half the channels start a long fade each round, so that fades are always running.
        for (int i = round % 2; i < 40; i += 2) channels[i]->FadeIn(60000, 0);
        for (int frame = 0; frame < 30; ++frame) {
          platform::test::AdvanceAudio(33);
          app.GetTaskList().RunPhase(0);
        }
        benchmark::DoNotOptimize(platform::test::TakeAudioOutput());
        ++round;
      }
      const double cpu = ProcessCpuSeconds() - cpuBefore;
      const double sound = static_cast<double>(state.iterations()) * 0.99;
      state.counters["realtime"] = benchmark::Counter(sound, benchmark::Counter::kIsRate);
      state.counters["core_percent"] = sound > 0 ? 100.0 * cpu / sound : 0.0;
      app.GetTaskList().RemoveAll();
    }
    SetApp(nullptr);
  }
  platform::test::Enable(false);
}
BENCHMARK(BM_Mix40GameChannels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
