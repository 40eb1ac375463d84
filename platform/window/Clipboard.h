// The clipboard and the movable memory blocks it takes. Text is CF_TEXT in CP932, as the
// system passes it; the layer hands it to the desktop as UTF-8.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

typedef HANDLE HGLOBAL;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DDESHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

#define CF_TEXT 1

// A block of `bytes` bytes (zero-filled with GMEM_ZEROINIT), or null when there is no memory.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's bytes, or null for a handle that is no block.
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
// Null when freed; the handle itself when it is no block.
HGLOBAL GlobalFree(HGLOBAL block);

// FALSE while the clipboard is open already or the desktop offers none.
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
// Only CF_TEXT; the block (NUL-terminated CP932 text) belongs to the clipboard from then on,
// and the caller must not free it. Answers the block, or null when the clipboard is not open.
HANDLE SetClipboardData(UINT format, HANDLE block);
BOOL CloseClipboard();
