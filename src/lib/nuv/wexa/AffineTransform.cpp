/*
 * A 2-D affine map with matrix a b c d and translation tx ty, plus shape flags (identity,
 * translation only, diagonal, anti-diagonal) that pick cheaper arithmetic paths. Each operation
 * composes on the right, so it acts on points before the operations already applied. In inverted
 * mode the fields hold the inverse map, so apply undoes A·p + t and apply_inverse applies it.
 * Whole quarter turns swap and negate entries exactly, without trigonometry.
 */
#include "nuv/wexa/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace nuv::wexa {

namespace {

constexpr float PI = 3.1415927f;

}  // namespace

AffineTransform::AffineTransform(bool inverted) : _inverted(inverted) {}

void AffineTransform::set_identity() {
  // The inverted mode survives a reset to identity.
  const bool inverted = _inverted;
  *this = AffineTransform(inverted);
}

void AffineTransform::translate(float dx, float dy) {
  _identity = false;
  if (_inverted) {
    // Inverted, the stored map is the inverse of the built one, so a right-composed translation
    // subtracts from t whatever the matrix is.
    _tx -= dx;
    _ty -= dy;
  } else if (_translation_only) {
    _tx += dx;
    _ty += dy;
  } else if (_diagonal) {
    _tx += _a * dx;
    _ty += _d * dy;
  } else if (_anti_diagonal) {
    _tx += _b * dy;
    _ty += _c * dx;
  } else {
    _tx += _a * dx + _b * dy;
    _ty += _c * dx + _d * dy;
  }
}

void AffineTransform::scale(float sx, float sy) {
  _identity = false;
  _translation_only = false;
  if (_inverted) {
    // A zero factor in inverted mode divides by zero.
    const float ix = 1 / sx;
    const float iy = 1 / sy;
    _a *= ix;
    _b *= ix;
    _tx *= ix;
    _c *= iy;
    _d *= iy;
    _ty *= iy;
  } else {
    _a *= sx;
    _c *= sx;
    _b *= sy;
    _d *= sy;
  }
}

void AffineTransform::rotate(float turns) {
  const float quarters = turns * 4;
  // For example, turns 0.25 gives quarters 1 and takes the exact path below, while turns 0.1 gives
  // quarters 0.4 and takes the trigonometric path.
  if (quarters != std::trunc(quarters)) {
    const float theta = turns * 2 * PI;
    const float C = std::cos(theta);
    const float S = std::sin(theta);
    _identity = false;
    _translation_only = false;
    _diagonal = false;
    _anti_diagonal = false;
    const float a = _a, b = _b, c = _c, d = _d;
    if (_inverted) {
      _a = C * a + S * c;
      _c = C * c - S * a;
      _b = C * b + S * d;
      _d = C * d - S * b;
      const float tx = _tx, ty = _ty;
      _tx = C * tx + S * ty;
      _ty = C * ty - S * tx;
    } else {
      _a = C * a + S * b;
      _b = C * b - S * a;
      _c = C * c + S * d;
      _d = C * d - S * c;
    }
    return;
  }
  // fmod keeps the sign, so -1 quarter becomes 3 as in two's complement;
  // quarter counts past the int range are still whole and exact here.
  int k = static_cast<int>(std::fmod(quarters, 4.0f));
  if (k < 0) k += 4;
  if (k == 0) return;
  _identity = false;
  const float a = _a, b = _b, c = _c, d = _d;
  if (k == 2) {
    if (_translation_only) {
      _translation_only = false;
      _diagonal = true;
    } else if (_diagonal && a == -1 && d == -1) {
      // Two half-turns of a translation restore a = d = 1. _diagonal stays set, but the maps test
      // _translation_only first.
      _translation_only = true;
    }
    _a = -a;
    _b = -b;
    _c = -c;
    _d = -d;
    if (_inverted) {
      // The stored inverse map is rotated too, and a half-turn of it negates t.
      _tx = -_tx;
      _ty = -_ty;
    }
    return;
  }
  // A quarter turn swaps the diagonal and anti-diagonal shapes; a general matrix stays general.
  if (_diagonal || _translation_only) {
    _anti_diagonal = true;
    _diagonal = false;
    _translation_only = false;
  } else if (_anti_diagonal) {
    _diagonal = true;
    _anti_diagonal = false;
  }
  const float tx = _tx, ty = _ty;
  if (_inverted) {
    if (k == 1) {
      _a = c, _c = -a;
      _b = d, _d = -b;
      _tx = ty, _ty = -tx;
    } else {
      _a = -c, _c = a;
      _b = -d, _d = b;
      _tx = -ty, _ty = tx;
    }
  } else {
    if (k == 1) {
      _a = b, _b = -a;
      _c = d, _d = -c;
    } else {
      _a = -b, _b = a;
      _c = -d, _d = c;
    }
  }
}

// set_translation with the saved values undoes this exactly, but _identity stays false, so apply
// then takes the full path.
void AffineTransform::save_and_translate(float& old_tx, float& old_ty, float dx, float dy) {
  old_tx = _tx;
  old_ty = _ty;
  translate(dx, dy);
}

void AffineTransform::set_translation(float tx, float ty) {
  _tx = tx;
  _ty = ty;
}

void AffineTransform::map_forward(float& x, float& y) const {
  if (_translation_only) {
    x += _tx;
    y += _ty;
  } else if (_diagonal) {
    x = _a * x + _tx;
    y = _d * y + _ty;
  } else if (_anti_diagonal) {
    const float ox = x;
    x = _b * y + _tx;
    y = _c * ox + _ty;
  } else {
    const float ox = x;
    x = _a * ox + _b * y + _tx;
    y = _c * ox + _d * y + _ty;
  }
}

void AffineTransform::map_forward_vector(float& x, float& y) const {
  if (_translation_only) return;
  if (_diagonal) {
    x = _a * x;
    y = _d * y;
  } else if (_anti_diagonal) {
    const float ox = x;
    x = _b * y;
    y = _c * ox;
  } else {
    const float ox = x;
    x = _a * ox + _b * y;
    y = _c * ox + _d * y;
  }
}

void AffineTransform::map_inverse(float& x, float& y) const {
  x -= _tx;
  y -= _ty;
  map_inverse_vector(x, y);
}

void AffineTransform::map_inverse_vector(float& x, float& y) const {
  if (_translation_only) return;
  if (_diagonal) {
    x = x / _a;
    y = y / _d;
  } else if (_anti_diagonal) {
    const float ox = x;
    x = y / _c;
    y = ox / _b;
  } else {
    // Here f is -1 / determinant, so x = (d·x - b·y) / det and y = (a·y - c·x) / det.
    const float f = 1 / (_b * _c - _a * _d);
    const float ox = x;
    x = (_b * y - _d * ox) * f;
    y = (_c * ox - _a * y) * f;
  }
}

void AffineTransform::apply(Point& p, bool round) const {
  if (_identity) return;
  if (_inverted) map_inverse(p.x, p.y);
  else map_forward(p.x, p.y);
  if (round) p.round();
}

void AffineTransform::apply_inverse(Point& p, bool round) const {
  if (_identity) return;
  if (_inverted) map_forward(p.x, p.y);
  else map_inverse(p.x, p.y);
  if (round) p.round();
}

void AffineTransform::apply_vector(Size& s, bool round) const {
  // Vectors ignore translation, so a translation-only transform leaves sizes unchanged.
  if (_translation_only) return;
  if (_inverted) map_inverse_vector(s.w, s.h);
  else map_forward_vector(s.w, s.h);
  if (round) s.round();
}

void AffineTransform::apply_inverse_vector(Size& s, bool round) const {
  if (_translation_only) return;
  if (_inverted) map_forward_vector(s.w, s.h);
  else map_inverse_vector(s.w, s.h);
  if (round) s.round();
}

void AffineTransform::apply(Quad& q, bool round) const {
  Point p0 = q.p0, p1 = q.p1, p2 = q.p2, p3 = q.p3;
  apply(p0, round);
  apply(p1, round);
  apply(p2, round);
  apply(p3, round);
  q.set(p0, p1, p2, p3);
}

void AffineTransform::apply_inverse(Quad& q, bool round) const {
  Point p0 = q.p0, p1 = q.p1, p2 = q.p2, p3 = q.p3;
  apply_inverse(p0, round);
  apply_inverse(p1, round);
  apply_inverse(p2, round);
  apply_inverse(p3, round);
  q.set(p0, p1, p2, p3);
}

void AffineTransform::apply(Rect& r) const {
  Point p = r.get_origin();
  Size u(r.w, 0);
  Size v(0, r.h);
  apply(p, false);
  apply_vector(u, false);
  apply_vector(v, false);
  // The image is the parallelogram p + s·u + t·v, and each axis bound is separable. For example,
  // with a = 0, b = -1, c = 1, d = 0, the rect (0, 0, 10, 5) gives u = (0, 10) and v = (-5, 0),
  // and the result is Rect(-5, 0, 5, 10). This form never rounds.
  const float x0 = std::min(p.x, p.x + u.w) + std::min(0.0f, v.w);
  const float x1 = std::max(p.x, p.x + u.w) + std::max(0.0f, v.w);
  const float y0 = std::min(p.y, p.y + u.h) + std::min(0.0f, v.h);
  const float y1 = std::max(p.y, p.y + u.h) + std::max(0.0f, v.h);
  r = Rect(x0, y0, x1 - x0, y1 - y0);
}

void AffineTransform::apply_inverse(Rect& r, bool round) const {
  // The four corners are mapped and then bounded, so rounding applies to each corner before the
  // box is taken.
  Quad q(r);
  apply_inverse(q, round);
  r = q.get_bounding_box();
}

}  // namespace nuv::wexa
