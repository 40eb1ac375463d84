/*
 * Forwards the scene objects' requests to the running application, answering 0 itself when an
 * argument or the application is missing.
 */
#include "game/app/CGameObjectLoader.h"

#include "framework/image/CDirectDrawSurface.h"
#include "game/app/CGameApp.h"

int CGameObjectLoader::ReadFile(const char* name, int archiveIndex, std::vector<BYTE>* bytes) {
  CGameApp* app = GetGameApp();
  if (!app || !name || !bytes) return 0;
  BYTE* buffer = nullptr;
  DWORD size = 0;
  if (!app->ReadFile(name, archiveIndex, &buffer, &size)) {
    // The buffer is handed back after a failed read too, and the caller's vector keeps its earlier
    // contents, since only a successful read assigns it.
    CGameApp::FreeBuffer(&buffer);
    return 0;
  }
  bytes->assign(buffer, buffer + size);
  CGameApp::FreeBuffer(&buffer);
  return 1;
}

int CGameObjectLoader::LoadSurface(const char* name, CDirectDrawSurface* surface) {
  CGameApp* app = GetGameApp();
  if (!surface) return 0;
  if (!app || !name) {
    surface->Release();
    return 0;
  }
  return app->LoadSurface(name, surface);
}

int CGameObjectLoader::GreyFilter(CDirectDrawSurface* surface) {
  return surface ? CGameApp::GreyFilter(surface) : 0;
}
