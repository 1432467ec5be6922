#include "pengui/fnc.h"

namespace pengui {

int32_t ipow(int32_t base, int32_t exp) {
  const bool inverse = exp < 0;
  // Unsigned so that an overflowing power wraps instead of being undefined.
  uint64_t e = inverse ? -static_cast<int64_t>(exp) : exp;
  uint32_t result = 1;
  uint32_t b = static_cast<uint32_t>(base);
  while (e > 0) {
    if (e & 1) result *= b;
    b *= b;
    e >>= 1;
  }
  const int32_t power = static_cast<int32_t>(result);
  if (!inverse) return power;
  return power == 0 ? 0 : 1 / power;
}

}  // namespace pengui
