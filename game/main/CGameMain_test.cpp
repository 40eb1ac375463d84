/*
 * Steps the game task by hand, one OnUpdate at a time on a clock the tests move, and checks which
 * of the menu, choice, movie, waits, auto, skip and dialog gets to act. The fixture starts a game
 * on a three-message script and leaves it unrun; a test then sets state or sends window messages,
 * updates, and reads the state back. Screens opened and system sounds played are read as text
 * notes from TakeRequests, which also empties the list. Tasks that end stay listed until
 * SweepKilled, so checks of the task list come after a sweep.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/CDraw.h"
#include "framework/testing/SoundTestData.h"
#include "game/data/CKidokuManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "game/testing/SystemButtonTable.h"
#include "game/ui/CRightClickMenu.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/audio/TestModeAudio.h"
#include "platform/base/TestMode.h"
#include "platform/mm/Time.h"
#include "platform/window/Window.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

// A square wave; the sound device plays it on the test's clock.
std::vector<BYTE> Tone(int seconds = 1) {
  // The two channels are interleaved, so one second takes 88200 samples. The sign flips after 200
  // samples, which is 100 per channel, so a period is 200 frames and the tone is 220.5 Hz.
  std::vector<int16_t> samples(static_cast<size_t>(44100) * 2 * static_cast<size_t>(seconds));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 200) % 2 ? 12000 : -12000;
  return sound_test::PcmWav(samples, 44100, 2);
}

// Three messages with a click wait after each, so a test standing at the first wait has a next one
// to advance to.
GameArchiveFixture::Members Scripts() {
  return {
      {"two.txt", GameArchiveFixture::ToBytes("First line.<KW>\r\nSecond.<KW>\r\nThird.<KW>\r\n")},
  };
}

// One running game per test. The session carries the clock and the devices the app uses, so it is
// made before the app and dropped after it.
class GameTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_session = std::make_unique<platform::test::Session>(10000);
    platform::test::SetAudioDevicePresent(true);
    m_app = std::make_unique<ScriptArchiveApp>(Scripts());
    ASSERT_TRUE(m_app->IsOpen());
    // Init answers 0 for success, while the calls around it that are compared with 1 answer 1.
    ASSERT_EQ(App().GetSoundManager().Init(nullptr), 0);
    Main().SetSetting(CKidokuManager::kReadColourSetting, 1);
    ASSERT_EQ(Kidoku().Build(m_app->Scripts()), 1);
    Main().StartGame(nullptr, nullptr);
    // Skip and auto need the bar's first slot shown.
    const std::string bar =
        button_table::Text({"parts.bmp"}, {button_table::Simple("skip", button_table::Top(), 0, 0, 10, 10, 0)});
    ASSERT_EQ(App().GetSystemButtons().LoadDefinition(bar.data(), bar.size()), 1);
    ASSERT_EQ(Main().ReadScript("two.txt"), 1);
    // Loading runs nothing: the position is put at the top, and the first OnUpdate of a test
    // executes the script from there.
    Main().SetScriptPosition(0);
    // Drops the notes made during the setup, so a test that compares the whole list sees only its
    // own.
    Main().TakeRequests();
  }
  // The game ends and the task list is emptied while the app still exists, since both belong to
  // it; the session goes last.
  void TearDown() override {
    Main().EndGame();
    App().GetTaskList().RemoveAll();
    m_app.reset();
    m_session.reset();
  }
  CGameApp& App() { return m_app->App(); }
  CGameMain& Main() { return App().GetGameMain(); }
  CKidokuManager& Kidoku() { return App().GetKidokuManager(); }
  WindowTextState& Window() { return *Main().GetWindowText(-1); }
  // The first message in the window and its wait reached.
  void ReachFirstWait() {
    // One update runs the script from the top to the first <KW>, where it stops.
    Main().OnUpdate();
    ASSERT_EQ(Main().IsClickWait(), 1);
    ASSERT_GT(Window().count, 0);
    // The text is laid out but none of it is shown. No draw phase runs in these tests, so
    // revealIndex stays 0 until a click or ShowAll moves it to count.
    ASSERT_EQ(Window().revealIndex, 0);
  }
  // What the draw phase does when the reveal ends.
  void RevealAll() {
    // ShowAll alone leaves the auto clock at its older time; the restart makes the delay count
    // from this moment.
    CMessageLayout::ShowAll(&Window());
    Main().RestartAutoClock();
  }
  // 0 stands for the release and 1 for the press; the release is what the update treats as a
  // click.
  void Click() { Main().SetLeftClick(0); }
  // Ten seconds: still playing after the longest auto delay.
  void PlayVoice(int channel) {
    std::vector<BYTE> wav = Tone(10);
    CSoundProcess* voice = Main().GetScriptChannel(channel);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->CreateFromMemory(wav.data(), static_cast<DWORD>(wav.size()), CSoundProcess::kKindStatic), 1);
    ASSERT_EQ(voice->Play(0), 1);
    ASSERT_EQ(Main().IsVoicePlaying(), 1);
  }
  // Calls the handler directly, without a message queue. The answer is 1 when the game consumed
  // the message.
  int Send(UINT message, WPARAM wParam = 0) { return Main().WndProc(App().GetHwnd(), message, wParam, 0); }
  void OpenYesNo() {
    CYesNoManager::YesNoLayout layout;
    ASSERT_EQ(App().GetYesNo().Open("", "", "", layout), 1);
  }

  // Declared before the app, so that implicit destruction, which runs in reverse order, would also
  // drop the app first.
  std::unique_ptr<platform::test::Session> m_session;
  std::unique_ptr<ScriptArchiveApp> m_app;
};

int Count(const std::vector<std::string>& list, const std::string& item) {
  int n = 0;
  for (const std::string& s : list) n += s == item ? 1 : 0;
  return n;
}

// The order is menu, choice, movie wait, timed wait, click wait. The first three rows stack what
// they test on top of the lower ones, so a wrong order shows as a lower one having reacted.
TEST_F(GameTaskTest, TheUpdateServesTheFirstSituationInItsOrder) {
  // Every row holds the game at a click wait with a click made, and adds what stands before it.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int served;         // the right-click menu took the click ("ok.ogg")
    int leftAfter;      // the left state after the update
    int revealed;       // the click showed the whole text
    // Stays 1 when something above the movie wait ended the update first. With no movie playing,
    // the wait ends as soon as the update gets to it, so the "movie over wait" row expects 0.
    int movieWaitAfter;
  };
  auto menu = [this] { App().GetRightClickMenu().Open(); };
  auto choice = [this] { Main().SetChoiceActive(1); };
  auto movie = [this] { Main().SetMovieWait(1); };
  auto wait = [this] { Main().SetTimedWait(1000); };
  const Case cases[] = {
      {"menu over all",
       [&] {
         menu();
         choice();
         movie();
         wait();
       },
       1, CGameMain::kIdle, 0, 1},
      {"choice over movie and wait",
       [&] {
         choice();
         movie();
         wait();
       },
       0, CGameMain::kIdle, 0, 1},
      {"movie over wait",
       [&] {
         movie();
         wait();
       },
       0, CGameMain::kIdle, 0, 0},
      {"timed wait keeps the click", wait, 0, CGameMain::kReleased, 0, 0},
      {"click wait", [] {}, 0, CGameMain::kIdle, 1, 0},
  };
  ReachFirstWait();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The click wait is reached once for all rows, so the reveal is set back to hidden here;
    // otherwise a click would advance the text instead of showing it.
    Window().revealIndex = 0;
    c.arrange();
    Main().TakeRequests();
    Click();
    Main().OnUpdate();
    const std::vector<std::string> requests = Main().TakeRequests();
    EXPECT_EQ(Count(requests, "PlaySystemSound 3 ok.ogg"), c.served);
    EXPECT_EQ(Main().GetLeftClick(), c.leftAfter);
    EXPECT_EQ(Window().revealIndex == Window().count, c.revealed == 1);
    EXPECT_EQ(Main().IsMovieWait(), c.movieWaitAfter);
    EXPECT_EQ(Main().IsClickWait(), 1);  // nobody advanced the text
    // Undoes whatever the row arranged, whichever parts it used. The decay clears the release that
    // the timed wait row leaves behind.
    App().GetRightClickMenu().Close();
    Main().SetChoiceActive(0);
    Main().SetMovieWait(0);
    Main().SetTimedWait(0);
    Main().DecayClickState();
  }
}

// The notes are for the tests: a game that nobody takes them from keeps only the newest.
TEST_F(GameTaskTest, UntakenRequestsKeepOnlyTheNewest) {
  Main().TakeRequests();
  // More than three times the limit, so the list has to be trimmed repeatedly and not just once.
  const size_t made = CGameMain::kRequestsKept * 3 + 5;
  for (size_t i = 0; i < made; ++i) Main().OpenFlow();
  Main().OpenLoveStatus();
  const std::vector<std::string> requests = Main().TakeRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_LE(requests.size(), CGameMain::kRequestsKept);
  // The size is only bounded, between half the limit and the limit, so trimming may drop older
  // notes in blocks. What must hold is that the newest note is last and the rest are the OpenFlow
  // notes before it.
  EXPECT_GE(requests.size(), CGameMain::kRequestsKept / 2);
  EXPECT_EQ(requests.back(), "OpenLoveStatus");
  EXPECT_EQ(Count(requests, "OpenFlow"), static_cast<int>(requests.size()) - 1);
  EXPECT_TRUE(Main().TakeRequests().empty());
}

TEST_F(GameTaskTest, AnAnsweredQuestionActsOnceTheDialogHasClosed) {
  ReachFirstWait();
  // Asked and the dialog still open: nothing yet.
  OpenYesNo();
  // Both flags are set under an open dialog. They have to outlast the update, because the answer
  // they wait for has not been given.
  Main().SetTitleReturnPending(1);
  Main().SetQuickSavePending(1);
  Main().OnUpdate();
  EXPECT_EQ(Main().IsTitleReturnPending(), 1);
  EXPECT_EQ(Main().IsQuickSavePending(), 1);
  // Closed with no: the flags go and the game goes on.
  App().GetYesNo().Close();
  Main().TakeRequests();
  // 3 is the answer no and 1 is yes. The empty request list below shows that no clears the flags
  // without performing anything.
  App().GetYesNo().SetAnswer(3);
  Main().OnUpdate();
  EXPECT_EQ(Main().IsTitleReturnPending(), 0);
  EXPECT_EQ(Main().IsQuickSavePending(), 0);
  EXPECT_TRUE(Main().TakeRequests().empty());
  // Yes: the quick load is noted, and the title return ends the update and the game there.
  App().GetYesNo().SetAnswer(1);
  Main().SetQuickLoadPending(1);
  Main().SetSelectLoadPending(1);
  Main().OnUpdate();
  // Compared as a whole list, so the order counts too: the quick load is noted before the select
  // load.
  EXPECT_EQ(Main().TakeRequests(), (std::vector<std::string>{"QuickLoad", "Load save_sel.sav"}));
  // The answer is still 1 from above, so these new flags are answered with yes at once.
  Main().SetTitleReturnPending(1);
  Main().SetQuickSavePending(1);
  Click();
  Main().OnUpdate();
  const std::vector<std::string> requests = Main().TakeRequests();
  EXPECT_EQ(Count(requests, "ReturnToTitle"), 1);
  EXPECT_EQ(Count(requests, "QuickSave"), 0);
  EXPECT_EQ(Main().IsQuickSavePending(), 1);  // the later steps did not run
  // The return to the title only marks the game as ended; the sweep is what takes it out of the
  // list.
  App().GetTaskList().SweepKilled();
  EXPECT_EQ(App().GetTaskList().Contains(&Main()), 0);
}

// Takes one click per stage: the first sets revealIndex to count, the second clears the wait, and
// the script moves on in the update after that.
TEST_F(GameTaskTest, AClickDuringTheRevealShowsAllAndOnlyTheNextClickAdvances) {
  ReachFirstWait();
  const int position = Main().GetScriptPosition();
  Click();
  Main().OnUpdate();
  EXPECT_EQ(Window().revealIndex, Window().count);
  EXPECT_EQ(Main().IsClickWait(), 1);
  Main().OnUpdate();  // no click: still waiting
  EXPECT_EQ(Main().IsClickWait(), 1);
  EXPECT_EQ(Main().GetScriptPosition(), position);
  Click();
  Main().OnUpdate();
  EXPECT_EQ(Main().IsClickWait(), 0);
  EXPECT_EQ(Main().GetScriptPosition(), position);  // the script runs in the next update
  Main().OnUpdate();
  EXPECT_EQ(Main().IsClickWait(), 1);
  EXPECT_GT(Main().GetScriptPosition(), position);
  // The second message is now the current one for the read tracking, which shows that exactly one
  // message was passed.
  EXPECT_EQ(Kidoku().GetCurrentMessage(), 2);
}

TEST_F(GameTaskTest, AClickDuringATimedWaitIsHandledWhenTheWaitEnds) {
  ReachFirstWait();
  Main().SetTimedWait(1000);
  Click();
  // Three steps of 333 ms make 999 ms, one short of the wait. The click must neither decay nor
  // show the text during these updates.
  for (int i = 0; i < 3; ++i) {
    platform::test::AdvanceClock(333);
    Main().OnUpdate();
    EXPECT_EQ(Main().GetLeftClick(), CGameMain::kReleased) << i;
    EXPECT_EQ(Window().revealIndex, 0) << i;
  }
  platform::test::AdvanceClock(1);  // 1000 ms: over
  Main().OnUpdate();
  EXPECT_EQ(Main().IsTimedWaitActive(), 0);
  // The update that ends the wait goes on to the click wait below it, so the stored click is used
  // there in the same call.
  EXPECT_EQ(Window().revealIndex, Window().count);
  EXPECT_EQ(Main().GetLeftClick(), CGameMain::kIdle);
}

TEST_F(GameTaskTest, TheTimedWaitRunsItsDurationAndZeroClearsIt) {
  EXPECT_EQ(Main().UpdateTimedWait(), 0);
  Main().SetTimedWait(200);
  // The wait is still running at 199 ms and over at exactly 200 ms, so the end is inclusive.
  platform::test::AdvanceClock(199);
  EXPECT_EQ(Main().UpdateTimedWait(), 1);
  platform::test::AdvanceClock(1);
  EXPECT_EQ(Main().UpdateTimedWait(), 0);
  EXPECT_EQ(Main().IsTimedWaitActive(), 0);
  // Across the clock's wrap-around the difference still counts.
  platform::test::SetClock(0xFFFFFF00u);
  Main().SetTimedWait(0x200);
  // From 0xFFFFFF00 to 0x80 the unsigned difference is 0x180, or 384 ms, which is less than the
  // 512 ms asked for. Comparing against an end time instead of a difference would go wrong here.
  platform::test::SetClock(0x80u);
  EXPECT_EQ(Main().UpdateTimedWait(), 1);
  Main().SetTimedWait(0);
  EXPECT_EQ(Main().IsTimedWaitActive(), 0);
  EXPECT_EQ(Main().UpdateTimedWait(), 0);
}

TEST_F(GameTaskTest, AutoAdvancesItsDelayAfterTheRevealEnds) {
  struct Case {
    int speed;
    DWORD delay;
  } cases[] = {{8, 1500}, {10, 500}, {0, 5500}};
  ReachFirstWait();
  ASSERT_EQ(Main().SetAutoMode(1), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Main().SetSetting(CGameMain::kSettingAutoSpeed, c.speed);
    const int position = Main().GetScriptPosition();
    // Not yet revealed: the delay does not run.
    platform::test::AdvanceClock(c.delay + 100);
    Main().OnUpdate();
    ASSERT_EQ(Main().GetScriptPosition(), position);
    RevealAll();
    // At exactly the delay nothing happens yet; one millisecond more advances. For speed 10 that
    // is 500 against 501.
    platform::test::AdvanceClock(c.delay);
    Main().OnUpdate();
    EXPECT_EQ(Main().GetScriptPosition(), position);
    // Advanced, and the script ran on to the next wait in the same update.
    platform::test::AdvanceClock(1);
    Main().OnUpdate();
    EXPECT_GT(Main().GetScriptPosition(), position);
    EXPECT_EQ(Main().IsClickWait(), 1);
    // The new wait has taken the current time as its start, so the next message gets a full delay
    // of its own.
    EXPECT_EQ(Main().GetAutoClock(), timeGetTime());
    // Back to the first message for the next case.
    Window().ClearMessage();
    Main().SetScriptPosition(0);
    Main().SetClickWait(0);
    Main().OnUpdate();
    ASSERT_EQ(Main().IsClickWait(), 1);
  }
}

TEST_F(GameTaskTest, AutoWaitsForAPlayingVoiceAndTakesTheSpeedOfTheWaitsStart) {
  Main().SetSetting(CGameMain::kSettingAutoSpeedVoice, 10);  // 500 ms after voiced text
  Main().SetSetting(CGameMain::kSettingAutoSpeed, 0);        // 5500 ms after text without
  Main().SetSetting(CGameMain::kSettingStopVoiceOnAdvance, 1);
  // The voice must play before the wait is reached, because the wait notes at its start whether
  // one was playing.
  PlayVoice(5);
  ReachFirstWait();
  ASSERT_EQ(Main().IsVoiceAtWait(), 1);
  ASSERT_EQ(Main().SetAutoMode(1), 1);
  RevealAll();
  const int position = Main().GetScriptPosition();
  // 6000 ms is past the longest delay of 5500 ms but within the ten-second voice, so only the
  // voice can be holding the text.
  platform::test::AdvanceClock(6000);
  Main().OnUpdate();
  ASSERT_EQ(Main().IsVoicePlaying(), 1);
  EXPECT_EQ(Main().GetScriptPosition(), position);  // past every delay, but the voice plays
  Main().GetScriptChannel(5)->Stop();
  ASSERT_EQ(Main().IsVoicePlaying(), 0);
  // The voice has ended, yet the wait began with one: the voiced speed counts.
  RevealAll();
  platform::test::AdvanceClock(500);
  Main().OnUpdate();
  EXPECT_EQ(Main().GetScriptPosition(), position);
  platform::test::AdvanceClock(1);
  Main().OnUpdate();
  EXPECT_GT(Main().GetScriptPosition(), position);
  EXPECT_EQ(Main().GetScriptChannel(5)->IsLoaded(), 0);  // the advance stopped the voices
}

TEST_F(GameTaskTest, TheAdvanceStopsVoicesOnlyWithItsSetting) {
  for (int stop : {0, 1}) {
    Main().SetSetting(CGameMain::kSettingStopVoiceOnAdvance, stop);
    PlayVoice(7);
    // The wait is set by hand and AdvanceMessage called directly, so no script runs and only the
    // advance itself can touch the channel.
    Main().SetClickWait(1);
    EXPECT_EQ(Main().AdvanceMessage(), 1);
    EXPECT_EQ(Main().IsClickWait(), 0);
    EXPECT_EQ(Main().GetScriptChannel(7)->IsLoaded(), stop ? 0 : 1) << stop;
  }
}

// The read mark matters only while skipping unread text is off: of the four combinations, only
// unread text with the setting off is refused.
TEST_F(GameTaskTest, SkipRefusesUnreadTextUnlessUnreadMaySkip) {
  struct Case {
    int skipUnread;
    int read;
    int starts;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.skipUnread) + " " + std::to_string(c.read));
    // Rebuilt and positioned for each row, so that the mark below falls on the message at the top
    // of the file, the one skip will look at.
    ASSERT_EQ(Kidoku().Build(m_app->Scripts()), 1);
    ASSERT_EQ(Kidoku().SetPosition("two.txt", 0), 1);
    if (c.read) {
      ASSERT_EQ(Kidoku().SetCurrentMessageRead(), 1);
    }
    Main().SetSetting(CGameMain::kSettingSkipUnread, c.skipUnread);
    App().GetDraw().SetFps(30);
    EXPECT_EQ(Main().SetSkipMode(1), c.starts);
    EXPECT_EQ(Main().IsSkipMode(), c.starts);
    EXPECT_EQ(Main().GetSetting(CGameMain::kSettingSkipState), c.starts);
    // The frame rate is 0 while skipping and 30 otherwise. StopSkip has to bring back the earlier
    // value, and must leave it alone when skip never started.
    EXPECT_EQ(App().GetDraw().GetFrameRate().GetFps(), c.starts ? 0u : 30u);
    Main().StopSkip();
    EXPECT_EQ(App().GetDraw().GetFrameRate().GetFps(), 30u);
  }
  // Nor over an open choice.
  Main().SetSetting(CGameMain::kSettingSkipUnread, 1);
  Main().SetChoiceActive(1);
  EXPECT_EQ(Main().SetSkipMode(1), 0);
  EXPECT_EQ(Main().SetAutoMode(1), 0);
}

TEST_F(GameTaskTest, StartingSkipStopsTheScreensSoundsButTheTitleMusic) {
  std::vector<BYTE> wav = Tone();
  // The test never advances the clock, so the one-second tones cannot run out by themselves: a
  // silent channel was stopped by the skip. Channel 1 is the one that must keep playing.
  for (int channel : {1, 2, 3, 19}) {
    CSoundProcess* sound = Main().GetSystemChannel(channel);
    ASSERT_EQ(sound->CreateFromMemory(wav.data(), static_cast<DWORD>(wav.size()), CSoundProcess::kKindStatic), 1);
    ASSERT_EQ(sound->Play(0), 1);
  }
  Main().SetSetting(CGameMain::kSettingSkipUnread, 1);
  ASSERT_EQ(Main().SetSkipMode(1), 1);
  EXPECT_EQ(Main().IsSystemSoundPlaying(1), 1);
  for (int channel : {2, 3, 19}) EXPECT_EQ(Main().IsSystemSoundPlaying(channel), 0) << channel;
}

TEST_F(GameTaskTest, SkipPassesClickWaitsAndTimedWaitsInTheFrameTheyAreReached) {
  Main().SetSetting(CGameMain::kSettingSkipUnread, 1);
  ReachFirstWait();
  ASSERT_EQ(Main().SetSkipMode(1), 1);
  // Two things stand in the way at once, a timed wait and a click wait. A single update has to
  // clear both and run the script to the second message.
  Main().SetTimedWait(5000);
  Main().OnUpdate();
  EXPECT_EQ(Main().IsTimedWaitActive(), 0);
  EXPECT_EQ(Main().IsClickWait(), 1);  // the next message's wait, reached in the same update
  EXPECT_EQ(Kidoku().GetCurrentMessage(), 2);
}

TEST_F(GameTaskTest, TheConfigurationsRequestsAreTakenByTheNextUpdate) {
  Main().SetSetting(CGameMain::kSettingSkipUnread, 1);
  Main().SetSetting(CGameMain::kSettingSkipRequest, 1);
  Main().SetSetting(CGameMain::kSettingAutoRequest, 1);
  Main().OnUpdate();
  EXPECT_EQ(Main().IsSkipMode(), 1);
  EXPECT_EQ(Main().IsAutoMode(), 1);
  // Requests are cleared when they are taken, so one setting gives one start; the state settings
  // show what is running.
  EXPECT_EQ(Main().GetSetting(CGameMain::kSettingSkipRequest), 0);
  EXPECT_EQ(Main().GetSetting(CGameMain::kSettingAutoRequest), 0);
  EXPECT_EQ(Main().GetSetting(CGameMain::kSettingAutoState), 1);
  // Refused while the bar is hidden, and the requests are gone all the same.
  Main().StopSkip();
  Main().StopAuto();
  // Disabling slot 0 hides the bar. The requests are then refused, yet still cleared, so they
  // cannot start a mode later when the bar returns.
  App().GetSystemButtons().SetButtonEnabled(0, 0);
  Main().SetSetting(CGameMain::kSettingSkipRequest, 1);
  Main().SetSetting(CGameMain::kSettingAutoRequest, 1);
  Main().OnUpdate();
  EXPECT_EQ(Main().IsSkipMode(), 0);
  EXPECT_EQ(Main().IsAutoMode(), 0);
  EXPECT_EQ(Main().GetSetting(CGameMain::kSettingSkipRequest), 0);
}

TEST_F(GameTaskTest, ARightClickWhileHiddenShowsTheWindowsAndTheBar) {
  ReachFirstWait();
  // A new game starts without the bar; the script shows it.
  ASSERT_EQ(Main().ExecCommand("<SystemIcon ON>"), CGameMain::kStepStop);
  // With setting 0 a right click hides the windows, and the bar goes with them.
  Main().SetSetting(CGameMain::kSettingRightClick, 0);
  EXPECT_EQ(Send(WM_RBUTTONUP), 1);  // consumed
  EXPECT_EQ(Main().IsWindowHidden(), 1);
  EXPECT_EQ(App().GetSystemButtons().IsButtonEnabled(0), 0);
  EXPECT_EQ(Send(WM_RBUTTONUP), 1);
  EXPECT_EQ(Main().IsWindowHidden(), 0);
  EXPECT_EQ(App().GetSystemButtons().IsButtonEnabled(0), 1);
  // A script that wants no bar keeps it hidden when the windows come back.
  Main().SetSystemIconFlag(0);
  Main().ToggleWindowHidden();
  Main().ToggleWindowHidden();
  EXPECT_EQ(Main().IsWindowHidden(), 0);
  EXPECT_EQ(App().GetSystemButtons().IsButtonEnabled(0), 0);
}

TEST_F(GameTaskTest, ALeftReleaseWhileHiddenShowsTheWindowsAndDoesNotAdvance) {
  ReachFirstWait();
  // With the text fully shown, a stray click would advance at once, so the test can tell a
  // swallowed release from one that was passed on.
  CMessageLayout::ShowAll(&Window());
  ASSERT_EQ(Main().ToggleMessageWindowCommand(), 1);
  ASSERT_EQ(Main().IsWindowHidden(), 1);
  // 0 means the release was used up by showing the windows; no click state is stored for the next
  // update.
  EXPECT_EQ(Main().SetLeftClick(0), 0);
  EXPECT_EQ(Main().IsWindowHidden(), 0);
  EXPECT_EQ(Main().GetLeftClick(), CGameMain::kIdle);
  Main().OnUpdate();
  EXPECT_EQ(Main().IsClickWait(), 1);
  // Shown again, the next release is a click.
  EXPECT_EQ(Main().SetLeftClick(0), 1);
  Main().OnUpdate();
  EXPECT_EQ(Main().IsClickWait(), 0);
}

TEST_F(GameTaskTest, TheRightClickSettingPicksTheAction) {
  struct Case {
    int setting;
    int answer;
    std::vector<std::string> requests;
    int hidden;
  } cases[] = {{0, 1, {}, 1}, {1, 1, {"OpenSaveMenu"}, 0}, {2, 1, {"OpenConfig"}, 0}, {3, 0, {}, 0}};
  for (const Case& c : cases) {
    Main().SetSetting(CGameMain::kSettingRightClick, c.setting);
    EXPECT_EQ(Main().OnRightClick(), c.answer) << c.setting;
    EXPECT_EQ(Main().TakeRequests(), c.requests) << c.setting;
    EXPECT_EQ(Main().IsWindowHidden(), c.hidden) << c.setting;
    if (Main().IsWindowHidden()) Main().ToggleWindowHidden();
  }
  // An open menu only closes; with the dialog listed nothing happens.
  Main().SetSetting(CGameMain::kSettingRightClick, 0);
  App().GetRightClickMenu().Open();
  EXPECT_EQ(Main().OnRightClick(), 1);
  EXPECT_EQ(App().GetRightClickMenu().IsOpen(), 0);
  EXPECT_EQ(Main().IsWindowHidden(), 0);
  OpenYesNo();
  EXPECT_EQ(Main().OnRightClick(), 0);
  EXPECT_EQ(Main().IsWindowHidden(), 0);
}

TEST_F(GameTaskTest, TheRightClickMenuTakesBothButtonsAndTheyDecay) {
  App().GetRightClickMenu().Open();
  // The update hands the release to the menu, which closes, and the state is idle again
  // afterwards.
  Main().SetRightClick(0);
  Main().OnUpdate();
  EXPECT_EQ(App().GetRightClickMenu().IsOpen(), 0);
  EXPECT_EQ(Main().GetRightClick(), CGameMain::kIdle);
  // A right release made while the game ran does not close a menu opened afterwards.
  Main().SetRightClick(0);
  Main().OnUpdate();
  App().GetRightClickMenu().Open();
  Main().OnUpdate();
  EXPECT_EQ(App().GetRightClickMenu().IsOpen(), 1);
}

TEST_F(GameTaskTest, WindowMessagesAreRecordedForTheNextUpdate) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    int yesNoOpen;
    int arrow;
    int left;
    int follow;
    // Set for the left press and the right release, which end skip and auto. Keys, moves and the
    // left release leave both modes running.
    int stopsModes;
    // Differs from the other columns under the dialog: a press there still counts as input, while
    // a key does not.
    int timeTaken;
  } cases[] = {
      {"up", WM_KEYDOWN, VK_UP, 0, CGameMain::kArrowUp, CGameMain::kIdle, 0, 0, 1},
      {"down", WM_KEYDOWN, VK_DOWN, 0, CGameMain::kArrowDown, CGameMain::kIdle, 0, 0, 1},
      {"left", WM_KEYDOWN, VK_LEFT, 0, CGameMain::kArrowLeft, CGameMain::kIdle, 0, 0, 1},
      {"right", WM_KEYDOWN, VK_RIGHT, 0, CGameMain::kArrowRight, CGameMain::kIdle, 0, 0, 1},
      {"another key", WM_KEYDOWN, 'A', 0, CGameMain::kArrowNone, CGameMain::kIdle, 0, 0, 1},
      {"key under the dialog", WM_KEYDOWN, VK_UP, 1, CGameMain::kArrowNone, CGameMain::kIdle, 0, 0, 0},
      {"move", WM_MOUSEMOVE, 0, 0, CGameMain::kArrowNone, CGameMain::kIdle, 1, 0, 1},
      {"press", WM_LBUTTONDOWN, 0, 0, CGameMain::kArrowNone, CGameMain::kPressed, 0, 1, 1},
      {"press under the dialog", WM_LBUTTONDOWN, 0, 1, CGameMain::kArrowNone, CGameMain::kIdle, 0, 0, 1},
      {"release", WM_LBUTTONUP, 0, 0, CGameMain::kArrowNone, CGameMain::kIdle, 0, 0, 1},
      {"right release", WM_RBUTTONUP, 0, 0, CGameMain::kArrowNone, CGameMain::kIdle, 0, 1, 1},
  };
  Main().SetSetting(CGameMain::kSettingSkipUnread, 1);
  // Keeps the right release from hiding the windows, so its row shows only the stopping of the
  // modes.
  Main().SetSetting(CGameMain::kSettingRightClick, 3);  // no action of its own
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Main().SetArrowKey(CGameMain::kArrowNone);
    Main().SetFollowMouse(0);
    Main().DecayClickState();
    Main().DecayClickState();
    // Restarted for each row, since a row before may have stopped them. Both modes can be on
    // together.
    ASSERT_EQ(Main().SetSkipMode(1), 1);
    ASSERT_EQ(Main().SetAutoMode(1), 1);
    if (c.yesNoOpen) OpenYesNo();
    // Moves the clock so that a newly taken input time cannot equal the old one.
    platform::test::AdvanceClock(777);
    const DWORD before = Main().GetLastInputTime();
    Send(c.message, c.wParam);
    EXPECT_EQ(Main().GetArrowKey(), c.arrow);
    // Only compares whether the state is kPressed; a left release is not told apart from idle
    // here.
    EXPECT_EQ(Main().GetLeftClick() == CGameMain::kPressed, c.left == CGameMain::kPressed);
    EXPECT_EQ(Main().IsFollowMouse(), c.follow);
    EXPECT_EQ(Main().IsSkipMode(), c.stopsModes ? 0 : 1);
    EXPECT_EQ(Main().IsAutoMode(), c.stopsModes ? 0 : 1);
    EXPECT_EQ(Main().GetLastInputTime(), c.timeTaken ? timeGetTime() : before);
    App().GetYesNo().Close();
    // A closed dialog stays in the task list until the sweep, and would still block input in the
    // next row.
    App().GetTaskList().SweepKilled();
    Main().StopSkip();
    Main().StopAuto();
  }
}

// The limit is inclusive: 10000 ms after the move still counts as recent, 10001 does not.
TEST_F(GameTaskTest, InputIsRecentForTenSeconds) {
  Send(WM_MOUSEMOVE);
  platform::test::AdvanceClock(10000);
  EXPECT_EQ(Main().HadRecentInput(), 1);
  platform::test::AdvanceClock(1);
  EXPECT_EQ(Main().HadRecentInput(), 0);
}

TEST_F(GameTaskTest, TheMessageDisplayRunsWithTheGameAndResumesAfterAScreen) {
  CDrawMessage& display = Main().GetDrawMessage();
  EXPECT_EQ(App().GetTaskList().Contains(&display), 1);
  EXPECT_EQ(display.GetTarget(), App().GetDraw().GetBackBuffer());
  // A screen over the game: both out of the list until the game's next update.
  Main().SuspendMessageDisplay(1);
  App().GetTaskList().SweepKilled();
  EXPECT_EQ(App().GetTaskList().Contains(&display), 0);
  EXPECT_EQ(App().GetTaskList().Contains(&App().GetSystemButtons()), 0);
  Main().End();
  App().GetTaskList().SweepKilled();
  // A press made before the return must not reach the game; OnResume sets the click state to idle.
  Main().SetLeftClick(1);
  Main().OnResume();
  EXPECT_EQ(App().GetTaskList().Contains(&Main()), 1);
  EXPECT_EQ(Main().GetLeftClick(), CGameMain::kIdle);
  // OnResume lists the game only. The display and the bar are put back by this update, which also
  // clears the pending flag.
  Main().OnUpdate();
  EXPECT_EQ(App().GetTaskList().Contains(&display), 1);
  EXPECT_EQ(App().GetTaskList().Contains(&App().GetSystemButtons()), 1);
  EXPECT_EQ(Main().IsResumeDisplayPending(), 0);
  Main().EndGame();
  App().GetTaskList().SweepKilled();
  EXPECT_EQ(App().GetTaskList().Contains(&display), 0);
}

TEST_F(GameTaskTest, TheScriptHidesTheBarAndShowsItOnlyWhenItWantsIt) {
  struct Case {
    int systemIcon;
    int hide;
    int shownAfter;
  } cases[] = {{1, 1, 0}, {1, 0, 1}, {0, 1, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    // Starts from the state opposite to the request, so that a call which does nothing is noticed.
    // In the last row the bar stays hidden because the script does not want it.
    App().GetSystemButtons().SetButtonEnabled(0, c.hide ? 1 : 0);
    Main().SetSystemIconFlag(c.systemIcon);
    Main().HideSystemButtons(c.hide);
    EXPECT_EQ(App().GetSystemButtons().IsButtonEnabled(0), c.shownAfter) << c.systemIcon << c.hide;
  }
}

TEST_F(GameTaskTest, TheMusicComesBackUpOnceNoVoicePlays) {
  ReachFirstWait();
  PlayVoice(6);
  Main().SetVoiceDucking(1);
  Main().OnUpdate();
  // Ducking holds while the voice plays, and the first update after it stops releases it.
  EXPECT_EQ(Main().GetVoiceDucking(), 1);
  Main().GetScriptChannel(6)->Stop();
  Main().OnUpdate();
  EXPECT_EQ(Main().GetVoiceDucking(), 0);
}

TEST_F(GameTaskTest, AMovieWaitWithoutAMovieEndsAtTheNextUpdate) {
  ReachFirstWait();
  // Without the click wait, only the movie wait keeps the script from running.
  Main().SetClickWait(0);
  const int position = Main().GetScriptPosition();
  Main().SetMovieWait(1);
  EXPECT_EQ(Main().IsMovieWaiting(), 1);
  Main().OnUpdate();
  EXPECT_EQ(Main().IsMovieWait(), 0);
  EXPECT_EQ(Main().GetScriptPosition(), position);  // that update ran no script
  Main().OnUpdate();
  EXPECT_GT(Main().GetScriptPosition(), position);
}

}  // namespace
