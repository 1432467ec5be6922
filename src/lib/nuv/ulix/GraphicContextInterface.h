// The one drawing interface of the installer's render thread. Drawables draw
// through it without knowing where the pixels go: a window's back buffer
// (DirectXContext) or an off-screen render cache (Cache).
//
//   gc.save();
//   gc.translate(10, 20);
//   gc.clip(wexa::Rect(0, 0, 100, 50));
//   gc.set_fill_color(Color(1.f, 1.f, 0.f, 0.f));
//   gc.fill_rect(wexa::Rect(0, 0, 40, 40));
//   gc.draw_image_point(image, wexa::Point(50, 0));
//   gc.restore();
//
// Colours are straight (not premultiplied); coordinates are local (the state's
// origin is added by the device). Nothing reports an error: what cannot be
// drawn is skipped.
#pragma once

#include "nuv/ulix/Color.h"
#include "nuv/wexa/Path.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/Quad.h"
#include "nuv/wexa/Rect.h"

namespace nuv::ulix {

class DirectXEngine;
class Image;
class SprungImage;

class GraphicContextInterface {
 public:
  virtual ~GraphicContextInterface() = default;

  virtual DirectXEngine& use_engine() = 0;

  virtual void set_alpha(float a) = 0;
  virtual void mul_alpha(float a) = 0;
  virtual void set_stroke_color(const Color& color) = 0;
  virtual void set_fill_color(const Color& color) = 0;
  virtual void set_clear_color(const Color& color) = 0;
  virtual void set_blend_mode_normal() = 0;
  virtual void set_blend_mode_multiply() = 0;
  virtual void set_blend_mode_screen() = 0;
  virtual void set_blend_mode_copy() = 0;
  virtual void set_blend_mode_add() = 0;
  virtual void set_blend_mode_max() = 0;
  virtual void set_blend_mode_min() = 0;
  virtual void set_fragment_program(int id) = 0;
  virtual void set_fragment_param(float p0, float p1, float p2, float p3) = 0;

  virtual void clip(const wexa::Rect& r) = 0;
  virtual wexa::Rect get_clip() = 0;
  virtual void translate(float dx, float dy) = 0;
  virtual void save() = 0;
  virtual void restore() = 0;

  virtual void fill_quad(const wexa::Quad& quad) = 0;
  virtual void fill_rect(const wexa::Rect& rect) = 0;
  virtual void fill_path(const wexa::Path& path) = 0;
  virtual void stroke_path(const wexa::Path& path) = 0;
  virtual void clear() = 0;

  virtual void draw_sprung_image_color(const SprungImage& image, const wexa::Rect& rect, const Color& color) = 0;
  virtual void draw_image_quad_color(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                     const Color& color) = 0;
  virtual void draw_image_rect_color(const Image& image, const wexa::Rect& rect, const Color& color) = 0;
  virtual void draw_image_point_color(const Image& image, const wexa::Point& point, const Color& color) = 0;
  virtual void draw_sprung_image(const SprungImage& image, const wexa::Rect& rect) = 0;
  virtual void draw_image_quad(const Image& image, const wexa::Quad& dest, const wexa::Quad& src) = 0;
  virtual void draw_image_rect(const Image& image, const wexa::Rect& rect) = 0;
  virtual void draw_image_point(const Image& image, const wexa::Point& point) = 0;
};

}  // namespace nuv::ulix
