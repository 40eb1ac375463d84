// Inside the platform: a movie's audio on its way to the mixer (platform/movie/MovieDecoder.cpp).
// Chunks of 44.1 kHz stereo, each at its position in output frames from the start of the file.
// The mixer reads at its own pace and the read position runs on through gaps and late data, so
// that it is the movie's audio clock.
//
// Locks: the queue's mutex is its own and the innermost: the decoder takes it with its own
// mutex held, the mixer with the device's. MixInto calls `consumed` after letting go of it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/audio/AudioInternal.h"

namespace platform::internal {

class AudioQueue final : public MixerSource {
 public:
  // A chunk starting further than this past the read position is dropped: a file that packs its
  // sound far ahead of its pictures loses that sound rather than memory.
  static constexpr int64_t kLimitFrames = int64_t{kMixerRate} * 60;
  // The test-mode mixer waits at most this long for the data it needs.
  static constexpr std::chrono::seconds kTestMixWait{10};

  // `consumed` runs after every mix (on the mixer's thread, without the queue's mutex), so
  // that the reader can decode ahead again.
  explicit AudioQueue(std::function<void()> consumed);

  // Whether the device mixes from the virtual clock: then the mixer waits for its data.
  void SetTestMode(bool testMode) { m_testMode = testMode; }

  void MixInto(float* mix, size_t frames) override;
  void Detached() override { m_detached = true; }
  bool IsDetached() const { return m_detached; }

  // `samples` is interleaved stereo; what lies wholly before the read position is dropped.
  void Push(int64_t start, std::vector<int16_t>&& samples);
  // No more audio until the next Reset: the mixer plays silence from there.
  void End();
  void Reset(int64_t position);
  // The reader cannot read on (too much video waits): the test-mode mixer must not wait.
  void SetStarved(bool starved);
  void SetPlaying(bool playing);
  void SetGain(float gain);
  void Close();
  // The frames queued past the read position.
  int64_t Ahead();
  // End was called and everything queued has been read.
  bool Drained();
  // The read position, moved on from the last mix by the time since, up to what that mix took:
  // the mixer hands out one chunk at a time, which then plays for its length.
  int64_t Position();

 private:
  struct Chunk {
    int64_t start;
    std::vector<int16_t> samples;
    int64_t Frames() const { return static_cast<int64_t>(samples.size() / 2); }
    int64_t End() const { return start + Frames(); }
  };

  std::atomic<bool> m_testMode{false};
  const std::function<void()> m_consumed;
  std::atomic<bool> m_detached{false};
  std::mutex m_lock;
  std::condition_variable m_arrived;
  std::deque<Chunk> m_chunks;
  int64_t m_read = 0;
  int64_t m_end = 0;
  bool m_atEnd = false;
  bool m_starved = false;
  bool m_playing = false;
  bool m_closed = false;
  float m_gain = 1.0f;
  int64_t m_mixStart = 0;
  int64_t m_mixFrames = 0;
  std::chrono::steady_clock::time_point m_mixAt;
};

}  // namespace platform::internal
