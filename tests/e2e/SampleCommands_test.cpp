// The sample game's scripts against the runner's command table: read from the built msg.arc
// through the game's file layer and cut into segments by the runner's own parser, they use
// every command of the table somewhere on their routes, and no name the table lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/app/ArchiveKeys.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "game/script/CScriptParser.h"
#include "game/testing/GameArchiveFixture.h"

namespace {

namespace fs = std::filesystem;

// Rows a story cannot put to use, each with the reason. None of them may belong to the image
// and zoom, window and wait, variable and flow or choice commands.
struct Exemption {
  const char* name;
  const char* reason;
};
constexpr Exemption kExempt[] = {
    {"ImageMovieStop", "acts only while a movie holds the runner, and then no script command runs"},
    {"ImageMoviePause", "acts only while a movie holds the runner, and then no script command runs"},
    {"ImageMovieRun", "a recognised name that does nothing"},
    {"ImageMovieLoop", "a recognised name that does nothing"},
    {"WebJump", "this platform writes an error-log line instead of opening a page; a played route leaves none"},
};

bool IsExempt(const std::string& name) {
  return std::any_of(std::begin(kExempt), std::end(kExempt),
                     [&](const Exemption& e) { return CScriptParser::IsCommand(e.name, name.c_str()); });
}

// The command name of every tag of the text, in order, as the runner's segmenter finds them:
// labels, comments and message text are not tags.
std::vector<std::string> CommandsOf(const std::vector<char>& text) {
  std::vector<std::string> names;
  CScriptParser parser;
  const int size = static_cast<int>(text.size());
  int position = 0;
  std::vector<char> segment(CScriptParser::kWorkSize + 1);
  while (position < size) {
    const int next = parser.GetText(text.data(), size, position, segment.data(), static_cast<int>(segment.size()), 0);
    if (segment[0] == '\0' || next <= position) break;
    position = next;
    if (CScriptParser::IsText(segment.data())) continue;
    char name[CScriptParser::kNameSize] = {};
    CScriptParser::GetCommand(segment.data(), name, static_cast<int>(sizeof name));
    names.emplace_back(name);
  }
  return names;
}

std::vector<char> Chars(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

TEST(SampleCommands, TheScanFindsTheTagsTheRunnerReadsAndNothingElse) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"Hello.<KW><WinClear>\r\n", {"KW", "WinClear"}},
      {"[top]\r\n<Mov a,1>\r\n[next]\r\n<Jump top>\r\n", {"Mov", "Jump"}},
      // Comments hide their tags; a tag after a comment line is read.
      {"// <SltRun>\r\n<TW 500>\r\n", {"TW"}},
      {"/* <ZapRun>\r\n<ZapEnd> */<ZoomInit ALL>\r\n", {"ZoomInit"}},
      {"Text only, no tag.\r\n", {}},
      {"<If lbl,a<2><SltRunCD5>", {"If", "SltRunCD5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandsOf(Chars(c.text)), c.names) << c.text;
}

TEST(SampleCommands, EveryExemptionNamesARowOfTheTable) {
  for (const Exemption& e : kExempt) EXPECT_GE(CGameMain::FindCommand(e.name), 0) << e.name << ": " << e.reason;
}

class SampleScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path data = CORVINWICK_SAMPLE_DATA_DIR;
    if (!fs::exists(data / "msg.arc")) GTEST_SKIP() << "the sample data is not built in " << data;
    fs::copy_file(data / "msg.arc", m_folder.HostPath("msg.arc"), fs::copy_options::overwrite_existing);
    ASSERT_EQ(m_app.SetArchivePaths(0), 1);
    ASSERT_EQ(m_app.OpenArchive(CGameApp::kScriptArchive, m_app.GetMainArchivePath(CGameApp::kScriptArchive).c_str(),
                                archive_keys::kArchiveKey),
              1);
    SetApp(&m_app);
  }
  void TearDown() override { SetApp(nullptr); }

  // The names of the sample's scripts: the sources that the build packs into msg.arc.
  static std::vector<std::string> ScriptNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(CORVINWICK_SOURCE_DIR) / "sample" / "text" / "msg")) {
      if (entry.path().extension() == ".txt") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  GameArchiveFixture m_folder;
  CGameApp m_app;
};

TEST_F(SampleScriptsTest, TheStoryUsesEveryCommandOfTheRunnersTable) {
  const std::vector<std::string> scripts = ScriptNames();
  ASSERT_FALSE(scripts.empty());
  std::vector<int> used(CGameMain::kCommandCount, 0);
  std::set<std::string> unknown;
  for (const std::string& script : scripts) {
    ScriptRecord record;
    ASSERT_EQ(CScriptParser::LoadFile(script.c_str(), &record), 1) << script << " is in msg.arc";
    for (const std::string& name : CommandsOf(record.text)) {
      const int row = CGameMain::FindCommand(name.c_str());
      if (row < 0) {
        unknown.insert(script + ": " + name);
      } else {
        used[row] = 1;
      }
    }
  }
  std::string list;
  for (const std::string& name : unknown) list += " [" + name + "]";
  EXPECT_TRUE(unknown.empty()) << "names the runner's table lacks:" << list;

  std::vector<std::string> missing;
  std::vector<std::string> staleExemptions;
  for (int row = 0; row < CGameMain::kCommandCount; ++row) {
    const std::string name = CGameMain::GetCommandName(row);
    if (IsExempt(name)) {
      if (used[row]) staleExemptions.push_back(name);
    } else if (!used[row]) {
      missing.push_back(name);
    }
  }
  list.clear();
  for (const std::string& name : missing) list += " " + name;
  EXPECT_TRUE(missing.empty()) << "commands no script of the sample uses:" << list;
  list.clear();
  for (const std::string& name : staleExemptions) list += " " + name;
  EXPECT_TRUE(staleExemptions.empty()) << "exempt, but a script uses them now (drop the exemption):" << list;
}

}  // namespace
