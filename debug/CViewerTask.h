// Stand-in of the task viewer until the debug viewers are built (see CViewerStandIn).
#pragma once

#include "debug/CViewerStandIn.h"
#include "platform/base/Cp932.h"

class CViewerTask : public CViewerStandIn {
 public:
  CViewerTask() : CViewerStandIn("CViewerTask", u8"CViewerTask::【タスクビュア】"_sj) {}
};
