// The commands that leave or redirect the game as a whole: the scene title of the save
// caption, the return to the title (or from a sub-script), demos, the script's save screen and
// the web page.
#include <cstdint>
#include <cstring>
#include <string>

#include "game/app/CErrorLog.h"
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "game/save/SaveNames.h"
#include "platform/base/Cp932.h"
#include "platform/system/ShellExecute.h"
#include "platform/window/Window.h"

namespace {

constexpr const char kWebScheme[] = "http://";

void LogFile(const char* text, const char* file) {
  if (CGameApp* app = GetGameApp()) app->GetErrorLog().ReportFile(text, file, 1);
}

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// What follows "http://" in a web address: a host name (letters, digits, "-" and "."), an
// optional port, then any path, query or fragment, all of printable ASCII. A blank or a
// control character would let an opener split or misread the address; a user part before an
// "@" would show one host and open another; text outside ASCII belongs percent-encoded.
bool IsWebAddress(const char* address) {
  size_t i = 0;
  while (IsHostCharacter(address[i])) ++i;
  if (i == 0 || address[0] == '-' || address[0] == '.') return false;
  if (address[i] == ':') {
    const size_t digits = ++i;
    while (address[i] >= '0' && address[i] <= '9') ++i;
    if (i == digits) return false;
  }
  if (address[i] != '\0' && address[i] != '/' && address[i] != '?' && address[i] != '#') return false;
  for (; address[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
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
  ReturnFromSubScript();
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
  if (!IsWebAddress(address)) {
    LogFile(u8"ウェブのアドレスではないため開きません"_sj, address);
    return kStepContinue;
  }
  const std::string url = std::string(kWebScheme) + address;
  Request("WebJump " + url);
  CGameApp* app = GetGameApp();
  HINSTANCE opened = ShellExecuteA(app ? app->GetHwnd() : nullptr, nullptr, url.c_str(), nullptr, nullptr,
                                   SW_SHOWNORMAL);
  // The game goes on either way; the log tells the player the address that did not open.
  if (reinterpret_cast<uintptr_t>(opened) <= 32) LogFile(u8"ブラウザを開けません"_sj, url.c_str());
  return kStepContinue;
}
