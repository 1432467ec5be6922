/*
 * Gives the default positioning for picture operations: fractional positions are floored into an
 * integer window, whole positions go straight to the plain operation, and the rotated operations
 * draw nothing. The window always has the requested size, its far edges computed with add_sat.
 * Subclasses override these to draw differently; the *_at_position functions are not virtual and
 * always choose between the two paths here.
 */
#include "pengui/PicDataInterface.h"

#include <cmath>

#include "pengui/fnc.h"

namespace pengui {

namespace {

// Both coordinates are whole numbers (within a relative 1e-9), rounded.
bool at_whole_position(float x, float y, int32_t& rx, int32_t& ry) {
  // round_int gives the nearest whole coordinates, which the test below compares with the floats.
  rx = round_int(x);
  ry = round_int(y);
  // The tolerance scales with the value, so 12.0 passes and 12.5 fails; at 0 the tolerance is 0
  // and only an exact 0 passes.
  return std::fabs(rx - double(x)) <= 1e-9 * std::fabs(double(rx)) &&
         std::fabs(ry - double(y)) <= 1e-9 * std::fabs(double(ry));
}

Rect floor_window(float x, float y, const Point& size) {
  // Flooring snaps a fraction left and up: x = -0.5 gives x1 = -1 and, with width 128, x2 = 127.
  const int32_t fx = floor_int(x), fy = floor_int(y);
  return Rect(fx, fy, add_sat(fx, size.get_x()), add_sat(fy, size.get_y()));
}

Rect whole_window(int32_t rx, int32_t ry, const Point& size) {
  return Rect(rx, ry, add_sat(rx, size.get_x()), add_sat(ry, size.get_y()));
}

}  // namespace

// Ignores every argument and reports 0, so a class without rotation draws nothing rotated.
int32_t PicDataInterface::copy_rotated(float, float, const Point&, float, RenderingBufferInterface&, const Rect&) {
  return 0;
}

int32_t PicDataInterface::copy_rotated_opacity(float, float, const Point&, float, RenderingBufferInterface&,
                                               const Rect&, float) {
  return 0;
}

int32_t PicDataInterface::copy_at(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                                  const Rect& source) {
  return copy(floor_window(x, y, size), buffer, source);
}

int32_t PicDataInterface::add_at(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                                 const Rect& source) {
  return add(floor_window(x, y, size), buffer, source);
}

int32_t PicDataInterface::multiply_at(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                                      const Rect& source) {
  return multiply(floor_window(x, y, size), buffer, source);
}

int32_t PicDataInterface::copy_at_opacity(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                                          const Rect& source, float) {
  // The opacity is dropped; the copy follows the exact-position rule.
  return copy_at_position(x, y, size, buffer, source);
}

int32_t PicDataInterface::copy_at_position(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                                           const Rect& source) {
  int32_t rx, ry;
  // At x = 7.0 the window starts at the rounded 7, taken as a whole number without flooring.
  if (at_whole_position(x, y, rx, ry))
    return copy(whole_window(rx, ry, size), buffer, source);
  // Any fraction falls back to copy_at, which floors: 7.25 starts at 7, -0.25 at -1.
  return copy_at(x, y, size, buffer, source);
}

int32_t PicDataInterface::multiply_at_position(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                                               const Rect& source) {
  int32_t rx, ry;
  if (at_whole_position(x, y, rx, ry))
    return multiply(whole_window(rx, ry, size), buffer, source);
  // A fractional position takes the floored multiply path.
  return multiply_at(x, y, size, buffer, source);
}

int32_t PicDataInterface::add_at_position(float x, float y, const Point& size, RenderingBufferInterface& buffer,
                                          const Rect& source) {
  int32_t rx, ry;
  if (at_whole_position(x, y, rx, ry))
    return add(whole_window(rx, ry, size), buffer, source);
  // A fractional position takes the floored add path.
  return add_at(x, y, size, buffer, source);
}

}  // namespace pengui
