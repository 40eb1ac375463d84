// The platform's test mode: tests run the system's own code frame by frame without a
// display. Time moves only when the test moves it (Sleep advances the virtual clock unless
// the test installs its own sleep handler), input is injected as the platform would deliver
// it, message boxes are recorded and answered, and presented frames can be read back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Types.h"

namespace platform::test {

// Switches the test mode on (or off) for the rest of the process or until switched again:
// the virtual clock starts at `clockStart`, message boxes no longer reach the screen.
// A test had better hold a Session, which cannot forget to switch it off.
void Enable(bool on = true, DWORD clockStart = 0);
bool IsEnabled();

// Puts every switch of the test mode, in every area, back to its default: the clock and its
// sleep handler and local time, the timers armed on the virtual clock, injected input and held keys, message boxes and their answer,
// the display (ResetDisplay), the sound device's presence, recorded output and failing
// restores, the clipboard, the debug output, the shell launcher. It leaves the mode on or off as it is, and
// leaves alone what the test made (windows, surfaces, devices, movies): their counts
// (LiveSurfaceCount, LiveMultimediaObjects, OpenTimerPeriods) are what tests look at.
void Reset();

// The test mode for the life of the object: the constructor resets every switch and enables
// the mode with the virtual clock at `clockStart`; the destructor resets every switch and
// disables the mode, however the test ends (a failed ASSERT returns early). One at a time.
class Session {
 public:
  explicit Session(DWORD clockStart = 0);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

void SetClock(DWORD milliseconds);
void AdvanceClock(DWORD milliseconds);
// Called by Sleep in the test mode instead of advancing the clock by the sleep's length.
void SetSleepHandler(std::function<void(DWORD)> handler);

// A fixed local time for GetLocalTime in the test mode.
void SetLocalTime(int year, int month, int day, int hour, int minute, int second);

// The number of timeBeginPeriod requests not yet ended by timeEndPeriod.
int OpenTimerPeriods();

// Input as the platform delivers it to the window that has the focus (or the capture), in
// client coordinates of the emulated client area.
void MouseMove(int x, int y);
// button: 0 left, 1 right, 2 middle.
void MouseButton(int button, bool down, int x, int y);
// Rolls the wheel by `delta` notches (each WHEEL_DELTA); positive is forward, away from the user.
void MouseWheel(int delta);
// A key by its virtual-key code; `repeat` marks an auto-repeat of a held key.
void Key(UINT vk, bool down, bool repeat = false);
// The user's click on the close box of the window.
void CloseBox(HWND hwnd);
// A quit from outside the program (SIGTERM, the desktop's quit request).
void QuitRequest();
// The window was uncovered and needs painting.
void Expose(HWND hwnd);
// The application gains or loses the focus.
void Focus(bool active);

struct MessageBoxRecord {
  HWND owner;
  std::string text;     // CP932, as passed
  std::string caption;  // CP932, as passed
  UINT type;
};
// Every message box since the last call, oldest first.
std::vector<MessageBoxRecord> TakeMessageBoxes();
// The answer of the following message boxes (0: the box's default button).
void SetMessageBoxAnswer(int answer);

}  // namespace platform::test
