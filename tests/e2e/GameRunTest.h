// The fixture of the tests that run the program's own start-up and frame loop in the test
// mode: a start-up folder of archives the test builds (made the current folder), a runtime
// folder of the test's own for the instance lock, and recorded message boxes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/testing/PictureTestData.h"
#include "game/main/CGameMain.h"
#include "game/testing/GameArchiveFixture.h"
#include "game/testing/GameRun.h"
#include "game/testing/StartFade.h"
#include "game/testing/SystemButtonTable.h"
#include "platform/base/Cp932.h"
#include "platform/system/Sync.h"
#include "platform/base/TestMode.h"
#include "platform/display/TestModeDisplay.h"
#include "screens/saveload/CSaveLoad.h"

// The tests that count the save command by its request see the save screen open for real,
// over the game: it is put away again without a fade, and the game listed again, so that the
// next input reaches the game. Called in a later frame than the opening, when the game task
// has left the list.
inline void PutSaveScreenAway(CGameApp& app) {
  if (!app.GetSaveLoad().IsOpen()) return;
  app.GetSaveLoad().Terminate();
  if (!app.GetTaskList().Contains(&app.GetGameMain())) app.GetGameMain().OnResume();
}

class GameRunTest : public ::testing::Test {
 protected:
  using Bytes = GameArchiveFixture::Bytes;

  void SetUp() override {
    // ctest runs tests side by side, and the locks are real.
    m_runtime = std::filesystem::temp_directory_path() /
                (std::string("corvinwick-run-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                 "-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_runtime);
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(m_runtime, ignored);
  }

  // The sample game's archives in the start-up folder; false when they are not built.
  bool UseSampleGame() {
    const std::filesystem::path data = CORVINWICK_SAMPLE_DATA_DIR;
    if (!std::filesystem::exists(data / "sys.arc")) return false;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
      if (entry.path().extension() == ".arc") {
        std::filesystem::copy_file(entry.path(), m_files.HostPath(entry.path().filename().string()),
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
    return true;
  }
  // The sample game's movie folder beside its archives; false when it is not built.
  bool UseSampleMovies() {
    const std::filesystem::path movies = std::filesystem::path(CORVINWICK_SAMPLE_DATA_DIR) / "movie";
    if (!std::filesystem::is_directory(movies)) return false;
    std::filesystem::copy(movies, m_files.HostPath("movie"),
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    return true;
  }

  // The variables the tests read, as "variable.csv" declares them.
  static std::string VariableTable() {
    return "type,name,value,min,max\r\n"
           "INT,g_clear,0,0,1\r\n"
           "INT,g_scene_mode,0,0,1\r\n"
           "INT,flow_page,0,0,10\r\n"
           "STR,DATE,\r\n";
  }
  // Every archive start-up opens, holding every file it reads: the key table given, the
  // system buttons, the data tables and the choice parts picture.
  // The bar's table and more pictures of the system archive may be given.
  void WriteGame(const std::string& keyTable, const std::string& buttonTable = ButtonTable(),
                 const GameArchiveFixture::Members& systemPictures = {}) {
    ASSERT_TRUE(m_files.WriteArchive("sys.arc", {{"system2.lib", GameRun::Scrambled(keyTable)},
                                                 {"system1.lib", GameRun::Scrambled(buttonTable)}}));
    ASSERT_TRUE(m_files.WriteArchive(
        "dat.arc", {{"variable.csv", GameArchiveFixture::ToBytes(VariableTable())},
                    {u8"省略.csv"_sj, GameArchiveFixture::ToBytes("short,x,file\r\n")},
                    {u8"イベントＣＧリスト.csv"_sj, GameArchiveFixture::ToBytes("a\r\nb\r\nc\r\nev_01.bmp\r\n")}}));
    GameArchiveFixture::Members pictures = {{"choices_parts.bmp", picture_test::Bmp24(2, 2, [](int, int) {
                                               return picture_test::Rgb{10, 20, 30};
                                             })}};
    pictures.insert(pictures.end(), systemPictures.begin(), systemPictures.end());
    ASSERT_TRUE(m_files.WriteArchive("system.arc", pictures));
    m_files.CompleteArchives();
  }
  // A bar of one button that takes no clicks: slot 0, shown, away from the mouse's start.
  static std::string ButtonTable() {
    return button_table::Text({}, {button_table::Simple("bar", button_table::Top(), 600, 0, 200, 30, 0, false)});
  }

  // Whether a running game holds the single-instance lock.
  static bool LockHeld() {
    HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, CGameApp::kGameMutexName);
    if (h) CloseHandle(h);
    return h != nullptr;
  }
  std::string ErrorLogText() const {
    std::ifstream in(m_files.HostPath("GameErrorLog.txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string Sj(const char* text) { return text; }
  // The requests without the title's brand and title voices, which the opening plays on its
  // own timeline under whatever a test does meanwhile.
  static std::vector<std::string> WithoutTitleVoices(const std::vector<std::string>& requests) {
    std::vector<std::string> out;
    for (const std::string& r : requests) {
      const size_t file = r.rfind(' ');
      const std::string name = file == std::string::npos ? "" : r.substr(file + 1);
      const bool voice = r.rfind("PlaySystemSound ", 0) == 0 &&
                         (name.rfind("brand_v", 0) == 0 || name.rfind("title_v", 0) == 0);
      if (!voice) out.push_back(r);
    }
    return out;
  }

  // Every switch of the test mode at its default for the test, and the mode off after it.
  platform::test::Session m_session;
  std::filesystem::path m_runtime;
  GameArchiveFixture m_files;
};
