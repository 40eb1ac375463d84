/*
 * Opens the process's DirectSound device, has sound buffers created on it and keeps the list of
 * streams to restore on activation. Init must succeed first: creation, registration and restoring
 * ask IsInitialised and give up without it. A created stream enters the list of
 * GetStreamBufferList under the lock of GetStreamBufferLock, and WndProc leads to RestoreAll,
 * which goes through that list. The device and the flag are shared by all managers, and the
 * destructor of any of them clears both.
 */
#include "framework/sound/CSoundManager.h"

#include <algorithm>
#include <list>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/sound/CSectionLock.h"
#include "framework/sound/CSoundBuffer.h"
#include "framework/util/CCriticalSection.h"

namespace {

// The process-wide device and whether Init completed; plain values, so that they need no
// construction before the static objects that use them.
LPDIRECTSOUND g_directSound = nullptr;
int g_initialised = 0;

}  // namespace

CSoundManager::CSoundManager() { SetClassNameText("CSoundManager"); }

CSoundManager::~CSoundManager() {
  if (g_directSound) {
    g_directSound->Release();
    g_directSound = nullptr;
    // Without the device the manager is not initialised any more (the platform's flag alone
    // would let a request reach a released device).
    g_initialised = 0;
  }
}

int CSoundManager::Init(HWND window) {
  if (g_initialised) return 1;
  HRESULT hr = DirectSoundCreate(nullptr, &g_directSound, nullptr);
  if (FAILED(hr)) {
    g_directSound = nullptr;
    return hr;
  }
  hr = g_directSound->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (FAILED(hr)) return hr;
  hr = SetPrimaryFormat(2, 44100, 16);
  // SetPrimaryFormat turns success codes into 0, so the flag is set exactly when the format was
  // accepted.
  if (hr == 0) g_initialised = 1;
  return hr;
}

int CSoundManager::SetPrimaryFormat(int channels, int samplesPerSecond, int bitsPerSample) {
  if (!g_directSound) return CO_E_NOTINITIALIZED;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  LPDIRECTSOUNDBUFFER primary = nullptr;
  HRESULT hr = g_directSound->CreateSoundBuffer(&desc, &primary, nullptr);
  if (FAILED(hr)) return hr;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(samplesPerSecond);
  format.wBitsPerSample = static_cast<WORD>(bitsPerSample);
  // Bytes of one frame over all channels: 16 bits and 2 channels give 16 / 8 * 2 = 4, hence 44100
  // * 4 = 176400 bytes a second below.
  format.nBlockAlign = static_cast<WORD>(bitsPerSample / 8 * channels);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  hr = primary->SetFormat(&format);
  // Released before the result is looked at, so that neither outcome leaks the reference.
  primary->Release();
  return FAILED(hr) ? hr : 0;
}

LPDIRECTSOUND CSoundManager::GetDirectSound() { return g_directSound; }

int CSoundManager::IsInitialised() { return g_initialised && g_directSound ? 1 : 0; }

int CSoundManager::CreateSoundBuffer(CSoundBuffer* buffer, const BYTE* data, DWORD size, int kind) {
  if (!IsInitialised() || !buffer) return 1;
  if (kind & kKindStatic) return buffer->CreateStaticSoundBuffer(g_directSound, data, size);
  if (kind & kKindStream) {
    if (buffer->CreateStreamSoundBuffer(g_directSound, data, size) != 0) return 1;
    RegisterBuffer(buffer);
  }
  return 0;
}

void CSoundManager::RegisterBuffer(CSoundBuffer* buffer) {
  if (!IsInitialised()) return;
  // The buffer must not be listed yet: nothing here looks for an earlier entry, and
  // UnregisterBuffer takes out one entry per call.
  CSectionLock lock(GetStreamBufferLock());
  GetStreamBufferList().push_back(buffer);
}

int CSoundManager::UnregisterBuffer(CSoundBuffer* buffer) {
  CSectionLock lock(GetStreamBufferLock());
  std::list<CSoundBuffer*>& list = GetStreamBufferList();
  auto it = std::find(list.begin(), list.end(), buffer);
  if (it == list.end()) return 0;
  list.erase(it);
  return 1;
}

void CSoundManager::RestoreAll() {
  if (!IsInitialised()) return;
  CSectionLock lock(GetStreamBufferLock());
  // A restore may rebuild a buffer, which takes it out of the list: walk a copy.
  std::vector<CSoundBuffer*> buffers(GetStreamBufferList().begin(), GetStreamBufferList().end());
  // The lock is held over these calls; a Restore that ends in UnregisterBuffer on this thread
  // takes it a second time, so it has to be re-entrant.
  for (CSoundBuffer* b : buffers) b->Restore();
}

int CSoundManager::WndProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  // A nonzero wParam means that the application is being activated, 0 that it is being
  // deactivated.
  if (message == WM_ACTIVATEAPP && wParam != 0) RestoreAll();
  return 0;
}
