#pragma once

#include <cfenv>

namespace mppi {

// Selects round-to-nearest for a computing host entry and gives the caller's
// rounding mode back on the way out, also when an exception passes. Other
// floating-point settings are not touched.
class FpuGuard {
 public:
  FpuGuard() : _saved_mode(std::fegetround()) { std::fesetround(FE_TONEAREST); }
  ~FpuGuard() { std::fesetround(_saved_mode); }
  FpuGuard(const FpuGuard&) = delete;
  FpuGuard& operator=(const FpuGuard&) = delete;

 private:
  int _saved_mode;
};

}  // namespace mppi
