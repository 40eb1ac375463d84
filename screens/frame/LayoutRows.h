// The reader of a screen's layout table: CP932 comma-separated text, a header line, a skipped
// line, then one row a line, numbered 1, 2, ... in file order, each with 14 fields (two not
// used, x, y, w, h, then the normal, hover, pressed and disabled sources as sx, sy pairs).
//
// The caller's array holds row 0 (always empty) and rows 1 to count - 1; a table with more
// rows than that is cut at the array, whatever its length, so that no table can write past a
// screen's rows.
#pragma once

#include <cstddef>

#include "screens/frame/LayoutRow.h"

// Clears rows[0 .. count - 1], then stores the rows the text holds: the number of rows stored.
int ParseLayoutRows(const char* text, size_t size, LayoutRow* rows, int count);

// The member `name` of the layout-table archive, unscrambled when it is a ".lib" table, into
// the rows: the number stored. A missing member leaves every row 0 (nothing is hit or drawn).
int ReadLayoutRows(const char* name, LayoutRow* rows, int count);

// 1 when the point lies in the row's rectangle, all four edges included; never for a row
// whose width or height is not positive (row 0, rows of a missing table).
int HitLayoutRow(const LayoutRow& row, int x, int y);
