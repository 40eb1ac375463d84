#include "game/data/CKidokuManager.h"

int CKidokuManager::Build(CArchiveFile* scripts) { return scripts ? 1 : 0; }

int CKidokuManager::Load(const char*) { return 0; }

int CKidokuManager::Save(const char*) { return 1; }
