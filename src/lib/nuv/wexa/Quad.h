// Four corners in drawing order, with two shape flags that let drawing take
// cheap paths: an axis-aligned rectangle, or a parallelogram (opposite sides
// equal). The flags are computed with an absolute tolerance of 0.01 pixel.
//
//   wexa::Quad q(wexa::Rect(0, 0, 4, 2));   // both flags set
//   transform.apply(q, false);              // corners mapped, flags recomputed
#pragma once

#include "nuv/wexa/Point.h"
#include "nuv/wexa/Rect.h"

namespace nuv::ulix {
class Image;
}

namespace nuv::wexa {

class Quad {
 public:
  // Four zero corners, both flags set.
  Quad();
  // Corners (x, y), (x + w, y), (x + w, y + h), (x, y + h); both flags set.
  explicit Quad(const Rect& r);
  // The texture quad of the picture: (0, 0), (u, 0), (u, v), (0, v) with the
  // image's covered extent; both flags set. Defined with the image (nuv_ulix).
  explicit Quad(const nuv::ulix::Image& image);
  Quad(const Point& p0, const Point& p1, const Point& p2, const Point& p3);
  Quad(const Quad&) = default;
  Quad& operator=(const Quad&) = default;
  virtual ~Quad() = default;

  // Stores the corners and computes the flags.
  void set(const Point& p0, const Point& p1, const Point& p2, const Point& p3);

  bool is_rect() const { return _is_rect; }
  bool is_parallelogram() const { return _is_parallelogram; }
  // The origin and the two edge ends of a parallelogram: p0, p1, p3.
  void get_parallelogram(Point& origin, Point& end_u, Point& end_v) const;

  Rect get_bounding_box() const;
  Rect get_bounding_box_rect() const;  // from p0, p1 and p2 (a rectangle's)

  Point p0;
  Point p1;
  Point p2;
  Point p3;

 private:
  bool _is_rect = true;
  bool _is_parallelogram = true;
};

}  // namespace nuv::wexa
