// A 2×2 matrix with a translation, mapping (x, y) to
// (a·x + b·y + tx, c·x + d·y + ty). Shape flags pick the cheapest mapping:
// a translation-only transform (the usual frame and event case) costs one
// addition per component, and quarter turns stay exact.
//
// In inverted mode the stored matrix is the inverse of the transform the
// object stands for: composition steps apply their inverses, `apply` maps
// by the inverse formula and `apply_inverse` by the forward one. Events keep
// their transforms this way, so `apply_inverse` takes window coordinates
// into the local space of the frame being visited.
//
//   wexa::AffineTransform t(true);   // inverted
//   t.translate(5, 0);
//   wexa::Point p(5, 0);
//   t.apply_inverse(p, false);       // (0, 0)
#pragma once

#include "nuv/wexa/Point.h"
#include "nuv/wexa/Quad.h"
#include "nuv/wexa/Rect.h"
#include "nuv/wexa/Size.h"

namespace nuv::wexa {

class AffineTransform {
 public:
  explicit AffineTransform(bool inverted = false);
  virtual ~AffineTransform() = default;

  void set_identity();  // keeps the mode

  bool is_inverted() const { return _inverted; }
  bool is_identity() const { return _identity; }
  bool is_translation_only() const { return _translation_only; }
  bool is_diagonal() const { return _diagonal; }
  bool is_anti_diagonal() const { return _anti_diagonal; }

  float get_a() const { return _a; }
  float get_b() const { return _b; }
  float get_c() const { return _c; }
  float get_d() const { return _d; }
  float get_tx() const { return _tx; }
  float get_ty() const { return _ty; }

  // Composition steps, applied in the transform's local space.
  void translate(float dx, float dy);
  void scale(float sx, float sy);
  void rotate(float turns);

  // Cheap origin shifts for the drawing context: the old translation out,
  // then a translation; and the translation written back directly.
  void save_and_translate(float& old_tx, float& old_ty, float dx, float dy);
  void set_translation(float tx, float ty);

  void apply(Point& p, bool round) const;
  void apply_inverse(Point& p, bool round) const;
  void apply_vector(Size& s, bool round) const;
  void apply_inverse_vector(Size& s, bool round) const;
  void apply(Quad& q, bool round) const;
  void apply_inverse(Quad& q, bool round) const;
  // The axis-aligned bounding box of the mapped corners, unrounded.
  void apply(Rect& r) const;
  void apply_inverse(Rect& r, bool round) const;

 private:
  void map_forward(float& x, float& y) const;
  void map_inverse(float& x, float& y) const;
  void map_forward_vector(float& x, float& y) const;
  void map_inverse_vector(float& x, float& y) const;

  bool _inverted;
  bool _identity = true;
  bool _translation_only = true;
  bool _diagonal = true;
  bool _anti_diagonal = false;
  float _a = 1;
  float _b = 0;
  float _c = 0;
  float _d = 1;
  float _tx = 0;
  float _ty = 0;
};

}  // namespace nuv::wexa
