/*
 * Checks the key table in two parts: the mapping from command names to ids, and the reading of a
 * table text into slots. The table tests feed Read with text built by Table and look at single
 * slots; they cover odd lines, line ends, too many lines, cut lines and a second read over the
 * first. The last test needs a whole application, since GetCommandCode asks the running game for a
 * click.
 */
#include "game/data/CKeyConfig.h"

#include <optional>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"
#include "platform/base/TestMode.h"

namespace {

// Makes a std::string of the literal, so that + can join it with the other parts of a table line.
std::string Sj(const char* text) { return text; }

// A key table text: the header, then one "label,name" line per slot as given.
std::string Table(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text = std::string("key,command") + end;
  for (const std::string& line : lines) text += line + end;
  return text;
}

TEST(CKeyConfig, CommandNamesAreComparedByteForByte) {
  struct Case {
    std::string name;
    int id;
  } cases[] = {
      {Sj(u8"決定"_sj), 1},
      {Sj(u8"決定2"_sj), 2},       // an ASCII 2
      {Sj(u8"決定２"_sj), 0},      // the full-width 2 is another name
      {Sj(u8"スキップ２"_sj), 9},  // a full-width 2
      {Sj(u8"スキップ2"_sj), 0},   // the ASCII 2 is another name
      {Sj(u8"スキップ"_sj), 8},
      {Sj(u8"ログ"_sj), 18},  // the second name of the backlog
      {Sj(u8"履歴スクロール"_sj), 18},
      {Sj(u8"キー一覧"_sj), 33},
      {Sj(u8"決定 "_sj), 0},  // the end of the name counts
      {Sj(u8" 決定"_sj), 0},
      {"", 0},
      {"OK", 0},
  };
  // The names are CP932 bytes; they are converted so that a failure message can be read.
  for (const Case& c : cases) EXPECT_EQ(CKeyConfig::CommandCodeOf(c.name.c_str()), c.id) << cp932::ToUtf8(c.name);
  EXPECT_EQ(CKeyConfig::CommandCodeOf(nullptr), 0);
}

TEST(CKeyConfig, EveryCommandHasItsOwnName) {
  // In the order of the ids, so that the name at index i must give i + 1. The second name of
  // command 18 is left out, because it would shift all the names after it.
  const char* names[] = {u8"決定"_sj,
                         u8"決定2"_sj,
                         u8"取消"_sj,
                         u8"ウィンドウ消去"_sj,
                         u8"フロー"_sj,
                         u8"マップ"_sj,
                         u8"オート"_sj,
                         u8"スキップ"_sj,
                         u8"スキップ２"_sj,
                         u8"セーブ"_sj,
                         u8"ロード"_sj,
                         u8"クイックセーブ"_sj,
                         u8"クイックロード"_sj,
                         u8"メニュー"_sj,
                         u8"メニューを閉じる"_sj,
                         u8"コンフィグ"_sj,
                         u8"スライダーメニュー"_sj,
                         u8"履歴スクロール"_sj,
                         u8"履歴上へ"_sj,
                         u8"履歴下へ"_sj,
                         u8"タイトルへ戻る"_sj,
                         u8"ゲーム終了"_sj,
                         u8"パニックボタン"_sj,
                         u8"サーフェイスビュア"_sj,
                         u8"サウンドビュア"_sj,
                         u8"スクリプトビュア"_sj,
                         u8"タスクビュア"_sj,
                         u8"直前選択肢へ"_sj,
                         u8"画面変更"_sj,
                         u8"最小化"_sj,
                         u8"ボイス再生"_sj,
                         u8"好感度"_sj,
                         u8"キー一覧"_sj};
  // Ties this list to kCommandCount: a new command needs its name here and the constant raised, or
  // the test stops.
  ASSERT_EQ(std::size(names), static_cast<size_t>(CKeyConfig::kCommandCount));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(CKeyConfig::CommandCodeOf(names[i]), static_cast<int>(i) + 1) << cp932::ToUtf8(names[i]);
  }
}

TEST(CKeyConfig, LinesGiveTheSlotsInOrder) {
  auto keys = std::make_unique<CKeyConfig>();
  // Six lines for slots 0 to 5. The name is what follows the first comma: slot 1 has no comma and
  // so an empty name, and slot 3 keeps its second comma and the text behind it, which makes a name
  // no command has. Both come out as 0 without moving the slots after them.
  std::string text = Table({
      Sj(u8"ホイール上,履歴スクロール"_sj),  // slot 0
      Sj(u8"中ボタン"_sj),                   // no comma: an empty name
      Sj(u8"左ボタン,決定"_sj),
      Sj(u8"右ボタン,取消,余り"_sj),  // the rest of the line is the name
      "",                             // an empty line is an empty slot, not the end
      Sj(u8"スペース,スキップ２"_sj),
  });
  ASSERT_EQ(keys->Read(text.data(), text.size()), 1);
  EXPECT_EQ(keys->GetCommand(0), 18);
  EXPECT_EQ(keys->GetCommand(1), 0);
  EXPECT_EQ(keys->GetCommand(2), 1);
  EXPECT_EQ(keys->GetCommand(3), 0);
  EXPECT_EQ(keys->GetCommand(4), 0);
  EXPECT_EQ(keys->GetCommand(5), 9);
  // The text ends after slot 5, and the remaining slots keep the 0 that Read gave them at its
  // start.
  for (int slot = 6; slot < CKeyConfig::kSlotCount; ++slot) EXPECT_EQ(keys->GetCommand(slot), 0) << slot;
  // Outside the table.
  EXPECT_EQ(keys->GetCommand(-1), 0);
  EXPECT_EQ(keys->GetCommand(36), 0);
}

TEST(CKeyConfig, ThirtySixSlotsAtMostAndAnyLineEnd) {
  for (const char* end : {"\r\n", "\n", "\r"}) {
    std::vector<std::string> lines;
    // 40 lines for 36 slots; the last four must be ignored.
    for (int i = 0; i < 40; ++i) lines.push_back("k," + Sj(u8"オート"_sj));
    // The one line that differs sits in the last slot. If an "\r\n" counted as two line ends, or
    // the header as a slot, 22 would not land in slot 35.
    lines[35] = "k," + Sj(u8"ゲーム終了"_sj);
    std::string text = Table(lines, end);
    text.pop_back();  // the last line without its end
    auto keys = std::make_unique<CKeyConfig>();
    ASSERT_EQ(keys->Read(text.data(), text.size()), 1);
    EXPECT_EQ(keys->GetCommand(0), 7);
    EXPECT_EQ(keys->GetCommand(34), 7);
    EXPECT_EQ(keys->GetCommand(35), 22);
    EXPECT_EQ(keys->GetCommand(36), 0);
  }
}

TEST(CKeyConfig, AnotherTableReplacesTheOldOneWhole) {
  auto keys = std::make_unique<CKeyConfig>();
  std::string first = Table({"a," + Sj(u8"決定"_sj), "b," + Sj(u8"取消"_sj)});
  ASSERT_EQ(keys->Read(first.data(), first.size()), 1);
  // One line shorter than the first table: slot 1 must fall from 3 to 0 and not keep the old
  // command.
  std::string second = Table({"a," + Sj(u8"セーブ"_sj)});
  ASSERT_EQ(keys->Read(second.data(), second.size()), 1);
  EXPECT_EQ(keys->GetCommand(0), 10);
  EXPECT_EQ(keys->GetCommand(1), 0);
  // Read clears the table before it looks at the text, so even the refused call drops the command
  // in slot 0.
  EXPECT_EQ(keys->Read(nullptr, 0), 0);
  EXPECT_EQ(keys->GetCommand(0), 0);
  // A header alone: every slot empty.
  std::string header = "key,command\r\n";
  // The header is all 13 bytes of the text, so the slot loop ends before its first line. That
  // still counts as a table that was read, hence 1 and not 0.
  EXPECT_EQ(keys->Read(header.data(), header.size()), 1);
  EXPECT_EQ(keys->GetCommand(0), 0);
}

TEST(CKeyConfig, ALineLongerThanATableLineIsCutButEndsWhereItEnds) {
  auto keys = std::make_unique<CKeyConfig>();
  // The first line has 300 x before its comma. Only 259 bytes reach the line buffer, no comma
  // among them, so the name is empty. ReadLine still reports the full length of the line, which is
  // why slot 1 starts at "b," and not in the middle of the x.
  std::string text = Table({std::string(300, 'x') + "," + Sj(u8"決定"_sj), "b," + Sj(u8"取消"_sj)});
  ASSERT_EQ(keys->Read(text.data(), text.size()), 1);
  EXPECT_EQ(keys->GetCommand(0), 0);  // the name lay beyond the 259 bytes read
  EXPECT_EQ(keys->GetCommand(1), 3);  // the next line is still the next slot
}

TEST(CKeyConfig, AButtonNamePressedDuringTheGameClicks) {
  std::optional<platform::test::Session> testMode(std::in_place);
  {
    CGameApp app;
    // GetCommandCode finds the game through the global application, so the click needs this even
    // though the key table is taken from `app` directly.
    SetApp(&app);
    CKeyConfig& keys = app.GetKeyConfig();
    EXPECT_EQ(keys.GetCommandCode(u8"セーブ"_sj), 10);
    EXPECT_TRUE(app.GetGameMain().TakeRequests().empty());  // no game: silent
    // Puts the game into the task list, which is the condition for the click.
    app.GetGameMain().StartGame(nullptr, nullptr);
    EXPECT_EQ(keys.GetCommandCode(u8"セーブ"_sj), 10);
    // The sound is requested before the name is looked up, so an unknown name clicks too; that is
    // the second of the two requests below.
    EXPECT_EQ(keys.GetCommandCode("none"), 0);
    std::vector<std::string> requests = app.GetGameMain().TakeRequests();
    EXPECT_EQ(requests, (std::vector<std::string>{"PlaySystemSound 3 ok.ogg", "PlaySystemSound 3 ok.ogg"}));
    // Taken back while `app` still exists, so that the global pointer does not dangle once the
    // block ends.
    SetApp(nullptr);
  }
  // Ended only after the block has destroyed the application, so that its shut-down still runs in
  // test mode.
  testMode.reset();
}

}  // namespace
