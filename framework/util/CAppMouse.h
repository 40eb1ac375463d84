// The one mouse of the program, a static object.
#pragma once

#include "framework/util/CMouse.h"

class CAppMouse : public CMouse {};
