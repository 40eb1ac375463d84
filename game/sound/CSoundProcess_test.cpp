/*
 * Checks the sound channel against a simulated clock and audio device, so that fades, slides and
 * playback give exact numbers. The fixture installs an application with an initialised sound
 * manager. Fade tests advance the clock and run one update phase, then compare the factors;
 * playback tests advance the audio and compare the samples that came out. The volume arithmetic is
 * tested without the fixture because it needs neither a buffer nor an application.
 */
#include "game/sound/CSoundProcess.h"

#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "framework/sound/COggVorbis.h"
#include "framework/testing/SoundTestData.h"
#include "game/app/CGameApp.h"
#include "game/testing/GameArchiveFixture.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/base/TestMode.h"
#include "platform/mm/Time.h"

namespace {

// One second of a loud square wave, stereo 44.1 kHz.
std::vector<BYTE> Tone(int seconds = 1) {
  std::vector<int16_t> samples(static_cast<size_t>(44100) * 2 * seconds);
  // The index counts interleaved samples, so the sign flips every 100 stereo frames. No sample is
  // 0, which lets Silent tell this tone from silence.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 200) % 2 ? 12000 : -12000;
  return sound_test::PcmWav(samples, 44100, 2);
}

// An empty output also counts as silent, so a test must advance the audio before this result means
// anything.
bool Silent(const std::vector<int16_t>& output) {
  return std::all_of(output.begin(), output.end(), [](int16_t s) { return s == 0; });
}

class CSoundProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_testMode.emplace(5000);
    // The device has to be present before the sound manager's Init, which is expected to succeed.
    platform::test::SetAudioDevicePresent(true);
    SetApp(&m_app);
    ASSERT_EQ(m_app.GetSoundManager().Init(nullptr), 0);
    platform::test::TakeAudioOutput();
  }
  // Undoes SetUp in reverse: the tasks go while the application is still set, and the test mode
  // ends last.
  void TearDown() override {
    m_app.GetTaskList().RemoveAll();
    SetApp(nullptr);
    m_testMode.reset();
  }
  // A frame's update phase after `ms` passed.
  void Frame(DWORD ms) {
    // The clock moves first, so the update already sees the whole `ms` as elapsed.
    platform::test::AdvanceClock(ms);
    m_app.GetTaskList().RunPhase(0);
  }
  bool Listed(const CSoundProcess& channel) { return m_app.GetTaskList().Contains(&channel) != 0; }
  void Load(CSoundProcess& channel) {
    std::vector<BYTE> wav = Tone();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(channel.CreateFromMemory(wav.data(), static_cast<DWORD>(wav.size()), CSoundProcess::kKindStatic), 1);
  }

  CGameApp m_app;
  std::optional<platform::test::Session> m_testMode;
};

TEST(CSoundProcessVolume, TheFourFactorsMultiplyAsPercentages) {
  struct Case {
    int master, category, fade, script, volume;
  };
  // The row with -250 shows the rounding: -2.5 percent is cut to -2, leaving 98 percent and -200.
  // The row with three factors of -2500 is cut at two steps and ends at -5782.
  const Case cases[] = {
      {0, 0, 0, 0, 0},         {-5000, 0, 0, 0, -5000},       {0, -5000, 0, 0, -5000},
      {0, 0, 0, -5000, -5000}, {-5000, 0, 0, -5000, -7500},   {-10000, 0, 0, 0, -10000},
      {-250, 0, 0, 0, -200},   {-2500, -2500, -2500, 0, -5782}, {0, 0, -10000, 0, -10000},
  };
  for (const Case& c : cases) {
    CSoundProcess channel;
    channel.SetMasterVolume(c.master);
    channel.SetCategoryVolume(c.category);
    channel.SetFadeVolume(c.fade);
    channel.SetVolume(c.script);
    EXPECT_EQ(channel.GetVolume(), c.volume) << c.master << " " << c.category << " " << c.fade << " " << c.script;
  }
  CSoundProcess channel;
  EXPECT_EQ(channel.SetVolume(500), 1);
  EXPECT_EQ(channel.GetScriptVolume(), 0);
  channel.SetVolume(-20000);
  EXPECT_EQ(channel.GetScriptVolume(), -10000);
  channel.SetPan(20000);
  EXPECT_EQ(channel.GetPan(), 10000);
  channel.SetPan(-20000);
  EXPECT_EQ(channel.GetPan(), -10000);
  // The base volume of a fade-out from the base leaves out the fade and script factors.
  channel.SetMasterVolume(-5000);
  channel.SetCategoryVolume(-5000);
  // Half of half is left: 50 * 5000 / 100 = 2500, and 2500 - 10000 = -7500.
  EXPECT_EQ(channel.GetBaseVolume(), -7500);
}

TEST_F(CSoundProcessTest, WithoutABufferEveryOperationAnswers0) {
  CSoundProcess channel;
  EXPECT_EQ(channel.Play(0), 0);
  EXPECT_EQ(channel.Stop(), 0);
  EXPECT_EQ(channel.TogglePause(), 0);
  EXPECT_EQ(channel.FadeIn(100, 1), 0);
  EXPECT_EQ(channel.FadeOut(100, 1), 0);
  EXPECT_EQ(channel.SlideVolume(100, -100), 0);
  EXPECT_EQ(channel.IsPlaying(), 0);
  // The fade and slide calls return before StartTask, so a channel without a sound does not become
  // a task.
  EXPECT_FALSE(Listed(channel));
}

TEST_F(CSoundProcessTest, AFadeOutFromItsCurrentFactorReachesSilenceAndStops) {
  CSoundProcess channel;
  Load(channel);
  channel.Play(1);
  channel.SetFadeVolume(-3000);
  ASSERT_EQ(channel.FadeOutAndStop(1000, 0), 1);
  EXPECT_TRUE(Listed(channel));
  Frame(500);
  // Half the time covers half of the way from -3000 to -10000, which is 7000 long: -3000 - 3500.
  EXPECT_EQ(channel.GetFadeVolume(), -6500);
  EXPECT_EQ(channel.GetBuffer().GetVolume(), channel.GetVolume());
  // Elapsed time now equals the duration, which already counts as finished: the factor goes to
  // silence, then Stop pauses the buffer and sets the factor to 0.
  Frame(500);
  EXPECT_EQ(channel.GetPlayingFlag(), 0);
  EXPECT_EQ(channel.IsPaused(), 1);
  EXPECT_EQ(channel.GetFadeVolume(), 0) << "stopping returns the fade factor to 0";
  Frame(1);
  EXPECT_FALSE(Listed(channel)) << "nothing is left to fade";
}

TEST_F(CSoundProcessTest, FadesAndSlidesMoveTheirFactorsOverTime) {
  {
    CSoundProcess channel;
    Load(channel);
    channel.FadeIn(2000, 1);
    // Checked before any frame has run: FadeIn itself silences the buffer.
    EXPECT_EQ(channel.GetBuffer().GetVolume(), -10000);
    Frame(1000);
    EXPECT_EQ(channel.GetFadeVolume(), -5000);
    Frame(1000);
    EXPECT_EQ(channel.GetFadeVolume(), 0);
    Frame(1);
    EXPECT_FALSE(Listed(channel));
  }
  struct Slide {
    int from, to, half;
  };
  // One slide goes down and one up, so a wrong sign in the interpolation would show in either
  // direction.
  for (Slide s : {Slide{-2000, -6000, -4000}, Slide{-6000, -2000, -4000}}) {
    CSoundProcess channel;
    Load(channel);
    channel.SetVolume(s.from);
    channel.SlideVolume(1000, s.to);
    Frame(500);
    EXPECT_EQ(channel.GetScriptVolume(), s.half);
    Frame(500);
    EXPECT_EQ(channel.GetScriptVolume(), s.to);
    Frame(1);
    EXPECT_FALSE(Listed(channel));
  }
}

TEST_F(CSoundProcessTest, ASlideOutlivingAFadeGoesOnAndTheTaskEndsAfterBoth) {
  for (bool stopAfter : {false, true}) {
    SCOPED_TRACE(stopAfter);
    CSoundProcess channel;
    Load(channel);
    channel.Play(1);
    channel.SetVolume(-1000);
    if (stopAfter) {
      // Master and category are 0 here, so the fade from the base starts at 0.
      channel.FadeOutAndStop(400, 1);
    } else {
      channel.FadeIn(400, 1);
    }
    channel.SlideVolume(1000, -3000);
    // The 400 ms fade ends in this frame while the slide is at half its time. With a stop the
    // update returns before the slide step, so the next frame has to pick the slide up again.
    Frame(500);
    Frame(1);
    EXPECT_TRUE(Listed(channel)) << "the slide still runs";
    EXPECT_EQ(channel.IsFading(), 1);
    // 500 + 1 + 499 makes the full 1000 ms of the slide, so it lands exactly on its target.
    Frame(499);
    EXPECT_EQ(channel.GetScriptVolume(), -3000);
    Frame(1);
    EXPECT_FALSE(Listed(channel));
  }
}

TEST_F(CSoundProcessTest, StopPausesSoThatPlayResumes) {
  CSoundProcess channel;
  Load(channel);
  channel.Play(0);
  platform::test::AdvanceAudio(200);
  // Taking the output also empties it, so the later check hears only what came after Stop.
  EXPECT_FALSE(Silent(platform::test::TakeAudioOutput()));
  channel.Stop();
  EXPECT_EQ(channel.IsPaused(), 1);
  platform::test::AdvanceAudio(200);
  EXPECT_TRUE(Silent(platform::test::TakeAudioOutput()));
  channel.Play(0);
  EXPECT_EQ(channel.IsPlaying(), 1);
  channel.Unload();
  EXPECT_EQ(channel.IsLoaded(), 0);
  EXPECT_EQ(channel.Play(0), 0);
}

TEST_F(CSoundProcessTest, MuteFlagsEitherMuteTheBuffer) {
  CSoundProcess channel;
  Load(channel);
  channel.SetMuteB(1);
  EXPECT_EQ(channel.GetBuffer().IsMute(), 1);
  channel.SetMuteA(1);
  // Flag A is still set, so clearing B must not make the buffer audible.
  channel.SetMuteB(0);
  EXPECT_EQ(channel.GetBuffer().IsMute(), 1);
  channel.SetMuteA(0);
  EXPECT_EQ(channel.GetBuffer().IsMute(), 0);
}

std::vector<int16_t> Slice(const std::vector<int16_t>& v, size_t fromFrame, size_t frames) {
  // A frame is two samples, left and right. Both ends are limited to the vector, so an output that
  // is too short gives a shorter slice and a failed comparison instead of a read past the end.
  size_t a = std::min(v.size(), fromFrame * 2), b = std::min(v.size(), (fromFrame + frames) * 2);
  return std::vector<int16_t>(v.begin() + static_cast<ptrdiff_t>(a), v.begin() + static_cast<ptrdiff_t>(b));
}

// Music streams that loop back to a point in the piece, and what a new load plays.
TEST_F(CSoundProcessTest, AStreamWithALoopPositionContinuesThereAndANewLoadStartsAtTheBeginning) {
  std::filesystem::path path = sound_test::Ogg(4);
  if (path.empty()) GTEST_SKIP() << "sox or oggenc is missing: no test stream";
  std::vector<BYTE> ogg = sound_test::ReadBytes(path);
  // The same stream is decoded directly, as the reference for what the channel should play.
  COggVorbis reference;
  ASSERT_EQ(reference.Open(ogg.data(), static_cast<DWORD>(ogg.size())), 0);
  std::vector<BYTE> pcm(reference.GetPcmSize());
  reference.Read(pcm.data(), static_cast<DWORD>(pcm.size()), 0);
  std::vector<int16_t> decoded = sound_test::ToSamples(pcm.data(), pcm.size());
  const size_t second = 44100;

  CSoundProcess channel;
  ASSERT_EQ(channel.CreateFromMemory(ogg.data(), static_cast<DWORD>(ogg.size()), CSoundProcess::kKindStream), 1);
  channel.SetLoopPosition(1, 2500);
  ASSERT_EQ(channel.Play(0), 1);
  EXPECT_EQ(channel.IsLooping(), 1);
  // Five seconds of a four-second stream: the whole piece once, then one second from the loop
  // position.
  platform::test::AdvanceAudio(5000);
  std::vector<int16_t> out = platform::test::TakeAudioOutput();
  EXPECT_EQ(Slice(out, 0, 4 * second), decoded);
  // The loop position is in milliseconds: 2500 is frame 44100 * 5 / 2 = 110250.
  EXPECT_EQ(Slice(out, 4 * second, second), Slice(decoded, second * 5 / 2, second));

  // Unloaded and loaded again, the stream plays from its start.
  channel.Unload();
  // Unload also cleared the loop position through Reset, so the Play below takes the ordinary
  // path.
  ASSERT_EQ(channel.CreateFromMemory(ogg.data(), static_cast<DWORD>(ogg.size()), CSoundProcess::kKindStream), 1);
  platform::test::TakeAudioOutput();
  ASSERT_EQ(channel.Play(0), 1);
  platform::test::AdvanceAudio(1000);
  EXPECT_EQ(Slice(platform::test::TakeAudioOutput(), 0, second), Slice(decoded, 0, second));
}

// A name that no sound archive holds must not leave the old sound to be played again.
TEST_F(CSoundProcessTest, AMissingFileLeavesTheChannelSilent) {
  SetApp(nullptr);
  GameArchiveFixture fixture;
  std::vector<BYTE> wav = Tone();
  ASSERT_TRUE(fixture.WriteArchive("se.arc", {{"beep.wav", wav}}));
  // OpenAll answers 1 only when every archive opens, so the ones this test does not need are
  // written empty.
  fixture.CompleteArchives();
  CGameApp app;
  ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
  SetApp(&app);  // the sound device stays the one the fixture opened
  {
    CSoundProcess channel;
    ASSERT_EQ(channel.Load("beep.wav", CSoundProcess::kKindStatic), 1);
    EXPECT_STREQ(channel.GetFileName(), "beep.wav");
    EXPECT_EQ(channel.Load("missing.wav", CSoundProcess::kKindStatic), 0);
    EXPECT_EQ(channel.IsLoaded(), 0);
    EXPECT_STREQ(channel.GetFileName(), "");
    // Drops earlier output, so that the check below covers only the refused Play.
    platform::test::TakeAudioOutput();
    EXPECT_EQ(channel.Play(0), 0);
    platform::test::AdvanceAudio(200);
    EXPECT_TRUE(Silent(platform::test::TakeAudioOutput()));
  }
  // The local application is destroyed when the test returns, so the global pointer goes back to
  // the fixture's own before that, ready for TearDown.
  SetApp(&m_app);
}

}  // namespace
