// Test support: a start-up folder holding the game's archives, written with the project's
// archive writer and the game's own keys, made the current folder for the test's life.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/testing/ArchiveTestFolder.h"
#include "framework/archive/CArchiveWriter.h"
#include "game/app/ArchiveKeys.h"
#include "game/app/CGameApp.h"

class GameArchiveFixture {
 public:
  using Bytes = std::vector<uint8_t>;
  using Members = std::vector<std::pair<std::string, Bytes>>;

  // The start-up folder is the fixture's own folder, or a folder below it (which may be
  // deeper than any fixed-size path).
  explicit GameArchiveFixture(const std::string& subFolder = "")
      : m_sub(subFolder.empty() ? "" : subFolder + "/"), m_previous(std::filesystem::current_path()) {
    std::filesystem::create_directories(m_folder.HostPath(m_sub));
    std::filesystem::current_path(m_folder.HostPath(m_sub));
  }
  ~GameArchiveFixture() {
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
  }
  GameArchiveFixture(const GameArchiveFixture&) = delete;
  GameArchiveFixture& operator=(const GameArchiveFixture&) = delete;

  static Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

  // The archive as the game opens it: sys.arc with the layout archive's key, every other one
  // with the common key. Answers false when the writer refused a member.
  bool WriteArchive(const std::string& file, const Members& members, int compressed = 0) const {
    CArchiveWriter writer;
    writer.SetKey(file == "sys.arc" ? archive_keys::kLayoutArchiveKey : archive_keys::kArchiveKey);
    writer.SetCompressed(compressed);
    for (const auto& [name, data] : members) {
      if (writer.Add(name.c_str(), data.data(), data.size()) != CArchiveWriter::kOk) return false;
    }
    Bytes bytes;
    if (writer.Build(bytes) != CArchiveWriter::kOk) return false;
    m_folder.Write(m_sub + file, bytes);
    return true;
  }
  // Every archive start-up opens that is not there yet, empty.
  void CompleteArchives() const {
    for (const char* name : {"msg.arc", "dat.arc", "sys.arc"}) WriteIfMissing(name);
    for (const char* name : CGameApp::kContentArchiveNames) WriteIfMissing(name);
  }
  void WriteFile(const std::string& name, const Bytes& bytes) const { m_folder.Write(m_sub + name, bytes); }
  void Remove(const std::string& name) const { std::filesystem::remove(HostPath(name)); }
  // A file of the start-up folder.
  std::filesystem::path HostPath(const std::string& name) const { return m_folder.HostPath(m_sub + name); }

  // Paths, archive records and both archive sets, as start-up does it: 1 when every
  // archive opened.
  static int OpenAll(CGameApp& app) {
    if (!app.SetArchivePaths(0)) return 0;
    return app.OpenMainArchives() && app.OpenContentArchives();
  }

 private:
  void WriteIfMissing(const std::string& name) const {
    if (!std::filesystem::exists(HostPath(name))) WriteArchive(name, {});
  }

  ArchiveTestFolder m_folder;
  std::string m_sub;
  std::filesystem::path m_previous;
};

// The application object over a start-up folder whose dat.arc holds the given members, set as
// the program's application so that the table readers read through its file layer.
class DataArchiveApp {
 public:
  explicit DataArchiveApp(const GameArchiveFixture::Members& members) {
    m_open = m_fixture.WriteArchive("dat.arc", members) && m_app.SetArchivePaths(0) &&
             m_app.OpenArchive(CGameApp::kDataArchive, m_app.GetMainArchivePath(CGameApp::kDataArchive).c_str(),
                               archive_keys::kArchiveKey);
    SetApp(&m_app);
  }
  ~DataArchiveApp() { SetApp(nullptr); }
  DataArchiveApp(const DataArchiveApp&) = delete;
  DataArchiveApp& operator=(const DataArchiveApp&) = delete;

  bool IsOpen() const { return m_open; }
  CGameApp& App() { return m_app; }

 private:
  GameArchiveFixture m_fixture;
  CGameApp m_app;
  bool m_open = false;
};
