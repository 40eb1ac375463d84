// Stand-in of the surface viewer until the debug viewers are built (see CViewerStandIn).
#pragma once

#include "debug/CViewerStandIn.h"
#include "platform/base/Cp932.h"

class CViewerSurf : public CViewerStandIn {
 public:
  CViewerSurf() : CViewerStandIn("CViewerSurf", u8"CViewerSurf::【サーフェイスビュア】"_sj) {}
};
