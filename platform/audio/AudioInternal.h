// What the platform's own audio files share and nobody above the platform sees: the test-mode
// mixer and timer steps that AdvanceAudio and RunDueTimers put together, and the sources other
// than sound buffers (a movie's audio) that the mixer adds to its output.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>

#include "platform/base/Types.h"

namespace platform::internal {

// The rate of the mixer's output, in frames of interleaved stereo per second.
constexpr DWORD kMixerRate = 44100;

// The gain of a volume in hundredths of a decibel: 10^(v / 2000); -10000 and below is silence.
inline float VolumeGain(LONG centibels) {
  if (centibels <= -10000) return 0.0f;
  if (centibels >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, centibels / 2000.0));
}

// A sound that the mixer adds to the buffers' output for as long as it is attached.
class MixerSource {
 public:
  virtual ~MixerSource() = default;
  // Adds `frames` frames of interleaved stereo (in 16-bit sample units) to `mix`. Runs with the
  // device's mutex held, on the SDL audio thread or, in the test mode, on whichever thread
  // makes the device catch up with the clock: it may take only locks of its own and call no
  // DirectSound function. In the test mode it may wait for its data (the mix is not real
  // time there, and the output must not depend on how fast a decoder thread runs).
  virtual void MixInto(float* mix, size_t frames) = 0;
  // The device was released: the source is no longer mixed. Called with the device's mutex
  // held.
  virtual void Detached() = 0;
};

// Adds the source to the open device's mixer (in the test mode after mixing up to the clock,
// so that it sounds from the virtual time of the call): false when no device is open.
// `testMode` tells whether that device mixes from the virtual clock.
bool AttachMixerSource(std::shared_ptr<MixerSource> source, bool* testMode);
// Takes the source out of the mixer (in the test mode after mixing up to the clock); nothing
// when it is not attached. Never call it, nor MixAudioToClock, while holding a lock that the
// source's MixInto waits on.
void DetachMixerSource(const MixerSource* source);

// DirectSoundSdl.cpp: mixes the test-mode device up to the virtual clock.
void MixAudioToClock();
// MultimediaTimer.cpp: the virtual milliseconds until the earliest timer armed in the test
// mode is due (0 when it is already due); false when none is armed.
bool NextVirtualTimerDue(DWORD* milliseconds);
// MultimediaTimer.cpp: runs every timer armed in the test mode whose due time has come, on the
// timer thread, and waits until they have run (also those they arm that are due at once).
void RunVirtualTimersDue();

}  // namespace platform::internal
