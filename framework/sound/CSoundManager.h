// The engine's front to DirectSound: the one device of the process (44.1 kHz, 16-bit stereo
// primary format), the creation of sound buffers, and the registry of streaming buffers that
// are restored when the application is activated again. All its state is process-wide, so
// every manager acts on the same device and registry; without a device (Init failed) every
// request answers 1 and the game runs silent.
#pragma once

#include "framework/app/CMessageReceiver.h"
#include "platform/audio/DirectSound.h"

class CSoundBuffer;

class CSoundManager : public CMessageReceiver {
 public:
  enum { kKindStatic = 1, kKindStream = 2 };

  CSoundManager();
  // Releases the device when this manager is the first to go (every buffer must be released
  // before); the manager that is destroyed next finds it released.
  ~CSoundManager() override;

  // 1 when already initialised (nothing done); else 0, or the failing DirectSound result.
  int Init(HWND window);
  // 0, the failing DirectSound result, or CO_E_NOTINITIALIZED without a device.
  static int SetPrimaryFormat(int channels, int samplesPerSecond, int bitsPerSample);
  static LPDIRECTSOUND GetDirectSound();
  static int IsInitialised();

  // `kind` is a set of flags: 1 static (wins), 2 streaming. 1 when there is no device; the
  // result of the static creation; for a stream 1 when it fails, else 0 and the buffer is
  // registered; neither flag: 0 and nothing is created. The caller keeps and frees the data.
  int CreateSoundBuffer(CSoundBuffer* buffer, const BYTE* data, DWORD size, int kind);

  static void RegisterBuffer(CSoundBuffer* buffer);
  // 1 removed; 0 not registered. Works also without a device, so that a buffer that outlives
  // the device never leaves a dangling entry behind.
  static int UnregisterBuffer(CSoundBuffer* buffer);
  static void RestoreAll();

  // Restores the streaming buffers when the application is activated; never ends the dispatch.
  int WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
};
