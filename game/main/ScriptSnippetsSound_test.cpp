// Sound, movie and game-flow commands as a player meets them: each snippet is the script a game
// starts at, run through the program's own frames on the virtual clock with the test mode's
// sound device; the channels, their save records, what the mixer put out, the movie task, the
// save caption and the demo's return are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/testing/SoundTestData.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptSnippetGame.h"
#include "game/testing/WindowTextString.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/base/Cp932.h"
#include "platform/testing/MovieTestData.h"
#include "scene/movie/CMovieDxShow.h"

namespace {

// Returning std::string makes == compare characters; two const char* would compare addresses.
std::string Sj(const char* text) { return text; }

// A loud square wave, stereo 44.1 kHz.
snippet::Bytes Tone(int milliseconds) {
  // Left and right samples are interleaved, so 1000 ms gives 44100 * 2 = 88200 entries.
  std::vector<int16_t> samples(static_cast<size_t>(44100) * 2 * milliseconds / 1000);
  // Each run of 200 entries is 100 stereo frames, so both channels carry the same sign and a full
  // period of 200 frames is about 220 Hz. No sample is zero, so a silent stretch in the output
  // cannot come from the wave itself.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 200) % 2 ? 12000 : -12000;
  return sound_test::PcmWav(samples, 44100, 2);
}

int Peak(const std::vector<int16_t>& output) {
  int peak = 0;
  // Widening to int first matters for -32768, whose magnitude 32768 does not fit in int16_t. An
  // empty output gives 0, the same as silence.
  for (int16_t s : output) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

CGameMain& Game(CGameApp& app) { return app.GetGameMain(); }
// The snippets set this variable right after the command under test, so a frame that reads 1 comes
// after that command has let the script go on.
int Done(CGameApp& app) { return app.GetVariableManager().GetNumber("done"); }
std::string Shown(CGameApp& app) { return WindowTextString(Game(app).GetWindowText(0)); }

// A game whose archives hold the snippet's scripts, two effects, a voice and a music stream.
class SoundGame {
 public:
  // Writes the whole game to disk before anything runs. The script always becomes main.txt, and
  // scripts in `more` are added after it.
  explicit SoundGame(const std::string& script, const snippet::Members& more = {}) {
    snippet::GameFiles files;
    files.scripts = {{"main.txt", GameArchiveFixture::ToBytes(script)}};
    files.scripts.insert(files.scripts.end(), more.begin(), more.end());
    files.variables =
        Sj(u8"type,name,value,min,max\r\nINT,done,0,0,1\r\nINT,g_endmovie1,0,0,1\r\n"
           u8"INT,g_scene_mode,0,0,1\r\nINT,g_scene_page,0,0,10\r\nINT,g_scene_no,0,0,10\r\n"
           u8"STR,DATE,\r\n"_sj);
    m_game = std::make_unique<snippet::Game>(files);
    // The path is empty when the stream could not be made. The music archive is then written
    // without members and only HaveMusic() turns false, so tests that need no music still run.
    const std::filesystem::path ogg = sound_test::Ogg(3);
    snippet::Members music;
    if (!ogg.empty()) music.push_back({"bgm01.ogg", sound_test::ReadBytes(ogg)});
    m_haveMusic = !ogg.empty();
    // The chain stops at the first failure, leaving later archives unwritten, so a test has to
    // check IsWritten() before it plays.
    m_written = m_game->IsWritten() && m_game->Folder().WriteArchive("bgm.arc", music) &&
                m_game->Folder().WriteArchive("se.arc", {{"se.wav", Tone(1000)}, {"long.wav", Tone(3000)}}) &&
                m_game->Folder().WriteArchive("vo.arc", {{"voice.wav", Tone(1000)}});
  }
  bool IsWritten() const { return m_written; }
  bool HaveMusic() const { return m_haveMusic; }
  snippet::Game& Get() { return *m_game; }

 private:
  std::unique_ptr<snippet::Game> m_game;
  bool m_written = false;
  bool m_haveMusic = false;
};

// What one frame's watch saw of a channel and the mixer.
struct Sample {
  // `paused` is the channel's own state and `recordPaused` the save record's; they are kept apart
  // so that a test can compare them.
  int playing, paused, recordPaused, fade, script;
  int peak;
  int done;
};

// Runs the snippet, sampling channel `channel` and the mixer in every frame once the start's
// fade is over.
std::vector<Sample> PlaySampled(SoundGame& game, int channel, bool skip, int frames,
                                const std::function<void(CGameApp&)>& check) {
  std::vector<Sample> samples;
  snippet::Run run;
  run.skip = skip;
  run.frames = frames;
  run.frame = [&](CGameApp& app, int frame) {
    platform::test::RunDueTimers();
    // The output is taken in the start's frames too, before they are dropped below, so their sound
    // is not left for the first sample.
    const std::vector<int16_t> output = platform::test::TakeAudioOutput();
    if (frame <= 2) return true;
    CGameMain& main = Game(app);
    CSoundProcess& c = *main.GetScriptChannel(channel);
    // The values fill Sample by position, so their order must follow the struct's declaration.
    samples.push_back({c.IsPlaying(), c.IsPaused(), main.GetSoundRecord(channel)->paused, c.GetFadeVolume(),
                       c.GetScriptVolume(), Peak(output), Done(app)});
    return true;
  };
  run.check = check;
  // EXPECT and not ASSERT, because gtest's fatal checks return without a value and this function
  // has to return the samples.
  EXPECT_TRUE(game.Get().Play(run));
  return samples;
}

TEST(ScriptSnippetsSound, SkipModeStartsOnlyTheMusic) {
  {
    SCOPED_TRACE("a voice");
    SoundGame game("<SoundPlay 5,voice.wav>said<KW>\r\n<WinClear>\r\n<Mov done,1>\r\n<KW>\r\n");
    ASSERT_TRUE(game.IsWritten());
    bool heldAtTheWait = false;
    snippet::Run run;
    run.skip = true;
    run.frames = 40;
    run.frame = [&](CGameApp& app, int) {
      // At the message's wait, before the advance stops the voices: loaded, marked, silent.
      CGameMain& main = Game(app);
      // Each frame at the wait overwrites the flag, so the last one before the advance decides.
      if (Shown(app) == "said" && main.IsClickWait()) {
        heldAtTheWait = main.GetScriptChannel(5)->IsLoaded() == 1 && main.GetScriptChannel(5)->IsPlaying() == 0 &&
                        main.GetSoundRecord(5)->playing == 1;
      }
      platform::test::RunDueTimers();
      // Checked in every frame: a voice that started for even one frame would show the tone's
      // peak.
      EXPECT_EQ(Peak(platform::test::TakeAudioOutput()), 0);
      return true;
    };
    run.check = [&](CGameApp& app) {
      CGameMain& main = Game(app);
      EXPECT_TRUE(heldAtTheWait);
      EXPECT_EQ(Done(app), 1);
      EXPECT_STREQ(main.GetSoundRecord(5)->file, "voice.wav");
      // Skipped past, the message went to the backlog with its voice.
      const CGameMain::BacklogRing& ring = main.GetBacklog();
      ASSERT_EQ(ring.count, 1);
      // Slot turns a position in the backlog into an index of the ring's arrays; text and voice of
      // one message share that index.
      const int slot = ring.Slot(0);
      EXPECT_EQ(WindowTextString(&ring.entry[slot]), "said|");  // the line break after the wait stays
      EXPECT_STREQ(ring.voice[slot][0], "voice.wav");
    };
    EXPECT_TRUE(game.Get().Play(run));
  }
  {
    SCOPED_TRACE("the music");
    SoundGame game("<SoundPlay 0,bgm01.ogg>\r\n<Mov done,1>\r\n<KW>\r\n");
    ASSERT_TRUE(game.IsWritten());
    // The skip leaves the whole test, so this block comes last, after the voice part has been
    // checked.
    if (!game.HaveMusic()) GTEST_SKIP() << "sox or oggenc is missing: no test stream";
    const auto samples = PlaySampled(game, 0, true, 40, [](CGameApp& app) {
      EXPECT_EQ(Done(app), 1);
      EXPECT_EQ(Game(app).GetScriptChannel(0)->IsPlaying(), 1);
      EXPECT_EQ(Game(app).GetSoundRecord(0)->playing, 1);
    });
    int heard = 0;
    for (const Sample& s : samples) heard += s.peak > 0;
    EXPECT_GT(heard, 20);
  }
}

TEST(ScriptSnippetsSound, AFadeInRisesFromSilenceOverItsTime) {
  // The 1200 ms wait carries the script past the start's fade. The long effect is needed: 90
  // frames of 33 ms are about 2.97 s, so some 1.8 s remain after the wait, which a one-second
  // effect would not fill.
  SoundGame game("<TW 1200>\r\n<SoundPlay 2,long.wav,ON,500>\r\n<Mov done,1>\r\n<TW 1000>\r\n<KW>\r\n");
  ASSERT_TRUE(game.IsWritten());
  const auto samples = PlaySampled(game, 2, false, 90, [](CGameApp&) {});
  std::vector<Sample> during;
  for (const Sample& s : samples) {
    if (s.done) during.push_back(s);
  }
  ASSERT_GT(during.size(), 25u);
  // From silence, rising frame by frame, full after half a second (15 frames of 33 ms).
  EXPECT_EQ(during.front().fade, CSoundProcess::kSilent);
  // The vector's size stands for "not reached yet", so only the first frame at full volume is
  // recorded, and a fade that never ends fails the upper bound below.
  size_t full = during.size();
  for (size_t i = 1; i < during.size(); ++i) {
    EXPECT_GE(during[i].fade, during[i - 1].fade) << i;
    // The wave's amplitude is constant, so its peak can change only with the volume.
    EXPECT_GE(during[i].peak, during[i - 1].peak) << i;
    if (during[i].fade == 0 && full == during.size()) full = i;
  }
  // 500 / 33 is about 15.2; one frame is allowed on either side.
  EXPECT_GE(full, 14u);
  EXPECT_LE(full, 16u);
  // What the mixer put out follows: near silence at first, the effect's level at the end.
  ASSERT_GT(during.back().peak, 0);
  // The fourth frame must stay below one percent of the final level: with a last peak of 12000,
  // below 120.
  EXPECT_LT(during[3].peak * 100, during.back().peak);
}

TEST(ScriptSnippetsSound, PauseTwiceResumesAndTheRecordFollows) {
  SoundGame game(
      "<TW 1200>\r\n<SoundPlay 0,bgm01.ogg>\r\n<TW 300>\r\n<SoundRun 0,Pause>\r\n<TW 300>\r\n"
      "<SoundRun 0,Pause>\r\n<Mov done,1>\r\n<TW 300>\r\n<KW>\r\n");
  ASSERT_TRUE(game.IsWritten());
  if (!game.HaveMusic()) GTEST_SKIP() << "sox or oggenc is missing: no test stream";
  // After the second Pause the record must show the channel as playing again, not as stopped.
  const auto samples = PlaySampled(game, 0, false, 100, [](CGameApp& app) {
    EXPECT_EQ(Game(app).GetSoundRecord(0)->paused, 0);
    EXPECT_EQ(Game(app).GetSoundRecord(0)->playing, 1);
  });
  int pausedSilent = 0, pausedHeard = 0, resumedHeard = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    // A frame wholly inside the pause (the one before it paused too) is silent.
    if (s.recordPaused && samples[i - 1].recordPaused) {
      EXPECT_EQ(s.paused, 1);
      (s.peak == 0 ? pausedSilent : pausedHeard)++;
    }
    // The frame in which the script resumes may be partly silent, so only frames whose predecessor
    // was already done count.
    if (s.done && samples[i - 1].done) resumedHeard += s.peak > 0;
  }
  // 300 ms are about nine frames; more than five leaves room for the ones at the edges.
  EXPECT_GT(pausedSilent, 5);
  EXPECT_EQ(pausedHeard, 0);
  EXPECT_GT(resumedHeard, 5);
}

TEST(ScriptSnippetsSound, VolumeSlidesOverItsTimeOrSetsAtOnce) {
  struct Case {
    const char* tag;
    bool slides;
  };
  // The third argument is the slide's time in milliseconds; without it the volume jumps.
  for (const Case c : {Case{"<SoundVolume 0,-2000,1000>", true}, Case{"<SoundVolume 0,-2000>", false}}) {
    SCOPED_TRACE(c.tag);
    SoundGame game(std::string("<TW 1200>\r\n<SoundPlay 0,bgm01.ogg>\r\n") + c.tag +
                   "\r\n<Mov done,1>\r\n<TW 1500>\r\n<KW>\r\n");
    ASSERT_TRUE(game.IsWritten());
    if (!game.HaveMusic()) GTEST_SKIP() << "sox or oggenc is missing: no test stream";
    const auto samples = PlaySampled(game, 0, false, 110, [](CGameApp& app) {
      EXPECT_EQ(Game(app).GetSoundRecord(0)->volume, -2000);
      EXPECT_EQ(Game(app).GetScriptChannel(0)->GetScriptVolume(), -2000);
    });
    std::vector<int> volumes;
    for (const Sample& s : samples) {
      if (s.done) volumes.push_back(s.script);
    }
    // This also keeps the indexes 15 and 32 below inside the vector.
    ASSERT_GT(volumes.size(), 40u);
    for (size_t i = 1; i < volumes.size(); ++i) EXPECT_LE(volumes[i], volumes[i - 1]) << i;
    if (c.slides) {
      // Halfway after half a second, there after a second.
      EXPECT_GT(volumes[15], -2000 * 3 / 4);
      EXPECT_LT(volumes[15], -2000 / 4);
      EXPECT_EQ(volumes[32], -2000);
    } else {
      EXPECT_EQ(volumes.front(), -2000);
    }
  }
}

TEST(ScriptSnippetsSound, AnEmptyLoopWordLoops) {
  SoundGame game("<TW 1200>\r\n<SoundLoop 1>\r\n<SoundPlay 1,bgm01.ogg>\r\n<Mov done,1>\r\n<TW 4500>\r\n<KW>\r\n");
  ASSERT_TRUE(game.IsWritten());
  if (!game.HaveMusic()) GTEST_SKIP() << "sox or oggenc is missing: no test stream";
  const auto samples = PlaySampled(game, 1, false, 190, [](CGameApp& app) {
    EXPECT_EQ(Game(app).GetSoundRecord(1)->loop, 1);
    EXPECT_EQ(Game(app).GetScriptChannel(1)->IsPlaying(), 1);
  });
  // Three seconds of music, still heard in its fifth second.
  int lateHeard = 0, after = 0;
  for (const Sample& s : samples) {
    if (s.done) ++after;
    // 120 frames are 3.96 s, well past the stream's three seconds, so anything heard from here on
    // comes from a repeat.
    if (s.done && after > 120) lateHeard += s.peak > 0;
  }
  EXPECT_GT(lateHeard, 10);
}

TEST(ScriptSnippetsSound, AnEndingMovieThatMayNotBeSkippedPlaysOnThroughAClick) {
  const movie_test::Movie movie = movie_test::Mpeg1Silent();
  if (movie.path.empty()) GTEST_SKIP() << "ffmpeg is missing: no test movie";
  for (int allowed : {0, 1}) {
    SCOPED_TRACE(allowed);
    SoundGame game("<TW 1200>\r\n<ImageMovieLoad ed1.mpg>\r\n<Mov done,1>\r\n<KW>\r\n");
    ASSERT_TRUE(game.IsWritten());
    std::filesystem::create_directories(game.Get().Folder().HostPath("movie"));
    std::filesystem::copy_file(movie.path, game.Get().Folder().HostPath("movie/ed1.mpg"));
    // 0 means "not started"; the script's 1200 ms wait keeps the movie out of the first frames, so
    // no real start has that number.
    int startedAt = 0;
    bool playingAfterClick = false;
    snippet::Run run;
    run.frames = 80;
    // Set before the script runs, since the movie's skip permission is expected to follow this
    // variable.
    run.start = [&](CGameApp& app) { app.GetVariableManager().SetNumber("g_endmovie1", allowed, 0); };
    run.frame = [&](CGameApp& app, int frame) {
      CGameMain& main = Game(app);
      if (!startedAt && main.IsMovieWait()) {
        startedAt = frame;
        EXPECT_EQ(main.GetMovieTask()->IsSkipAllowed(), allowed);
        // Press and release in the same frame make one click, sent once because startedAt is now
        // set.
        platform::test::MouseButton(0, true, 400, 300);
        platform::test::MouseButton(0, false, 400, 300);
      }
      // Six frames, about 200 ms, give the click time to act. The script sets done only after the
      // movie command, so done still at 0 means the script is held there.
      if (startedAt && frame == startedAt + 6) playingAfterClick = main.IsMovieWait() && !Done(app);
      return !(startedAt && frame > startedAt + 8);
    };
    run.check = [&](CGameApp&) {
      // Without this a movie that never started would pass the allowed case, where
      // playingAfterClick is expected to be false.
      ASSERT_NE(startedAt, 0);
      EXPECT_EQ(playingAfterClick, allowed == 0);
    };
    EXPECT_TRUE(game.Get().Play(run));
  }
}

TEST(ScriptSnippetsGameFlow, SceneSetAndALaterDateReachTheSaveCaption) {
  // The 100 ms wait leaves frames in which the title is set and the date is not; the date then
  // changes without another SceneSet.
  SoundGame game(Sj(u8"<SceneSet 第一章>\r\n<TW 100>\r\n<Mov DATE,四月一日>\r\n<Mov done,1>\r\n<KW>\r\n"_sj));
  ASSERT_TRUE(game.IsWritten());
  bool titleFirst = false;
  snippet::Run run;
  run.frame = [&](CGameApp& app, int) {
    CSystemButtonManager& bar = app.GetSystemButtons();
    // Overwritten in each frame before done, so the date must still be empty in the last of them.
    if (!Done(app) && Sj(bar.GetSaveTitle()) == Sj(u8"第一章"_sj)) titleFirst = Sj(bar.GetSaveDate()).empty();
    return true;
  };
  run.check = [&](CGameApp& app) {
    EXPECT_TRUE(titleFirst);
    EXPECT_EQ(Sj(Game(app).GetSceneTitle()), Sj(u8"第一章"_sj));
    EXPECT_EQ(Sj(app.GetSystemButtons().GetSaveTitle()), Sj(u8"第一章"_sj));
    EXPECT_EQ(Sj(app.GetSystemButtons().GetSaveDate()), Sj(u8"四月一日"_sj));
  };
  EXPECT_TRUE(game.Get().Play(run));
}

TEST(ScriptSnippetsGameFlow, DemoRunThenDemoEndGoOnAtTheReturnPointInTheModeBefore) {
  // Each wrong path shows its own text: "lost" if DemoEnd falls through, "x" if demo.txt starts at
  // its top instead of at [back].
  SoundGame game("<DemoRun demo.txt,back>\r\n<TW 300>\r\n<DemoEnd>\r\nlost<KW>\r\n",
                 {{"demo.txt", GameArchiveFixture::ToBytes("[top]\r\nx<KW>\r\n[back]\r\nback<KW>\r\n")}});
  ASSERT_TRUE(game.IsWritten());
  int demoFrames = 0;
  snippet::Run run;
  run.frame = [&](CGameApp& app, int) {
    CGameMain& main = Game(app);
    if (main.GetGameMode() == CGameMain::kModeDemo) {
      ++demoFrames;
      EXPECT_EQ(app.GetVariableManager().GetNumber("g_scene_mode"), 1);
      // The demo goes on in the calling script; demo.txt is entered only at DemoEnd.
      EXPECT_STREQ(main.GetScript().name, "main.txt");
    }
    return true;
  };
  run.check = [&](CGameApp& app) {
    CGameMain& main = Game(app);
    // 300 ms are about nine frames. The count also proves that the checks inside the demo branch
    // ran at all.
    EXPECT_GE(demoFrames, 8);
    EXPECT_EQ(main.GetGameMode(), CGameMain::kModeNormal);
    EXPECT_STREQ(main.GetScript().name, "demo.txt");
    EXPECT_EQ(Shown(app), "back");
  };
  EXPECT_TRUE(game.Get().Play(run));
}

}  // namespace
