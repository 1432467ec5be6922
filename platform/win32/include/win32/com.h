// COM and OLE apartments, per thread. The first initialisation of a thread
// answers S_OK, a further one in the same mode S_FALSE (each must be paired
// with an uninitialisation), one in the other mode RPC_E_CHANGED_MODE
// (nothing to undo). OleInitialize enters a single-threaded apartment.
// An injected failure (win32test::inject_failure) answers the injected error
// as the HRESULT.
#pragma once

#include "win32/types.h"

typedef enum tagCOINIT {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8
} COINIT;

#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)

extern "C" {
HRESULT WINAPI CoInitialize(LPVOID pvReserved);
HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void WINAPI CoUninitialize(void);
HRESULT WINAPI OleInitialize(LPVOID pvReserved);
void WINAPI OleUninitialize(void);
}
