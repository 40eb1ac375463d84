/*
 * Copies a whole archive file into the caller's vector; the file layer's buffer goes to FreeBuffer
 * whether or not the read succeeded.
 */
#include "game/data/DataTableFile.h"

#include "game/app/CGameApp.h"

int ReadDataTable(const char* name, std::vector<char>* bytes) {
  if (!bytes) return 0;
  // Cleared first, so a failed read leaves no old bytes.
  bytes->clear();
  CGameApp* app = GetGameApp();
  BYTE* buffer = nullptr;
  DWORD size = 0;
  int ok = app && app->ReadFile(name, CGameApp::kDataArchive, &buffer, &size);
  if (ok) bytes->assign(buffer, buffer + size);
  CGameApp::FreeBuffer(&buffer);
  return ok ? 1 : 0;
}
