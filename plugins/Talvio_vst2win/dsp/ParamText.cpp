/*
 * Helpers for bounded copies of display text, five-character number display and parsing limited to
 * a range.
 */
#include "dsp/ParamText.h"

#include <cstdio>
#include <cstring>

#include "dsp/DspMath.h"

namespace param_text {

void copy_bounded(char* buf, const char* src, int max, int bound) {
  const int room = fnc_min(max, bound);
  if (room < 1) return;
  // One byte of the room stays for the terminator: room 4 copies three characters at most.
  const size_t len = fnc_min(std::strlen(src), size_t(room - 1));
  std::memcpy(buf, src, len);
  buf[len] = '\0';
}

void print_f5(double val, char* buf, int max) {
  char txt[32];
  std::snprintf(txt, sizeof(txt), "%f", val);
  txt[5] = '\0';
  copy_bounded(buf, txt, max, 16);
}

double parse_limited(const char* txt, bool* ok, double lo, double hi) {
  double val = 0;
  if (txt == nullptr || std::sscanf(txt, "%lf", &val) != 1) return lo;
  if (ok != nullptr) *ok = true;
  return fnc_limit(val, lo, hi);
}

}  // namespace param_text
