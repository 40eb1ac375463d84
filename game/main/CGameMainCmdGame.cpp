// The commands that leave or redirect the game as a whole: the scene title of the save
// caption, the return to the title (or from a sub-script), demos, the script's save screen and
// the web page.
#include <cstring>
#include <string>

#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "game/save/SaveNames.h"
#include "platform/base/Cp932.h"

namespace {

constexpr const char kWebScheme[] = "http://";

void LogFile(const char* text, const char* file) {
  if (CGameApp* app = GetGameApp()) app->GetErrorLog().ReportFile(text, file, 1);
}

}  // namespace

int CGameMain::CommandSceneSet() {
  CopyCut(m_sceneTitle, sizeof m_sceneTitle, GetArgument(0));
  UpdateSaveCaption();
  return kStepContinue;
}

int CGameMain::CommandTitleReturn() {
  if (m_gameMode != kModeSubScriptPlay) {
    ReturnToTitle();
    return kStepStop;
  }
  SetGameMode(kModeNormal);
  // Reading a save into the game is not built here yet: the load of the story put aside is
  // noted, and the scene as it stands fades in.
  Request(std::string("Load ") + save_names::kSpecial);
  FadeInScene(1);
  return kStepStop;
}

int CGameMain::CommandDemoEnd() {
  EndDemo();
  return kStepContinue;
}

int CGameMain::CommandDemoRun() {
  const char* first = GetArgument(0);
  const char* second = GetArgument(1);
  if (second[0] != '\0') {
    StartDemo(2, first, second);
  } else {
    StartDemo(2, "", first);
  }
  return kStepContinue;
}

int CGameMain::CommandSaveRun() {
  m_saveRequest = 1;
  OpenSaveMenu();
  return kStepChoice;
}

int CGameMain::CommandWebJump() {
  const char* address = GetArgument(0);
  const size_t length = std::strlen(address);
  if (length == 0) return kStepContinue;
  if (length > kWebAddressMax) {
    LogFile(u8"アドレスが長すぎるため開きません"_sj, address);
    return kStepContinue;
  }
  const std::string url = std::string(kWebScheme) + address;
  Request("WebJump " + url);
  // This platform has no shell to hand a web page to: the player reads the address in the log.
  LogFile(u8"ブラウザを開けません"_sj, url.c_str());
  return kStepContinue;
}
