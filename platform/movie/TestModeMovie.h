// The movie side of the platform's test mode (platform/base/TestMode.h). A movie's clock is the
// virtual clock in the test mode, and its audio is mixed into the test-mode sound device
// (platform/audio/TestModeAudio.h), where the test reads it back.
#pragma once

namespace platform::test {

// Multimedia-stream objects (stream objects, media streams, samples, filter graphs) and movie
// decoders not yet released: what a failed or finished movie leaves allocated.
int LiveMultimediaObjects();

}  // namespace platform::test
