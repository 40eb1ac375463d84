#include "game/ui/CRightClickMenu.h"

int CRightClickMenu::Load() { return 1; }
