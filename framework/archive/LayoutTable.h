// The layout tables (*.lib members of the layout-table archive: button rectangles, picture
// positions, key assignments) are comma-separated text stored with one key byte added to
// every byte. Every table reader unscrambles a member whose extension is "lib" (in any case)
// before parsing it; members of any other extension are parsed as they are.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

// The layout key: three double-byte characters in CP932, the same for every table and for
// the writer of tables.
const char* LayoutKey();

// Subtracts the key's first byte from every byte, in place. Only the first byte takes part:
// the stepping through the key returns to its start after every byte, and the stored
// tables depend on exactly that. An empty or null key leaves the buffer alone.
void DescrambleLayout(BYTE* buffer, size_t length, const char* keyText);
// The inverse: adds the key's first byte to every byte.
void ScrambleLayout(BYTE* buffer, size_t length, const char* keyText);

// 1 when the file name's extension (after the last "." of its last component) is "lib"
// without regard to case.
int IsLayoutTableName(const char* fileName);
// Unscrambles the member read under `fileName` with the layout key when its name says it is
// a layout table; answers 1 when it did, 0 when the buffer was left as it is.
int DescrambleLayoutTable(const char* fileName, BYTE* buffer, size_t length);
