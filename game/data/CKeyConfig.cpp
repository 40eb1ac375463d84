#include "game/data/CKeyConfig.h"

#include <cstring>

#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "platform/base/Cp932.h"

namespace {

struct CommandName {
  const char* name;
  int id;
};

// "決定2" is written with an ASCII 2, "スキップ２" with a full-width one: the stored tables
// spell them so, and the other spelling of either names no command.
constexpr CommandName kCommandNames[] = {
    {u8"決定"_sj, 1},
    {u8"決定2"_sj, 2},
    {u8"取消"_sj, 3},
    {u8"ウィンドウ消去"_sj, 4},
    {u8"フロー"_sj, 5},
    {u8"マップ"_sj, 6},
    {u8"オート"_sj, 7},
    {u8"スキップ"_sj, 8},
    {u8"スキップ２"_sj, 9},
    {u8"セーブ"_sj, 10},
    {u8"ロード"_sj, 11},
    {u8"クイックセーブ"_sj, 12},
    {u8"クイックロード"_sj, 13},
    {u8"メニュー"_sj, 14},
    {u8"メニューを閉じる"_sj, 15},
    {u8"コンフィグ"_sj, 16},
    {u8"スライダーメニュー"_sj, 17},
    {u8"履歴スクロール"_sj, 18},
    {u8"ログ"_sj, 18},
    {u8"履歴上へ"_sj, 19},
    {u8"履歴下へ"_sj, 20},
    {u8"タイトルへ戻る"_sj, 21},
    {u8"ゲーム終了"_sj, 22},
    {u8"パニックボタン"_sj, 23},
    {u8"サーフェイスビュア"_sj, 24},
    {u8"サウンドビュア"_sj, 25},
    {u8"スクリプトビュア"_sj, 26},
    {u8"タスクビュア"_sj, 27},
    {u8"直前選択肢へ"_sj, 28},
    {u8"画面変更"_sj, 29},
    {u8"最小化"_sj, 30},
    {u8"ボイス再生"_sj, 31},
    {u8"好感度"_sj, 32},
    {u8"キー一覧"_sj, 33},
};

// The text after the line's first "," (stepping over double-byte characters whole), or the
// empty text when the line has none.
const char* AfterFirstComma(const char* line) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  for (size_t i = 0; p[i];) {
    if (cp932::IsLeadByte(p[i]) && p[i + 1]) {
      i += 2;
      continue;
    }
    if (p[i] == ',') return line + i + 1;
    ++i;
  }
  return "";
}

}  // namespace

int CKeyConfig::Read(const char* text, size_t size) {
  Clear();
  if (!text || size == 0) return 0;
  char line[kLineSize];
  size_t position = ReadLine(text, size, 0, line, sizeof(line));  // the header
  for (int slot = 0; slot < kSlotCount && position < size; ++slot) {
    position += ReadLine(text, size, position, line, sizeof(line));
    // Read before any game runs: the mapping alone, without the click of a pressed button.
    m_command[slot] = CommandCodeOf(AfterFirstComma(line));
  }
  return 1;
}

int CKeyConfig::GetCommand(int slot) const { return (slot >= 0 && slot < kSlotCount) ? m_command[slot] : 0; }

int CKeyConfig::GetCommandCode(const char* name) const {
  if (CGameApp* app = GetGameApp()) {
    CGameMain& game = app->GetGameMain();
    if (app->GetTaskList().Contains(&game)) game.PlaySystemSound(3, "ok.ogg", 0, 0);
  }
  return CommandCodeOf(name);
}

int CKeyConfig::CommandCodeOf(const char* name) {
  if (!name) return 0;
  for (const CommandName& command : kCommandNames) {
    if (std::strcmp(command.name, name) == 0) return command.id;
  }
  return 0;
}

void CKeyConfig::Clear() {
  for (int& command : m_command) command = 0;
}
