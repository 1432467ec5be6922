// COM: apartments (see win32/com.h).
#pragma once
#include "windows.h"
#include "combaseapi.h"
