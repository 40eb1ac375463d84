/*
 * Checks the read-flag table against small script archives: which tags and names count, how
 * offsets become indexes, and what is stored and read back. The fixture builds one table from
 * Scripts(), whose expected stored form HandBuiltFile() spells out byte by byte, and SetFlags()
 * brings the live table to that same state. The layout, mismatch and failed-save tests all lean on
 * this agreement, so a change to the scripts or flags has to be made in all three places.
 */
#include "game/data/CKidokuManager.h"

#include <optional>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Sj(const char* text) { return text; }

// Offsets the tests rely on: the first wait covers 6 to 10, the options 22 to 36 and 36 to 49, and
// the lower-case wait 73 to 77. The ends are exclusive.
const std::string kScriptA =
    "Hello.<KW><WinClear>\r\n<SltAdd 1,yes><SltAdd 2,no><SltRun>\r\n[after]\r\nMore.<kw>\r\n<TW 30>\r\n";
// The label's tag ends at 11, after the first wait only; the whole text is 29 bytes with three
// waits.
const std::string kJump = "<KW>\r\n[lbl]\r\ntext<KW>\r\n<KW>\r\n";

// Two of the six members earn an entry. The picture and ver.txt hold a real wait, so only the name
// test keeps them out, while d.txt has a script's name but only near misses of the tag.
GameArchiveFixture::Members Scripts() {
  return {
      {"a.txt", GameArchiveFixture::ToBytes(kScriptA)},                      // 3 messages, 2 options
      {"b.txt", GameArchiveFixture::ToBytes("<ImageLoad 0,bg.bmp>\r\n")},    // neither: no entry
      {"c.txt", GameArchiveFixture::ToBytes("<SltAdd 1,x>\r\n")},            // an option only
      {"d.txt", GameArchiveFixture::ToBytes("<KWX>\r\n<KW >\r\ntext\r\n")},  // no message wait
      {"pic.bmp", GameArchiveFixture::ToBytes("<KW>\r\n")},
      {"ver.txt", GameArchiveFixture::ToBytes("<KW>\r\n")},
  };
}

// Separate from the manager's own writer, so a change of byte order there shows up as a
// difference.
void PutU32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The file of the table of Scripts() with the flags that the layout test sets.
Bytes HandBuiltFile() {
  // The result is 30 bytes: the file count is at 4, the counts of a.txt at 8 and 15, those of
  // c.txt at 21 and 25, and the last flag at 29. The mismatch cases use these positions.
  Bytes file;
  PutU32(file, 0);
  PutU32(file, 2);
  PutU32(file, 3);  // a.txt
  file.insert(file.end(), {1, 0, 1});
  PutU32(file, 2);
  file.insert(file.end(), {0, 1});
  PutU32(file, 0);  // c.txt
  PutU32(file, 1);
  file.push_back(1);
  return file;
}

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty result, which then fails the comparison with the
  // expected bytes.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  // The sys folder does not have to exist before the first stored file is put there.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search resumes one character after each hit, so every logged line is found, not only the
  // first.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Looks at the flag bytes themselves, because IsMessageRead would answer 1 for everything while
// the colour setting is 0. An empty table also passes.
bool AllUnread(const CKidokuManager& kidoku) {
  for (int i = 0; i < kidoku.GetFileCount(); ++i) {
    const KidokuFileEntry* file = kidoku.GetFile(i);
    for (uint8_t flag : file->messageRead) {
      if (flag) return false;
    }
    for (uint8_t flag : file->choiceRead) {
      if (flag) return false;
    }
  }
  return true;
}

class KidokuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session is opened before the application is made and closed after it is gone.
    m_testMode.emplace();
    m_app = std::make_unique<ScriptArchiveApp>(Scripts());
    ASSERT_TRUE(m_app->IsOpen());
    // With this setting at 0 every message would count as read, and the flag checks would prove
    // nothing.
    m_app->App().GetGameMain().SetSetting(CKidokuManager::kReadColourSetting, 1);
    ASSERT_EQ(m_kidoku.Build(m_app->Scripts()), 1);
  }
  void TearDown() override {
    // Done by hand because the members would otherwise be destroyed in reverse order, the session
    // before the application.
    m_app.reset();
    m_testMode.reset();
  }
  std::filesystem::path SysFile(const std::string& name) const { return m_app->Folder().HostPath("sys/" + name); }
  // The flags of HandBuiltFile(), set the way the runner and the choices set them.
  void SetFlags() {
    // Sets messages 0 and 2 and option 1 of a.txt, then option 0 of c.txt. It leaves c.txt as the
    // current script, so a test that goes on with a.txt has to select it again.
    ASSERT_EQ(m_kidoku.SetPosition("a.txt", 0), 1);
    ASSERT_EQ(m_kidoku.SetCurrentMessageRead(), 1);
    m_kidoku.NextMessage();
    m_kidoku.NextMessage();
    ASSERT_EQ(m_kidoku.SetCurrentMessageRead(), 1);
    ASSERT_EQ(m_kidoku.SetChoiceRead(1), 1);
    // The upper-case spelling also shows that a script is selected whatever the case of its name.
    ASSERT_EQ(m_kidoku.SetPosition("C.TXT", 0), 1);
    ASSERT_EQ(m_kidoku.SetChoiceRead(0), 1);
  }

  std::unique_ptr<ScriptArchiveApp> m_app;
  CKidokuManager m_kidoku;
  std::optional<platform::test::Session> m_testMode;
};

TEST(CKidokuManagerNames, ScriptFilesMessageWaitsAndOptions) {
  struct Case {
    const char* text;
    int script, wait, option;
  };
  // The near misses matter most: "<KW >" has a space where the exact form allows none, "<TW" lacks
  // the character after the name, and "<TWINKLE>" only shares its first letters.
  const Case cases[] = {
      {"main.txt", 1, 0, 0},  {"MAIN.TXT", 1, 0, 0},  {"ver.txt", 0, 0, 0},      {"Ver.Txt", 0, 0, 0},
      {"a.txt.bak", 0, 0, 0}, {"txt", 0, 0, 0},       {"ver.txt.txt", 1, 0, 0},  {"<KW>", 0, 1, 0},
      {"<kw>", 0, 1, 0},      {"<Kw>", 0, 1, 0},      {"<KW >", 0, 0, 0},        {"<KWX>", 0, 0, 0},
      {"<TW 30>", 0, 1, 0},   {"<tw>", 0, 1, 0},      {"<TWait>", 0, 0, 0},      {"<T W>", 0, 0, 0},
      {"<TWINKLE>", 0, 0, 0}, {"<TW\t5>", 0, 1, 0},   {"<TW", 0, 0, 0},          {"<tW 0>", 0, 1, 0},
      {"KW", 0, 0, 0},        {"", 0, 0, 0},          {"<SltAdd 1,a>", 0, 0, 1}, {"<sltadd>", 0, 0, 1},
      {"<SltAd>", 0, 0, 0},   {"<SltRun>", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CKidokuManager::IsScriptFile(c.text), c.script) << c.text;
    EXPECT_EQ(CKidokuManager::IsMessageWait(c.text), c.wait) << c.text;
    EXPECT_EQ(CKidokuManager::IsChoiceOption(c.text), c.option) << c.text;
  }
}

TEST_F(KidokuTest, BuildNumbersTheQualifyingScriptsInDirectoryOrder) {
  ASSERT_EQ(m_kidoku.GetFileCount(), 2);
  const KidokuFileEntry* a = m_kidoku.GetFile(0);
  const KidokuFileEntry* c = m_kidoku.GetFile(1);
  EXPECT_STREQ(a->name, "a.txt");
  EXPECT_EQ(a->firstMessage, 0);
  EXPECT_EQ(a->messageCount, 3);
  EXPECT_EQ(a->choiceCount, 2);
  EXPECT_STREQ(c->name, "c.txt");
  // The 3 messages of a.txt come before it; b.txt has no entry and adds nothing.
  EXPECT_EQ(c->firstMessage, 3);
  EXPECT_EQ(c->messageCount, 0);
  EXPECT_EQ(c->choiceCount, 1);
  EXPECT_EQ(m_kidoku.FindFile("A.TXT"), 0);
  EXPECT_EQ(m_kidoku.FindFile("b.txt"), -1);
  EXPECT_EQ(m_kidoku.FindFile("ver.txt"), -1);
  // An unknown script leaves the current one.
  ASSERT_EQ(m_kidoku.SetPosition("c.txt", 0), 1);
  // The refused call must not move the selection, which the next check confirms.
  EXPECT_EQ(m_kidoku.SetPosition("ver.txt", 0), 0);
  EXPECT_EQ(m_kidoku.GetCurrentFile(), 1);

  // Without an archive the old table is still emptied, not kept.
  EXPECT_EQ(m_kidoku.Build(nullptr), 0);
  EXPECT_EQ(m_kidoku.GetFileCount(), 0);
}

TEST_F(KidokuTest, OffsetsGiveTheMessageAndOptionNumbers) {
  const int firstOption = static_cast<int>(kScriptA.find("<SltAdd 1"));
  const int secondOption = static_cast<int>(kScriptA.find("<SltAdd 2"));
  const int firstWait = static_cast<int>(kScriptA.find("<KW>"));
  const int lowerWait = static_cast<int>(kScriptA.find("<kw>"));
  EXPECT_EQ(m_kidoku.CountMessageTags("a.txt", -1), 3);
  EXPECT_EQ(m_kidoku.CountChoices("a.txt", -1), 2);
  // Just past an option's tag: the option's own number.
  EXPECT_EQ(m_kidoku.CountChoices("a.txt", firstOption + 14), 0);
  // The first option's tag ends at 22 + 14 = 36 and the walk stops there with none counted. The
  // second ends at 36 + 13 = 49, by when the first has been counted.
  EXPECT_EQ(m_kidoku.CountChoices("a.txt", secondOption + 13), 1);
  // Just past a message tag: that message has been passed, the next one is the one after it,
  // as the runner's own NextMessage at the wait has it.
  EXPECT_EQ(m_kidoku.CountMessageTags("a.txt", firstWait + 4), 1);
  // The tag ends at 77, so the first wait and this one are both behind the offset.
  EXPECT_EQ(m_kidoku.CountMessageTags("a.txt", lowerWait + 4), 2);
  // On the tag itself or inside it: not passed yet.
  EXPECT_EQ(m_kidoku.CountMessageTags("a.txt", firstWait), 0);
  // Offset 8 lies inside the tag. Its segment ends at 10, past the offset, so the walk stops
  // without counting it.
  EXPECT_EQ(m_kidoku.CountMessageTags("a.txt", firstWait + 2), 0);
  // Text first: message 0.
  EXPECT_EQ(m_kidoku.CountMessageTags("a.txt", 0), 0);
  ASSERT_EQ(m_kidoku.SetPosition("a.txt", 0), 1);
  EXPECT_EQ(m_kidoku.GetCurrentMessage(), 0);
  EXPECT_EQ(m_kidoku.GetCurrentChoice(), 0);
  ASSERT_EQ(m_kidoku.SetPosition("a.txt", secondOption + 13), 1);
  EXPECT_EQ(m_kidoku.GetCurrentMessage(), 1);
  EXPECT_EQ(m_kidoku.GetCurrentChoice(), 1);
  m_kidoku.SetMessagePos("a.txt", lowerWait + 4);
  EXPECT_EQ(m_kidoku.GetCurrentMessage(), 2);
  // Still 1 from SetPosition: SetMessagePos moved the message index from 1 to 2 and nothing else.
  EXPECT_EQ(m_kidoku.GetCurrentChoice(), 1);
}

TEST(CKidokuManagerJump, AJumpToALabelAfterAWaitGivesTheMessageAfterIt) {
  // The inner block destroys the application before this session is reset at the end.
  std::optional<platform::test::Session> testMode(std::in_place);
  {
    ScriptArchiveApp app({{"p.txt", GameArchiveFixture::ToBytes(kJump)}, {"q.txt", GameArchiveFixture::ToBytes(kJump)}});
    ASSERT_TRUE(app.IsOpen());
    CKidokuManager kidoku;
    ASSERT_EQ(kidoku.Build(app.Scripts()), 1);
    // The position just behind the label, at 6 + 5 = 11, stands for where a jump to it lands.
    const int label = static_cast<int>(kJump.find("[lbl]") + 5);
    const int end = static_cast<int>(kJump.size());
    ASSERT_EQ(kidoku.SetPosition("p.txt", label), 1);
    EXPECT_EQ(kidoku.GetCurrentMessage(), 1);
    ASSERT_EQ(kidoku.SetPosition("p.txt", end), 1);
    EXPECT_EQ(kidoku.GetCurrentMessage(), 3);

    // The text walked last is kept: with the archive gone, a jump within it still counts,
    // while another script can no longer be read.
    std::filesystem::remove(app.Folder().HostPath("msg.arc"));
    // The calls above left the text of p.txt as the kept one, and the upper-case name folds to the
    // same key.
    ASSERT_EQ(kidoku.SetPosition("P.TXT", end), 1);
    EXPECT_EQ(kidoku.GetCurrentMessage(), 3);
    // The table still has the entry, so the call answers 1, but the text cannot be read and the
    // index falls back to 0.
    ASSERT_EQ(kidoku.SetPosition("q.txt", end), 1);
    EXPECT_EQ(kidoku.GetCurrentMessage(), 0);
  }
  testMode.reset();
}

TEST_F(KidokuTest, ReadFlagsFollowTheColourSwitchButOptionsDoNot) {
  SetFlags();
  EXPECT_EQ(m_kidoku.IsMessageRead(0, 0), 1);
  EXPECT_EQ(m_kidoku.IsMessageRead(0, 1), 0);
  // One past the last message of a.txt; the next two checks step outside the table of two files.
  EXPECT_EQ(m_kidoku.IsMessageRead(0, 3), 0);
  EXPECT_EQ(m_kidoku.IsMessageRead(2, 0), 0);
  EXPECT_EQ(m_kidoku.IsMessageRead(-1, 0), 0);
  // Needed because SetFlags() ended on c.txt.
  ASSERT_EQ(m_kidoku.SetPosition("a.txt", 0), 1);
  EXPECT_EQ(m_kidoku.IsCurrentMessageRead(), 1);
  m_kidoku.NextMessage();
  EXPECT_EQ(m_kidoku.IsCurrentMessageRead(), 0);
  EXPECT_EQ(m_kidoku.IsCurrentChoiceRead(), 0);
  m_kidoku.NextChoice();
  EXPECT_EQ(m_kidoku.IsCurrentChoiceRead(), 1);

  m_app->App().GetGameMain().SetSetting(CKidokuManager::kReadColourSetting, 0);
  EXPECT_EQ(m_kidoku.IsCurrentMessageRead(), 1);
  // No such file or message exists; the switch is asked before the indexes are checked.
  EXPECT_EQ(m_kidoku.IsMessageRead(5, 5), 1);
  m_kidoku.NextChoice();
  // The index is now 2, one past the last option, and the answer is 0 although the colour switch
  // is off.
  EXPECT_EQ(m_kidoku.IsCurrentChoiceRead(), 0);

  // Out of range nothing is set.
  m_kidoku.NextMessage();
  m_kidoku.NextMessage();
  // Three steps from message 0 have brought the index to 3, equal to the count, so there is no
  // flag to set.
  EXPECT_EQ(m_kidoku.SetCurrentMessageRead(), 0);
  EXPECT_EQ(m_kidoku.SetChoiceRead(2), 0);
  EXPECT_EQ(m_kidoku.SetChoiceRead(-1), 0);
}

TEST_F(KidokuTest, SaveWritesTheLayoutAndLoadReadsItBack) {
  SetFlags();
  ASSERT_EQ(m_kidoku.Save("kidoku.dat"), 1);
  // Compared with the hand-made bytes and not merely read back, so an error shared by writer and
  // reader would still be seen.
  EXPECT_EQ(ReadBytes(SysFile("kidoku.dat")), HandBuiltFile());
  EXPECT_FALSE(std::filesystem::exists(SysFile("kidoku.dat.tmp")));

  CKidokuManager fresh;
  // The second manager needs its own table before it can accept the file.
  ASSERT_EQ(fresh.Build(m_app->Scripts()), 1);
  ASSERT_EQ(fresh.Load("kidoku.dat"), 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(fresh.GetFile(i)->messageRead, m_kidoku.GetFile(i)->messageRead);
    EXPECT_EQ(fresh.GetFile(i)->choiceRead, m_kidoku.GetFile(i)->choiceRead);
  }
  EXPECT_EQ(m_app->ErrorLog(), "");

  // No file yet: the first run, nothing to report.
  std::filesystem::remove(SysFile("kidoku.dat"));
  CKidokuManager first;
  ASSERT_EQ(first.Build(m_app->Scripts()), 1);
  EXPECT_EQ(first.Load("kidoku.dat"), 1);
  // The flags are the zeros Build put there, as Load changes none when the file is missing.
  EXPECT_TRUE(AllUnread(first));
  EXPECT_EQ(m_app->ErrorLog(), "");
}

TEST_F(KidokuTest, AFileThatDoesNotMatchTheTableIsRefusedWithTheMessage) {
  const std::string message = Sj(u8"既読情報が一致しませんので、既読情報を初期化します"_sj);
  struct Case {
    const char* what;
    size_t at;      // the byte changed, or the length kept
    int value;      // the new byte; -1 cuts the file at `at`
  };
  // Each changed byte is the low byte of a count, so 3 becomes 4, for example, while the length
  // stays 30. The cuts end the file inside a flag block, a count or the header.
  const Case cases[] = {
      {"one file more (N)", 4, 3},
      {"a.txt's message count (m)", 8, 4},
      {"a.txt's choice count (c)", 15, 3},
      {"c.txt's choice count (c)", 25, 0},
      {"cut in the last flags", 29, -1},
      {"cut in a count", 10, -1},
      {"cut in the header", 6, -1},
      {"empty", 0, -1},
  };
  size_t logged = 0;
  for (const Case& c : cases) {
    Bytes file = HandBuiltFile();
    // Keeps the changed index within the file and makes sure a cut really shortens it.
    ASSERT_LT(c.at, file.size());
    if (c.value < 0) {
      file.resize(c.at);
    } else {
      file[c.at] = static_cast<uint8_t>(c.value);
    }
    // A good file first, so that a refused one is seen to leave no flag behind.
    WriteBytes(SysFile("kidoku.dat"), HandBuiltFile());
    ASSERT_EQ(m_kidoku.Load("kidoku.dat"), 1) << c.what;
    // Without flags set at this point, the check after the refusal would pass for nothing.
    ASSERT_FALSE(AllUnread(m_kidoku));
    WriteBytes(SysFile("kidoku.dat"), file);
    EXPECT_EQ(m_kidoku.Load("kidoku.dat"), 0) << c.what;
    EXPECT_TRUE(AllUnread(m_kidoku)) << c.what;
    // The log grows over the whole loop, so exactly one new line is expected for each refusal.
    EXPECT_EQ(Occurrences(m_app->ErrorLog(), message), ++logged) << c.what;
  }
  // A file that holds more after the last block is read as before.
  Bytes longer = HandBuiltFile();
  // One byte more than the 30 the table needs; Load never takes it in.
  longer.push_back(7);
  WriteBytes(SysFile("kidoku.dat"), longer);
  EXPECT_EQ(m_kidoku.Load("kidoku.dat"), 1);
  EXPECT_EQ(m_kidoku.GetFile(1)->choiceRead, Bytes{1});
}

TEST_F(KidokuTest, ASaveThatCannotBeWrittenAnswers0AndLeavesTheOldFile) {
  const Bytes old = {'o', 'l', 'd'};
  WriteBytes(SysFile("kidoku.dat"), old);
  // The temporary name taken by a folder: the file cannot be made, whoever runs the test.
  std::filesystem::create_directories(SysFile("kidoku.dat.tmp"));
  SetFlags();
  EXPECT_EQ(m_kidoku.Save("kidoku.dat"), 0);
  // The failed write must not have touched the file already there.
  EXPECT_EQ(ReadBytes(SysFile("kidoku.dat")), old);
  EXPECT_NE(m_app->ErrorLog().find(Sj(u8"既読情報を保存できませんでした"_sj)), std::string::npos);
  EXPECT_NE(m_app->ErrorLog().find("kidoku.dat"), std::string::npos);

  // A file where the folder should be.
  std::filesystem::remove_all(m_app->Folder().HostPath("sys"));
  // With a plain file called sys, the folder cannot be made and no path below it can be opened.
  WriteBytes(m_app->Folder().HostPath("sys"), old);
  EXPECT_EQ(m_kidoku.Save("kidoku.dat"), 0);
  EXPECT_EQ(ReadBytes(m_app->Folder().HostPath("sys")), old);

  // The folder is made when it is missing.
  std::filesystem::remove(m_app->Folder().HostPath("sys"));
  EXPECT_EQ(m_kidoku.Save("kidoku.dat"), 1);
  // The flags from SetFlags() have survived both failed saves and are written in full.
  EXPECT_EQ(ReadBytes(SysFile("kidoku.dat")), HandBuiltFile());
}

}  // namespace
