/*
 * Queues decoded chunks between the reader, which pushes them, and the mixer, which takes them
 * from the front. MixInto advances the read position by the full request even where samples are
 * missing, and the other positions are measured against it. Changes that can end the test-mode
 * mixer's wait signal m_arrived. Reset opens a new stretch after End, while Close is final.
 */
#include "platform/movie/AudioQueue.h"

#include <algorithm>
#include <utility>

namespace platform::internal {

AudioQueue::AudioQueue(std::function<void()> consumed) : m_consumed(std::move(consumed)) {}

void AudioQueue::MixInto(float* mix, size_t frames) {
  std::unique_lock<std::mutex> guard(m_lock);
  if (!m_playing || m_closed) return;
  const int64_t want = static_cast<int64_t>(frames);
  if (m_testMode.load()) {
    m_arrived.wait_for(guard, kTestMixWait,
                       [&] { return !m_playing || m_closed || m_atEnd || m_starved || m_end >= m_read + want; });
    // The wait lets go of the mutex, so a pause or close may have come in meanwhile. After a
    // timeout the mix goes on with what is there.
    if (!m_playing || m_closed) return;
  }
  const int64_t first = m_read;
  int64_t done = 0;
  while (done < want) {
    while (!m_chunks.empty() && m_chunks.front().End() <= m_read) m_chunks.pop_front();
    if (m_chunks.empty()) break;
    const Chunk& c = m_chunks.front();
    if (c.start > m_read) {
      // Reading at 100 with the next chunk at 150 skips 50 frames, which stay silent, or fewer if
      // the request ends first.
      int64_t gap = std::min(c.start - m_read, want - done);
      done += gap;
      m_read += gap;
      continue;
    }
    int64_t offset = m_read - c.start;
    int64_t n = std::min(c.Frames() - offset, want - done);
    const int16_t* p = c.samples.data() + offset * 2;
    float* out = mix + done * 2;
    // At zero gain nothing is added, but the samples are still used up.
    if (m_gain > 0.0f) {
      for (int64_t i = 0; i < n * 2; ++i) out[i] += static_cast<float>(p[i]) * m_gain;
    }
    done += n;
    m_read += n;
  }
  // With 200 of 480 frames available the position still moves by 480; data for the missing 280 is
  // dropped if it comes later.
  m_read = first + want;
  m_mixStart = first;
  m_mixFrames = want;
  m_mixAt = std::chrono::steady_clock::now();
  guard.unlock();
  m_consumed();
}

void AudioQueue::Push(int64_t start, std::vector<int16_t>&& samples) {
  std::lock_guard<std::mutex> guard(m_lock);
  Chunk c{start, std::move(samples)};
  // A dropped chunk does not move m_end. MixInto looks only at the front, so chunks must be pushed
  // in rising order of position.
  if (c.Frames() == 0 || c.End() <= m_read || c.start - m_read > kLimitFrames) return;
  m_end = std::max(m_end, c.End());
  m_chunks.push_back(std::move(c));
  m_arrived.notify_all();
}

void AudioQueue::End() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_atEnd = true;
  m_arrived.notify_all();
}

void AudioQueue::Reset(int64_t position) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_chunks.clear();
  m_read = m_end = m_mixStart = position;
  m_mixFrames = 0;
  m_atEnd = false;
  m_starved = false;
  m_arrived.notify_all();
}

void AudioQueue::SetStarved(bool starved) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_starved == starved) return;
  m_starved = starved;
  m_arrived.notify_all();
}

void AudioQueue::SetPlaying(bool playing) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_playing = playing;
  m_mixStart = m_read;
  // Without a current mix Position stays at m_read, so paused time is not counted as played.
  m_mixFrames = 0;
  m_arrived.notify_all();
}

void AudioQueue::SetGain(float gain) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_gain = gain;
}

void AudioQueue::Close() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_closed = true;
  m_arrived.notify_all();
}

int64_t AudioQueue::Ahead() {
  std::lock_guard<std::mutex> guard(m_lock);
  // The mixer can run past the last queued frame, which would make the difference negative.
  return std::max<int64_t>(0, m_end - m_read);
}

bool AudioQueue::Drained() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_atEnd && m_end <= m_read;
}

int64_t AudioQueue::Position() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_playing || m_mixFrames == 0) return m_read;
  auto elapsed = std::chrono::steady_clock::now() - m_mixAt;
  int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  int64_t moved = ns * kMixerRate / 1000000000;
  // At 44.1 kHz, 50 ms after a mix of 4410 frames from 44100 this gives 46305. From 100 ms on it
  // stays at 48510, the read position.
  return m_mixStart + std::clamp<int64_t>(moved, 0, m_mixFrames);
}

}  // namespace platform::internal
