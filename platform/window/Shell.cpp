#include "platform/window/Shell.h"

#include <string>

#include "platform/window/Window.h"

int ShellAboutA(HWND owner, LPCSTR app, LPCSTR otherStuff, HICON) {
  std::string caption = app ? app : "";
  std::string text;
  // A "#" splits the title from the first line; it is a single byte that no CP932 trail
  // byte can be, so a plain search finds it.
  size_t hash = caption.find('#');
  if (hash != std::string::npos) {
    text = caption.substr(hash + 1);
    caption.resize(hash);
  }
  if (otherStuff && *otherStuff) {
    if (!text.empty()) text += "\r\n";
    text += otherStuff;
  }
  MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
  return TRUE;
}
