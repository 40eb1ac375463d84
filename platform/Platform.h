// Everything the system's code calls of the platform.
#pragma once

#include "platform/Cp932.h"
#include "platform/Cpu.h"
#include "platform/Crt.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "platform/Sync.h"
#include "platform/Time.h"
#include "platform/Types.h"
#include "platform/Window.h"
