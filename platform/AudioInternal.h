// What the platform's own audio files share and nobody above the platform sees: the test-mode
// mixer and timer steps that AdvanceAudio and RunDueTimers put together.
#pragma once

#include "platform/Types.h"

namespace platform::internal {

// DirectSoundSdl.cpp: mixes the test-mode device up to the virtual clock.
void MixAudioToClock();
// MultimediaTimer.cpp: the virtual milliseconds until the earliest timer armed in the test
// mode is due (0 when it is already due); false when none is armed.
bool NextVirtualTimerDue(DWORD* milliseconds);
// MultimediaTimer.cpp: runs every timer armed in the test mode whose due time has come, on the
// timer thread, and waits until they have run (also those they arm that are due at once).
void RunVirtualTimersDue();

}  // namespace platform::internal
