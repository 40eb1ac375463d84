// Test movies made with the ffmpeg program, and what ffmpeg and ffprobe themselves decode of
// them (frames, frame times, sound), in a folder of the build tree beside the running program.
// Each file is made once, under a temporary name renamed into place, so that test programs
// running side by side share it; an empty path means the tool is missing or failed. Used by
// the tests, the benchmarks and the fuzz target's seeds only.
#pragma once

#include "tests/support/ToolMadeData.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace movie_test {

inline std::filesystem::path DataFolder() { return tool_data::Folder("movie-testdata"); }

using tool_data::HaveTool;

using tool_data::Quoted;

inline std::filesystem::path Make(const std::string& name, const std::string& command) {
  return tool_data::Make(DataFolder(), name, command);
}

struct Movie {
  std::filesystem::path path;  // empty when ffmpeg is missing
  int width;
  int height;
  int fps;
  bool audio;
};

// `seconds` of ffmpeg's second test picture (which changes all over from one frame to the
// next) at the given size and rate, encoded by ffmpeg with `encoding` (its codec and muxer
// options); `tone` is the lavfi sine source of the sound, or empty for none.
inline Movie MakeMovie(const std::string& name, int width, int height, int fps, int seconds, const std::string& tone,
                       const std::string& encoding) {
  Movie m{{}, width, height, fps, !tone.empty()};
  if (!HaveTool("ffmpeg")) return m;
  std::string d = std::to_string(seconds);
  std::string picture = "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) +
                        ":rate=" + std::to_string(fps) + ":duration=" + d;
  std::string sound = tone.empty() ? std::string() : " -f lavfi -i " + tone + ":duration=" + d;
  m.path = Make(name, "ffmpeg -v error -y -f lavfi -i " + picture + sound + " " + encoding + " {out}");
  return m;
}

// Three seconds of MPEG-1 video at 800 x 600, 30 frames per second, with MP2 audio: a 440 Hz
// tone, 44.1 kHz stereo.
inline Movie Mpeg1WithAudio() {
  return MakeMovie("mpeg1-800x600-mp2.mpg", 800, 600, 30, 3, "sine=frequency=440:sample_rate=44100",
                   "-c:v mpeg1video -q:v 3 -c:a mp2 -b:a 192k -ac 2 -f mpeg");
}

// Two seconds of MPEG-1 video at 320 x 240, 25 frames per second, without audio.
inline Movie Mpeg1Silent() {
  return MakeMovie("mpeg1-320x240-silent.mpg", 320, 240, 25, 2, "", "-c:v mpeg1video -q:v 3 -an -f mpeg");
}

// Two seconds of an MPEG-2 program stream at 352 x 288, 25 frames per second, with MP3 audio
// at 48 kHz (resampled on its way to the mixer).
inline Movie Mpeg2WithMp3() {
  return MakeMovie("mpeg2-352x288-mp3.mpg", 352, 288, 25, 2, "sine=frequency=660:sample_rate=48000",
                   "-c:v mpeg2video -q:v 3 -c:a libmp3lame -b:a 128k -ac 2 -f vob");
}

// A program stream with MP2 audio and no video: no movie.
inline std::filesystem::path SoundOnly() {
  if (!HaveTool("ffmpeg")) return {};
  return Make("sound-only.mpg",
              "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -c:a mp2 -f mpeg {out}");
}

using tool_data::ReadBytes;

// The frames numbered `frames` (counted from 0 in the order ffmpeg decodes them, none dropped
// or repeated; the numbers ascending), one after another in the raw pixel format `pixelFormat`
// ("bgr0", "bgr24", "rgb565le", "rgb555le").
inline std::vector<uint8_t> ReferenceFrames(const Movie& movie, const std::string& pixelFormat,
                                            const std::vector<size_t>& frames) {
  if (movie.path.empty() || frames.empty()) return {};
  for (size_t i = 1; i < frames.size(); ++i) {
    if (frames[i] <= frames[i - 1]) return {};
  }
  std::string name = movie.path.filename().string() + "." + pixelFormat;
  std::string select;
  for (size_t k : frames) {
    name += "-" + std::to_string(k);
    select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(k) + ")";
  }
  std::filesystem::path raw =
      Make(name + ".raw", "ffmpeg -v error -y -i " + Quoted(movie.path) + " -vf \"select=" + select +
                              "\" -fps_mode passthrough -f rawvideo -pix_fmt " + pixelFormat + " {out}");
  return raw.empty() ? std::vector<uint8_t>{} : ReadBytes(raw);
}

inline std::vector<double> ReadNumbers(const std::filesystem::path& p) {
  std::vector<double> out;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream field(line);
    double value = 0;
    if (field >> value) out.push_back(value);
  }
  return out;
}

// The time of each video frame in seconds from the start of the file (the earliest stream), as
// ffprobe reads them.
inline std::vector<double> FrameTimes(const Movie& movie) {
  if (movie.path.empty() || !HaveTool("ffprobe")) return {};
  std::string name = movie.path.filename().string();
  std::filesystem::path frames = Make(name + ".frames.txt",
                                      "ffprobe -v error -select_streams v -show_entries "
                                      "frame=best_effort_timestamp_time -of csv=p=0 " +
                                          Quoted(movie.path) + " > {out}");
  std::filesystem::path start =
      Make(name + ".start.txt",
           "ffprobe -v error -show_entries format=start_time -of csv=p=0 " + Quoted(movie.path) + " > {out}");
  if (frames.empty() || start.empty()) return {};
  std::vector<double> times = ReadNumbers(frames);
  std::vector<double> origin = ReadNumbers(start);
  if (origin.size() != 1) return {};
  for (double& t : times) t -= origin[0];
  return times;
}

// The movie's sound as ffmpeg decodes it: interleaved 16-bit stereo at 44.1 kHz from its first
// sample (which starts the file in the movies above).
inline std::vector<int16_t> ReferenceAudio(const Movie& movie) {
  if (movie.path.empty()) return {};
  std::filesystem::path raw =
      Make(movie.path.filename().string() + ".s16.raw",
           "ffmpeg -v error -y -i " + Quoted(movie.path) + " -vn -ac 2 -ar 44100 -f s16le -acodec pcm_s16le {out}");
  std::vector<uint8_t> bytes = raw.empty() ? std::vector<uint8_t>{} : ReadBytes(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return samples;
}

// The ffmpeg name of a display pixel-format code (8888, 888, 565, 555).
inline std::string PixelFormatName(int code) {
  switch (code) {
    case 888:
      return "bgr24";
    case 565:
      return "rgb565le";
    case 555:
      return "rgb555le";
    default:
      return "bgr0";
  }
}

inline int BytesPerPixel(int code) { return code == 8888 ? 4 : code == 888 ? 3 : 2; }

// The 8-bit red, green and blue of the pixel at `p` in the format `code`.
inline void Unpack(const uint8_t* p, int code, int rgb[3]) {
  if (code == 8888 || code == 888) {
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
    return;
  }
  unsigned v = p[0] | (p[1] << 8);
  auto widen5 = [](unsigned x) { return static_cast<int>((x << 3) | (x >> 2)); };
  if (code == 565) {
    rgb[0] = widen5(v >> 11);
    rgb[1] = static_cast<int>((((v >> 5) & 0x3F) << 2) | (((v >> 5) & 0x3F) >> 4));
  } else {
    rgb[0] = widen5((v >> 10) & 0x1F);
    rgb[1] = widen5((v >> 5) & 0x1F);
  }
  rgb[2] = widen5(v & 0x1F);
}

struct FrameDifference {
  double mean;  // over every channel of every pixel
  int max;
};

// How far a picture (rows of `pitch` bytes) is from the frame at `index` in ffmpeg's reference
// frames.
inline FrameDifference CompareFrame(const uint8_t* pixels, int pitch, const std::vector<uint8_t>& reference,
                                    size_t index, int width, int height, int code) {
  const size_t frameBytes = static_cast<size_t>(width) * height * BytesPerPixel(code);
  FrameDifference d{255.0, 255};
  if (reference.size() < (index + 1) * frameBytes) return d;
  const uint8_t* ref = reference.data() + index * frameBytes;
  double sum = 0;
  d.max = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int a[3], b[3];
      Unpack(pixels + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * BytesPerPixel(code), code, a);
      Unpack(ref + (static_cast<size_t>(y) * width + x) * BytesPerPixel(code), code, b);
      for (int c = 0; c < 3; ++c) {
        int diff = std::abs(a[c] - b[c]);
        sum += diff;
        if (diff > d.max) d.max = diff;
      }
    }
  }
  d.mean = sum / (3.0 * width * height);
  return d;
}

}  // namespace movie_test
