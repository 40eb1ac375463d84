// The audio side of the platform's test mode (platform/base/TestMode.h). A DirectSound device
// created while the test mode is on opens no sound card: its mixer runs from the virtual clock.
// Every DirectSound call first mixes up to the virtual time of the call, so what the device
// outputs depends only on the calls and the clock, and the test can read back every sample it
// mixed. Multimedia timers are due by the virtual clock too and run, on the timer thread, only
// inside AdvanceAudio and RunDueTimers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"

namespace platform::test {

// Whether DirectSoundCreate finds an output device in the test mode (default: yes).
void SetAudioDevicePresent(bool present);

// Lets `milliseconds` of virtual time pass: the clock moves to each timer's due time in turn,
// the mixer catches up and the due timers run on the timer thread (this waits for them),
// until the clock has moved by `milliseconds`.
void AdvanceAudio(DWORD milliseconds);
// Mixes up to the current virtual time and runs the timers that are due by it (for a test
// that moves the clock itself).
void RunDueTimers();

// The output mixed since the last call (or since the device was created): interleaved
// 16-bit stereo frames at 44100 Hz. At most ten minutes are kept; older output is dropped.
std::vector<int16_t> TakeAudioOutput();

// Marks every open secondary buffer lost, as the platform does when another program takes
// the device; the next `failingRestores` calls of IDirectSoundBuffer::Restore answer
// DSERR_BUFFERLOST before one succeeds.
void LoseSoundBuffers(int failingRestores = 0);

// The texts given to OutputDebugStringA since the last call, oldest first.
std::vector<std::string> TakeDebugOutput();

}  // namespace platform::test
