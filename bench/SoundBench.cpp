// Sound output as a ratio to real time ("realtime" is seconds of sound per second of the
// benchmark): the mixer with 20 playing buffers for one second of output, and the decoding of
// one second of Ogg Vorbis and of MP3 as the streaming buffers decode it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/sound/CMp3.h"
#include "framework/sound/COggVorbis.h"
#include "framework/sound/CSoundBuffer.h"
#include "framework/sound/CSoundManager.h"
#include "framework/testing/SoundTestData.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"

namespace {

// One second of PCM at `rate` with `channels`, 16-bit, as a RIFF WAVE file.
std::vector<BYTE> Wav(DWORD rate, WORD channels) {
  std::vector<int16_t> samples(rate * channels);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 97) % 4000);
  return sound_test::PcmWav(samples, rate, channels);
}

void SetRealtime(benchmark::State& state) {
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Mix20Buffers(benchmark::State& state) {
  platform::test::Session session;
  {
    CSoundManager manager;
    if (manager.Init(nullptr) != 0) {
      state.SkipWithError("no test-mode sound device");
    } else {
      // Half at the output rate, half converted from 22.05 kHz mono; each with its own volume
      // and pan, all looping.
      std::vector<BYTE> stereo = Wav(44100, 2), mono = Wav(22050, 1);
      std::vector<std::unique_ptr<CSoundBuffer>> buffers;
      for (int i = 0; i < 20; ++i) {
        auto b = std::make_unique<CSoundBuffer>();
        const std::vector<BYTE>& wav = i % 2 ? mono : stereo;
        manager.CreateSoundBuffer(b.get(), wav.data(), static_cast<DWORD>(wav.size()), 1);
        b->SetVolume(-100 * i);
        b->SetPan(1000 * (i - 10));
        b->Play(1);
        buffers.push_back(std::move(b));
      }
      for (auto _ : state) {
        platform::test::AdvanceAudio(1000);
        benchmark::DoNotOptimize(platform::test::TakeAudioOutput());
      }
      SetRealtime(state);
    }
  }
}
BENCHMARK(BM_Mix20Buffers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeOggSecond(benchmark::State& state) {
  std::filesystem::path p = sound_test::Ogg(10);
  if (p.empty()) {
    state.SkipWithError("sox or oggenc is missing");
    return;
  }
  std::vector<uint8_t> file = sound_test::ReadBytes(p);
  COggVorbis ogg;
  ogg.OpenCopy(file.data(), static_cast<DWORD>(file.size()));
  std::vector<BYTE> pcm(176400);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ogg.Read(pcm.data(), static_cast<DWORD>(pcm.size()), 1));
  }
  SetRealtime(state);
}
BENCHMARK(BM_DecodeOggSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeMp3Second(benchmark::State& state) {
  std::filesystem::path p = sound_test::Mp3(45, 320);
  if (p.empty()) {
    state.SkipWithError("sox or lame is missing");
    return;
  }
  std::vector<uint8_t> file = sound_test::ReadBytes(p);
  CMp3 mp3;
  if (mp3.OpenCopy(file.data(), static_cast<DWORD>(file.size())) != 0) {
    state.SkipWithError("the MP3 does not stream");
    return;
  }
  std::vector<BYTE> pcm(176400);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mp3.CopyPcm(pcm.data(), static_cast<DWORD>(pcm.size()), 1));
  }
  SetRealtime(state);
}
BENCHMARK(BM_DecodeMp3Second)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
