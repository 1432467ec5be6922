/*
 * Converts durations between seconds and the record's unit, reads text into seconds and prints
 * seconds as text. `parse` picks a parser from the unit letters in the text: `parse_sec` and
 * `parse_ms` scale one number through `parse_number`, while `parse_beat` reads up to three numbers
 * as a whole plus a fraction and converts them at the tempo. `format` prints seconds and
 * milliseconds with "%g", and beats through `format_beat`, which fits a fraction into the width.
 * Every printed result passes through `copy_bounded`, which caps it at width characters.
 */
#include "mppi/TimeUnit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace mppi {

namespace {

// Printed values are nudged up so that a value just below a round number,
// as conversions leave it, prints as that number.
constexpr double PRINT_NUDGE = 1.00001;
// In `parse_beat`, a divisor smaller than this in magnitude counts as zero and fails the parse.
constexpr double MIN_DIVISOR = 1e-9;

// Copies at most width characters and a terminating zero.
void copy_bounded(char* out_ptr, const char* txt_ptr, int width) {
  // A negative width or a null output writes nothing, not even the terminator; `txt_ptr` must not
  // be null.
  if (width < 0 || !out_ptr) return;
  const size_t len = std::strlen(txt_ptr);
  const size_t kept = len < static_cast<size_t>(width) ? len : static_cast<size_t>(width);
  std::memcpy(out_ptr, txt_ptr, kept);
  out_ptr[kept] = '\0';
}

// Case is ignored by setting bit 0x20 on each text character, so the part must be given in lower
// case: "250MS" contains "ms".
bool contains_no_case(const char* txt_ptr, const char* part_ptr) {
  const size_t part_len = std::strlen(part_ptr);
  for (const char* pos_ptr = txt_ptr; *pos_ptr != '\0'; ++pos_ptr) {
    size_t matched = 0;
    while (matched < part_len && pos_ptr[matched] != '\0' &&
           (pos_ptr[matched] | 0x20) == part_ptr[matched]) {
      ++matched;
    }
    if (matched == part_len) return true;
  }
  return false;
}

// One leading number in the text's unit, scaled into seconds.
double parse_number(const char* txt_ptr, bool& ok, double scale) {
  double val = 0.0;
  // The sscanf call skips leading blanks and ignores trailing text, so "250ms" reads 250. The
  // `!(val >= 0.0)` test rejects both negative numbers and NaN.
  if (!txt_ptr || std::sscanf(txt_ptr, "%lf", &val) != 1 || !(val >= 0.0) || !std::isfinite(val)) {
    ok = false;
    return 0.0;
  }
  return val * scale;
}

}  // namespace

const char* TimeUnit::get_unit_label() const {
  static const char* const label_arr[] = {"s", "beat", "ms"};
  return (_unit >= 0 && _unit <= 2) ? label_arr[_unit] : "";
}

double TimeUnit::conv_sec_to_unit(double sec) const {
  switch (_unit) {
    case UNIT_BEAT:
      return conv_sec_to_beat(sec);
    case UNIT_MS:
      return sec * 1000.0;
    default:
      return sec;
  }
}

double TimeUnit::parse_sec(const char* txt_ptr, bool& ok) const { return parse_number(txt_ptr, ok, 1.0); }

double TimeUnit::parse_ms(const char* txt_ptr, bool& ok) const { return parse_number(txt_ptr, ok, 0.001); }

double TimeUnit::parse_beat(const char* txt_ptr, bool& ok) const {
  double num_arr[3] = {0.0, 0.0, 0.0};
  char sep_1[16] = {};
  char sep_2[16] = {};
  // The pattern is number, run of '/' or space, number, run, number; the item count picks the
  // reading. One or two items means whole beats, three or four means a/b, and five means a + b/c.
  // For example, "1 1/2" gives five items and 1.5 beats, which is 0.75 s at 120 bpm.
  const int nbr_items =
      txt_ptr ? std::sscanf(txt_ptr, "%lf%15[/ ]%lf%15[/ ]%lf", &num_arr[0], sep_1, &num_arr[1], sep_2, &num_arr[2])
              : 0;
  bool good = nbr_items > 0;
  // Item counts 1 to 5 hold 1, 1, 2, 2 and 3 numbers, and only those numbers are checked for sign.
  const int nbr_numbers = good ? (nbr_items + 1) / 2 : 0;
  for (int index = 0; index < nbr_numbers; ++index) {
    if (!(num_arr[index] >= 0.0)) good = false;
  }
  double beats = num_arr[0];
  if (nbr_items == 3 || nbr_items == 4) {
    if (std::fabs(num_arr[1]) < MIN_DIVISOR) good = false;
    beats = good ? num_arr[0] / num_arr[1] : 0.0;
  } else if (nbr_items == 5) {
    if (std::fabs(num_arr[2]) < MIN_DIVISOR) good = false;
    beats = good ? num_arr[0] + num_arr[1] / num_arr[2] : 0.0;
  }
  // A tempo that is zero, negative or NaN fails every beat text.
  if (!(_tempo > 0.0)) good = false;
  const double sec = good ? beats * 60.0 / _tempo : 0.0;
  if (!good || !std::isfinite(sec)) {
    ok = false;
    return 0.0;
  }
  return sec;
}

double TimeUnit::parse(const char* txt_ptr, bool& ok) const {
  ok = true;
  int unit = _unit;
  // "ms" is tested before "s" because every text containing "ms" also contains "s".
  if (txt_ptr && contains_no_case(txt_ptr, "ms")) {
    unit = UNIT_MS;
  } else if (txt_ptr && contains_no_case(txt_ptr, "s")) {
    unit = UNIT_S;
  }
  switch (unit) {
    case UNIT_BEAT:
      return parse_beat(txt_ptr, ok);
    case UNIT_MS:
      return parse_ms(txt_ptr, ok);
    default:
      return parse_sec(txt_ptr, ok);
  }
}

void TimeUnit::format_beat(double beats, char* out_ptr, int width) {
  if (!std::isfinite(beats)) {
    copy_bounded(out_ptr, "", width);
    return;
  }
  const double val = beats * PRINT_NUDGE;
  const double whole = std::floor(val);
  const bool has_whole = whole >= 1.0;
  // Whole numbers print as "%d" would, also beyond the int range.
  char whole_txt[400] = {};
  if (has_whole) std::snprintf(whole_txt, sizeof(whole_txt), "%.0f", whole);
  const int whole_len = static_cast<int>(std::strlen(whole_txt));

  // The room is what is left after the whole digits and one space; the numerator gets the smaller
  // half of it. With 1.5 beats and width 8, the whole part "1" leaves 6, giving 3 digits each and
  // limits of 999.
  const int room = width - whole_len - 1;
  const int num_digits = room / 2;
  if (num_digits <= 0) {
    // Without room for a fraction, only the whole number is printed, or nothing when it is longer
    // than the width or the value is below 1.
    copy_bounded(out_ptr, whole_len > width ? "" : whole_txt, width);
    return;
  }
  const int den_digits = room - num_digits;
  static const int pow10_arr[] = {1, 10, 100, 1000, 10000};
  const int max_num = pow10_arr[num_digits < 4 ? num_digits : 4] - 1;
  const int max_den = pow10_arr[den_digits < 4 ? den_digits : 4] - 1;

  // The closest fraction among musically common denominators whose digits fit.
  static const int den_arr[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 20, 24, 32, 48, 64, 96, 128, 192, 256};
  const double frac = val - whole;
  double best_err = 1.0;
  int best_num = 0;
  int best_den = 1;
  for (const int den : den_arr) {
    const int num = static_cast<int>(std::floor(den * frac + 0.5));
    // The search stops at the first denominator whose numerator or itself exceeds its digit limit.
    // A zero numerator is the exception: it passes while the denominator has at most one more
    // digit than allowed.
    if ((num > max_num || den > max_den) && !(num == 0 && den <= max_den * 10 + 9)) break;
    // For 1.5 beats, the nudged fraction 0.500015 gets 1/2 with error 0.000015; later denominators
    // give at best an equal error, which does not replace it, so the text is "1 1/2".
    const double err = std::fabs(frac - static_cast<double>(num) / den);
    if (err < best_err) {
      // Large fractions only with small numbers, so the text stays readable.
      if (!(max_num < 10 || den < 16 || num < 9)) break;
      best_err = err;
      best_num = num;
      best_den = den;
    }
  }

  char txt[512] = {};
  // A fraction that rounds up to num == den carries into the whole, so 0.999 beats prints "1". A
  // zero numerator prints the whole number alone, or "0" below 1.
  if (!has_whole && best_num == 0) {
    std::snprintf(txt, sizeof(txt), "0");
  } else if (best_num == best_den) {
    std::snprintf(txt, sizeof(txt), "%.0f", (has_whole ? whole : 0.0) + 1.0);
  } else if (has_whole && best_num > 0) {
    std::snprintf(txt, sizeof(txt), "%s %d/%d", whole_txt, best_num, best_den);
  } else if (!has_whole) {
    std::snprintf(txt, sizeof(txt), "%d/%d", best_num, best_den);
  } else {
    std::snprintf(txt, sizeof(txt), "%s", whole_txt);
  }
  copy_bounded(out_ptr, txt, width);
}

void TimeUnit::format(char* out_ptr, double sec, int width) const {
  if (_unit == UNIT_BEAT) {
    format_beat(conv_sec_to_beat(sec), out_ptr, width);
    return;
  }
  const double val = (_unit == UNIT_MS) ? sec * 1000.0 : sec;
  char txt[64] = {};
  // The "%g" format keeps six significant digits, and the nudge makes values just below a round
  // number reach it before the result is cut to the width.
  std::snprintf(txt, sizeof(txt), "%g", val * PRINT_NUDGE);
  copy_bounded(out_ptr, txt, width);
}

}  // namespace mppi
