/*
 * Sends script tags through ExecCommand to a game built over small archives, then compares the
 * places that must agree: the sound channel or movie task, the record kept for saves, and the
 * mixer's output. Time comes from the test platform, so sound advances only when a test moves the
 * clock, and fades, slides and movie frames also need the task list's phases run after it.
 * SoundCommandTest builds the game; MovieCommandTest adds a display, a movie task and a movie
 * folder on top and takes them down before the game. Cases that need an encoded stream or movie
 * skip themselves when the tool that makes it is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/SoundTestData.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/testing/SystemButtonTable.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/movie/TestModeMovie.h"
#include "platform/testing/MovieTestData.h"
#include "scene/movie/CMovieDxShow.h"
#include "scene/movie/CMovieHost.h"

namespace {

// Copies the text into a string whose c_str() stays valid to the end of the full expression, which
// is as long as the Exec call needs it.
std::string Sj(const char* text) { return text; }

// A loud square wave, stereo 44.1 kHz.
std::vector<BYTE> Tone(int milliseconds) {
  // Counts single samples of both channels: 1000 ms gives 44100 * 2 = 88200 of them.
  std::vector<int16_t> samples(static_cast<size_t>(44100) * 2 * milliseconds / 1000);
  // The sign flips every 200 interleaved samples, which is 100 stereo frames, so a full wave is
  // 200 frames or about 220 Hz. No sample is zero, so Heard can tell the tone from silence.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 200) % 2 ? 12000 : -12000;
  return sound_test::PcmWav(samples, 44100, 2);
}

// One non-zero sample is enough, and an empty output counts as silent. It tells sound from
// silence, not loud from quiet: a channel at volume -2000 still counts as heard.
bool Heard(const std::vector<int16_t>& output) {
  return std::any_of(output.begin(), output.end(), [](int16_t s) { return s != 0; });
}

// The movie task's view of the game: the application's folder, switch and picture loader.
struct AppMovieHost : CMovieHost {
  // Must be set before the movie task asks the host anything, since the methods below use it
  // unchecked. MovieCommandTest::SetUp points it at each new game.
  CGameApp* app = nullptr;
  std::string GetBaseFolder() override { return app->GetBaseFolder(); }
  int IsMovieEnabled() override { return app->IsMovieEnabled(); }
  int ReadDisguiseKey(std::vector<BYTE>*) override { return 0; }
  int LoadSurface(CDirectDrawSurface* surface, const char* file) override { return app->LoadSurface(file, surface); }
  int IsDialogRunning() override { return 0; }
};

// A game over archives with two effects, two voices and (when the encoders are there) an Ogg
// stream for the music channels, a sound device on the virtual clock, and the variables that
// guard the movies.
class SoundCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_session.emplace(5000);
    platform::test::SetAudioDevicePresent(true);
    // The only script here: a movie followed by text, so that a test can see whether the runner
    // holds the text back until the movie ends.
    m_app = std::make_unique<ScriptArchiveApp>(GameArchiveFixture::Members{
        {"movie.txt", GameArchiveFixture::ToBytes("<ImageMovieLoad ed1.mpg>\r\nAfter<KW>\r\n")}});
    ASSERT_TRUE(m_app->IsOpen());
    const GameArchiveFixture& folder = m_app->Folder();
    GameArchiveFixture::Members music;
    // An empty path means the encoders are missing. The music archive is then written without
    // members, and m_haveMusic tells the music tests to skip.
    std::filesystem::path ogg = sound_test::Ogg(1);
    if (!ogg.empty()) music.push_back({"bgm01.ogg", sound_test::ReadBytes(ogg)});
    ASSERT_TRUE(folder.WriteArchive("bgm.arc", music));
    ASSERT_TRUE(folder.WriteArchive("se.arc", {{"se.wav", Tone(1000)}, {"long.wav", Tone(3000)}}));
    ASSERT_TRUE(folder.WriteArchive("vo.arc", {{"voice.wav", Tone(1000)}, {"voice2.wav", Tone(1000)}}));
    folder.CompleteArchives();
    ASSERT_EQ(App().OpenContentArchives(), 1);
    ASSERT_EQ(App().GetSoundManager().Init(nullptr), 0);
    // The values are chosen for the cases: `channel` = 3 lets a tag name its channel by variable,
    // and the two g_endmovie variables, 0 and 1, give one movie that may not be skipped and one
    // that may.
    const std::string variables =
        "type,name,value,min,max\r\nINT,g_endmovie1,0,0,1\r\nINT,g_endmovie2,1,0,1\r\nINT,channel,3,0,19\r\n";
    App().GetVariableManager().LoadFromMemory(variables.data(), variables.size());
    // Settings come before the volumes, because ApplySoundVolumes works from them.
    Main().SetDefaultSettings();
    Main().ApplySoundVolumes();
    m_haveMusic = !ogg.empty();
    platform::test::TakeAudioOutput();
  }
  // A channel sits in the task list while it fades, so the list is emptied before the game that
  // holds the channels goes. The session is ended last because the game runs on its clock.
  void TearDown() override {
    if (m_app) App().GetTaskList().RemoveAll();
    m_app.reset();
    m_session.reset();
  }
  CGameApp& App() { return m_app->App(); }
  CGameMain& Main() { return App().GetGameMain(); }
  // Returns the command's step code: kStepContinue to go on with the script, kStepMovie to make
  // the runner wait.
  int Exec(const char* tag) { return Main().ExecCommand(tag); }
  CSoundProcess& Channel(int i) { return *Main().GetScriptChannel(i); }
  // Valid for 0 to 19 only: GetSoundRecord gives null outside that range. The cases with refused
  // channel numbers therefore look at a neighbouring valid channel.
  SoundChannelRecord& Record(int i) { return *Main().GetSoundRecord(i); }
  // The game listed with the bar's skip button, so that skip mode can be switched on (over
  // unread text too: nothing has been read here).
  void StartSkip() {
    // A failed ASSERT leaves only this helper, and the calling test runs on. Tests that call it
    // finish with EndGame.
    ASSERT_EQ(Main().StartGame(nullptr, nullptr), 1);
    const std::string bar =
        button_table::Text({"parts.bmp"}, {button_table::Simple("skip", button_table::Top(), 0, 0, 10, 10, 0)});
    ASSERT_EQ(App().GetSystemButtons().LoadDefinition(bar.data(), bar.size()), 1);
    Main().SetSetting(CGameMain::kSettingSkipUnread, 1);
    ASSERT_EQ(Main().SetSkipMode(1), 1);
  }
  // What the mixer gives over the next `ms`.
  bool HeardFor(DWORD ms) {
    // Drops what earlier steps left in the output, so that only the next `ms` are judged. The call
    // moves the clock, so it also uses up that much of the sound.
    platform::test::TakeAudioOutput();
    platform::test::AdvanceAudio(ms);
    return Heard(platform::test::TakeAudioOutput());
  }
  // A frame's update phase after `ms`: the fades and slides move.
  void Frame(DWORD ms) {
    // The clock moves first, because the tasks then work out their new volumes from the time that
    // has passed. Moving the clock alone would play sound but leave a fade where it was.
    platform::test::AdvanceAudio(ms);
    App().GetTaskList().RunPhase(0);
  }

  // Declared before the app, so it is destroyed after it even when TearDown did not run.
  std::optional<platform::test::Session> m_session;
  std::unique_ptr<ScriptArchiveApp> m_app;
  bool m_haveMusic = false;
};

// Each case's commands run on a fresh game; then one channel's state, its record and what the
// mixer plays are checked.
TEST_F(SoundCommandTest, CommandsLeaveChannelRecordAndMixerAgreeing) {
  // The rows list bare values in this order. "effect" reads: channel 2, playing 1, then the
  // record's playing 1, paused 0, loop 0, volume 0 and pan 0, then the channel's own volume 0 and
  // pan 0, and heard.
  struct Case {
    const char* name;
    bool skip;
    std::vector<const char*> tags;
    // The channel looked at, not always the one in the tags: the row for 20 checks 19 and the row
    // for -1 checks 0. Channel 0 is a music channel, whose fresh record loops, hence recordLoop 1
    // in that row.
    int channel;
    // Differs from recordPlaying in skip mode: the command holds back the start but marks the
    // record as playing all the same.
    int playing;  // the channel plays
    int recordPlaying, recordPaused, recordLoop, recordVolume, recordPan;
    // The channel's volume as it stands now. In the slide row it is still 0 while recordVolume is
    // already the target, -2000, because no update phase has run.
    int scriptVolume, pan;
    bool heard;
  } cases[] = {
      {"voice in skip mode", true, {"<SoundPlay 5,voice.wav>"}, 5, 0, 1, 0, 0, 0, 0, 0, 0, false},
      {"effect in skip mode", true, {"<SoundPlay 2,se.wav>"}, 2, 0, 1, 0, 0, 0, 0, 0, 0, false},
      {"effect", false, {"<SoundPlay 2,se.wav>"}, 2, 1, 1, 0, 0, 0, 0, 0, 0, true},
      {"channel by variable", false, {"<SoundPlay channel,se.wav>"}, 3, 1, 1, 0, 0, 0, 0, 0, 0, true},
      {"pause", false, {"<SoundPlay 2,long.wav>", "<SoundRun 2,Pause>"}, 2, 0, 0, 1, 0, 0, 0, 0, 0, false},
      {"pause twice resumes",
       false,
       {"<SoundPlay 2,long.wav>", "<SoundRun 2,Pause>", "<SoundRun 2,Pause>"},
       2,
       1,
       1,
       0,
       0,
       0,
       0,
       0,
       0,
       true},
      {"play resumes a pause",
       false,
       {"<SoundPlay 2,long.wav>", "<SoundRun 2,Pause>", "<SoundRun 2,Play>"},
       2,
       1,
       1,
       0,
       0,
       0,
       0,
       0,
       0,
       true},
      {"pause on an empty channel", false, {"<SoundRun 2,Pause>"}, 2, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"stop", false, {"<SoundPlay 2,se.wav>", "<SoundRun 2,Stop>"}, 2, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"load does not play", false, {"<SoundLoad 2,se.wav>"}, 2, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"an empty loop word loops",
       false,
       {"<SoundLoad 2,se.wav>", "<SoundLoop 2>", "<SoundRun 2,Play>"},
       2,
       1,
       1,
       0,
       1,
       0,
       0,
       0,
       0,
       true},
      {"loop off on a music channel", false, {"<SoundLoop 0,off>"}, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"volume set at once",
       false,
       {"<SoundPlay 2,se.wav>", "<SoundVolume 2,-2000>"},
       2,
       1,
       1,
       0,
       0,
       -2000,
       0,
       -2000,
       0,
       true},
      {"volume kept in range", false, {"<SoundPlay 2,se.wav>", "<SoundVolume 2,500>"}, 2, 1, 1, 0, 0, 0, 0, 0, 0, true},
      {"a slide starts where it is",
       false,
       {"<SoundPlay 2,se.wav>", "<SoundVolume 2,-2000,1000>"},
       2,
       1,
       1,
       0,
       0,
       -2000,
       0,
       0,
       0,
       true},
      // Play resets the record's volume and, with it, the channel's.
      {"play sets full volume",
       false,
       {"<SoundLoad 2,se.wav>", "<SoundVolume 2,-3000>", "<SoundRun 2,Play>"},
       2,
       1,
       1,
       0,
       0,
       0,
       0,
       0,
       0,
       true},
      {"left", false, {"<SoundPlay 2,se.wav>", "<SoundDir 2,Left>"}, 2, 1, 1, 0, 0, 0, -10000, 0, -10000, true},
      {"right", false, {"<SoundPlay 2,se.wav>", "<SoundDir 2,RIGHT>"}, 2, 1, 1, 0, 0, 0, 10000, 0, 10000, true},
      {"centre",
       false,
       {"<SoundPlay 2,se.wav>", "<SoundDir 2,Left>", "<SoundDir 2,Up>"},
       2,
       1,
       1,
       0,
       0,
       0,
       0,
       0,
       0,
       true},
      {"init", false, {"<SoundPlay 2,se.wav>", "<SoundLoop 2,ON>", "<SoundInit 2>"}, 2, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"init all", false, {"<SoundPlay 4,se.wav>", "<SoundInit ALL>"}, 4, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"channel 20 is none", false, {"<SoundPlay 20,se.wav>", "<SoundRun 20,Play>"}, 19, 0, 0, 0, 0, 0, 0, 0, 0, false},
      {"channel -1 is none",
       false,
       {"<SoundPlay -1,se.wav>", "<SoundVolume -1,-2000>"},
       0,
       0,
       0,
       0,
       1,
       0,
       0,
       0,
       0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so each row first takes that game, or the previous
    // row's, down. The last row's game stays up for the checks after the loop.
    TearDown();
    SetUp();
    if (c.skip) StartSkip();
    for (const char* tag : c.tags) EXPECT_EQ(Exec(tag), CGameMain::kStepContinue) << tag;
    // Fetched again for each row, since SetUp has replaced the game and its channels.
    CSoundProcess& channel = Channel(c.channel);
    const SoundChannelRecord& record = Record(c.channel);
    EXPECT_EQ(channel.IsPlaying(), c.playing);
    EXPECT_EQ(record.playing, c.recordPlaying);
    EXPECT_EQ(record.paused, c.recordPaused);
    EXPECT_EQ(record.loop, c.recordLoop);
    EXPECT_EQ(record.volume, c.recordVolume);
    EXPECT_EQ(record.pan, c.recordPan);
    EXPECT_EQ(channel.GetScriptVolume(), c.scriptVolume);
    EXPECT_EQ(channel.GetPan(), c.pan);
    // Comes last because it moves the clock. 300 ms lies well within the shortest test sound of
    // 1000 ms, so silence here means that the channel is not sounding, not that its file has run
    // out.
    EXPECT_EQ(HeardFor(300), c.heard);
    if (c.skip) Main().EndGame();
  }
  // Nothing of the refused channel numbers reached any channel.
  for (int i = 0; i < CGameMain::kChannelCount; ++i) EXPECT_EQ(Channel(i).IsLoaded(), 0) << i;
  EXPECT_EQ(Main().GetSoundRecord(20), nullptr);
}

TEST_F(SoundCommandTest, AVoiceInSkipModeIsLoadedMarkedAndKeptWithTheBacklogEntry) {
  StartSkip();
  Exec("<SoundPlay 5,voice.wav>");
  // SoundPlay loads the file, fills the record and enters the backlog voice before it asks whether
  // skip mode holds the channel, so all three are in place although nothing plays.
  EXPECT_EQ(Channel(5).IsLoaded(), 1);
  EXPECT_STREQ(Channel(5).GetFileName(), "voice.wav");
  EXPECT_STREQ(Record(5).file, "voice.wav");
  EXPECT_EQ(Record(5).playing, 1);
  char voice[32] = {};
  // The backlog counts voices from the first voice channel: channel 5 is entry 5 - 5 = 0.
  EXPECT_EQ(Main().GetBacklogVoice(0, voice, sizeof voice), 1);
  EXPECT_STREQ(voice, "voice.wav");
  EXPECT_FALSE(HeardFor(300));
  // Ducking is switched on only if the channel really plays after the start, and skip mode
  // prevented that.
  EXPECT_EQ(Main().GetVoiceDucking(), 0) << "a silent voice lowers no music";
  // Voice 12 is the backlog's voice 7; effects and music leave the backlog alone.
  Exec("<SoundLoad 12,voice2.wav>");
  EXPECT_EQ(Main().GetBacklogVoice(7, voice, sizeof voice), 1);
  EXPECT_STREQ(voice, "voice2.wav");
  Exec("<SoundLoad 2,se.wav>");
  // The channel's kind decides, not the file: channel 0 is music, so even an effect file leaves
  // the backlog untouched.
  Exec("<SoundPlay 0,se.wav>");
  // Entries 0 to 14 stand for channels 5 to 19; the two voices loaded above took 0 and 7.
  for (int i = 0; i < 15; ++i) {
    if (i == 0 || i == 7) continue;
    EXPECT_EQ(Main().GetBacklogVoice(i, voice, sizeof voice), 0) << i;
  }
  Main().EndGame();
}

TEST_F(SoundCommandTest, MusicPlaysInSkipModeAndLoopsAsItsRecordSays) {
  if (!m_haveMusic) GTEST_SKIP() << "sox or oggenc is missing: no test stream";
  StartSkip();
  // Music is exempt from the hold that skip mode puts on voices and effects.
  Exec("<SoundPlay 0,bgm01.ogg>");
  EXPECT_EQ(Channel(0).IsPlaying(), 1);
  EXPECT_EQ(Record(0).loop, 1);
  // One second of music, still heard in its third second: the channel loops as the record
  // that a save would restore.
  platform::test::AdvanceAudio(2000);
  EXPECT_TRUE(HeardFor(500));
  Main().EndGame();
  // Looping off: the stream ends and stays silent.
  Exec("<SoundLoop 1,OFF>");
  Exec("<SoundPlay 1,bgm01.ogg>");
  EXPECT_EQ(Record(1).loop, 0);
  // Channel 0 still loops from above and would be heard in the check that follows.
  Exec("<SoundInit 0>");
  platform::test::AdvanceAudio(2000);
  EXPECT_FALSE(HeardFor(500));
}

TEST_F(SoundCommandTest, AVoiceLowersTheMusicAndANewVoiceStopsTheOthersWhenAdvanceDoesNot) {
  Exec("<SoundPlay 5,voice.wav>");
  EXPECT_EQ(Main().GetVoiceDucking(), 1) << "the lower-music setting is on by default";
  // The stop-voice setting on: the text's advance stops voices, a new one does not.
  Exec("<SoundPlay 6,voice2.wav>");
  EXPECT_EQ(Channel(5).IsPlaying(), 1);
  // At 0, SoundPlay calls StopVoices before it loads its own file, so channels 5 and 6 end up
  // unloaded, not merely stopped.
  Main().SetSetting(37, 0);
  Exec("<SoundPlay 7,voice.wav>");
  EXPECT_EQ(Channel(5).IsLoaded(), 0);
  EXPECT_EQ(Channel(6).IsLoaded(), 0);
  EXPECT_EQ(Channel(7).IsPlaying(), 1);
  // SoundRun keeps the voice it starts.
  Exec("<SoundLoad 8,voice2.wav>");
  // SoundRun plays a file that is already loaded, so it spares its own channel and unloads only
  // the others. Stopping every voice, as SoundPlay does, would throw away the file it is about to
  // start.
  Exec("<SoundRun 8,Play>");
  EXPECT_EQ(Channel(8).IsPlaying(), 1);
  EXPECT_EQ(Channel(7).IsLoaded(), 0);
  EXPECT_TRUE(HeardFor(200));
}

TEST_F(SoundCommandTest, FadesAndSlidesRunOverTheirTime) {
  // A fade-in from silence over 500 ms.
  Exec("<SoundPlay 2,long.wav,ON,500>");
  // No update phase has run yet, so the factor still stands at the fade's starting point.
  EXPECT_EQ(Channel(2).GetFadeVolume(), CSoundProcess::kSilent);
  // A channel is in the task list only while a fade or slide runs, and leaves it when the target
  // is reached.
  EXPECT_EQ(App().GetTaskList().Contains(&Channel(2)), 1);
  Frame(250);
  // Half of 500 ms covers half the way from -10000 to 0.
  EXPECT_EQ(Channel(2).GetFadeVolume(), -5000);
  Frame(250);
  EXPECT_EQ(Channel(2).GetFadeVolume(), 0);
  EXPECT_EQ(App().GetTaskList().Contains(&Channel(2)), 0);
  // A slide to -2000 over a second, against a set at once on another channel.
  Exec("<SoundVolume 2,-2000,1000>");
  Exec("<SoundPlay 3,long.wav>");
  Exec("<SoundVolume 3,-2000>");
  // Without a time the volume is set inside the command, so no update phase is needed and the
  // channel does not join the task list.
  EXPECT_EQ(Channel(3).GetScriptVolume(), -2000);
  EXPECT_EQ(App().GetTaskList().Contains(&Channel(3)), 0);
  Frame(500);
  // 500 of 1000 ms: halfway from 0 to -2000.
  EXPECT_EQ(Channel(2).GetScriptVolume(), -1000);
  Frame(500);
  EXPECT_EQ(Channel(2).GetScriptVolume(), -2000);
  // The record has held the target since the command ran, so a save made during the slide keeps
  // the final volume, not a passing one.
  EXPECT_EQ(Record(2).volume, -2000);
  // The script's fade starts from the fade factor as it stands.
  Exec("<SoundFade 2,Out,1000>");
  EXPECT_EQ(Record(2).silenced, 1);
  Frame(500);
  EXPECT_EQ(Channel(2).GetFadeVolume(), -5000);
  Exec("<SoundFade 2,In,1000>");
  EXPECT_EQ(Record(2).silenced, 0);
  Frame(500);
  // The fade-in sets out from -5000, not from silence, and takes its full 1000 ms for what is
  // left: after half of it the factor is -2500. Starting from silence would give -5000 here.
  EXPECT_EQ(Channel(2).GetFadeVolume(), -2500);
  // A stop with a fade goes silent at its end and marks the record.
  Exec("<SoundRun 3,Stop,ON,400>");
  EXPECT_EQ(Record(3).silenced, 1);
  EXPECT_EQ(Record(3).playing, 0);
  // The record already says stopped while the channel still sounds, so a save made during the fade
  // does not bring the sound back.
  EXPECT_EQ(Channel(3).IsPlaying(), 1);
  Frame(400);
  // Only 2400 ms of the 3000 ms file have passed since channel 3 started, so it was the fade that
  // stopped it and not the end of the file.
  EXPECT_EQ(Channel(3).IsPlaying(), 0);
}

TEST_F(SoundCommandTest, MuteLoopPositionAndTheSystemMusic) {
  Exec("<SoundPlay 2,se.wav>");
  Exec("<SoundMute 2,ON>");
  EXPECT_EQ(Channel(2).GetMuteB(), 1);
  EXPECT_EQ(Record(2).mute, 1);
  // The muted channel keeps playing. These 200 ms and the next 200 lie within the one-second file,
  // so the tone is there again once the mute is lifted.
  EXPECT_FALSE(HeardFor(200));
  Exec("<SoundMute 2,OFF>");
  EXPECT_EQ(Record(2).mute, 0);
  EXPECT_TRUE(HeardFor(200));
  Exec("<SoundLoopPos 0,2500>");
  // A non-zero position also turns the flag on, and 0 turns it off, so a script cannot ask for a
  // loop position of 0. The channel has no file loaded here; the values are kept all the same.
  EXPECT_EQ(Channel(0).GetLoopPositionFlag(), 1);
  EXPECT_EQ(Channel(0).GetLoopPosition(), 2500);
  EXPECT_EQ(Record(0).loopPosition, 2500);
  Exec("<SoundLoopPos 0,0>");
  EXPECT_EQ(Channel(0).GetLoopPositionFlag(), 0);
  if (!m_haveMusic) GTEST_SKIP() << "sox or oggenc is missing: no test stream";
  Exec("<SysSoundPlay bgm01.ogg,ON,1000>");
  // System channel 1 is separate from the script's channel 1 and has no record in these commands.
  CSoundProcess& system = *Main().GetSystemChannel(1);
  EXPECT_EQ(system.IsPlaying(), 1);
  EXPECT_STREQ(system.GetFileName(), "bgm01.ogg");
  EXPECT_EQ(system.GetFadeVolume(), CSoundProcess::kSilent);
  // The load is followed by ApplySoundVolumes, which gives the new stream the music level from the
  // settings.
  EXPECT_EQ(system.GetCategoryVolumeFactor(),
            CGameMain::SystemLevelVolume(Main().GetSetting(CGameMain::kSettingMusicLevel)));
  Exec("<SysSoundPlay bgm01.ogg>");
  // The fade of the first call had not moved yet. Without a fade the command sets the factor to 0
  // itself, otherwise the new stream would start silent.
  EXPECT_EQ(system.GetFadeVolume(), 0);
  EXPECT_EQ(system.IsPlaying(), 1);
}

// The movie commands over the movie task, with a display and movie files of the test's own.
class MovieCommandTest : public SoundCommandTest {
 protected:
  void SetUp() override {
    // The sound fixture goes first because it makes the game that the host, the movie task and the
    // movie folder depend on.
    SoundCommandTest::SetUp();
    platform::test::ResetDisplay();
    ASSERT_TRUE(platform::test::SetDisplayPixelFormat(8888));
    CDirectDrawManager& manager = GetDirectDrawManager();
    ASSERT_EQ(manager.Init(nullptr, 0, 0), 0);
    ASSERT_EQ(manager.CreatePrimary(&m_primary), 0);
    // Set on each SetUp, since each one makes a new game.
    m_host.app = &App();
    m_movie.SetHost(&m_host);
    Main().SetMovieTask(&m_movie);
    // Movies are played from this folder on disk, not from the archives.
    std::filesystem::create_directories(m_app->Folder().HostPath("movie"));
    // Empties the list of message boxes, so that a test counts only its own.
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override {
    // The order matters: the movie is stopped and its task and surface let go while the game and
    // the display still exist, then the stream and the primary surface are released, and the base
    // class destroys the game last.
    m_movie.Stop(0);
    if (m_app) {
      App().GetTaskList().RemoveAll();
      Main().GetSurface(2)->Release();
      // The fixture owns the task and the game holds only a pointer to it.
      Main().SetMovieTask(nullptr);
    }
    m_movie.GetStream().Release();
    m_primary.Release();
    GetDirectDrawManager().ClearSurfaces();
    platform::test::ResetDisplay();
    SoundCommandTest::TearDown();
  }
  void MovieFrame() {
    // Roughly one frame at 30 per second. Unlike Frame, this also runs phase 1.
    platform::test::AdvanceAudio(33);
    App().GetTaskList().RunPhase(0);
    App().GetTaskList().RunPhase(1);
  }
  bool Place(const std::string& name) {
    // False means that no movie could be made; callers then skip instead of failing.
    movie_test::Movie movie = movie_test::Mpeg1Silent();
    if (movie.path.empty()) return false;
    std::filesystem::copy_file(movie.path, m_app->Folder().HostPath("movie/" + name),
                               std::filesystem::copy_options::overwrite_existing);
    return true;
  }

  CDirectDrawSurface m_primary;
  AppMovieHost m_host;
  CMovieDxShow m_movie;
};

TEST_F(MovieCommandTest, SkipPermissionFollowsTheGameVariables) {
  struct Case {
    const char* tag;
    const char* file;
    int allowed;
  } cases[] = {
      {"<ImageMovieLoad ed1.mpg>", "ed1.mpg", 0},            // g_endmovie1 = 0
      {"<ImageMovieLoad ED2.MPG>", "ED2.MPG", 1},            // g_endmovie2 = 1, case ignored
      {"<ImageMovieLoad gameover.mpg>", "gameover.mpg", 0},  // no such variable: 0
      {"<ImageMovieLoad op.mpg>", "op.mpg", 1},              // no guard
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    if (!Place(c.file)) GTEST_SKIP() << "ffmpeg is missing: no test movie";
    // Starts from the opposite of the expected answer, so a command that left the permission alone
    // would fail.
    m_movie.SetSkipAllowed(1 - c.allowed);
    EXPECT_EQ(Exec(c.tag), CGameMain::kStepMovie);
    EXPECT_EQ(m_movie.IsPlaying(), 1);
    EXPECT_EQ(m_movie.IsSkipAllowed(), c.allowed);
    // The record keeps the folder together with the name as the script spelled it, capitals
    // included.
    EXPECT_EQ(std::string(Main().GetMovieRecord().file), std::string("movie\\") + c.file);
    EXPECT_EQ(Main().GetMovieRecord().loop, 0);
    EXPECT_EQ(m_movie.GetLoop(), 0);
    // The movie surface was made at the movie's size, for the scene to take its frames.
    EXPECT_EQ(Main().GetSurface(2)->GetWidth(), 320);
    // The command hands Play a surface, so the frames go there and not straight to the screen.
    EXPECT_EQ(m_movie.IsDrawToScreen(), 0);
  }
  // The variable set: ed1 may be skipped now.
  App().GetVariableManager().SetNumber("g_endmovie1", 1, 0);
  // The guard variable is read when the movie is loaded, so the new value counts only after
  // another load.
  Exec("<ImageMovieLoad ed1.mpg>");
  EXPECT_EQ(m_movie.IsSkipAllowed(), 1);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(MovieCommandTest, TheRunnerWaitsAndPauseAndStopActOnlyWhileItDoes) {
  if (!Place("ed1.mpg")) GTEST_SKIP() << "ffmpeg is missing: no test movie";
  ASSERT_EQ(Main().ReadScript("movie.txt"), 1);
  Main().SetScriptPosition(0);
  Main().RunScript();
  EXPECT_EQ(Main().IsMovieWait(), 1);
  EXPECT_EQ(Main().GetWindowText(-1)->count, 0) << "the text after the movie waits for it";

  // The wait is switched off by hand while the movie still plays. Both commands then return before
  // they touch the record or the task.
  Main().SetMovieWait(0);
  Exec("<ImageMoviePause ON>");
  EXPECT_EQ(Main().GetMovieRecord().paused, 0);
  Exec("<ImageMovieStop>");
  EXPECT_EQ(m_movie.IsPlaying(), 1);

  Main().SetMovieWait(1);
  Exec("<ImageMoviePause ON>");
  EXPECT_EQ(Main().GetMovieRecord().paused, 1);
  const STREAM_TIME held = m_movie.GetTime();
  // 15 frames of 33 ms are 495 ms. The same stretch is run again after the resume, where the time
  // must move.
  for (int i = 0; i < 15; ++i) MovieFrame();
  EXPECT_EQ(m_movie.GetTime(), held);
  Exec("<ImageMoviePause OFF>");
  EXPECT_EQ(Main().GetMovieRecord().paused, 0);
  for (int i = 0; i < 15; ++i) MovieFrame();
  EXPECT_GT(m_movie.GetTime(), held);
  // These two tags are accepted without effect: the movie plays on.
  EXPECT_EQ(Exec("<ImageMovieRun>"), CGameMain::kStepContinue);
  EXPECT_EQ(Exec("<ImageMovieLoop>"), CGameMain::kStepContinue);
  EXPECT_EQ(m_movie.IsPlaying(), 1);
  Exec("<ImageMovieStop>");
  EXPECT_EQ(m_movie.IsPlaying(), 0);
  // A stopped movie counts as finished, which is what lets the runner's wait end.
  EXPECT_EQ(m_movie.IsFinished(), 1);
  // An empty name means that a save made now holds no movie to bring back.
  EXPECT_STREQ(Main().GetMovieRecord().file, "");
}

TEST_F(MovieCommandTest, LoopAndOverlayGoToTheRecordAndTheTask) {
  if (!Place("op.mpg")) GTEST_SKIP() << "ffmpeg is missing: no test movie";
  // The lower-case `loop` also checks that the word is read without regard to case.
  EXPECT_EQ(Exec("<ImageMovieLoad op.mpg,loop,cover.bmp>"), CGameMain::kStepMovie);
  EXPECT_EQ(Main().GetMovieRecord().loop, 1);
  EXPECT_EQ(m_movie.GetLoop(), 1);
  // The name goes into the record before the task tries to load the picture, so it does not depend
  // on that load.
  EXPECT_STREQ(Main().GetMovieRecord().overlay, "cover.bmp");
  EXPECT_EQ(m_movie.IsPlaying(), 1);
  // Any other word plays once; the record starts anew with each movie.
  EXPECT_EQ(Exec(Sj(u8"<ImageMovieLoad op.mpg,スキップしない>"_sj).c_str()), CGameMain::kStepMovie);
  EXPECT_EQ(Main().GetMovieRecord().loop, 0);
  // The command passes the loop flag to the task on each load, so the 1 from the first movie does
  // not carry over.
  EXPECT_EQ(m_movie.GetLoop(), 0);
  EXPECT_STREQ(Main().GetMovieRecord().overlay, "");
}

TEST_F(MovieCommandTest, APathTooLongForTheRecordIsRefusedWithALogLine) {
  // "movie\" and 25 bytes fill the record's 31; one byte more does not fit.
  const std::string fits = std::string(21, 'a') + ".mpg";
  // 6 + 22 + 4 = 32 bytes, which would leave no room for the closing zero; the name above comes to
  // 31.
  const std::string over = std::string(22, 'b') + ".mpg";
  // Both files exist, so the second one can only be refused for its length.
  if (!Place(fits) || !Place(over)) GTEST_SKIP() << "ffmpeg is missing: no test movie";
  EXPECT_EQ(Exec(("<ImageMovieLoad " + fits + ",Loop>").c_str()), CGameMain::kStepMovie);
  EXPECT_EQ(m_movie.IsPlaying(), 1);
  EXPECT_EQ(std::string(Main().GetMovieRecord().file), "movie\\" + fits);

  EXPECT_EQ(Exec(("<ImageMovieLoad " + over + ",Loop>").c_str()), CGameMain::kStepMovie);
  // The refusal also stops the movie that was playing; otherwise the runner would wait for the
  // earlier one.
  EXPECT_EQ(m_movie.IsPlaying(), 0);
  EXPECT_EQ(m_movie.IsFinished(), 1) << "the runner's wait ends at once";
  EXPECT_STREQ(Main().GetMovieRecord().file, "");
  // The path is checked before the loop word is read, so the record stays blank although the tag
  // says Loop.
  EXPECT_EQ(Main().GetMovieRecord().loop, 0);
  EXPECT_NE(m_app->ErrorLog().find(over), std::string::npos);
  // A path that is too long only goes to the log; a movie that cannot be opened shows a box.
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

TEST_F(MovieCommandTest, AMissingMovieShowsItsBoxAndTheWaitEnds) {
  EXPECT_EQ(Exec("<ImageMovieLoad none.mpg>"), CGameMain::kStepMovie);
  EXPECT_EQ(m_movie.IsPlaying(), 0);
  // The step is kStepMovie even when nothing started, so the task must report finished or the
  // script would hang.
  EXPECT_EQ(m_movie.IsFinished(), 1);
  EXPECT_EQ(platform::test::TakeMessageBoxes().size(), 1u);
  // A name that leaves the movie folder is refused the same way.
  EXPECT_EQ(Exec("<ImageMovieLoad ../movie.txt>"), CGameMain::kStepMovie);
  EXPECT_EQ(m_movie.IsPlaying(), 0);
  // Taking the boxes empties the list, so this one belongs to the second command alone.
  EXPECT_EQ(platform::test::TakeMessageBoxes().size(), 1u);
}

}  // namespace
