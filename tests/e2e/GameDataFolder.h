// The folders of the tests that run the program as a process (a start-up folder and a runtime
// folder for the instance lock, both the test's own), and the archives of the start-up
// folder: written with the project's archive writer and the game's keys, the layout tables
// scrambled as the layout archive stores them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/archive/CArchiveWriter.h"
#include "framework/archive/LayoutTable.h"
#include "game/app/ArchiveKeys.h"
#include "game/app/CGameApp.h"
#include "platform/base/Cp932.h"

namespace game_data {

using Bytes = std::vector<uint8_t>;
using Members = std::vector<std::pair<std::string, Bytes>>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes Scrambled(const std::string& text) {
  Bytes bytes = ToBytes(text);
  ScrambleLayout(bytes.data(), bytes.size(), LayoutKey());
  return bytes;
}

inline bool WriteArchive(const std::filesystem::path& folder, const std::string& file, const Members& members) {
  CArchiveWriter writer;
  writer.SetKey(file == "sys.arc" ? archive_keys::kLayoutArchiveKey : archive_keys::kArchiveKey);
  for (const auto& [name, data] : members) {
    if (writer.Add(name.c_str(), data.data(), data.size()) != CArchiveWriter::kOk) return false;
  }
  Bytes bytes;
  if (writer.Build(bytes) != CArchiveWriter::kOk) return false;
  std::ofstream out(folder / file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A key table: the header and 36 slots, the left button and Enter on 決定.
inline std::string KeyTable() {
  std::string text = "key,command\r\n";
  for (int slot = 0; slot < 36; ++slot) {
    const char* name = (slot == CGameApp::kInputLeftButton || slot == CGameApp::kInputEnter) ? u8"決定"_sj : "";
    text += "slot" + std::to_string(slot) + "," + name + "\r\n";
  }
  return text;
}

// Every archive start-up opens, except the ones named in `omit`; sys.arc holds the given
// layout tables, dat.arc the given data tables, the others nothing.
inline bool WriteGame(const std::filesystem::path& folder, const Members& layoutTables, const Members& dataTables,
                      const std::set<std::string>& omit = {}) {
  std::vector<std::string> names = {"msg.arc", "dat.arc", "sys.arc"};
  for (const char* name : CGameApp::kContentArchiveNames) names.push_back(name);
  for (const std::string& name : names) {
    if (omit.count(name)) continue;
    const Members& members = name == "sys.arc" ? layoutTables : name == "dat.arc" ? dataTables : Members{};
    if (!WriteArchive(folder, name, members)) return false;
  }
  return true;
}

// A start-up folder in which the game starts without a message box.
inline bool WriteCompleteGame(const std::filesystem::path& folder) {
  return WriteGame(folder, {{"system2.lib", Scrambled(KeyTable())}, {"system1.lib", Scrambled("buttons\r\n")}},
                   {{"variable.csv", ToBytes("type,name,value,min,max\r\nINT,g_clear,0,0,1\r\n")}});
}

}  // namespace game_data

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_dir = std::filesystem::temp_directory_path() / ("corvinwick-e2e-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir / "run");
    std::filesystem::create_directories(m_dir / "game");
    setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::filesystem::path GameFolder() const { return m_dir / "game"; }
  std::string Runtime() const { return (m_dir / "run").string(); }

  std::filesystem::path m_dir;
};
