// Float-to-integer conversions of the drawing path. Scripts can hand the
// drawing layer NaN, infinities and sizes far beyond any device, so every
// conversion here is defined for every input: NaN gives 0 and values past the
// target's range give its nearest end. Inside the range they truncate toward
// zero exactly as a plain cast does.
#pragma once

#include <cstdint>
#include <limits>

namespace nuv::ulix {

inline int64_t trunc_i64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

inline int32_t trunc_i32(double v) {
  const int64_t t = trunc_i64(v);
  if (t > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (t < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

// The low 8 bits of the truncated value, as a colour channel is packed.
inline uint32_t trunc_low8(float v) { return static_cast<uint32_t>(static_cast<uint64_t>(trunc_i64(v)) & 0xFFu); }

}  // namespace nuv::ulix
