/*
 * Checks the sound manager on the platform's test mode, where a test can take the audio device
 * away or lose the sound buffers. The fixture opens a session for each test, and the registry is
 * read directly to see which buffers it holds. Device and registry outlive a single manager
 * object, so the tests count on the manager's destructor to give the device back. Managers are
 * declared ahead of the buffers: destroyed in reverse order, the buffers are gone before the
 * device is released.
 */
#include "framework/sound/CSoundManager.h"

#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/sound/CSoundBuffer.h"
#include "framework/testing/SoundTestData.h"
#include "platform/base/TestMode.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/window/Window.h"

namespace {

// Counts instead of searching, so that a buffer entered twice shows up as 2.
size_t Registered(CSoundBuffer* b) {
  const std::list<CSoundBuffer*>& list = GetStreamBufferList();
  return static_cast<size_t>(std::count(list.begin(), list.end(), b));
}

// The same PCM data serves as valid input for a static buffer and as input that a stream refuses.
std::vector<BYTE> Wav() { return sound_test::PcmWav({1, 2, 3, 4}, 44100, 2); }

class CSoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_testMode.emplace();
    platform::test::SetAudioDevicePresent(true);
  }
  void TearDown() override {
    // Set back while the session is still open, as a test may have taken the device away.
    platform::test::SetAudioDevicePresent(true);
    m_testMode.reset();
  }
  std::optional<platform::test::Session> m_testMode;
};

TEST_F(CSoundManagerTest, InitOnceAndASecondTimeAnswers1) {
  CSoundManager manager;
  EXPECT_EQ(manager.GetClassNameText(), "CSoundManager");
  // Null before Init, which also shows that no earlier test left its device behind.
  EXPECT_EQ(CSoundManager::GetDirectSound(), nullptr);
  EXPECT_EQ(manager.Init(nullptr), 0);
  LPDIRECTSOUND device = CSoundManager::GetDirectSound();
  EXPECT_NE(device, nullptr);
  EXPECT_EQ(manager.Init(nullptr), 1);
  EXPECT_EQ(CSoundManager::GetDirectSound(), device);
  // A second manager shares the device.
  CSoundManager second;
  EXPECT_EQ(second.Init(nullptr), 1);
  EXPECT_EQ(CSoundManager::SetPrimaryFormat(2, 44100, 16), 0);
}

TEST_F(CSoundManagerTest, WithoutADeviceEveryRequestAnswers1AndTheGameIsSilent) {
  platform::test::SetAudioDevicePresent(false);
  CSoundManager manager;
  EXPECT_EQ(manager.Init(nullptr), DSERR_NODRIVER);
  EXPECT_EQ(CSoundManager::IsInitialised(), 0);
  // SetPrimaryFormat looks at the device pointer itself and has its own code for a missing device,
  // while CreateSoundBuffer asks IsInitialised and answers 1.
  EXPECT_EQ(CSoundManager::SetPrimaryFormat(2, 44100, 16), CO_E_NOTINITIALIZED);
  std::vector<BYTE> wav = Wav();
  CSoundBuffer b;
  for (int kind : {1, 2, 3}) {
    EXPECT_EQ(manager.CreateSoundBuffer(&b, wav.data(), static_cast<DWORD>(wav.size()), kind), 1) << kind;
    EXPECT_EQ(b.GetDirectSoundBuffer(), nullptr) << kind;
  }
  CSoundManager::RegisterBuffer(&b);
  EXPECT_EQ(Registered(&b), 0u);
  EXPECT_EQ(manager.WndProc(nullptr, WM_ACTIVATEAPP, 1, 0), 0);
}

TEST_F(CSoundManagerTest, KindBitsPickTheBuffer) {
  CSoundManager manager;
  ASSERT_EQ(manager.Init(nullptr), 0);
  std::vector<BYTE> wav = Wav();
  CSoundBuffer b;
  // Kind 0 matches neither flag and falls through to the last return: the answer is 0 although
  // nothing was created.
  EXPECT_EQ(manager.CreateSoundBuffer(&b, wav.data(), static_cast<DWORD>(wav.size()), 0), 0);
  EXPECT_EQ(b.GetDirectSoundBuffer(), nullptr);
  EXPECT_EQ(b.GetKind(), CSoundBuffer::kKindNone);
  // 3 holds both bits. The static bit is tested first and returns at once, so the call never gets
  // as far as RegisterBuffer.
  EXPECT_EQ(manager.CreateSoundBuffer(&b, wav.data(), static_cast<DWORD>(wav.size()), 3), 0);
  EXPECT_NE(b.GetDirectSoundBuffer(), nullptr);
  EXPECT_EQ(b.GetKind(), CSoundBuffer::kKindStatic);
  EXPECT_EQ(Registered(&b), 0u);
  // A PCM WAV is no stream: the failure leaves nothing loaded and nothing registered.
  EXPECT_EQ(manager.CreateSoundBuffer(&b, wav.data(), static_cast<DWORD>(wav.size()), 2), 1);
  EXPECT_EQ(b.GetDirectSoundBuffer(), nullptr);
  EXPECT_EQ(Registered(&b), 0u);
}

TEST_F(CSoundManagerTest, AStreamIsRegisteredOnceAndLeavesTheRegistryWithItsBuffer) {
  std::filesystem::path p = sound_test::Ogg(1);
  if (p.empty()) GTEST_SKIP() << "sox or oggenc is missing";
  std::vector<BYTE> ogg = sound_test::ReadBytes(p);
  std::vector<BYTE> wav = Wav();
  CSoundManager manager;
  ASSERT_EQ(manager.Init(nullptr), 0);
  auto b = std::make_unique<CSoundBuffer>();
  EXPECT_EQ(manager.CreateSoundBuffer(b.get(), ogg.data(), static_cast<DWORD>(ogg.size()), 2), 0);
  EXPECT_EQ(Registered(b.get()), 1u);
  // Creating a stream anew over a listed buffer must leave one entry. RegisterBuffer appends
  // without looking, so the count would be 2 if the old entry were still there.
  EXPECT_EQ(manager.CreateSoundBuffer(b.get(), ogg.data(), static_cast<DWORD>(ogg.size()), 2), 0);
  EXPECT_EQ(Registered(b.get()), 1u);
  // Turning the stream into a static buffer has to take it out of the registry, or activation
  // would go on restoring it as a stream.
  EXPECT_EQ(manager.CreateSoundBuffer(b.get(), wav.data(), static_cast<DWORD>(wav.size()), 1), 0);
  EXPECT_EQ(Registered(b.get()), 0u);
  EXPECT_EQ(CSoundManager::UnregisterBuffer(b.get()), 0);
  EXPECT_EQ(manager.CreateSoundBuffer(b.get(), ogg.data(), static_cast<DWORD>(ogg.size()), 2), 0);
  b->Release();
  EXPECT_EQ(Registered(b.get()), 0u);
  EXPECT_EQ(manager.CreateSoundBuffer(b.get(), ogg.data(), static_cast<DWORD>(ogg.size()), 2), 0);
  // Kept as a bare address to look for in the list; it is not dereferenced after the reset.
  CSoundBuffer* raw = b.get();
  b.reset();
  EXPECT_EQ(Registered(raw), 0u);
}

TEST_F(CSoundManagerTest, ActivationRestoresTheLostStreamsAndNeverEndsTheDispatch) {
  std::filesystem::path p = sound_test::Ogg(1);
  if (p.empty()) GTEST_SKIP() << "sox or oggenc is missing";
  std::vector<BYTE> ogg = sound_test::ReadBytes(p);
  CSoundManager manager;
  ASSERT_EQ(manager.Init(nullptr), 0);
  CSoundBuffer lost, kept;
  ASSERT_EQ(manager.CreateSoundBuffer(&lost, ogg.data(), static_cast<DWORD>(ogg.size()), 2), 0);
  lost.Play(1);
  platform::test::LoseSoundBuffers();
  // Created after the loss, so this stream is intact and must come through the activation
  // unchanged.
  ASSERT_EQ(manager.CreateSoundBuffer(&kept, ogg.data(), static_cast<DWORD>(ogg.size()), 2), 0);
  // Deactivation restores nothing: the lost stream still has its buffer until the activation
  // below.
  EXPECT_EQ(manager.WndProc(nullptr, WM_ACTIVATEAPP, 0, 0), 0);
  EXPECT_NE(lost.GetDirectSoundBuffer(), nullptr);
  EXPECT_EQ(manager.WndProc(nullptr, WM_ACTIVATEAPP, 1, 0), 0);
  EXPECT_EQ(lost.GetDirectSoundBuffer(), nullptr);
  EXPECT_EQ(lost.GetTimerId(), 0u);
  EXPECT_NE(kept.GetDirectSoundBuffer(), nullptr);
  EXPECT_EQ(manager.WndProc(nullptr, WM_PAINT, 1, 0), 0);
}

TEST_F(CSoundManagerTest, TheFirstManagerToGoReleasesTheDevice) {
  auto first = std::make_unique<CSoundManager>();
  ASSERT_EQ(first->Init(nullptr), 0);
  CSoundManager second;
  // The destructor clears the flag along with the device. That is why the Init at the end opens a
  // device and answers 0 instead of 1.
  first.reset();
  EXPECT_EQ(CSoundManager::GetDirectSound(), nullptr);
  EXPECT_EQ(CSoundManager::IsInitialised(), 0);
  std::vector<BYTE> wav = Wav();
  CSoundBuffer b;
  EXPECT_EQ(second.CreateSoundBuffer(&b, wav.data(), static_cast<DWORD>(wav.size()), 1), 1);
  // The device can be opened again.
  EXPECT_EQ(second.Init(nullptr), 0);
}

}  // namespace
