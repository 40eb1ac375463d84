/*
 * Exercises the application object on the platform layer's test mode, where message boxes, the
 * clock, the clipboard and the display are simulated and can be read back. One fixture covers the
 * instance lock, start-up, the frame loop and commands, with a runtime folder for each test
 * because the locks are real files. A second one covers archives, loose files and the text
 * helpers: a test writes its archives first, lets the fixture complete the set, and only then sets
 * the paths and opens them. A third one adds a display of a chosen pixel format for the surface
 * tests. The test mode, the current application and the window classes are shared by the whole
 * process, so each teardown has to put them back.
 */
#include "game/app/CGameApp.h"

#include <optional>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/app/CEngineStatics.h"
#include "framework/display/CDirectDrawManager.h"
#include "framework/image/CAlphaPlane.h"
#include "framework/image/CDIB.h"
#include "framework/image/CDirectDrawSurface.h"
#include "framework/testing/PictureTestData.h"
#include "framework/task/CGameTask.h"
#include "framework/util/CLogFile.h"
#include "game/app/ArchiveKeys.h"
#include "game/testing/GameArchiveFixture.h"
#include "game/testing/GameRun.h"
#include "game/main/CGameMain.h"
#include "screens/yesno/CYesNoManager.h"
#include "game/data/CKeyConfig.h"
#include "game/testing/SystemButtonTable.h"
#include "game/ui/CSystemButtonManager.h"
#include "platform/base/Cp932.h"
#include "platform/system/Sync.h"
#include "platform/base/TestMode.h"
#include "platform/window/TestModeClipboard.h"
#include "platform/display/TestModeDisplay.h"
#include "platform/window/Window.h"

namespace {

// The CP932 text as a string (a helper call: Clang 14 crashes on std::string(u8"..."_sj) in
// some expressions).
std::string Sj(const char* text) { return text; }

namespace fs = std::filesystem;

class CGameAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: ctest runs tests side by side, and the locks are real.
    // Inside the test program's own runtime folder, so that the same test of another build
    // tree running at the same time does not share it either.
    static const fs::path base = std::getenv("XDG_RUNTIME_DIR") ? fs::path(std::getenv("XDG_RUNTIME_DIR"))
                                                                 : fs::temp_directory_path();
    m_runtime = base / (std::string("cgameapp-runtime-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_runtime);
    // The lock files are created under this variable's folder. The base above is static, so it is
    // read once, before this line first changes the variable; read anew, it would place a later
    // test's folder inside this one's.
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    platform::test::Enable();
    // Taking the boxes also empties the list, so a box left by an earlier test is not counted in
    // this one.
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override {
    // The application is a local of the test body and is gone by now, so the global pointer to it
    // is cleared. The window class is removed so that the next test can register it again.
    UnregisterClassA(CQBLApp::GetClassName(), nullptr);
    SetApp(nullptr);
    platform::test::Enable(false);
    fs::remove_all(m_runtime);
  }
  fs::path m_runtime;
};

// Runs the check with each combination of the two locks held. The launcher's lock is looked at
// first, so with both held only the launcher's message appears.
TEST_F(CGameAppTest, SingleInstanceCheck) {
  const std::string launcherText = u8"起動メニューが起動されています、起動メニューを終了して再度起動して下さい。"_sj;
  const std::string runningText = u8"既にゲームが起動されています。"_sj;
  struct Case {
    bool launcherHeld, gameHeld;
    int answer;
    std::string text;
  } cases[] = {
      {false, false, 1, ""},
      {false, true, 0, runningText},
      {true, false, 0, launcherText},
      {true, true, 0, launcherText},  // the launcher's message alone
  };
  for (const Case& c : cases) {
    // The handle alone keeps the named lock in existence, which is what the check looks for. A
    // null handle stands for a lock nobody holds.
    HANDLE launcher = c.launcherHeld ? CreateMutexA(nullptr, FALSE, CGameApp::kLauncherMutexName) : nullptr;
    HANDLE other = c.gameHeld ? CreateMutexA(nullptr, FALSE, CGameApp::kGameMutexName) : nullptr;
    {
      // The inner block ends the application's life before the probe below, which needs its lock
      // to be gone.
      CGameApp app;
      EXPECT_EQ(app.CheckSingleInstance(), c.answer);
      auto boxes = platform::test::TakeMessageBoxes();
      if (c.text.empty()) {
        EXPECT_TRUE(boxes.empty());
        // Held now: a second instance is refused.
        CGameApp second;
        // The first application keeps the lock after its check, so a second one in the same
        // process is refused exactly like another program would be.
        EXPECT_EQ(second.CheckSingleInstance(), 0);
        boxes = platform::test::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, runningText);
      } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, Sj(u8"「Corvinwick-体験版-」"_sj));
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        EXPECT_EQ(boxes[0].owner, nullptr);
      }
    }
    // The application object gives its lock up when it is destroyed.
    if (!c.gameHeld) {
      // OpenMutexA opens only a lock that exists, so null proves that the last handle to it was
      // closed. The probe is skipped when the test itself holds the lock, as it would then be
      // found.
      HANDLE probe = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, CGameApp::kGameMutexName);
      EXPECT_EQ(probe, nullptr);
      if (probe) CloseHandle(probe);
    }
    if (launcher) CloseHandle(launcher);
    if (other) CloseHandle(other);
  }
}

// Tells a lock that is already taken from one that cannot be created: the first refuses the start,
// the second lets the game run unguarded and leaves a note in the log.
TEST_F(CGameAppTest, ALockThatCannotBeMadeIsNoSecondInstance) {
  const std::string runningText = u8"既にゲームが起動されています。"_sj;
  // A folder where the lock file should be: the lock cannot be created, whoever runs the
  // test (permissions would not stop the superuser).
  fs::create_directories(m_runtime / (std::string(CGameApp::kGameMutexName) + ".lock"));
  {
    CGameApp app;
    // The answer is the same 1 as for a lock that was obtained; only IsInstanceLockMissing shows
    // the difference.
    EXPECT_EQ(app.CheckSingleInstance(), 1);
    EXPECT_EQ(app.IsInstanceLockMissing(), 1);
    EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
    EXPECT_NE(GetEngineLog().GetLastMessage().find(CGameApp::kGameMutexName), std::string::npos)
        << GetEngineLog().GetLastMessage();
  }
  // The whole start-up runs, and the game's error log says why no lock guards it.
  GameArchiveFixture files;
  files.CompleteArchives();
  // The blocked lock file is still in place, so this full run meets the same failure as the short
  // check above.
  GameRun run([](CGameApp&, int) { return false; });
  ASSERT_EQ(run.Run(), 1);
  EXPECT_GE(run.Frames(), 1);
  // Other boxes may appear during the run, but none may claim that the game is already running.
  for (const auto& box : platform::test::TakeMessageBoxes()) EXPECT_NE(box.text, runningText);
  std::ifstream in(files.HostPath("GameErrorLog.txt"), std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find(Sj(u8"[×]多重起動を防ぐロックを作成できませんでした"_sj)), std::string::npos) << log;
}

// Counts the phases it runs and asks for a road out of the loop after a few frames.
class Probe : public CGameTask {
 public:
  explicit Probe(std::function<void(HWND)> leave) : m_leave(std::move(leave)) {
    SetNames("CProbe", "CProbe::test");
    // Handler 0 is the update phase and handler 1 the draw phase; each adds its own letter to the
    // log, which keeps the order in which they ran.
    SetHandler<&Probe::OnUpdate>(0);
    SetHandler<&Probe::OnDraw>(1);
  }
  void OnUpdate() {
    log += 'u';
    // Tests for exactly five and not for at least five, so the request to leave is made once even
    // if the loop runs a few more frames before it ends.
    if (++updates == 5) m_leave(GetApp()->GetHwnd());
  }
  void OnDraw() { log += 'd'; }
  int updates = 0;
  std::string log;

 private:
  std::function<void(HWND)> m_leave;
};

// Starts the probe at the head of the main loop and then hands over to the real one, so the probe
// sees the loop's frames from the first one on.
class LoopApp : public CGameApp {
 public:
  explicit LoopApp(Probe* probe) : m_probe(probe) {}
  int MainLoop() override {
    m_probe->Start(0x80000000u);
    return CGameApp::MainLoop();
  }

 private:
  // Borrowed, not owned: the test declares the probe before the application, so it outlives it.
  Probe* m_probe;
};

// Each road out of the loop must end the run with 0 and without start-up still marked as running.
// The roads share one process, so each pass clears up what it leaves behind.
TEST_F(CGameAppTest, FrameLoopRunsBothPhasesUntilTheWindowIsClosed) {
  struct Road {
    const char* name;
    std::function<void(HWND)> leave;
  } roads[] = {
      // With the confirmations off the quit question is answered yes at once.
      {"close box",
       [](HWND hwnd) {
         // Without this the close box would put up the quit question, and the loop would go on
         // waiting for an answer.
         GetGameApp()->GetGameMain().SetSetting(CGameMain::kSettingConfirm, 0);
         platform::test::CloseBox(hwnd);
       }},
      {"quit from outside", [](HWND) { platform::test::QuitRequest(); }},
      {"window destroyed", [](HWND hwnd) { DestroyWindow(hwnd); }},
  };
  for (const Road& road : roads) {
    // A start-up folder with every archive start-up opens.
    GameArchiveFixture files;
    files.CompleteArchives();
    Probe probe(road.leave);
    {
      LoopApp app(&probe);
      // The steps follow the order of a real start: the instance check, the archive paths, the
      // program info, then the run that opens the window and enters the loop.
      ASSERT_EQ(app.CheckSingleInstance(), 1);
      ASSERT_EQ(app.SetArchivePaths(0), 1);
      InitProgramInfo(nullptr, nullptr, nullptr, 0);
      EXPECT_EQ(RunGameApp(app), 0);
      EXPECT_EQ(app.IsStartingUp(), 0);
      // The fifth update asks to leave, so five frames is the least. Up to three more are allowed
      // for the request to travel through the message queue.
      EXPECT_GE(app.GetFrameCount(), 5u) << road.name;
      EXPECT_LE(app.GetFrameCount(), 8u) << road.name;
      EXPECT_EQ(app.GetTaskList().Contains(&app.GetDraw()), 1);
    }
    // Update and draw alternate, one of each a frame.
    ASSERT_GE(probe.log.size(), 10u) << road.name;
    // Even positions hold updates and odd ones draws. Together with the length of at least ten
    // this shows that the frame that asks to leave is still drawn.
    for (size_t i = 0; i < probe.log.size(); ++i) EXPECT_EQ(probe.log[i], i % 2 ? 'd' : 'u') << road.name;
    // The next road registers the class again, which would fail while this one is still
    // registered.
    UnregisterClassA(CQBLApp::GetClassName(), nullptr);
    // The shut-down posts a WM_QUIT that nobody reads; drop it before the next run.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

// Shows that the start-up flag, set from construction on, blocks commands that would otherwise
// act, whether they come through the key table or directly.
TEST_F(CGameAppTest, ACommandBeforeStartUpHasEndedIsIgnored) {
  CGameApp app;
  SetApp(&app);
  const char* quit = u8"ゲーム終了"_sj;
  const char* autoMode = u8"オート"_sj;
  std::string keys = GameRun::KeyTable({{CGameApp::kInputEnter, quit}, {CGameApp::kInputSpace, autoMode}});
  ASSERT_EQ(app.GetKeyConfig().Read(keys.data(), keys.size()), 1);
  // With the game started, a missing start-up check would let the auto command through and change
  // the mode tested below.
  app.GetGameMain().StartGame(nullptr, nullptr);
  ASSERT_EQ(app.IsStartingUp(), 1);
  // The 0 means a release. Commands act on the release, so a press would be answered with 0 in any
  // case and prove nothing here.
  EXPECT_EQ(app.OnInputKey(CGameApp::kInputEnter, 0), 0);
  EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandQuit, 0), 0);
  EXPECT_EQ(app.DoSystemCommand(CGameApp::kCommandAuto, 0), 0);
  // The quit command would show itself as a question or as a quit request, so both are checked.
  EXPECT_EQ(app.GetYesNo().GetAskCount(), 0);
  EXPECT_EQ(app.GetQuitRequest(), 0);
  EXPECT_EQ(app.GetGameMain().IsAutoMode(), 0);
  SetApp(nullptr);
}

// The application reports 800 x 600 whatever the screen mode, while its base class still gives a
// size that depends on the mode.
TEST_F(CGameAppTest, TheScreenSizeIsTheGameSizeInEveryScreenMode) {
  CGameApp app;
  for (int mode : {0, 1, 2}) {
    app.SetScreenModeValue(mode);
    int w = 0, h = 0;
    EXPECT_EQ(app.GetScreenSize(&w, &h), 0);
    EXPECT_EQ(w, 800) << mode;
    EXPECT_EQ(h, 600) << mode;
  }
  // The display still scales to the base's size: 640 x 480 in screen mode 1.
  app.SetScreenModeValue(1);
  int w = 0, h = 0;
  // The cast reaches the const GetScreenSize of the base class instead of the one called above on
  // the application.
  static_cast<const CQBLApp&>(app).GetScreenSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

// Pins the index of the keys and shows that others give -1. Letters are matched by virtual-key
// code, which is the capital letter, so 'c' is another key; the table compares exactly, so the
// left shift's own code is not VK_SHIFT.
TEST_F(CGameAppTest, KeysHaveTheirInputIndexes) {
  struct Case {
    WPARAM key;
    int index;
  } cases[] = {
      {VK_BACK, 8},    {VK_RETURN, 4},  {VK_SHIFT, 7},   {VK_CONTROL, 6}, {VK_ESCAPE, 15}, {VK_SPACE, 5},
      {VK_PRIOR, 13},  {VK_NEXT, 14},   {VK_END, 12},    {VK_HOME, 11},   {VK_INSERT, 10}, {VK_DELETE, 9},
      {'C', 30},       {'L', 29},       {'S', 28},       {VK_F1, 16},     {VK_F10, 25},    {VK_F12, 27},
      {'A', -1},       {'c', -1},       {VK_TAB, -1},    {VK_MENU, -1},   {VK_LEFT, -1},   {VK_LSHIFT, -1},
      {VK_NUMPAD0, -1}, {0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CGameApp::InputIndexOfKey(c.key), c.index) << c.key;
}

// The index names the slot to be written next, so the load takes the one before it, counted round
// eight: 1 gives 96, and 0 wraps to 103. INT_MAX + 7 is past the int range and leaves 6, hence
// 102; INT_MIN + 7 leaves -1, which is brought up to 7, hence 103.
TEST_F(CGameAppTest, AQuickLoadReadsTheQuickSaveWrittenLast) {
  CGameApp app;
  ASSERT_EQ(app.SetArchivePaths(0), 1);
  struct Case {
    int index;
    int file;
  } cases[] = {{0, 103}, {1, 96}, {3, 98}, {7, 102}, {8, 103}, {-1, 102}, {-8, 103}, {INT_MAX, 102}, {INT_MIN, 103}};
  for (const Case& c : cases) {
    EXPECT_EQ(app.QuickLoadPath(c.index), app.GetBaseFolder() + "save\\save" + std::to_string(c.file) + ".sav")
        << c.index;
  }
}

// ---- The file layer ----

using Bytes = GameArchiveFixture::Bytes;
using picture_test::Rgb;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

Bytes Text(const std::string& text) { return GameArchiveFixture::ToBytes(text); }

// A 2 x 1 picture of one colour.
Bytes Picture(Rgb colour) {
  return picture_test::Bmp24(2, 1, [colour](int, int) { return colour; });
}

std::string Read(CGameApp& app, const char* name, int index) {
  // Has to start as null, because ReadFile frees whatever buffer it is handed before it reads.
  BYTE* buffer = nullptr;
  DWORD size = 0;
  // A member that cannot be read gives "(none)", which keeps a failure apart from an empty member.
  std::string out = app.ReadFile(name, index, &buffer, &size) ? std::string(reinterpret_cast<char*>(buffer), size)
                                                                : "(none)";
  // Runs after a failed read too, when the pointer is null, which FreeBuffer accepts.
  CGameApp::FreeBuffer(&buffer);
  return out;
}

class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::Enable();
    // Fixes the clock so that date texts and log lines can be compared letter for letter.
    platform::test::SetLocalTime(2024, 3, 9, 7, 5, 41);
    platform::test::TakeMessageBoxes();
  }
  void TearDown() override {
    // The window goes before its class, since a class cannot be unregistered while a window of it
    // exists.
    if (m_window) DestroyWindow(m_window);
    UnregisterClassA("FileLayerTestWindow", nullptr);
    // Lets the clipboard go for the tests that follow, whatever point this one stopped at.
    platform::test::HoldClipboard(false);
    platform::test::Enable(false);
  }
  // The error log in its start-up mode, with a window whose title shows each entry.
  void StartLog(CGameApp& app) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "FileLayerTestWindow";
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, "FileLayerTestWindow", "title", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    // The log file's path is built from the base folder, so the archive paths have to be set
    // before this is called.
    app.GetErrorLog().Init(1, m_window, (app.GetBaseFolder() + "GameErrorLog.txt").c_str());
  }
  std::string LogText() const {
    // Read as binary so that the "\r\n" line ends stay as the log wrote them.
    std::ifstream in(m_files.HostPath("GameErrorLog.txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Title() const {
    char text[512] = {};
    GetWindowTextA(m_window, text, sizeof(text));
    return text;
  }

  GameArchiveFixture m_files;
  HWND m_window = nullptr;
};

// The same name is put into two archives of a group, each time with different contents, so what
// comes back tells which archive was searched first.
TEST_F(FileLayerTest, FilesAreLookedUpInTheirArchivesInOrder) {
  ASSERT_TRUE(m_files.WriteArchive("ev1.arc", {{"shared.bmp", Picture({255, 0, 0})}}));
  ASSERT_TRUE(m_files.WriteArchive("bg.arc", {{"shared.bmp", Picture({0, 0, 255})}, {"bgonly.bmp", Picture({0, 255, 0})}}));
  ASSERT_TRUE(m_files.WriteArchive("bgm.arc", {{"theme.ogg", Text("from bgm")}}));
  ASSERT_TRUE(m_files.WriteArchive("se.arc", {{"theme.ogg", Text("from se")}, {"click.ogg", Text("click")}}));
  ASSERT_TRUE(m_files.WriteArchive("vo.arc", {{"v001.ogg", Text("voice")}}));
  // Comes after the test's own archives and leaves them as they are; it adds the others that
  // opening needs.
  m_files.CompleteArchives();
  CGameApp app;
  ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);

  // Asked for in capitals although it was stored in small letters: names are compared without
  // regard to case.
  EXPECT_EQ(app.FindImageArchive("SHARED.BMP"), app.GetContentArchive(2));  // ev1.arc before bg.arc
  EXPECT_EQ(app.FindImageArchive("bgonly.bmp"), app.GetContentArchive(5));
  EXPECT_EQ(app.FindImageArchive("theme.ogg"), nullptr);  // sound archives hold no pictures
  EXPECT_EQ(app.FindSoundArchive("theme.ogg"), app.GetContentArchive(6));
  EXPECT_EQ(app.FindSoundArchive("v001.ogg"), app.GetContentArchive(8));
  EXPECT_EQ(app.FindSoundArchive("shared.bmp"), nullptr);

  EXPECT_EQ(Read(app, "theme.ogg", CGameApp::kSoundArchive), "from bgm");
  EXPECT_EQ(Read(app, "click.ogg", CGameApp::kSoundArchive), "click");
  // ReadFile frees the buffer it is handed (a leak would show under the sanitizer).
  BYTE* buffer = nullptr;
  DWORD size = 0;
  ASSERT_EQ(app.ReadFile("theme.ogg", CGameApp::kSoundArchive, &buffer, &size), 1);
  // Hands in the buffer of the read before without freeing it.
  ASSERT_EQ(app.ReadFile("v001.ogg", CGameApp::kSoundArchive, &buffer, &size), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), "voice");
  CGameApp::FreeBuffer(&buffer);
  EXPECT_EQ(buffer, nullptr);

  CDIB picture;
  ASSERT_EQ(app.LoadImageFile("shared.bmp", &picture), 1);
  // The rows hold blue, green and red in that order, so byte 2 is red and byte 0 is blue.
  const BYTE* pixel = picture.GetPixelPtr(1, 0);
  ASSERT_NE(pixel, nullptr);
  EXPECT_EQ(pixel[2], 255);  // red: the picture of ev1.arc
  EXPECT_EQ(pixel[0], 0);
  // A named archive is used as it is; the old picture is released first.
  ASSERT_EQ(app.LoadImageFile("shared.bmp", &picture, app.GetContentArchive(5)), 1);
  EXPECT_EQ(picture.GetPixelPtr(0, 0)[0], 255);
}

// Reads one member from each kind of main archive, plain and compressed, and checks size and
// existence along with it.
TEST_F(FileLayerTest, MainArchivesAreReadWithTheirKeys) {
  ASSERT_TRUE(m_files.WriteArchive("msg.arc", {{"main.txt", Text("script")}}));
  ASSERT_TRUE(m_files.WriteArchive("dat.arc", {{"name.csv", Text("name,1\r\n")}}, 1));
  ASSERT_TRUE(m_files.WriteArchive("sys.arc", {{"system2.lib", Text("keys")}}));
  m_files.CompleteArchives();
  CGameApp app;
  ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
  EXPECT_EQ(Read(app, "MAIN.TXT", CGameApp::kScriptArchive), "script");
  EXPECT_EQ(Read(app, "name.csv", CGameApp::kDataArchive), "name,1\r\n");  // LZSS-compressed
  EXPECT_EQ(Read(app, "system2.lib", CGameApp::kLayoutArchive), "keys");
  // The size is that of the unpacked member: "name,1" and the line end make 8 bytes. A missing
  // member gives 0, the same as an empty one, so FileExists is the call that tells them apart.
  EXPECT_EQ(app.GetFileSize("name.csv", CGameApp::kDataArchive), 8u);
  EXPECT_EQ(app.GetFileSize("none.csv", CGameApp::kDataArchive), 0u);
  EXPECT_EQ(app.FileExists("name.csv", CGameApp::kDataArchive), 1);
  EXPECT_EQ(app.FileExists("none.csv", CGameApp::kDataArchive), 0);
  EXPECT_EQ(app.FileExists("name.csv", 7), 0);
  EXPECT_EQ(Read(app, "main.txt", CGameApp::kPictureArchive), "(none)");  // never opened

  // The layout archive's key is its own: written with the common key, its names are noise.
  ASSERT_TRUE(m_files.WriteArchive("other.arc", {{"system2.lib", Text("keys")}}));
  // The open itself still succeeds: a wrong key is not noticed there and shows only when a name is
  // looked up.
  ASSERT_EQ(app.OpenArchive(CGameApp::kLayoutArchive, (app.GetBaseFolder() + "other.arc").c_str(),
                            archive_keys::kLayoutArchiveKey),
            1);
  EXPECT_EQ(app.FileExists("system2.lib", CGameApp::kLayoutArchive), 0);
}

TEST_F(FileLayerTest, AMissingMemberIsLoggedToTheFileAndTheTitle) {
  m_files.CompleteArchives();
  CGameApp app;
  ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
  StartLog(app);
  BYTE* buffer = nullptr;
  // Starts at 7 so that the 0 found below can only have been written by the failed read.
  DWORD size = 7;
  EXPECT_EQ(app.ReadFile("nothing.csv", CGameApp::kDataArchive, &buffer, &size), 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(app.ReadFile("nothing.ogg", CGameApp::kSoundArchive, &buffer, &size), 0);
  // The two archives fail at different steps: a data member is first asked for its size, while a
  // sound is first searched for, so their messages differ.
  const std::string sizeLine =
      std::string("2024/03/09 07:05 : ") + u8"[×]ファイルのサイズが取得できませんでした"_sj + " [nothing.csv]";
  const std::string soundLine =
      std::string("2024/03/09 07:05 : ") + u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"_sj + " [nothing.ogg]";
  EXPECT_EQ(LogText(), sizeLine + "\r\n" + soundLine + "\r\n");
  // The title shows only the latest entry, while the file keeps both in order.
  EXPECT_EQ(Title(), soundLine);
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
}

// Takes two main and two content archives away at once. Each opening step reports its own group in
// a single box and does not mention the other.
TEST_F(FileLayerTest, MissingArchivesAreListedInOneBoxPerGroup) {
  m_files.CompleteArchives();
  m_files.Remove("dat.arc");
  m_files.Remove("sys.arc");
  m_files.Remove("ev2.arc");
  m_files.Remove("vo.arc");
  CGameApp app;
  ASSERT_EQ(app.SetArchivePaths(0), 1);
  // The paths as the host names them.
  const std::string base = m_files.HostPath("").string();
  const std::string heading = u8"以下のアーカイブファイルが存在しません"_sj;
  const std::string bullet = "\r\n" + Sj(u8"・"_sj);
  EXPECT_EQ(app.OpenMainArchives(), 0);
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The content archives are missing as well at this point, but they are not looked at until their
  // own step.
  EXPECT_EQ(boxes[0].text, heading + bullet + base + "dat.arc" + bullet + base + "sys.arc");
  EXPECT_EQ(boxes[0].caption, "ERROR");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));

  // Writes the removed main archives again, so that the next failure can only come from the
  // content group.
  m_files.CompleteArchives();
  m_files.Remove("ev2.arc");
  m_files.Remove("vo.arc");
  EXPECT_EQ(app.OpenMainArchives(), 1);
  EXPECT_EQ(app.OpenContentArchives(), 0);
  boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, heading + bullet + base + "ev2.arc" + bullet + base + "vo.arc");
}

// The file exists but cannot be used, so the box has a different heading from the one for missing
// files, and the log gives the reason.
TEST_F(FileLayerTest, AnArchiveThatCannotBeReadStopsStartUp) {
  m_files.CompleteArchives();
  m_files.WriteFile("dat.arc", Bytes{1, 2, 3});  // shorter than the header
  CGameApp app;
  ASSERT_EQ(app.SetArchivePaths(0), 1);
  StartLog(app);
  const std::string datPath = m_files.HostPath("dat.arc").string();  // as the host names it
  const std::string bullet = "\r\n" + Sj(u8"・"_sj);
  EXPECT_EQ(app.OpenMainArchives(), 0);
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Sj(u8"以下のアーカイブファイルを読み込めません"_sj) + bullet + datPath);
  EXPECT_EQ(boxes[0].caption, "ERROR");
  std::string log = LogText();
  EXPECT_NE(log.find(Sj(u8"[×]アーカイブデータがありませんでした"_sj) + " [" + datPath + "]"), std::string::npos)
      << log;

  // A content archive whose directory runs past its end.
  m_files.WriteArchive("dat.arc", {});
  Bytes damaged(8, 0);
  damaged[0] = 0xE8;  // 1000 members, none there
  damaged[1] = 0x03;
  m_files.WriteFile("bg.arc", damaged);
  // With dat.arc replaced by a valid empty archive the main group opens again, which leaves bg.arc
  // as the only cause of the failure below.
  EXPECT_EQ(app.OpenMainArchives(), 1);
  EXPECT_EQ(app.OpenContentArchives(), 0);
  const std::string bgPath = m_files.HostPath("bg.arc").string();
  boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Sj(u8"以下のアーカイブファイルを読み込めません"_sj) + bullet + bgPath);
  // Content archives have a message of their own in the log, read here from the title, which holds
  // the last entry.
  EXPECT_NE(Title().find(Sj(u8"[×]サブアーカイブデータがありませんでした"_sj) + " [" + bgPath + "]"),
            std::string::npos);
}

// A shortened archive is not refused: members whose data is still whole can be found, the cut ones
// are treated as absent, and a single line in the log tells of it.
TEST_F(FileLayerTest, ACutArchiveOpensWithItsOtherMembersAndSaysSoOnce) {
  const std::string line = u8"[×]アーカイブファイルが途中で切れています"_sj;
  // A main archive and a content archive, each cut inside its last two members' data.
  for (const char* name : {"dat.arc", "ev1.arc"}) {
    SCOPED_TRACE(name);
    GameArchiveFixture files;
    ASSERT_TRUE(files.WriteArchive(name, {{"whole.txt", Text("whole")},
                                          {"cut1.txt", Text(std::string(64, 'a'))},
                                          {"cut2.txt", Text(std::string(64, 'b'))}}));
    files.CompleteArchives();
    const fs::path path = files.HostPath(name);
    // The 70 bytes take all 64 of the last member and 6 of the one before it, so two members are
    // damaged and the first stays whole.
    fs::resize_file(path, fs::file_size(path) - 70);
    CGameApp app;
    ASSERT_EQ(app.SetArchivePaths(0), 1);
    StartLog(app);
    ASSERT_EQ(app.OpenMainArchives(), 1);
    ASSERT_EQ(app.OpenContentArchives(), 1);
    EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
    // A main archive is reached by its index. The content archive is reached through a member that
    // survived the cut, which also shows that the search still works.
    CArchiveFile* archive = std::string(name) == "dat.arc" ? app.GetMainArchive(CGameApp::kDataArchive)
                                                           : app.FindImageArchive("whole.txt");
    ASSERT_NE(archive, nullptr);
    EXPECT_NE(archive->Find("whole.txt"), nullptr);
    EXPECT_EQ(archive->Find("cut1.txt"), nullptr);
    EXPECT_EQ(archive->Find("cut2.txt"), nullptr);
    std::ifstream in(files.HostPath("GameErrorLog.txt"), std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One line for the archive, naming it as the host does; none for the whole archives.
    EXPECT_NE(log.find(line + " [" + path.string() + "]"), std::string::npos) << log;
    size_t count = 0;
    // Going on from one byte past each match counts every copy of the line, so two would be
    // noticed although two members were cut.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << log;
    // Each pass opens its own window, so the old one is closed here. The pointer is cleared so
    // that the teardown does not destroy it a second time if a later pass stops early.
    DestroyWindow(m_window);
    m_window = nullptr;
  }
}

// Mode 1 looks for an installed copy. There is none here, so the call answers 0 and puts up one
// box instead of falling back to another folder.
TEST_F(FileLayerTest, TheInstallPathModeFindsNothingAndSaysSo) {
  CGameApp app;
  EXPECT_EQ(app.SetArchivePaths(1), 0);
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Sj(u8"「Corvinwick-体験版-」がインストールされていません。"_sj));
  EXPECT_EQ(boxes[0].caption, Sj(u8"「Corvinwick-体験版-」"_sj));
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

TEST(FileLayerDeepFolderTest, TheBaseFolderMayBeLongerThanAnyPathBuffer) {
  // Held in an optional so that the session can be ended by hand, after the block below has
  // destroyed the application and its files.
  std::optional<platform::test::Session> testMode(std::in_place);
  std::string deep;
  // Twelve folders of 30 letters with 11 separators make 371 characters, which alone is more than
  // the 260 of MAX_PATH.
  for (int i = 0; i < 12; ++i) deep += (i ? "/" : "") + std::string(30, static_cast<char>('a' + i));
  {
    GameArchiveFixture files(deep);
    ASSERT_TRUE(files.WriteArchive("dat.arc", {{"table.csv", Text("deep")}}));
    files.CompleteArchives();
    CGameApp app;
    ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
    EXPECT_GT(app.GetBaseFolder().size(), 400u);
    // The base folder ends in its separator, which is why file names are simply appended to it
    // elsewhere.
    EXPECT_EQ(app.GetBaseFolder().back(), '\\');
    EXPECT_EQ(Read(app, "table.csv", CGameApp::kDataArchive), "deep");
    // It does not fit a path buffer: the copy is refused rather than cut.
    char base[MAX_PATH] = "junk";
    EXPECT_EQ(app.GetBaseDir(base, sizeof(base)), 0);
    EXPECT_STREQ(base, "");
  }
  testMode.reset();
}

// Follows one pointer through the buffer calls. AllocBuffer frees what the pointer holds before it
// looks for new memory, so after a refusal the pointer is null and not the old buffer.
TEST_F(FileLayerTest, BuffersAreCheckedAndCapped) {
  BYTE* buffer = nullptr;
  // One byte over the limit is refused, and the pointer stays null.
  EXPECT_EQ(CGameApp::AllocBuffer(&buffer, CGameApp::kMaxBufferSize + 1), 0);
  EXPECT_EQ(buffer, nullptr);
  ASSERT_EQ(CGameApp::AllocBuffer(&buffer, 0), 1);  // an empty file still gets a buffer
  EXPECT_NE(buffer, nullptr);
  ASSERT_EQ(CGameApp::AllocBuffer(&buffer, 64), 1);  // frees the old one
  // A new buffer is filled with zeros, so nothing of earlier contents can be seen in it.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(CGameApp::AllocBuffer(&buffer, 0xFFFFFFFFu), 0);
  EXPECT_EQ(buffer, nullptr);
  // Freeing a null pointer counts as success, so callers need not test for it.
  EXPECT_EQ(CGameApp::FreeBuffer(&buffer), 1);
  EXPECT_EQ(CGameApp::AllocBuffer(nullptr, 4), 0);
}

// Movies stay on unless the first word of movie.ini is exactly "off". White space before it is
// skipped and what follows it is ignored, but other letter case, a longer word or a split one
// leaves movies on.
TEST_F(FileLayerTest, MovieIniSwitchesMoviesOffOnlyWithOff) {
  CGameApp app;
  ASSERT_EQ(app.SetArchivePaths(0), 1);
  EXPECT_EQ(app.IsMovieEnabled(), 1);  // no movie.ini
  struct Case {
    std::string text;
    int enabled;
  } cases[] = {
      {"off", 0}, {"off\r\n", 0}, {"  \r\n\toff on", 0}, {"OFF", 1}, {"Off", 1}, {"offx", 1},
      {"", 1},    {"on", 1},      {" of f", 1},          {std::string(300, 'o'), 1},
  };
  for (const Case& c : cases) {
    // Writes the file anew for each case while the application stays the same, so the setting must
    // be read on each call and not remembered.
    m_files.WriteFile("movie.ini", Text(c.text));
    EXPECT_EQ(app.IsMovieEnabled(), c.enabled) << "[" << c.text << "]";
  }
}

// Covers the sign, the commas and the full-width forms, with the values at both ends of the int
// range and the shortest numbers with and without a comma.
TEST_F(FileLayerTest, NumbersAreFormattedWithSignCommasAndWidth) {
  struct Case {
    int value, fullWidth, commas;
    std::string text;
  } cases[] = {
      {-1234567, 0, 1, "-1,234,567"},
      {-1234567, 1, 1, u8"－１，２３４，５６７"_sj},
      {0, 0, 1, "0"},
      {0, 1, 0, u8"０"_sj},
      {999, 0, 1, "999"},
      {1000, 0, 1, "1,000"},
      {1234567, 0, 0, "1234567"},
      {-2147483647 - 1, 0, 1, "-2,147,483,648"},  // the most negative int has no positive twin
      {2147483647, 1, 0, u8"２１４７４８３６４７"_sj},
  };
  for (const Case& c : cases) {
    char text[64];
    EXPECT_EQ(CGameApp::FormatNumber(text, sizeof(text), c.value, c.fullWidth, c.commas), 1) << c.value;
    EXPECT_EQ(std::string(text), c.text) << c.value;
  }
  char small[4] = "abc";
  // The number 1234 needs five bytes with its terminator and the buffer has four. The old "abc" is
  // cleared as well, so it cannot pass for a result.
  EXPECT_EQ(CGameApp::FormatNumber(small, sizeof(small), 1234, 0, 0), 0);  // never a cut number
  EXPECT_STREQ(small, "");
}

// A width of 10 from 0 takes in x = 10 but not 11, and an empty rectangle still holds its own
// corner. In the last case the edge is 2147483740, which would turn negative in an int and leave
// the point outside.
TEST_F(FileLayerTest, PointsOnTheRightAndBottomEdgesAreInside) {
  struct Case {
    int x, y, left, top, width, height, inside;
  } cases[] = {
      {10, 10, 0, 0, 10, 10, 1}, {0, 0, 0, 0, 10, 10, 1},  {11, 10, 0, 0, 10, 10, 0},
      {10, 11, 0, 0, 10, 10, 0}, {-1, 5, 0, 0, 10, 10, 0}, {5, 5, 5, 5, 0, 0, 1},
      {2147483647, 0, 2147483640, 0, 100, 0, 1},  // the right edge past the int range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CGameApp::PtInRect(c.x, c.y, c.left, c.top, c.width, c.height), c.inside)
        << c.x << "," << c.y << " in " << c.left << "," << c.top << "," << c.width << "," << c.height;
  }
}

// Checks name, extension and comparison on the same paths. A backslash, a slash and a drive colon
// each end the folder part, and a dot in a folder name does not start an extension.
TEST_F(FileLayerTest, FileNameParts) {
  struct Case {
    std::string path;
    std::string name, extension;
    const char* asked;
    int has;
  } cases[] = {
      {"dir\\sub\\pic.bmp", "pic.bmp", "bmp", "BMP", 1},
      {"c:pic.PNG", "pic.PNG", "PNG", "png", 1},
      {"dir.x\\noext", "noext", "", "", 0},
      {"noext", "noext", "", "csv", 0},
      {"a.b.csv", "a.b.csv", "csv", "b.csv", 0},
      {"folder/file.txt", "file.txt", "txt", "txt", 1},
      // 表 ends in a 0x5C trail byte, which is no separator.
      {Sj(u8"表示.lib"_sj), Sj(u8"表示.lib"_sj), "lib", "lib", 1},
      {Sj(u8"表\\表.txt"_sj), Sj(u8"表.txt"_sj), "txt", "TXT", 1},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that an empty result must have been written and is not just an
    // untouched buffer.
    char name[MAX_PATH] = "junk";
    char extension[MAX_PATH] = "junk";
    EXPECT_EQ(CGameApp::GetFileName(c.path.c_str(), name, sizeof(name)), 1) << c.path;
    EXPECT_EQ(std::string(name), c.name) << c.path;
    EXPECT_EQ(CGameApp::GetExtension(c.path.c_str(), extension, sizeof(extension)), 1) << c.path;
    EXPECT_EQ(std::string(extension), c.extension) << c.path;
    // The comparison ignores case but takes only the part after the last dot, so "b.csv" does not
    // match "a.b.csv".
    EXPECT_EQ(CGameApp::HasExtension(c.path.c_str(), c.asked), c.has) << c.path;
  }
  EXPECT_EQ(CGameApp::IsLeadByte(u8"あ"_sj), 1);
  EXPECT_EQ(CGameApp::IsLeadByte("a"), 0);
  EXPECT_EQ(CGameApp::IsLeadByte("\xA1"), 0);  // a half-width katakana is one byte
  EXPECT_EQ(CGameApp::IsLeadByte(nullptr), 0);
}

// The date text comes from the fixed clock, while the archive text comes from the file time noted
// when the archive was opened and gives a fallback text when there is none.
TEST_F(FileLayerTest, DateTextsAndTheArchiveTime) {
  char text[64];
  EXPECT_EQ(CGameApp::GetDateText(text, sizeof(text)), 1);
  EXPECT_STREQ(text, "2024/03/09 07:05");

  m_files.CompleteArchives();
  // 2024-03-15, a Friday, 12:34 local time.
  std::tm local{};
  local.tm_year = 2024 - 1900;
  // Months count from 0 here, so 2 is March.
  local.tm_mon = 2;
  local.tm_mday = 15;
  local.tm_hour = 12;
  local.tm_min = 34;
  // A value of -1 lets mktime work out whether summer time applies, so the hour stays 12:34 in any
  // time zone.
  local.tm_isdst = -1;
  std::time_t when = std::mktime(&local);
  std::filesystem::last_write_time(m_files.HostPath("sys.arc"),
                                   std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
  CGameApp app;
  ASSERT_EQ(app.SetArchivePaths(0), 1);
  EXPECT_EQ(app.GetArchiveTimeText(CGameApp::kLayoutArchive, text, sizeof(text)), 0);  // not opened yet
  EXPECT_STREQ(text, u8"ファイル実行"_sj);
  ASSERT_EQ(app.OpenMainArchives(), 1);
  EXPECT_EQ(app.GetArchiveTimeText(CGameApp::kLayoutArchive, text, sizeof(text)), 1);
  // Month and day are padded with a space here, unlike the zeros of the date text.
  EXPECT_EQ(std::string(text), std::string("2024/ 3/15(") + u8"金"_sj + ") 12:34");
  // The picture archive is never opened as a main archive, so nothing is recorded for it. The
  // index 9 below is out of range and is answered the same way.
  EXPECT_EQ(app.GetArchiveTimeText(CGameApp::kPictureArchive, text, sizeof(text)), 0);
  EXPECT_STREQ(text, u8"ファイル実行"_sj);
  EXPECT_EQ(app.GetArchiveTimeText(9, text, sizeof(text)), 0);
}

// The text is cut at 1024 bytes, but never inside a two-byte character, and a clipboard held by
// another program is reported without changing it.
TEST_F(FileLayerTest, ClipboardTakesAtMost1024BytesOfWholeCharacters) {
  EXPECT_EQ(CGameApp::CopyToClipboard(nullptr, u8"選択肢"_sj), 0);
  EXPECT_EQ(platform::test::ClipboardText(), Sj(u8"選択肢"_sj));
  std::string wide;
  // These are 515 characters of two bytes each, 1030 in all, of which 512 fit exactly into 1024.
  for (int i = 0; i < 515; ++i) wide += u8"あ"_sj;
  EXPECT_EQ(CGameApp::CopyToClipboard(nullptr, wide.c_str()), 0);
  EXPECT_EQ(platform::test::ClipboardText(), wide.substr(0, 1024));
  // One byte in front shifts the pairs: 1 + 511 * 2 is 1023, and the next character would need
  // bytes 1024 and 1025, so it is left out whole.
  EXPECT_EQ(CGameApp::CopyToClipboard(nullptr, ("a" + wide).c_str()), 0);
  EXPECT_EQ(platform::test::ClipboardText(), ("a" + wide).substr(0, 1023));  // not half of the 512th
  platform::test::HoldClipboard(true);
  EXPECT_EQ(CGameApp::CopyToClipboard(nullptr, "held"), -2);
  // The failed call gave up before emptying the clipboard, so the earlier text is still there.
  EXPECT_EQ(platform::test::ClipboardText(), ("a" + wide).substr(0, 1023));
}

TEST_F(FileLayerTest, FoldersUnderTheBaseFolder) {
  CGameApp app;
  ASSERT_EQ(app.SetArchivePaths(0), 1);
  EXPECT_EQ(app.MakeDir("save"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(m_files.HostPath("save")));
  EXPECT_EQ(app.MakeDir("save"), 1);  // an existing folder is no error
  // A file now has the name of the folder to be made. That is an error, although a folder of that
  // name would have been accepted.
  m_files.WriteFile("sys", Text("a file"));
  EXPECT_EQ(app.MakeDir("sys"), 0);
  char base[MAX_PATH];
  EXPECT_EQ(app.GetBaseDir(base, sizeof(base)), 1);
  EXPECT_EQ(std::string(base), app.GetBaseFolder());
  EXPECT_EQ(app.IsArchiveMode(), 1);
}

// A picture that no archive holds is read from the base folder, but only when the name has no
// folder, drive or parent part. The pictures behind the refused paths do exist, so a refusal is
// not simply a missing file.
TEST_F(FileLayerTest, ALooseFileIsReadOnlyUnderAPlainName) {
  m_files.CompleteArchives();
  m_files.WriteFile("loose.bmp", Picture({10, 20, 30}));
  std::filesystem::create_directories(m_files.HostPath("sub"));
  m_files.WriteFile("sub/inner.bmp", Picture({1, 2, 3}));
  m_files.WriteFile("../outside.bmp", Picture({4, 5, 6}));
  CGameApp app;
  ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
  CDIB picture;
  // This load also leaves the picture filled, so the first refusal below shows that a failed load
  // releases what was there before.
  ASSERT_EQ(app.LoadImageFile("loose.bmp", &picture), 1);
  EXPECT_EQ(picture.GetPixelPtr(0, 0)[2], 10);
  const std::string absolute = app.GetBaseFolder() + "loose.bmp";
  const char* refused[] = {"sub\\inner.bmp", "sub/inner.bmp", "..\\outside.bmp", "..", "c:loose.bmp",
                           absolute.c_str(), ""};
  for (const char* name : refused) {
    EXPECT_EQ(app.LoadImageFile(name, &picture), 0) << name;
    EXPECT_EQ(picture.IsCreated(), 0) << name;
    CAlphaPlane plane;
    EXPECT_EQ(app.LoadAlphaPlane(name, &plane), 0) << name;
    EXPECT_TRUE(plane.IsEmpty()) << name;
  }
  // A plain name that is in no archive and not in the folder is an ordinary failure.
  EXPECT_EQ(app.LoadImageFile("absent.bmp", &picture), 0);
}

TEST_F(FileLayerTest, AlphaPlanesComeFromTheBlueBytesOfAGreyPicture) {
  // Red and green are 0 in both pixels, so the values 7 and 200 can only come from the blue bytes.
  ASSERT_TRUE(m_files.WriteArchive("effect.arc", {{"rule.bmp", picture_test::Bmp24(2, 1, [](int x, int) {
                                                      return Rgb{0, 0, static_cast<uint8_t>(x ? 200 : 7)};
                                                    })}}));
  m_files.CompleteArchives();
  CGameApp app;
  ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
  CAlphaPlane plane;
  // The plane starts out as 5 x 5, so the width of 2 below shows that it was made anew for the
  // picture. Create answers 0 on success, unlike the loaders, which answer 1.
  ASSERT_EQ(plane.Create(5, 5), 0);
  ASSERT_EQ(app.LoadAlphaPlane("rule.bmp", &plane), 1);  // the old plane is released first
  ASSERT_EQ(plane.GetWidth(), 2);
  EXPECT_EQ(plane.GetRow(0)[0], 7);
  EXPECT_EQ(plane.GetRow(0)[1], 200);
}

// A display of the given format with its primary, as the display sets it up.
class SurfaceFileLayerTest : public FileLayerTest {
 protected:
  void TearDown() override {
    // The surfaces go first, then the display they belong to. The base teardown comes last because
    // it switches off the test mode that the calls before it rely on.
    m_primary.Release();
    GetDirectDrawManager().ClearSurfaces();
    platform::test::ResetDisplay();
    FileLayerTest::TearDown();
  }
  void StartDisplay(int code) {
    // A test may call this several times, so the primary surface of the format before is released
    // before the display is reset.
    m_primary.Release();
    platform::test::ResetDisplay();
    CDirectDrawManager& manager = GetDirectDrawManager();
    if (code == 0) {
      // Init answers 1 when it falls to GDI and 0 when DirectDraw is set up. In GDI mode there is
      // no primary to create, so the set-up ends here.
      ASSERT_EQ(manager.Init(nullptr, 0, 1), 1);  // GDI only
      return;
    }
    ASSERT_TRUE(platform::test::SetDisplayPixelFormat(code));
    ASSERT_EQ(manager.Init(nullptr, 0, 0), 0);
    ASSERT_EQ(manager.CreatePrimary(&m_primary), 0);
    ASSERT_EQ(manager.GetPixelFormat(), code);
  }
  CDirectDrawSurface m_primary;
};

// Surfaces follow the same search order as pictures, so the red one of ev1.arc wins over the blue
// one of bg.arc.
TEST_F(SurfaceFileLayerTest, SurfacesLoadFromTheFirstPictureArchive) {
  ASSERT_TRUE(m_files.WriteArchive("ev1.arc", {{"shared.bmp", Picture({255, 0, 0})}}));
  ASSERT_TRUE(m_files.WriteArchive("bg.arc", {{"shared.bmp", Picture({0, 0, 255})}}));
  m_files.CompleteArchives();
  CGameApp app;
  ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
  StartDisplay(8888);
  CDirectDrawSurface surface;
  // Made 4 wide on purpose: the width of 2 found after loading shows that the old surface was
  // replaced and not drawn into.
  ASSERT_EQ(surface.Create(4, 4, DDSCAPS_SYSTEMMEMORY), 0);
  ASSERT_EQ(app.LoadSurface("shared.bmp", &surface), 1);  // over a surface that exists
  EXPECT_EQ(surface.GetWidth(), 2);
  const BYTE* pixel = surface.Lock();
  ASSERT_NE(pixel, nullptr);
  EXPECT_EQ(pixel[2], 255);  // red, from ev1.arc
  EXPECT_EQ(pixel[0], 0);
  // Unlocked before the next load, which releases this surface.
  surface.Unlock();
  EXPECT_EQ(app.LoadSurface("..\\shared.bmp", &surface), 0);
  // As with pictures, a failed load leaves the target empty and does not keep the old contents.
  EXPECT_EQ(surface.GetSurface(), nullptr);
}

// Changing the window type must reload both the parts picture and the button table, and loading
// again and again must not pile up registered surfaces.
TEST_F(SurfaceFileLayerTest, TheSystemButtonsLoadAgainForTheWindowType) {
  // The two variants' parts pictures differ in width, so the surface tells which was read.
  ASSERT_TRUE(m_files.WriteArchive("system.arc", {{"choices_parts.bmp", Picture({1, 2, 3})},
                                                  {"h_choices_parts.bmp", picture_test::Bmp24(3, 1, [](int, int) {
                                                     return Rgb{4, 5, 6};
                                                   })}}));
  // The two tables differ in their number of buttons.
  const std::string first = button_table::Text({}, {button_table::Simple("a", button_table::Top(), 0, 0, 5, 5, 0)});
  const std::string second =
      button_table::Text({}, {button_table::Simple("a", button_table::Top(), 0, 0, 5, 5, 0),
                              button_table::Simple("b", button_table::Top(), 9, 0, 5, 5, 0)});
  ASSERT_TRUE(m_files.WriteArchive("sys.arc", {{"system1.lib", GameRun::Scrambled(first)},
                                               {"system1-2.lib", GameRun::Scrambled(second)}}));
  m_files.CompleteArchives();
  CGameApp app;
  ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
  StartDisplay(8888);
  CDirectDrawManager& manager = GetDirectDrawManager();
  CDirectDrawSurface* parts = app.GetGameMain().GetSurface(CGameMain::kChoicePartsSurface);
  ASSERT_NE(parts, nullptr);
  // Taken before the parts picture is first loaded, so one more than this is right after each
  // load.
  const int before = manager.GetSurfaceCount();
  struct Step {
    int windowType, width;
  } steps[] = {{0, 2}, {1, 3}, {1, 3}, {0, 2}};
  // The steps switch to the other type, load the same type twice and switch back, which covers
  // both replacing and repeating.
  for (const Step& s : steps) {
    app.GetGameMain().SetWindowType(s.windowType);
    app.LoadSystemButtons();
    EXPECT_EQ(parts->GetWidth(), s.width) << s.windowType;
    EXPECT_EQ(app.GetSystemButtons().IsLoaded(), 1) << s.windowType;
    // The first table has one button and a picture 2 wide, the second has two and a picture 3
    // wide, so the count is the width less one.
    EXPECT_EQ(app.GetSystemButtons().GetButtonCount(), s.width - 1) << s.windowType;
    // The old picture gave its place up: one registered surface, however often it is read.
    EXPECT_EQ(manager.GetSurfaceCount(), before + 1) << s.windowType;
    EXPECT_EQ(manager.IsRegistered(parts), 1);
  }
  EXPECT_TRUE(platform::test::TakeMessageBoxes().empty());
  // Without the variant's table the box names it.
  ASSERT_TRUE(m_files.WriteArchive("sys.arc", {{"system1.lib", GameRun::Scrambled("buttons\r\n")}}));
  // The archives are opened again so that the new sys.arc, which lacks the second table, takes the
  // place of the one already open.
  ASSERT_EQ(GameArchiveFixture::OpenAll(app), 1);
  app.GetGameMain().SetWindowType(1);
  app.LoadSystemButtons();
  auto boxes = platform::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Sj(u8"system1-2.lib がありません。"_sj));
}

// Writes two pixels in each format, filters them and compares the stored bytes. The average is the
// sum of the three channels divided by three and rounded down, then cut to the width of each
// channel.
TEST_F(SurfaceFileLayerTest, GreyFilterInEveryPixelFormat) {
  // Each pixel as the format stores it, before and after; the average is worked out from
  // the channels widened to 8 bits by shifting.
  struct Case {
    int code;
    Bytes before, after;
  } cases[] = {
      // (30, 60, 91) -> 60; (255, 255, 254) -> 254; the fourth byte becomes 0.
      {8888, {91, 60, 30, 0xAB, 254, 255, 255, 0xFF}, {60, 60, 60, 0, 254, 254, 254, 0}},
      {888, {91, 60, 30, 254, 255, 255}, {60, 60, 60, 254, 254, 254}},
      // red 31 -> 248 / 3 = 82 -> 10, 20, 10; (1, 63, 31) -> (8 + 252 + 248) / 3 = 169.
      {565, {0x00, 0xF8, 0xFF, 0x0F}, {0x8A, 0x52, 0x55, 0xAD}},
      // red 31 with the top bit -> 82 -> 10, 10, 10; (3, 7, 31) -> (24 + 56 + 248) / 3 = 109.
      {555, {0x00, 0xFC, 0xFF, 0x0C}, {0x4A, 0x29, 0xAD, 0x35}},
  };
  for (const Case& c : cases) {
    StartDisplay(c.code);
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Create(2, 1, DDSCAPS_SYSTEMMEMORY), 0) << c.code;
    BYTE* pixels = surface.Lock();
    ASSERT_NE(pixels, nullptr);
    // Both pixels lie in the one row, so the copy never has to allow for the padding at a row's
    // end.
    std::memcpy(pixels, c.before.data(), c.before.size());
    // The surface is unlocked because the filter takes a lock of its own.
    surface.Unlock();
    EXPECT_EQ(CGameApp::GreyFilter(&surface), 1) << c.code;
    pixels = surface.Lock();
    EXPECT_EQ(Bytes(pixels, pixels + c.after.size()), c.after) << c.code;
    surface.Unlock();
  }
  // Without DirectDraw the surface is its 24-bit picture, which the filter leaves alone.
  StartDisplay(0);
  CDirectDrawSurface dib;
  ASSERT_EQ(dib.Create(1, 1, DDSCAPS_SYSTEMMEMORY), 0);
  BYTE* pixel = dib.Lock();
  ASSERT_NE(pixel, nullptr);
  pixel[0] = 9;
  pixel[1] = 60;
  pixel[2] = 30;
  // Leaving the picture alone counts as success. Only a missing surface, or one that cannot be
  // locked, is answered with 0.
  EXPECT_EQ(CGameApp::GreyFilter(&dib), 1);
  EXPECT_EQ(Bytes(pixel, pixel + 3), (Bytes{9, 60, 30}));
  EXPECT_EQ(CGameApp::GreyFilter(nullptr), 0);
}

}  // namespace
