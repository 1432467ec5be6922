/*
 * Keeps four pictures and a bit mask in which bit s is set while state s has a picture; set_pic
 * sets the bit, and clear_pic clears it and blanks the picture.
 */
#include "pengui/HighlightMixin.h"

namespace pengui {

void HighlightMixin::set_pic(int state, const Picture& pic) {
  if (!in_range(state)) return;
  _pics[state] = pic;
  _mask |= 1 << state;
}

void HighlightMixin::clear_pic(int state) {
  if (!in_range(state)) return;
  _mask &= ~(1 << state);
  _pics[state] = Picture();
}

bool HighlightMixin::has_pic(int state) const { return in_range(state) && (_mask & (1 << state)) != 0; }

const Picture& HighlightMixin::use_pic(int state) const { return in_range(state) ? _pics[state] : _none; }

Picture& HighlightMixin::use_pic(int state) {
  if (!in_range(state)) {
    // Blanked on every call, so edits made through an earlier out-of-range reference never show
    // later.
    _none = Picture();
    return _none;
  }
  return _pics[state];
}

}  // namespace pengui
