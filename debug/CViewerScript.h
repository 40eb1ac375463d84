// Stand-in of the script viewer until the debug viewers are built (see CViewerStandIn).
#pragma once

#include "debug/CViewerStandIn.h"
#include "platform/base/Cp932.h"

class CViewerScript : public CViewerStandIn {
 public:
  CViewerScript() : CViewerStandIn("CViewerScript", u8"CViewerScript::【スクリプトビュア】"_sj) {}
};
