/*
 * Checks how the settings' levels and mutes reach the sound channels, and how the voices of the
 * message on screen are played again. The first fixture works on a bare CGameApp: a test changes
 * settings and then calls ApplySoundVolumes, since a changed setting reaches the channels only
 * through that call. The second fixture runs a small script from archives up to its click wait, so
 * that the backlog holds real voices for ReplayVoices to load. Sound there is judged by the output
 * mixed on a virtual clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/SoundTestData.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/ui/CPanicManager.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/base/TestMode.h"

namespace {

TEST(GameSoundLevels, LevelsBecomeCategoryVolumes) {
  struct Case {
    int level, script, system;
  };
  // The two tables agree up to level 5 and part from 6 on. A level outside 0 to 10, here 11 and
  // -1, gives 0, which is full volume and not silence.
  for (Case c : {Case{0, -10000, -10000}, {1, -5000, -5000}, {5, -1250, -1250}, {6, -750, -1000}, {8, -250, -500},
                 {9, 0, -250}, {10, 0, 0}, {11, 0, 0}, {-1, 0, 0}}) {
    EXPECT_EQ(CGameMain::ScriptLevelVolume(c.level), c.script) << c.level;
    EXPECT_EQ(CGameMain::SystemLevelVolume(c.level), c.system) << c.level;
  }
  // Channels 0 and 1 are music, 2 to 4 effects, 5 to 19 voices. 20 is no channel, yet it answers
  // music, because GetChannelKind falls through to that kind without a range check.
  EXPECT_EQ(CGameMain::GetChannelKind(0), CGameMain::kKindMusic);
  EXPECT_EQ(CGameMain::GetChannelKind(4), CGameMain::kKindEffect);
  EXPECT_EQ(CGameMain::GetChannelKind(5), CGameMain::kKindVoice);
  EXPECT_EQ(CGameMain::GetChannelKind(19), CGameMain::kKindVoice);
  EXPECT_EQ(CGameMain::GetChannelKind(20), CGameMain::kKindMusic);
}

class GameSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    m_app = std::make_unique<CGameApp>();
    SetApp(m_app.get());
  }
  void TearDown() override {
    // The global pointer is cleared before the app is destroyed, so nothing can reach a dead app
    // through it.
    SetApp(nullptr);
    m_app.reset();
    platform::test::Enable(false);
  }
  CGameMain& Main() { return m_app->GetGameMain(); }
  std::unique_ptr<CGameApp> m_app;
};

TEST_F(GameSoundTest, VolumesFollowTheSettings) {
  CGameMain& main = Main();
  main.SetDefaultSettings();
  main.ApplySoundVolumes();
  EXPECT_EQ(main.GetScriptChannel(0)->GetCategoryVolumeFactor(), -250) << "level 8, script table";
  EXPECT_EQ(main.GetSystemChannel(1)->GetCategoryVolumeFactor(), -500) << "level 8, system table";
  EXPECT_EQ(main.GetScriptChannel(0)->GetMasterVolumeFactor(), -2000) << "master level 8";
  main.SetSetting(CGameMain::kSettingMasterLevel, 10);
  main.SetSetting(CGameMain::kSettingVoiceLevel, 5);
  // The voice channels' settings lie in a row that begins with channel 5, so this is channel 7's
  // level. The product is taken before the integer division: 4 * 5 / 10 is 2, while 4 / 10 alone
  // would already be 0.
  main.SetSetting(CGameMain::kSettingVoiceChannelLevel + 7 - 5, 4);
  main.ApplySoundVolumes();
  EXPECT_EQ(main.GetScriptChannel(0)->GetMasterVolumeFactor(), 0);
  EXPECT_EQ(main.GetScriptChannel(7)->GetCategoryVolumeFactor(), -4000) << "level 4 x 5 / 10 = 2";
  // The master volume is (level - 10) * 1000, so level 0 gives -10000, for an effect channel as
  // for music.
  main.SetSetting(CGameMain::kSettingMasterLevel, 0);
  main.ApplySoundVolumes();
  EXPECT_EQ(main.GetScriptChannel(2)->GetMasterVolumeFactor(), -10000);
  // Ducking: the script's music drops by a twentieth of its distance to silence.
  main.SetVoiceDucking(1);
  main.ApplySoundVolumes();
  // From -250 the distance to silence is 9750; 9750 * 5 / 100 is 487 in integers, and -250 - 487
  // is -737.
  EXPECT_EQ(main.GetScriptChannel(1)->GetCategoryVolumeFactor(), -737);
  // Ducking is still on here: it lowers the music only while this setting is on as well.
  main.SetSetting(CGameMain::kSettingLowerMusic, 0);
  main.ApplySoundVolumes();
  EXPECT_EQ(main.GetScriptChannel(1)->GetCategoryVolumeFactor(), -250);
}

TEST_F(GameSoundTest, TheVoiceMuteMutesScriptVoicesButNotTheReplay) {
  CGameMain& main = Main();
  main.SetDefaultSettings();
  main.SetSetting(CGameMain::kSettingMuteVoice, 1);
  main.ApplySoundVolumes();
  EXPECT_EQ(main.GetScriptChannel(5)->GetMuteB(), 1);
  // The system voices read only their channel's own mute, so the general voice mute passes them
  // by.
  EXPECT_EQ(main.GetSystemChannel(5)->GetMuteB(), 0);
  EXPECT_EQ(main.GetScriptChannel(0)->GetMuteB(), 0);
  main.SetSetting(CGameMain::kSettingVoiceChannelMute + 9 - 5, 1);
  // The general mute has to go off first, since while it is 1 the script's voices are muted
  // without a look at their own flags.
  main.SetSetting(CGameMain::kSettingMuteVoice, 0);
  main.ApplySoundVolumes();
  EXPECT_EQ(main.GetScriptChannel(9)->GetMuteB(), 1) << "the channel's own mute";
  EXPECT_EQ(main.GetSystemChannel(9)->GetMuteB(), 1);
  EXPECT_EQ(main.GetScriptChannel(8)->GetMuteB(), 0);
  main.SetSetting(CGameMain::kSettingMuteAll, 1);
  main.ApplySoundVolumes();
  EXPECT_EQ(main.GetScriptChannel(3)->GetMuteA(), 1);
  EXPECT_EQ(main.GetSystemChannel(3)->GetMuteA(), 1);
  EXPECT_EQ(main.GetSystemChannel(6)->GetMuteA(), 0) << "system voices keep their mute A";
}

TEST_F(GameSoundTest, ThePanicCoverMutesAllButTheSystemVoices) {
  CGameMain& main = Main();
  main.SetDefaultSettings();
  // The muting follows the cover as it shows: switched on, over a target, with a picture.
  ASSERT_TRUE(platform::test::SetDisplayPixelFormat(8888));
  CDirectDrawManager& manager = GetDirectDrawManager();
  ASSERT_EQ(manager.Init(nullptr, 0, 0), 0);
  CDirectDrawSurface primary, target, picture;
  ASSERT_EQ(manager.CreatePrimary(&primary), 0);
  ASSERT_EQ(target.Create(8, 8, DDSCAPS_SYSTEMMEMORY), 0);
  CPanicManager& panic = m_app->GetPanicManager();
  // The picture is still an empty surface at this point, so the cover is switched on but does not
  // count as active.
  panic.Start(&target, &picture);
  panic.SetActive(1);
  main.ApplySoundVolumes();
  EXPECT_EQ(main.GetScriptChannel(0)->GetMuteB(), 0) << "no picture: no cover, no muting";
  // Creating the picture completes the cover, but the mutes change only when ApplySoundVolumes
  // asks for the panic state again.
  ASSERT_EQ(picture.Create(4, 4, DDSCAPS_SYSTEMMEMORY), 0);
  main.ApplySoundVolumes();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(main.GetScriptChannel(i)->GetMuteB(), 1) << "script " << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(main.GetSystemChannel(i)->GetMuteB(), 1) << "system " << i;
  for (int i = 5; i < 20; ++i) EXPECT_EQ(main.GetSystemChannel(i)->GetMuteB(), 0) << "system voice " << i;
  panic.SetActive(0);
  main.ApplySoundVolumes();
  EXPECT_EQ(main.GetScriptChannel(0)->GetMuteB(), 0);
  // The panic manager works on pointers to these local surfaces, so it ends before they are
  // released.
  panic.End();
  picture.Release();
  target.Release();
  primary.Release();
  manager.ClearSurfaces();
  platform::test::ResetDisplay();
}

TEST_F(GameSoundTest, BadChannelsAnswer0) {
  CGameMain& main = Main();
  EXPECT_EQ(main.GetSystemChannel(20), nullptr);
  EXPECT_EQ(main.GetSystemChannel(-1), nullptr);
  EXPECT_EQ(main.GetScriptChannel(20), nullptr);
  EXPECT_EQ(main.PlaySystemSound(20, "ok.ogg", 0, 0), 0);
  EXPECT_EQ(main.StopSystemSound(-1, 0), 0);
  EXPECT_EQ(main.ToggleSystemSoundPause(99), 0);
  EXPECT_EQ(main.IsSystemSoundPlaying(99), 0);
}

// The voice replay over a game whose message played voices on channels 5 and 7: a sound
// device on the virtual clock, the voices in vo.arc.
class VoiceReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_session.emplace(5000);
    platform::test::SetAudioDevicePresent(true);
    m_app = std::make_unique<ScriptArchiveApp>(GameArchiveFixture::Members{
        {"main.txt", GameArchiveFixture::ToBytes("<SoundPlay 5,voice.wav>\r\n<SoundPlay 7,voice2.wav>\r\n"
                                                 "hello<KW>\r\n")}});
    ASSERT_TRUE(m_app->IsOpen());
    const GameArchiveFixture& folder = m_app->Folder();
    // The voice archive has to be in the folder before OpenContentArchives below, and the script
    // runs only after that.
    ASSERT_TRUE(folder.WriteArchive("vo.arc", {{"voice.wav", Tone()}, {"voice2.wav", Tone()}}));
    folder.CompleteArchives();
    ASSERT_EQ(App().OpenContentArchives(), 1);
    ASSERT_EQ(App().GetSoundManager().Init(nullptr), 0);
    Main().SetDefaultSettings();
    ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
    Main().RunScript();
    ASSERT_EQ(Main().IsClickWait(), 1);
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT has stopped SetUp part way. The game is torn down and the
    // task list emptied while the app still exists, and the session goes last.
    if (m_app) {
      Main().Teardown();
      App().GetTaskList().RemoveAll();
    }
    m_app.reset();
    m_session.reset();
  }
  // A loud square wave of one second, stereo 44.1 kHz.
  static std::vector<BYTE> Tone() {
    std::vector<int16_t> samples(static_cast<size_t>(44100) * 2);
    // The samples are interleaved, so 200 of them are 100 frames, and left and right always get
    // the same value. The sign flips every 100 frames, about 220 Hz.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 200) % 2 ? 12000 : -12000;
    return sound_test::PcmWav(samples, 44100, 2);
  }
  static bool HeardFor(DWORD ms) {
    // Output mixed earlier is thrown away first, so that only the next ms milliseconds count.
    platform::test::TakeAudioOutput();
    platform::test::AdvanceAudio(ms);
    const std::vector<int16_t> out = platform::test::TakeAudioOutput();
    return std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
  }
  CGameApp& App() { return m_app->App(); }
  CGameMain& Main() { return App().GetGameMain(); }
  CSoundProcess& Channel(int i) { return *Main().GetScriptChannel(i); }

  std::optional<platform::test::Session> m_session;
  std::unique_ptr<ScriptArchiveApp> m_app;
};

TEST_F(VoiceReplayTest, TheMessagesVoicesPlayAgainOnTheirChannels) {
  ASSERT_EQ(Channel(5).IsPlaying(), 1);
  // The text advanced past the voices, which stopped them.
  Main().StopVoices();
  ASSERT_EQ(Channel(5).IsPlaying(), 0);
  ASSERT_EQ(Channel(7).IsPlaying(), 0);
  ASSERT_FALSE(HeardFor(200));

  // Voice 0 of the backlog entry belongs to channel 5 and voice 2 to channel 7. The answer is 1 as
  // soon as one voice plays.
  EXPECT_EQ(Main().ReplayVoices(), 1);
  EXPECT_EQ(Channel(5).IsPlaying(), 1);
  EXPECT_EQ(Channel(7).IsPlaying(), 1);
  EXPECT_STREQ(Channel(5).GetFileName(), "voice.wav");
  EXPECT_STREQ(Channel(7).GetFileName(), "voice2.wav");
  EXPECT_EQ(Channel(5).GetLoop(), 0) << "a voice is played as the script played it, once";
  for (int i = 5; i < CGameMain::kChannelCount; ++i) {
    if (i != 5 && i != 7) {
      EXPECT_EQ(Channel(i).IsPlaying(), 0) << i;
    }
  }
  EXPECT_TRUE(HeardFor(200));
}

TEST_F(VoiceReplayTest, NothingIsReplayedWithoutVoicesOrAfterTheGame) {
  // The window cleared for the next message: the new head entry has no voices.
  Main().StopVoices();
  ASSERT_EQ(Main().ClearWindow(-1), 1);
  EXPECT_EQ(Main().ReplayVoices(), 0);
  EXPECT_EQ(Channel(5).IsPlaying(), 0);
  EXPECT_FALSE(HeardFor(200));

  // After the game the backlog belongs to no message on screen.
  Main().Teardown();
  EXPECT_EQ(Main().ReplayVoices(), 0);
  EXPECT_EQ(Channel(5).IsPlaying(), 0);
  EXPECT_FALSE(HeardFor(200));
}

}  // namespace
