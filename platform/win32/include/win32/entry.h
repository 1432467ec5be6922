// The entry point of a Windows GUI program. On Linux the stand-in's `main`
// (library win32_winmain) calls it with the command line less the program
// name, quoted as Windows would pass it.
#pragma once

#include "win32/types.h"

#ifndef SW_SHOWDEFAULT
#define SW_SHOWDEFAULT 10
#endif

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);
