// The processor's feature flags.
#pragma once

#include "platform/base/Types.h"

#define PF_MMX_INSTRUCTIONS_AVAILABLE 3
#define PF_XMMI_INSTRUCTIONS_AVAILABLE 6
#define PF_XMMI64_INSTRUCTIONS_AVAILABLE 10
#define PF_AVX2_INSTRUCTIONS_AVAILABLE 40

// Answers TRUE or FALSE; a number other than the four above gives FALSE.
BOOL IsProcessorFeaturePresent(DWORD feature);
