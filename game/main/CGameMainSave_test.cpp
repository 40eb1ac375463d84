/*
 * Drives the save and load calls of a CGameMain inside a SceneApp that has a small script archive,
 * two pictures and a variable table built in memory. Most tests set up a scene with BuildScene,
 * save it, change the game, load the file and compare. State() makes that comparison possible: it
 * encodes the game as a save would and leaves out the thumbnail and the date. SetUp fixes the
 * clock, so whole files can be compared too. The failure tests edit the bytes of a good file or
 * block the save folder, then check that the game and the old file are as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/task/CTaskList.h"
#include "framework/util/CMouse.h"
#include "game/data/CVariableManager.h"
#include "game/main/CGameMain.h"
#include "game/save/LittleEndian.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveNames.h"
#include "game/testing/SceneTestApp.h"
#include "game/testing/WindowTextString.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"
#include "scene/object/CObjectManager.h"
#include "screens/yesno/CYesNoManager.h"

namespace {

using Bytes = std::vector<BYTE>;

std::string Sj(const char* text) { return text; }

// Three numbers and two strings, the counts the file size test relies on. The two globals differ
// in the case of their prefix, so both spellings are covered. The extra local makes the number
// count 4, which no longer matches a file saved with the plain table.
std::string VariableTable(bool withLateLocal) {
  std::string table =
      Sj(u8"type,name,value,min,max\r\n"
         "INT,a,0,-1000,1000\r\n"
         "INT,G_clear,0,0,10\r\n"
         "INT,g_count,0,0,100\r\n"
         "STR,hero,\r\n"
         "STR,DATE,\r\n"_sj);
  if (withLateLocal) table += "INT,late,3,0,10\r\n";
  return table;
}

// Two scripts, so that a load after ChangeEverything has to switch back. The bracketed name on the
// first line goes to the speaker and not to the message text.
scene_test::Members Scripts() {
  return {{"main.txt", GameArchiveFixture::ToBytes(Sj(u8"【アリス】こんにちは<KW>\r\n次の文<KW>\r\n"_sj))},
          {"other.txt", GameArchiveFixture::ToBytes("elsewhere<KW>\r\nmore<KW>\r\n")}};
}

// The offset of the first byte where two files differ (as the file counts it from the
// caption on), -1 when they are the same; so a failure says which block went wrong.
long long FirstDifference(const Bytes& a, const Bytes& b) {
  // State() begins at the caption, so kCaption is added to turn an index into a file offset. When
  // one input is a prefix of the other, the answer is the offset where the shorter one ends.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return static_cast<long long>(i + save_file::kCaption);
  }
  return a.size() == b.size() ? -1 : static_cast<long long>(std::min(a.size(), b.size()) + save_file::kCaption);
}

// Builds a new app for each test, so scripts, variables, settings and save files do not carry over
// from one test to the next.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_scene = std::make_unique<scene_test::SceneApp>(
        8888, scene_test::Members{{"bg01.png", scene_test::ShapePng(800, 600, {255, 0, 0})},
                                  {"ch01.png", scene_test::ShapePng(200, 300, {0, 255, 0})}});
    ASSERT_TRUE(m_scene->IsOpen());
    CGameApp& app = m_scene->App();
    // The archive has to be on disk before OpenArchive is asked for it.
    ASSERT_TRUE(m_scene->Folder().WriteArchive("msg.arc", Scripts()));
    ASSERT_EQ(app.OpenArchive(CGameApp::kScriptArchive, app.GetMainArchivePath(CGameApp::kScriptArchive).c_str(),
                              archive_keys::kArchiveKey),
              1);
    // A fixed time lets the date test know its nine values and lets two saves come out byte for
    // byte equal.
    platform::test::SetLocalTime(2026, 3, 14, 15, 9, 26);
    LoadVariables(false);
    Main().SetDefaultSettings();
  }
  void TearDown() override { m_scene.reset(); }

  CGameMain& Main() { return m_scene->Main(); }
  CVariableManager& Variables() { return m_scene->App().GetVariableManager(); }
  void LoadVariables(bool withLateLocal) {
    const std::string table = VariableTable(withLateLocal);
    Variables().LoadFromMemory(table.data(), table.size());
  }
  std::filesystem::path SavePath(const std::string& name) { return m_scene->Folder().HostPath("save/" + name); }
  // A file that is not there gives an empty result, not a failure, so a test should first check
  // that the save succeeded.
  Bytes ReadSave(const std::string& name) {
    std::ifstream in(SavePath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Writes past the game's own code, replacing the whole file. The stream is a temporary, closed
  // at the end of the statement, so the game can read the file right after.
  void WriteSave(const std::string& name, const Bytes& bytes) {
    std::ofstream(SavePath(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string ErrorLog() {
    std::ifstream in(m_scene->Folder().HostPath("GameErrorLog.txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Everything a save would hold of the game as it stands, but the thumbnail and the date.
  Bytes State() {
    auto contents = std::make_unique<save_file::SaveFileContents>();
    Main().GatherSaveContents(*contents);
    // Encoded rather than compared member by member, so a section that gets lost shows up as
    // differing bytes.
    Bytes bytes = save_file::Encode(*contents);
    return Bytes(bytes.begin() + save_file::kCaption, bytes.end());
  }

  // A scene with something in every section: the speaker's line shown in window 0, three
  // objects (two pictures, one drawn under the other by priority), two zoom views, sound
  // records, an open choice, the weather, variables, the face and a looping movie.
  void BuildScene() {
    // A failing ASSERT in this helper leaves the helper alone; the calling test still runs on.
    ASSERT_EQ(Main().ReadScript("main.txt"), 1);
    Main().SetScriptPosition(0);
    // Runs to the first wait, which leaves the first line in window 0 without the speaker's name.
    Main().RunScript();
    ASSERT_EQ(WindowTextString(Main().GetWindowText(0)), Sj(u8"こんにちは"_sj));
    ASSERT_EQ(Main().CreateImageObjects(3), 1);
    ImageObjectRecord* bg = Main().GetImageObject(0);
    ImageObjectRecord* ch = Main().GetImageObject(1);
    ASSERT_EQ(CObjectManager::LoadImage(bg, "bg01.png"), 1);
    ASSERT_EQ(CObjectManager::LoadImage(ch, "ch01.png"), 1);
    CObjectManager::SetVisible(bg, 1);
    CObjectManager::SetVisible(ch, 1);
    CObjectManager::SetPos(ch, 300, 100);
    // Swaps objects 1 and 2, giving priorities 0, 2, 1. With the identity, a load that dropped the
    // priorities would go unnoticed.
    ASSERT_EQ(Main().SetObjectPriority(2, 1), 1);
    ASSERT_EQ(Main().RebuildDrawOrder(), 1);
    ASSERT_EQ(Main().CreateZoomObjects(2), 1);
    CObjectManager::SetZoomDst(Main().GetZoomObject(1), 10, 20, 30, 40);
    CObjectManager::SetZoomSrc(Main().GetZoomObject(1), 1, 2, 3, 4);
    SoundChannelRecord* music = Main().GetSoundRecord(0);
    std::strcpy(music->file, "bgm01.ogg");
    music->volume = 70;
    music->pan = -20;
    // A channel with a setting but no file: its record has to survive a load although there is
    // nothing to play.
    Main().GetSoundRecord(7)->mute = 1;
    // One entry is filled in while the choice itself is not set active, so the loaded game still
    // waits for a click.
    ChoiceEntry& entry = Main().GetChoiceBlock().entries[1];
    entry.active = 1;
    std::strcpy(entry.text, "go");
    std::strcpy(entry.label, "there");
    Main().RenderChoiceTexts();
    Main().GetWeatherRecord().snow = {1, 500, 3, 20, 7};
    Main().SetSceneTitle(Sj(u8"第一章"_sj).c_str());
    Main().SetTarotResult(4);
    Main().SetSystemIconFlag(0);
    Main().SetSaveRequest(1);
    Main().SetFacePicture("ch01.png");
    MovieRecord& movie = Main().GetMovieRecord();
    movie.loop = 1;
    // Stored with its folder, the form to which a load adds no second prefix.
    std::strcpy(movie.file, "movie\\op.mpg");
    Variables().SetNumber("a", 42, 0);
    Variables().SetString("hero", "Taro", 0);
    // The scene composed at rest, as the game leaves it before a save.
    Main().SetSceneAnimating(1);
    auto target = scene_test::SceneApp::Make(800, 600, 0, 0, 0);
    ASSERT_TRUE(target);
    // Drawing once composes the scene cache, from which the thumbnail is taken.
    Main().DrawScene(target.get(), 1, 1);
  }

  // Something else in every section, as a game that went on after the save.
  void ChangeEverything() {
    ASSERT_EQ(Main().ReadScript("other.txt"), 1);
    // Differs from the position BuildScene stopped at and belongs to another script, so both have
    // to come from the file.
    Main().SetScriptPosition(3);
    Main().GetWindowText(0)->ClearMessage();
    // One object and no zoom views, against three and two in the save, so a load has to make the
    // arrays anew and cannot just refill them.
    Main().CreateImageObjects(1);
    Main().CreateZoomObjects(0);
    *Main().GetSoundRecord(0) = SoundChannelRecord();
    Main().GetChoiceBlock() = ChoiceBlock();
    Main().GetWeatherRecord() = WeatherRecord();
    Main().SetSceneTitle("");
    Main().SetSystemIconFlag(1);
    Main().SetFacePicture("");
    Main().GetMovieRecord() = MovieRecord();
    Variables().SetNumber("a", -7, 0);
    Variables().SetString("hero", "Jiro", 0);
  }

  std::unique_ptr<scene_test::SceneApp> m_scene;
};

TEST_F(SaveTest, AGameSavedAndLoadedBackIsTheSameGame) {
  BuildScene();
  const Bytes before = State();
  ASSERT_EQ(Main().Save("save1.sav"), 1);
  const Bytes file = ReadSave("save1.sav");
  // Three image objects, two zoom objects, three numbers and two strings; the globals count among
  // the numbers.
  ASSERT_EQ(file.size(), save_file::FileSize(3, 2, 3, 2));
  ChangeEverything();
  // Shows that the changes took effect. Without this, the equality after the load would prove
  // nothing.
  ASSERT_NE(State(), before);

  ASSERT_EQ(Main().Load("save1.sav"), 1);
  EXPECT_EQ(FirstDifference(State(), before), -1);
  EXPECT_STREQ(Main().GetScript().name, "main.txt");
  EXPECT_EQ(WindowTextString(Main().GetWindowText(0)), Sj(u8"こんにちは"_sj));
  // The plate's text is made again from the saved speaker, so this checks the redrawing and not
  // just the stored bytes.
  EXPECT_EQ(Main().GetNamePlateText(), Sj(u8"【アリス】"_sj));
  EXPECT_EQ(Variables().GetNumber("a"), 42);
  EXPECT_EQ(Main().GetGameMode(), CGameMain::kModeNormal);
  // A second save of the loaded game gives the same bytes, thumbnail and date included.
  ASSERT_EQ(Main().Save("save2.sav"), 1);
  EXPECT_EQ(ReadSave("save2.sav"), file);
}

TEST_F(SaveTest, TheFileHoldsTheThumbnailDateAndCaptionOfTheScene) {
  BuildScene();
  ASSERT_EQ(Main().Save("save1.sav"), 1);
  const Bytes file = ReadSave("save1.sav");
  // The reads below reach into the script name, so a short file has to end the test here.
  ASSERT_GE(file.size(), save_file::kScriptName);
  auto pixel = [&](int x, int y) {
    // Rows are 120 pixels of 3 bytes without padding: pixel (60, 30) starts at byte (30 * 120 +
    // 60) * 3 = 10980.
    const BYTE* p = file.data() + (static_cast<size_t>(y) * 120 + x) * 3;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // Blue, green, red, top row first: the red background, the green figure at (300, 100)
  // 200 x 300, and its edge at x 300 = 45 thumbnail columns, shared half and half.
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(pixel(119, 89), (std::vector<int>{0, 0, 255}));
  // At 120 / 800 = 0.15 the figure covers columns 45 to 75 and rows 15 to 60. The points tested
  // lie in its middle, just inside its corner and just left of its edge.
  EXPECT_EQ(pixel(60, 30), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(pixel(46, 16), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(pixel(44, 30), (std::vector<int>{0, 0, 255}));
  // Second, minute, hour, day, month from 0, years since 1900, weekday with Sunday as 0, day of
  // the year from 0, and daylight flag. 14 March 2026 is a Saturday, and 59 + 14 - 1 = 72.
  const int date[9] = {26, 9, 15, 14, 2, 126, 6, 72, 0};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(little_endian::GetInt(file.data() + save_file::kDate + 4 * i), date[i]) << i;
  }
  const std::string caption(reinterpret_cast<const char*>(file.data() + save_file::kCaption));
  EXPECT_EQ(caption, Sj(u8"【アリス】\r\nこんにちは"_sj));
  EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + save_file::kScriptName), "main.txt");
}

TEST_F(SaveTest, ASlotsThumbnailIsDrawnStretchedFromItsFile) {
  BuildScene();
  ASSERT_EQ(Main().Save("save1.sav"), 1);
  // A blue target, a colour found neither in the background nor in the figure, so an untouched
  // pixel can be told from a drawn one.
  auto target = scene_test::SceneApp::Make(800, 600, 0, 0, 255);
  ASSERT_TRUE(target);
  EXPECT_EQ(Main().DrawSaveThumbnail("missing.sav", target.get(), 10, 20, 120, 90), 0);
  EXPECT_EQ(scene_test::Pixel(*target, 10, 20), 0x0000ffu);
  // Twice the stored size: the point 120 right and 60 down shows thumbnail pixel (60, 30), which
  // lies in the figure. The rectangle's far edge is not part of it, so (250, 200) stays blue.
  ASSERT_EQ(Main().DrawSaveThumbnail("save1.sav", target.get(), 10, 20, 240, 180), 1);
  EXPECT_EQ(scene_test::Pixel(*target, 10, 20), 0xff0000u);              // the red background
  EXPECT_EQ(scene_test::Pixel(*target, 10 + 120, 20 + 60), 0x00ff00u);   // the figure, twice the size
  EXPECT_EQ(scene_test::Pixel(*target, 10 + 240, 20 + 180), 0x0000ffu);  // outside the rectangle
  // A file too short to hold a thumbnail draws nothing.
  WriteSave("short.sav", Bytes(1000, 0));
  auto clean = scene_test::SceneApp::Make(800, 600, 0, 0, 255);
  EXPECT_EQ(Main().DrawSaveThumbnail("short.sav", clean.get(), 0, 0, 120, 90), 0);
  EXPECT_EQ(scene_test::Pixel(*clean, 0, 0), 0x0000ffu);
}

TEST_F(SaveTest, GlobalsKeepTheirValueAndALocalTheFileDoesNotKnowKeepsItsOwn) {
  BuildScene();
  // Saved as 2 and 5 and later set to 9 and 77, so a load that wrongly restored globals would
  // show.
  Variables().SetNumber("G_clear", 2, 0);
  Variables().SetNumber("g_count", 5, 0);
  ASSERT_EQ(Main().Save("save1.sav"), 1);
  // A later table with one more local: the counts differ and records are matched by name.
  LoadVariables(true);
  // Set to a value other than the saved 42, so the local has to come from the file.
  Variables().SetNumber("a", 1, 0);
  Variables().SetNumber("G_clear", 9, 0);
  Variables().SetNumber("g_count", 77, 0);
  // Neither the table's own 3 nor anything in the file, so 8 can remain only if the load leaves
  // this variable alone.
  Variables().SetNumber("late", 8, 0);
  ASSERT_EQ(Main().Load("save1.sav"), 1);
  EXPECT_EQ(Variables().GetNumber("a"), 42);
  EXPECT_EQ(Variables().GetNumber("G_clear"), 9);
  EXPECT_EQ(Variables().GetNumber("g_count"), 77);
  EXPECT_EQ(Variables().GetNumber("late"), 8);
  char hero[32] = {};
  ASSERT_EQ(Variables().GetString("hero", hero, sizeof hero), 1);
  EXPECT_STREQ(hero, "Taro");
}

TEST_F(SaveTest, AClickIsAwaitedAfterALoadUnlessAChoiceIsOpen) {
  BuildScene();
  // The two files differ in the choice flag alone, so it is what decides the click wait after each
  // load.
  Main().SetChoiceActive(1);
  ASSERT_EQ(Main().Save("choice.sav"), 1);
  Main().SetChoiceActive(0);
  ASSERT_EQ(Main().Save("text.sav"), 1);
  // Starts at 1, so the 0 expected next must come from the load.
  Main().SetClickWait(1);
  ASSERT_EQ(Main().Load("choice.sav"), 1);
  EXPECT_EQ(Main().IsClickWait(), 0);
  EXPECT_EQ(Main().IsChoiceActive(), 1);
  ASSERT_EQ(Main().Load("text.sav"), 1);
  EXPECT_EQ(Main().IsClickWait(), 1);
}

// The stored cursor belongs to where the mouse was at the save: a loaded choice takes the
// entry under the mouse now, so that a click without a move picks what it is over.
TEST_F(SaveTest, ALoadedChoicesCursorIsTheEntryUnderTheMouseNotTheStoredOne) {
  BuildScene();
  for (int i = 0; i < 3; ++i) Main().GetChoiceBlock().entries[i].active = 1;
  Main().SetChoiceActive(1);
  // Entry 2 is stored, and neither case below expects it, so keeping the stored cursor would fail
  // both.
  Main().GetChoiceBlock().cursor = 2;
  ASSERT_EQ(Main().Save("choice.sav"), 1);
  struct Case {
    int x, y, cursor;
  };
  const POINT first = CGameMain::GetChoiceSlotPos(0);
  // The first point lies 10 pixels inside the first entry, and (5, 5) is over none, which gives
  // -1.
  const Case cases[] = {{first.x + 10, first.y + 10, 0}, {5, 5, -1}};
  for (const Case& c : cases) {
    // Has to be set before the load, because the load itself looks up what is under the mouse.
    CMouse::SetRawPos(c.x, c.y);
    ASSERT_EQ(Main().Load("choice.sav"), 1);
    EXPECT_EQ(Main().GetChoiceBlock().cursor, c.cursor) << c.x << "," << c.y;
  }
}

TEST_F(SaveTest, LoadingAnyOtherFileDeletesTheLastChoiceSave) {
  BuildScene();
  ASSERT_EQ(Main().Save(save_names::kSelection), 1);
  ASSERT_EQ(Main().Save("save1.sav"), 1);
  // Loading the selection save is the exception: the file must still be there afterwards.
  ASSERT_EQ(Main().Load(save_names::kSelection), 1);
  EXPECT_EQ(Main().SaveFileExists(save_names::kSelection), 1);
  ASSERT_EQ(Main().Load("save1.sav"), 1);
  EXPECT_EQ(Main().SaveFileExists(save_names::kSelection), 0);
  EXPECT_EQ(Main().SaveFileExists("save1.sav"), 1);
}

TEST_F(SaveTest, QuickSavesRotateOverEightSlotsAndQuickLoadTakesTheLatest) {
  BuildScene();
  // The variable records which save a file came from. Saves 1 to 8 fill slots 96 to 103, and the
  // ninth replaces the first in 96.
  for (int k = 1; k <= 9; ++k) {
    Variables().SetNumber("a", k, 0);
    ASSERT_EQ(Main().QuickSave(), 1) << k;
  }
  for (int number = 96; number <= 103; ++number) {
    EXPECT_EQ(Main().SaveFileExists(save_names::SlotFile(number).c_str()), 1) << number;
  }
  EXPECT_EQ(Main().SaveFileExists("save104.sav"), 0);
  // Nine steps round eight slots end at index 1.
  EXPECT_EQ(Main().GetSetting(CGameMain::kSettingQuickSaveIndex), 1);
  Variables().SetNumber("a", 0, 0);
  ASSERT_EQ(Main().QuickLoad(), 1);
  EXPECT_EQ(Variables().GetNumber("a"), 9);  // the ninth went over 96
  // At index 0 the slot before it is the last one, so the quick load has to go round to 103, which
  // holds the eighth save.
  Main().SetSetting(CGameMain::kSettingQuickSaveIndex, 0);
  ASSERT_EQ(Main().QuickLoad(), 1);
  EXPECT_EQ(Variables().GetNumber("a"), 8);  // 103
}

TEST_F(SaveTest, QuestionsAnsweredYesSaveAndLoadInTheNextUpdate) {
  BuildScene();
  CYesNoManager& yesNo = m_scene->App().GetYesNo();
  // With the question's own switch at 0 nothing in the test has to give an answer; the check
  // further down finds it standing at yes.
  Main().SetSetting(CYesNoManager::OwnSwitch(CYesNoManager::kQuestionQuickSave), 0);
  Main().SetSetting(CGameMain::kSettingQuickSaveIndex, 0);
  Variables().SetNumber("a", 5, 0);
  ASSERT_EQ(Main().RequestQuickSave(), 1);
  EXPECT_EQ(Main().IsQuickSavePending(), 1);
  // The request just marks the save as pending. The file appears with the next OnUpdate.
  EXPECT_EQ(Main().SaveFileExists("save96.sav"), 0);
  Main().OnUpdate();
  EXPECT_EQ(Main().IsQuickSavePending(), 0);
  EXPECT_EQ(Main().SaveFileExists("save96.sav"), 1);
  // The quick load and the way back to the last choice, each after a yes.
  ASSERT_EQ(yesNo.GetAnswer(), CYesNoManager::kAnswerYes);
  Variables().SetNumber("a", 6, 0);
  // The pending mark is set directly, while the yes from the request above still stands.
  Main().SetQuickLoadPending(1);
  Main().OnUpdate();
  EXPECT_EQ(Variables().GetNumber("a"), 5);
  Variables().SetNumber("a", 7, 0);
  ASSERT_EQ(Main().Save(save_names::kSelection), 1);
  Variables().SetNumber("a", 8, 0);
  Main().SetSelectLoadPending(1);
  Main().OnUpdate();
  EXPECT_EQ(Variables().GetNumber("a"), 7);
  // Coming back to the last choice leaves its save in place, as Load does for that name.
  EXPECT_EQ(Main().SaveFileExists(save_names::kSelection), 1);
  // A no does nothing.
  yesNo.SetAnswer(CYesNoManager::kAnswerNo);
  Main().SetQuickLoadPending(1);
  Main().OnUpdate();
  // A no clears the pending mark as well, so the load cannot run in a later update.
  EXPECT_EQ(Main().IsQuickLoadPending(), 0);
  EXPECT_EQ(Variables().GetNumber("a"), 7);
}

TEST_F(SaveTest, TheSavedWeatherRunsAgainAfterALoadAndWeatherNotSavedStops) {
  BuildScene();
  CTaskList& tasks = m_scene->App().GetTaskList();
  Main().GetWeatherRecord().rain.on = 1;
  // BuildScene switched the snow on, so it has to be turned off for a file with rain alone.
  Main().GetWeatherRecord().snow.on = 0;
  ASSERT_EQ(Main().Save("rain.sav"), 1);
  Main().GetWeatherRecord().rain.on = 0;
  Main().GetWeatherRecord().snow.on = 1;
  // Brings the running tasks in line with the changed record, so that before the load they are the
  // reverse of what the file holds.
  Main().RestartWeather(0);
  ASSERT_TRUE(tasks.Contains(&Main().GetSnow()));
  ASSERT_FALSE(tasks.Contains(&Main().GetRain()));
  ASSERT_EQ(Main().Load("rain.sav"), 1);
  // The sweep takes killed tasks out of the list; until then the stopped snow could still be found
  // in it.
  tasks.SweepKilled();
  EXPECT_TRUE(tasks.Contains(&Main().GetRain()));
  EXPECT_FALSE(tasks.Contains(&Main().GetSnow()));
  EXPECT_EQ(Main().GetWeatherRecord().rain.on, 1);
}

TEST_F(SaveTest, OutsideNormalPlayNothingIsSavedOrLoaded) {
  BuildScene();
  ASSERT_EQ(Main().Save("save1.sav"), 1);
  for (int mode :
       {CGameMain::kModeDemo, CGameMain::kModeGalleryReplay, CGameMain::kModeSceneReplay, CGameMain::kModeMusicRoom}) {
    Main().SetGameMode(mode);
    EXPECT_EQ(Main().Save("save2.sav"), 0) << mode;
    EXPECT_EQ(Main().QuickSave(), 0) << mode;
    // The file holds 42, so a load that went through in spite of the mode would change this 5.
    Variables().SetNumber("a", 5, 0);
    EXPECT_EQ(Main().Load("save1.sav"), 0) << mode;
    EXPECT_EQ(Main().QuickLoad(), 0) << mode;
    EXPECT_EQ(Variables().GetNumber("a"), 5) << mode;
    // A refused quick save must not use up a slot.
    EXPECT_EQ(Main().GetSetting(CGameMain::kSettingQuickSaveIndex), 0) << mode;
  }
  Main().SetGameMode(CGameMain::kModeNormal);
  EXPECT_EQ(Main().SaveFileExists("save2.sav"), 0);
  EXPECT_EQ(Main().SaveFileExists(save_names::SlotFile(96).c_str()), 0);
}

TEST_F(SaveTest, ADamagedFileChangesNothingAndThePlayerIsTold) {
  BuildScene();
  ASSERT_EQ(Main().Save("save1.sav"), 1);
  const Bytes good = ReadSave("save1.sav");
  const size_t imageCount = save_file::kImageCount;
  // Counted back from the end of the file: the face name comes last, and the 72 bytes of the movie
  // record stand right before it. The cases below write the movie's file name at offset 8 of that
  // record.
  const size_t movie = good.size() - save_file::kFaceNameSize - 72;
  struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
  };
  auto put = [](Bytes& b, size_t at, int value) { little_endian::PutInt(b.data() + at, value); };
  // Clears the full width before writing, so a shorter text leaves no rest of the old one behind
  // and stays terminated.
  auto text = [](Bytes& b, size_t at, size_t width, const char* t) {
    std::memset(b.data() + at, 0, width);
    std::memcpy(b.data() + at, t, std::strlen(t));
  };
  const std::vector<Damage> cases = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"truncated in the thumbnail", [](Bytes& b) { b.resize(1000); }},
      {"one byte short", [](Bytes& b) { b.pop_back(); }},
      {"one byte too many", [](Bytes& b) { b.push_back(0); }},
      {"more image objects than allowed", [&](Bytes& b) { put(b, imageCount, 101); }},
      {"negative image count", [&](Bytes& b) { put(b, imageCount, -1); }},
      {"stack top past its entries", [&](Bytes& b) { put(b, save_file::kStack, 101); }},
      {"current window 3", [&](Bytes& b) { put(b, save_file::kCurrentWindow, 3); }},
      {"window type 2", [&](Bytes& b) { put(b, save_file::kWindowType, 2); }},
      {"unterminated script name", [&](Bytes& b) { std::memset(b.data() + save_file::kScriptName, 'x', 32); }},
      {"movie climbing out", [&](Bytes& b) { text(b, movie + 8, 32, "movie\\..\\save\\x.mpg"); }},
      {"movie with a parent path", [&](Bytes& b) { text(b, movie + 8, 32, "../op.mpg"); }},
      {"script that is not there", [&](Bytes& b) { text(b, save_file::kScriptName, 32, "gone.txt"); }},
      {"no script", [&](Bytes& b) { text(b, save_file::kScriptName, 32, ""); }},
      {"position past the script", [&](Bytes& b) { put(b, save_file::kScriptPosition, 100000); }},
  };
  // The running game must differ from the good file. Otherwise a load that applied part of a
  // damaged one would leave the state looking unchanged.
  ChangeEverything();
  const Bytes before = State();
  const std::string scriptBefore = Main().GetScript().name;
  for (const Damage& d : cases) {
    // Each case starts from a new copy of the good file, so damages do not add up.
    Bytes bytes = good;
    d.apply(bytes);
    WriteSave("bad.sav", bytes);
    // The log grows from case to case, so its size is taken again here to show that this very load
    // reported something.
    const size_t logged = ErrorLog().size();
    EXPECT_EQ(Main().Load("bad.sav"), 0) << d.what;
    EXPECT_EQ(FirstDifference(State(), before), -1) << d.what;
    EXPECT_EQ(Main().GetScript().name, scriptBefore) << d.what;
    EXPECT_GT(ErrorLog().size(), logged) << d.what;
  }
  // A file that is not there must give the "could not be opened" message, and the damaged ones the
  // other.
  EXPECT_EQ(Main().Load("missing.sav"), 0);
  EXPECT_NE(ErrorLog().find(Sj(u8"セーブデータを開けませんでした"_sj)), std::string::npos);
  EXPECT_NE(ErrorLog().find(Sj(u8"セーブデータが壊れているためロードできません"_sj)), std::string::npos);
  // The good file still loads after all that.
  WriteSave("bad.sav", good);
  EXPECT_EQ(Main().Load("bad.sav"), 1);
}

TEST_F(SaveTest, AFailedWriteAnswersZeroKeepsTheOldFileAndTellsThePlayer) {
  BuildScene();
  ASSERT_EQ(Main().Save("save1.sav"), 1);
  const Bytes old = ReadSave("save1.sav");
  // A folder where the temporary file goes blocks the write, which must leave the old file.
  ASSERT_TRUE(std::filesystem::create_directory(SavePath("save1.sav.tmp")));
  // Makes the new contents differ from the old file, so an overwrite could not pass as the old
  // file being kept.
  Variables().SetNumber("a", 13, 0);
  EXPECT_EQ(Main().Save("save1.sav"), 0);
  EXPECT_EQ(ReadSave("save1.sav"), old);
  EXPECT_NE(ErrorLog().find(Sj(u8"セーブできませんでした"_sj)), std::string::npos);
  // Without a save folder that can hold files nothing can be written at all.
  std::filesystem::remove_all(m_scene->Folder().HostPath("save"));
  // A plain file now bears the folder's name, so the folder cannot be made again.
  std::ofstream(m_scene->Folder().HostPath("save")) << "not a folder";
  EXPECT_EQ(Main().Save("save1.sav"), 0);
  EXPECT_NE(ErrorLog().find(Sj(u8"セーブできませんでした"_sj)), std::string::npos);
  EXPECT_EQ(Main().QuickSave(), 0);
  // The index was moved on before the attempt, so finding 0 shows that QuickSave put it back after
  // the failure.
  EXPECT_EQ(Main().GetSetting(CGameMain::kSettingQuickSaveIndex), 0);
}

TEST_F(SaveTest, SaveNamesStayInsideTheSaveFolder) {
  BuildScene();
  // An empty name, the parent folder, both kinds of separator and a drive prefix. Each has to be
  // refused when the path is built and again by Save.
  for (const char* name : {"", "..", "../escape.sav", "sub\\x.sav", "c:x.sav", "a/b.sav"}) {
    EXPECT_EQ(Main().SaveFilePath(name), "") << name;
    EXPECT_EQ(Main().Save(name), 0) << name;
  }
  // Looks where "../escape.sav" would have ended up, one level above the save folder.
  EXPECT_FALSE(std::filesystem::exists(m_scene->Folder().HostPath("escape.sav")));
}

}  // namespace
