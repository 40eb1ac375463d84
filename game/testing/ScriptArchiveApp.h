// Test support: the application object over a start-up folder whose msg.arc holds the given
// scripts, set as the program's application so that the script readers read through its
// file layer, with its error log writing GameErrorLog.txt in that folder (file only).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/testing/GameArchiveFixture.h"

class ScriptArchiveApp {
 public:
  explicit ScriptArchiveApp(const GameArchiveFixture::Members& scripts) {
    m_open = m_fixture.WriteArchive("msg.arc", scripts) && m_app.SetArchivePaths(0) &&
             m_app.OpenArchive(CGameApp::kScriptArchive,
                               m_app.GetMainArchivePath(CGameApp::kScriptArchive).c_str(), archive_keys::kArchiveKey);
    m_app.GetErrorLog().Init(1, nullptr, (m_app.GetBaseFolder() + "GameErrorLog.txt").c_str());
    SetApp(&m_app);
  }
  ~ScriptArchiveApp() { SetApp(nullptr); }
  ScriptArchiveApp(const ScriptArchiveApp&) = delete;
  ScriptArchiveApp& operator=(const ScriptArchiveApp&) = delete;

  bool IsOpen() const { return m_open; }
  CGameApp& App() { return m_app; }
  CArchiveFile* Scripts() { return m_app.GetMainArchive(CGameApp::kScriptArchive); }
  const GameArchiveFixture& Folder() const { return m_fixture; }

  // A file of the start-up folder, whole ("" when it is not there).
  std::string ReadHostFile(const std::string& name) const {
    std::ifstream in(m_fixture.HostPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string ErrorLog() const { return ReadHostFile("GameErrorLog.txt"); }

 private:
  GameArchiveFixture m_fixture;
  CGameApp m_app;
  bool m_open = false;
};
