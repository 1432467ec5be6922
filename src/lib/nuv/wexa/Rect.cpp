/*
 * Implements Rect's margin arithmetic, rounding, ordering and set operations. Intersection and
 * union work on edges and convert back to origin and size. Intersection is left unclamped, so
 * is_intersecting and is_touching read the sign of its extent, and merge keeps empty inputs out of
 * the union.
 */
#include "nuv/wexa/Rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nuv::wexa {

const Rect Rect::_zero;

Rect Rect::make_margin(const Rect& relative) {
  // A relative rectangle (-5, -3, 20, 10) gives the margin (5, 3, 15, 7): it reaches 5 to the left
  // of the point and 15 to the right.
  return Rect(-relative.x, -relative.y, relative.x + relative.w, relative.y + relative.h);
}

void Rect::grow(const Rect& margin) {
  // Growing (0, 0, 10, 10) by (1, 2, 3, 4) gives (-1, -2, 14, 16).
  x -= margin.x;
  y -= margin.y;
  w += margin.x + margin.w;
  h += margin.y + margin.h;
}

void Rect::shrink(const Rect& margin) {
  x += margin.x;
  y += margin.y;
  w -= margin.x + margin.w;
  h -= margin.y + margin.h;
}

// Each member is rounded on its own, as a margin should be, unlike round, which rounds the edges.
void Rect::round_margin() {
  x = std::floor(x + 0.5f);
  y = std::floor(y + 0.5f);
  w = std::floor(w + 0.5f);
  h = std::floor(h + 0.5f);
}

void Rect::round_margin_out() {
  x = std::floor(x);
  y = std::floor(y);
  w = std::ceil(w);
  h = std::ceil(h);
}

bool Rect::operator<(const Rect& o) const {
  const Point a = get_origin();
  const Point b = o.get_origin();
  if (a < b) return true;
  if (b < a) return false;
  return get_size() < o.get_size();
}

bool Rect::is_infinite() const {
  constexpr float big = std::numeric_limits<float>::max();
  return w >= big || h >= big;
}

Rect Rect::get_normalized() const {
  Rect r = *this;
  // (10, 0, -4, 5) becomes (6, 0, 4, 5): the edges stay the same.
  if (r.w < 0) {
    r.w = -r.w;
    r.x -= r.w;
  }
  if (r.h < 0) {
    r.h = -r.h;
    r.y -= r.h;
  }
  return r;
}

void Rect::round() {
  // Edges are rounded, not the size. For (0.4, 0, 1.2, 1) the right edge 1.6 becomes 2, so w = 2,
  // where rounding w alone would give 1.
  const float x0 = std::floor(x + 0.5f);
  const float y0 = std::floor(y + 0.5f);
  const float x1 = std::floor(x + w + 0.5f);
  const float y1 = std::floor(y + h + 0.5f);
  *this = Rect(x0, y0, x1 - x0, y1 - y0);
}

void Rect::round_out() {
  // (0.5, 0, 1, 1) becomes (0, 0, 2, 1).
  const float x0 = std::floor(x);
  const float y0 = std::floor(y);
  const float x1 = std::ceil(x + w);
  const float y1 = std::ceil(y + h);
  *this = Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::operator&(const Rect& o) const {
  const float x0 = std::max(x, o.x);
  const float y0 = std::max(y, o.y);
  const float x1 = std::min(x + w, o.x + o.w);
  const float y1 = std::min(y + h, o.y + o.h);
  // (0, 0, 10, 10) & (12, 0, 5, 5) gives x0 = 12 and x1 = 10, so w = -2.
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::operator|(const Rect& o) const {
  const float x0 = std::min(x, o.x);
  const float y0 = std::min(y, o.y);
  const float x1 = std::max(x + w, o.x + o.w);
  const float y1 = std::max(y + h, o.y + o.h);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Rect::merge(const Rect& o) {
  // An empty o changes nothing, and an empty this is replaced rather than unioned, so a zero
  // rectangle does not pull the box out to the origin.
  if (o.is_empty()) return;
  if (is_empty()) {
    *this = o;
    return;
  }
  *this |= o;
}

bool Rect::is_intersecting(const Rect& o) const {
  const Rect i = *this & o;
  return i.w > 0 && i.h > 0;
}

bool Rect::is_touching(const Rect& o) const {
  const Rect i = *this & o;
  // A shared edge gives w = 0, which passes here but fails is_intersecting.
  return i.w >= 0 && i.h >= 0;
}

}  // namespace nuv::wexa
