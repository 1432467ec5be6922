// Globally unique identifiers as COM and RPC hold them.
#pragma once

#include "win32/types.h"

#ifndef GUID_DEFINED
#define GUID_DEFINED
// Field layout: one 32-bit, two 16-bit and eight single bytes, 16 bytes of data in all.
typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
#endif

typedef GUID IID;
typedef GUID CLSID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// Compares the three scalar fields first, then each of the eight Data4 bytes, and answers false at
// the first difference, so any padding bytes are never compared.
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
// Both operators go through IsEqualGUID, so operator==, operator!= and the IsEqualIID and
// IsEqualCLSID macros always agree.
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
