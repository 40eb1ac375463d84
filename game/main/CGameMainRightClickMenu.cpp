// The game's side of the right-click menu: the menu finds the hovered button, the game
// carries out its action on a click.
#include "game/app/CGameApp.h"
#include "game/main/CGameMain.h"
#include "game/ui/CRightClickMenu.h"

int CGameMain::ServeRightClickMenu() {
  CGameApp* app = GetGameApp();
  if (!app || !app->GetRightClickMenu().IsOpen()) return 0;
  CRightClickMenu& menu = app->GetRightClickMenu();
  PlaySystemSound(3, "ok.ogg", 0, 0);
  switch (menu.GetHovered()) {
    case CRightClickMenu::kSave:
      OpenSaveMenu();
      break;
    case CRightClickMenu::kLoad:
      OpenLoadMenu();
      break;
    case CRightClickMenu::kConfig:
      OpenConfig();
      break;
    case CRightClickMenu::kTitle:
      // Asked over the open menu, as the title command asks.
      RequestTitleReturn();
      break;
    case CRightClickMenu::kClose:
      menu.Close();
      break;
    case CRightClickMenu::kQuit:
      app->DoSystemCommand(CGameApp::kCommandQuit, 0);
      break;
    default:
      break;
  }
  return 1;
}
