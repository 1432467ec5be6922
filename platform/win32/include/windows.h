// The Windows API subset this system uses, implemented on POSIX by the
// platform stand-in. Each group lives in its own header under win32/.
#pragma once

#include "win32/types.h"
#include "win32/errors.h"
#include "win32/debug.h"
#include "win32/sync.h"
#include "win32/thread.h"
#include "win32/time.h"
#include "win32/codepage.h"
#include "win32/module.h"
#include "win32/user.h"
#include "win32/keyboard.h"
#include "win32/com.h"
#include "win32/registry.h"
#include "win32/dialogs.h"
#include "win32/sysinfo.h"
#include "win32/file.h"
#include "win32/process_api.h"
#include "win32/rpc.h"
#include "win32/crtfile.h"
#include "win32/midi.h"
