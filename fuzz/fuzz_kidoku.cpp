// Stored read-text flags of any bytes against a table built once from a small script
// archive: a file is either taken whole, and then saved back byte for byte up to the
// table's size, or refused with every flag unread.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "game/data/CKidokuManager.h"
#include "game/main/CGameMain.h"
#include "game/testing/ScriptArchiveApp.h"
#include "platform/base/TestMode.h"

namespace {

struct Table {
  Table() {
    platform::test::Enable();
    app = std::make_unique<ScriptArchiveApp>(GameArchiveFixture::Members{
        {"a.txt", GameArchiveFixture::ToBytes("a<KW>\r\nb<KW>\r\n<SltAdd 1,x><SltAdd 2,y>\r\nc<TW 10>\r\n")},
        {"b.txt", GameArchiveFixture::ToBytes("<SltAdd 1,z>\r\n")},
        {"c.txt", GameArchiveFixture::ToBytes("d<KW>\r\n")},
    });
    // No log file: every refused input would add a line.
    app->App().GetErrorLog().Init(1, nullptr, "");
    app->App().GetGameMain().SetSetting(CKidokuManager::kReadColourSetting, 1);
    built = app->IsOpen() && kidoku.Build(app->Scripts()) == 1 && kidoku.GetFileCount() == 3;
  }
  std::unique_ptr<ScriptArchiveApp> app;
  CKidokuManager kidoku;
  bool built = false;
};

bool AllUnread(const CKidokuManager& kidoku) {
  for (int i = 0; i < kidoku.GetFileCount(); ++i) {
    for (uint8_t flag : kidoku.GetFile(i)->messageRead) {
      if (flag) return false;
    }
    for (uint8_t flag : kidoku.GetFile(i)->choiceRead) {
      if (flag) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Table table;
  if (!table.built) __builtin_trap();
  CKidokuManager& kidoku = table.kidoku;
  if (kidoku.LoadFromMemory(data, size) == 0) {
    if (!AllUnread(kidoku)) __builtin_trap();
    return 0;
  }
  // Taken: the file's first bytes are the table's file, the reserved word written as 0.
  if (kidoku.Save("kidoku.dat") != 1) __builtin_trap();
  std::ifstream in(table.app->Folder().HostPath("sys/kidoku.dat"), std::ios::binary);
  std::vector<uint8_t> saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (saved.size() < 8 || saved.size() > size || !std::equal(saved.begin() + 4, saved.end(), data + 4)) {
    __builtin_trap();
  }
  if (saved[0] || saved[1] || saved[2] || saved[3]) __builtin_trap();
  if (kidoku.Load("kidoku.dat") != 1) __builtin_trap();
  return 0;
}
