// Random (version 4) UUIDs from the kernel's random source.
#include <sys/random.h>

#include <cerrno>

#include "stand_in.h"

// Answers a random version 4 UUID; an injected failure answers the error code that GetLastError
// already holds.
extern "C" RPC_STATUS RPC_ENTRY UuidCreate(UUID* uuid) {
  if (!uuid) return ERROR_INVALID_PARAMETER;
  if (win32::injected_failure("UuidCreate")) return static_cast<RPC_STATUS>(GetLastError());
  unsigned char bytes[16];
  size_t done = 0;
  // getrandom may deliver fewer bytes than asked, so reading goes on into the rest; EINTR retries,
  // and any other failure or zero bytes gives up.
  while (done < sizeof bytes) {
    ssize_t n = getrandom(bytes + done, sizeof bytes - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return RPC_S_UUID_NO_ADDRESS;
    done += static_cast<size_t>(n);
  }
  // A byte of 0xA7 becomes 0x47 here, and 0xFF at index 8 becomes 0xBF.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // the standard variant
  // Built most significant byte first: bytes 12 34 56 78 give 0x12345678 on any host byte order.
  uuid->Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
  uuid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
  uuid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) uuid->Data4[i] = bytes[8 + i];
  return RPC_S_OK;
}
