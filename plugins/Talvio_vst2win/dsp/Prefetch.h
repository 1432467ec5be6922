// Non-temporal prefetch of the cache line holding p. A hint only: it never
// faults, also past the end of an array.
#pragma once

#include <xmmintrin.h>

inline void prefetch_nta(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_NTA); }
