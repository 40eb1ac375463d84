// Stand-in of the sound viewer until the debug viewers are built (see CViewerStandIn).
#pragma once

#include "debug/CViewerStandIn.h"
#include "platform/base/Cp932.h"

class CViewerSound : public CViewerStandIn {
 public:
  CViewerSound() : CViewerStandIn("CViewerSound", u8"CViewerSound::【サウンドビュア】"_sj) {}
};
