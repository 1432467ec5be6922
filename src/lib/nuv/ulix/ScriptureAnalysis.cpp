// Text analysis of a Scripture: line-break marks by the pair-table method,
// directions by a simplified resolution of the bidirectional classes, and
// the navigation queries that rest on them.
#include <algorithm>

#include "nuv/txt/unicode/CharData.h"
#include "nuv/ulix/Scripture.h"

namespace nuv::ulix {

using txt::unicode::BidiClass;
using txt::unicode::BreakAction;
using txt::unicode::CharData;
using txt::unicode::LineBreakClass;

namespace {

// The classes the pair table does not hold. A paragraph separator is a
// mandatory break like any other; surrogates stand alone as letters.
LineBreakClass resolve_class(LineBreakClass c) {
  switch (c) {
    case LineBreakClass::CB: return LineBreakClass::B2;
    case LineBreakClass::AI:
    case LineBreakClass::XX:
    case LineBreakClass::SG: return LineBreakClass::AL;
    case LineBreakClass::UNUSED_28: return LineBreakClass::BK;
    default: return c;
  }
}

enum Direction : uint8_t { LTR = 0, RTL = 1, PENDING = 2 };

}  // namespace

void Scripture::compute_breaks() {
  const int n = get_length();
  _breaks.resize(n);
  if (n == 0) return;
  std::vector<LineBreakClass> classes(n);
  for (int i = 0; i < n; ++i) classes[i] = resolve_class(CharData::get_line_break_class(int32_t(_chars[i])));
  std::vector<BreakAction> actions(n, BreakAction::EXPLICIT);
  int start = 0;
  while (start < n) {
    const int done = CharData::find_line_breaks(actions.data() + start, classes.data() + start, n - start);
    start += std::max(done, 1);
  }
  for (int i = 0; i < n; ++i) {
    switch (actions[i]) {
      case BreakAction::COMBINING_PROHIBITED:
      case BreakAction::PROHIBITED: _breaks[i] = Break_PROHIBITED; break;
      case BreakAction::EXPLICIT: _breaks[i] = Break_MANDATORY; break;
      default: _breaks[i] = Break_ALLOWED; break;
    }
  }
}

void Scripture::compute_directions() {
  const int n = get_length();
  // Resolved afresh each time, so that the same text always gets the same
  // directions whatever was analysed before.
  std::vector<BidiClass> classes(n);
  std::vector<uint8_t> first(n, PENDING);
  for (int i = 0; i < n; ++i) {
    classes[i] = CharData::get_bidi_class(int32_t(_chars[i]));
    switch (classes[i]) {
      case BidiClass::R:
      case BidiClass::AL:
      case BidiClass::RLE:
      case BidiClass::RLO:
      case BidiClass::AN: first[i] = RTL; break;
      case BidiClass::L:
      case BidiClass::LRE:
      case BidiClass::LRO:
      case BidiClass::EN:
      case BidiClass::ES:
      case BidiClass::ET: first[i] = LTR; break;
      default: break;
    }
  }
  _directions.assign(n, LTR);
  int base = PENDING;
  for (int i = 0; i < n; ++i) {
    if (base == PENDING) {
      base = LTR;
      for (int j = i; j < n; ++j) {
        if (classes[j] == BidiClass::L) break;
        if (classes[j] == BidiClass::R || classes[j] == BidiClass::AL) {
          base = RTL;
          break;
        }
      }
    }
    switch (classes[i]) {
      case BidiClass::CS:
      case BidiClass::NSM: _directions[i] = uint8_t(i > 0 ? _directions[i - 1] : base); break;
      case BidiClass::BN:
      case BidiClass::WS:
      case BidiClass::ON: {
        // A neutral next neighbour has no value of its own yet: it counts as
        // left-to-right, as a fresh analysis array holds it.
        const bool both = i > 0 && i + 1 < n;
        const uint8_t next = both ? (first[i + 1] == RTL ? RTL : LTR) : LTR;
        _directions[i] = uint8_t(both && _directions[i - 1] == next ? next : base);
        break;
      }
      case BidiClass::PDF: _directions[i] = uint8_t(base); break;
      case BidiClass::B:
      case BidiClass::S:
        _directions[i] = uint8_t(base);
        base = PENDING;
        break;
      default: _directions[i] = first[i] == RTL ? RTL : LTR; break;
    }
  }
}

int Scripture::get_next_break(int i) const {
  const int n = get_length();
  int j = std::max(i + 1, 1);
  while (j < n && _breaks[j - 1] == Break_PROHIBITED) ++j;
  return std::min(j, std::max(n, 0));
}

int Scripture::get_next_mandatory_break(int i) const {
  const int n = get_length();
  int j = std::max(i + 1, 1);
  while (j < n && _breaks[j - 1] != Break_MANDATORY) ++j;
  return std::min(j, n);
}

int Scripture::get_next_cluster(int i) const {
  const int n = get_length();
  if (i >= n) return i;
  int j = std::max(i + 1, 1);
  while (j < n && !CharData::is_grapheme_cluster_boundary(int32_t(_chars[j - 1]), int32_t(_chars[j]))) ++j;
  return j;
}

int Scripture::get_prev_cluster(int i) const {
  int j = std::min(i, get_length()) - 1;
  if (j <= 0) return 0;
  while (j > 0 && !CharData::is_grapheme_cluster_boundary(int32_t(_chars[j - 1]), int32_t(_chars[j]))) --j;
  return j;
}

int Scripture::get_direction_run_end(int i) const {
  const int n = get_length();
  if (i < 0 || i >= n) return n;
  int j = i + 1;
  while (j < n && _directions[j] == _directions[i]) ++j;
  return j;
}

int Scripture::get_font_run_end(int i) const {
  const int n = get_length();
  if (i < 0 || i >= n) return n;
  int j = i + 1;
  while (j < n && _fonts[j] == _fonts[i]) ++j;
  return j;
}

int Scripture::get_run_end(int i) const {
  return std::min({get_font_run_end(i), get_direction_run_end(i), get_next_mandatory_break(i), get_length()});
}

}  // namespace nuv::ulix
