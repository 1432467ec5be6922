// UUID creation: random (version 4) identifiers from the kernel.
#pragma once

#include "win32/types.h"
#include "guiddef.h"

typedef GUID UUID;
typedef LONG RPC_STATUS;
#define RPC_S_OK 0
#define RPC_S_UUID_LOCAL_ONLY 1824L
#define RPC_S_UUID_NO_ADDRESS 1739L
#define RPC_ENTRY

extern "C" RPC_STATUS RPC_ENTRY UuidCreate(UUID* Uuid);
