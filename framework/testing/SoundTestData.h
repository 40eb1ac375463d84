// Test sounds made with the system's encoders (sox, oggenc, lame) and decoded by independent
// decoders (FFmpeg's own Vorbis decoder, mpg123), in a folder of the build tree beside the
// running program. Each file is made once, under a temporary name renamed into place, so that
// test programs running side by side share it. Used by the tests and the benchmarks only.
#pragma once

#include "tests/support/ToolMadeData.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace sound_test {

inline std::filesystem::path DataFolder() { return tool_data::Folder("sound-testdata"); }

using tool_data::HaveTool;

inline std::filesystem::path Make(const std::string& name, const std::string& command) {
  return tool_data::Make(DataFolder(), name, command);
}

using tool_data::Quoted;

using tool_data::ReadBytes;

// 16-bit little-endian samples.
inline std::vector<int16_t> ToSamples(const uint8_t* bytes, size_t size) {
  std::vector<int16_t> out(size / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return out;
}

inline std::vector<int16_t> ReadSamples(const std::filesystem::path& p) {
  std::vector<uint8_t> bytes = ReadBytes(p);
  return ToSamples(bytes.data(), bytes.size());
}

// A stereo 44.1 kHz 16-bit test signal of `seconds`: two sweeps, 8 dB below full scale,
// without dither so that the same signal (and so the same reference) is made every time.
inline std::filesystem::path Signal(int seconds) {
  if (!HaveTool("sox")) return {};
  std::string s = std::to_string(seconds);
  return Make("signal" + s + ".wav", "sox -D -n -r 44100 -c 2 -b 16 {out} synth " + s + " sine 200-2000 sine 300-3000 gain -8");
}

inline std::filesystem::path Ogg(int seconds) {
  std::filesystem::path wav = Signal(seconds);
  if (wav.empty() || !HaveTool("oggenc")) return {};
  return Make("signal" + std::to_string(seconds) + ".ogg", "oggenc -Q -q 4 -o {out} " + Quoted(wav));
}

inline std::filesystem::path Mp3(int seconds, int kbps) {
  std::filesystem::path wav = Signal(seconds);
  if (wav.empty() || !HaveTool("lame")) return {};
  std::string b = std::to_string(kbps);
  return Make("signal" + std::to_string(seconds) + "-" + b + ".mp3", "lame --quiet --cbr -b " + b + " " + Quoted(wav) + " {out}");
}

// The PCM of an Ogg Vorbis file by FFmpeg's own Vorbis decoder.
inline std::filesystem::path OggReference(const std::filesystem::path& ogg) {
  if (ogg.empty() || !HaveTool("ffmpeg")) return {};
  return Make(ogg.filename().string() + ".ffmpeg.raw",
              "ffmpeg -v error -y -c:a vorbis -i " + Quoted(ogg) + " -f s16le -acodec pcm_s16le {out}");
}

// The PCM of an MP3 file by mpg123, every frame of audio decoded (the encoder's delay and
// padding kept, its tag frame skipped).
inline std::filesystem::path Mp3Reference(const std::filesystem::path& mp3) {
  if (mp3.empty() || !HaveTool("mpg123")) return {};
  return Make(mp3.filename().string() + ".mpg123.raw", "mpg123 -q --no-gapless -e s16 -s " + Quoted(mp3) + " > {out}");
}

// A WAV of the 4-second signal in a compressed encoding of sox ("ima-adpcm", "ms-adpcm"),
// and sox's own decoding of it to raw 16-bit PCM.
inline std::filesystem::path CompressedWav(const std::string& encoding) {
  std::filesystem::path wav = Signal(4);
  if (wav.empty()) return {};
  return Make("signal4-" + encoding + ".wav", "sox -D " + Quoted(wav) + " -e " + encoding + " {out}");
}

inline std::filesystem::path SoxReference(const std::filesystem::path& wav) {
  if (wav.empty()) return {};
  return Make(wav.filename().string() + ".sox.raw", "sox -D " + Quoted(wav) + " -t raw -e signed -b 16 {out}");
}

inline void PutLe16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

inline void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
  PutLe16(v, static_cast<uint16_t>(x));
  PutLe16(v, static_cast<uint16_t>(x >> 16));
}

// A 16-bit PCM RIFF WAVE file of interleaved `samples`; its "data" chunk may claim another
// size than it has.
inline std::vector<uint8_t> PcmWav(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels,
                                   uint32_t declaredData = 0) {
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  const uint16_t align = static_cast<uint16_t>(2 * channels);
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
  PutLe32(v, 36 + bytes);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe32(v, 16);
  PutLe16(v, 1);
  PutLe16(v, channels);
  PutLe32(v, rate);
  PutLe32(v, rate * align);
  PutLe16(v, align);
  PutLe16(v, 16);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  PutLe32(v, declaredData ? declaredData : bytes);
  for (int16_t sample : samples) PutLe16(v, static_cast<uint16_t>(sample));
  return v;
}

// The largest difference between two sample runs over their common length.
inline int MaxDifference(const int16_t* a, const int16_t* b, size_t n) {
  int worst = 0;
  for (size_t i = 0; i < n; ++i) {
    int d = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    if (d > worst) worst = d;
  }
  return worst;
}

}  // namespace sound_test
