// The program's start-up as a process on archives the tests build: what a player sees when
// archives or tables are missing, and the end on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "GameDataFolder.h"
#include "ProgramProcess.h"
#include "platform/base/Cp932.h"
#include "platform/system/Sync.h"

namespace {

namespace fs = std::filesystem;

class ProgramStartUpTest : public ProgramFolderTest {
 protected:
  fs::path Game() const { return GameFolder(); }
  // The start-up folder as the program names it: "\" separators and a "\" at the end.
  // The base folder as the player's texts show it: the host's own form.
  std::string BaseFolder() const { return Game().string() + "/"; }
  std::string ErrorLog() const {
    std::ifstream in(Game() / "GameErrorLog.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool LockHeld() {
    HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Corvinwick_XQ_app");
    if (h) CloseHandle(h);
    return h != nullptr;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // Waits (up to a generous deadline, not a speed limit) until the condition holds or the
  // program has ended.
  static bool WaitFor(ProgramProcess& p, const std::function<bool()>& condition) {
    for (int i = 0; i < 2000; ++i) {
      if (condition()) return true;
      if (!p.Running()) return condition();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

const char kMissing[] = "以下のアーカイブファイルが存在しません";

TEST_F(ProgramStartUpTest, MissingMainArchivesAreListedInIndexOrderAndTheProgramEnds) {
  // The content archives are missing too, but they are not looked at.
  ASSERT_TRUE(game_data::WriteGame(Game(), {}, {}, {"msg.arc", "dat.arc", "sys.arc", "ev1.arc", "vo.arc"}));
  ProgramProcess p(Game().string(), Runtime());
  ASSERT_TRUE(p.Start());
  EXPECT_EQ(p.Wait(20000), 0);
  std::string err = p.Stderr();
  const std::string base = BaseFolder();
  EXPECT_NE(err.find(std::string("ERROR: ") + kMissing + "\r\n・" + base + "msg.arc\r\n・" + base + "dat.arc\r\n・" +
                     base + "sys.arc\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(Count(err, kMissing), 1u) << err;
  EXPECT_FALSE(LockHeld());
  EXPECT_FALSE(fs::exists(Game() / "sys"));  // nothing is saved
}

TEST_F(ProgramStartUpTest, MissingContentArchivesAreListedOnceTheMainOnesAreThere) {
  ASSERT_TRUE(game_data::WriteGame(Game(), {}, {}, {"effect.arc", "se.arc"}));
  ProgramProcess p(Game().string(), Runtime());
  ASSERT_TRUE(p.Start());
  EXPECT_EQ(p.Wait(20000), 0);
  std::string err = p.Stderr();
  const std::string base = BaseFolder();
  EXPECT_NE(err.find(std::string("ERROR: ") + kMissing + "\r\n・" + base + "effect.arc\r\n・" + base + "se.arc\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(Count(err, kMissing), 1u) << err;
}

TEST_F(ProgramStartUpTest, AnArchiveThatCannotBeReadIsNamedAndTheProgramEnds) {
  ASSERT_TRUE(game_data::WriteCompleteGame(Game()));
  std::ofstream(Game() / "msg.arc", std::ios::binary | std::ios::trunc) << "bad";
  ProgramProcess p(Game().string(), Runtime());
  ASSERT_TRUE(p.Start());
  EXPECT_EQ(p.Wait(20000), 0);
  std::string err = p.Stderr();
  EXPECT_NE(err.find("ERROR: 以下のアーカイブファイルを読み込めません\r\n・" + BaseFolder() + "msg.arc\n"),
            std::string::npos)
      << err;
  // The log is written in CP932.
  const char* logText = u8"[×]アーカイブデータがありませんでした"_sj;
  const std::string logLine = logText + (" [" + BaseFolder() + "msg.arc]");
  EXPECT_NE(ErrorLog().find(logLine), std::string::npos) << ErrorLog();
}

TEST_F(ProgramStartUpTest, AMissingKeyTableIsReportedAndStartUpGoesOn) {
  // No key table, and no variable table: the system data's start then leaves its log line,
  // which shows that start-up went past the tables.
  ASSERT_TRUE(game_data::WriteGame(Game(), {{"system1.lib", game_data::Scrambled("buttons\r\n")}}, {}));
  ProgramProcess p(Game().string(), Runtime());
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(WaitFor(p, [this] { return ErrorLog().find("[variable.csv]") != std::string::npos; }))
      << p.Stderr() << ErrorLog();
  EXPECT_TRUE(p.Running());
  std::string err = p.Stderr();
  EXPECT_NE(err.find("ERROR: system2.lib がありません。\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("system1.lib"), std::string::npos) << err;
  EXPECT_TRUE(LockHeld());
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(20000), 0) << p.Stderr();
  EXPECT_FALSE(LockHeld());
}

TEST_F(ProgramStartUpTest, ACompleteGameStartsWithoutAnyMessage) {
  ASSERT_TRUE(game_data::WriteCompleteGame(Game()));
  ProgramProcess p(Game().string(), Runtime());
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(WaitFor(p, [] { return LockHeld(); })) << p.Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // some frames
  EXPECT_TRUE(p.Running());
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(20000), 0);
  EXPECT_EQ(p.Stderr().find("ERROR"), std::string::npos) << p.Stderr();
}

}  // namespace
