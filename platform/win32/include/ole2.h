// OLE: initialisation (see win32/com.h).
#pragma once
#include "objbase.h"
