// Stand-in of the variable viewer until the debug viewers are built (see CViewerStandIn).
// The variable table reports to it; the rows it is given are not kept.
#pragma once

#include "debug/CViewerStandIn.h"
#include "platform/base/Cp932.h"

class CViewerNumList : public CViewerStandIn {
 public:
  CViewerNumList() : CViewerStandIn("CViewerNumList", u8"CViewerNumList::【変数ビュア】"_sj) {}

  // The hooks by which the variable table reaches the viewer; they keep nothing.
  int ClearRows() { return 0; }
  int AddRow(int, int, const char*, const char*, int, int) { return 0; }
  int SetRowValue(const char*, const char*) { return 0; }
};
