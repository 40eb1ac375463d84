// The clipboard over the library's clipboard text, and movable memory over the heap.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "platform/base/TestModeReset.h"
#include "platform/window/Clipboard.h"
#include "platform/base/Cp932.h"
#include "platform/display/SdlVideo.h"
#include "platform/base/TestMode.h"
#include "platform/window/TestModeClipboard.h"
#include "platform/window/WindowSystem.h"

namespace {

struct Block {
  size_t size;
  BYTE* bytes;
};

std::mutex g_lock;
std::set<Block*> g_blocks;  // every live block, so that a stray handle is refused
bool g_open = false;
bool g_held = false;
std::string g_testText;

Block* Find(HGLOBAL handle) {
  auto* block = static_cast<Block*>(handle);
  return g_blocks.count(block) ? block : nullptr;
}

void Free(Block* block) {
  g_blocks.erase(block);
  std::free(block->bytes);
  delete block;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  auto* block = new (std::nothrow) Block{bytes, nullptr};
  if (!block) return nullptr;
  // One byte at least, so that an empty block still has an address to lock.
  block->bytes = static_cast<BYTE*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                                             : std::malloc(bytes ? bytes : 1));
  if (!block->bytes) {
    delete block;
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  g_blocks.insert(block);
  return block;
}

LPVOID GlobalLock(HGLOBAL handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  Block* block = Find(handle);
  return block ? block->bytes : nullptr;
}

BOOL GlobalUnlock(HGLOBAL) {
  // The platform answers FALSE once the lock count reaches zero; blocks are never moved here.
  return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  Block* block = Find(handle);
  if (!block) return handle;
  Free(block);
  return nullptr;
}

BOOL OpenClipboard(HWND) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_open) return FALSE;
  if (platform::test::IsEnabled()) {
    if (g_held) return FALSE;
  } else if (!platform::WindowSystem::Instance().Video().EnsureInit()) {
    return FALSE;
  }
  g_open = true;
  return TRUE;
}

BOOL EmptyClipboard() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_open) return FALSE;
  if (platform::test::IsEnabled()) {
    g_testText.clear();
    return TRUE;
  }
  return SDL_SetClipboardText("") == 0;
}

HANDLE SetClipboardData(UINT format, HANDLE handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  Block* block = Find(handle);
  if (!g_open || format != CF_TEXT || !block) return nullptr;
  std::string text(reinterpret_cast<const char*>(block->bytes), strnlen(reinterpret_cast<const char*>(block->bytes), block->size));
  // The clipboard owns the block now; the text is all it keeps of it.
  Free(block);
  if (platform::test::IsEnabled()) {
    g_testText = text;
    return handle;
  }
  return SDL_SetClipboardText(cp932::ToUtf8(text).c_str()) == 0 ? handle : nullptr;
}

BOOL CloseClipboard() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_open) return FALSE;
  g_open = false;
  return TRUE;
}

namespace platform::internal {

void ResetTestClipboard() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_open = false;
  g_held = false;
  g_testText.clear();
}

}  // namespace platform::internal

namespace platform::test {

std::string ClipboardText() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_testText;
}

void HoldClipboard(bool held) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_held = held;
}

std::string DesktopClipboardText() {
  if (!platform::WindowSystem::Instance().Video().EnsureInit()) return "";
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

}  // namespace platform::test
