// The graphic context over a stack of drawing states. Every drawing
// operation runs the same steps: skip an empty image, test a covering
// rectangle against the local clip, cut below the visibility threshold,
// decide the colour, apply the top state and call one of nine device
// operations, which DirectXContext and Cache implement. Render thread only.
//
// Opacity thresholds: nothing is drawn at an alpha of 1/255 or below, and
// fills keep their colour unchanged from 254/255 up.
#pragma once

#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/GraphicStateStack.h"

namespace nuv::ulix {

class GraphicContextBase : public GraphicContextInterface {
 public:
  static constexpr float VISIBLE_ALPHA = 0.003921569f;  // 1/255
  static constexpr float OPAQUE_ALPHA = 0.99607843f;    // 254/255

  GraphicContextBase();
  ~GraphicContextBase() override = default;

  DirectXEngine& use_engine() override;

  void set_alpha(float a) override;
  void mul_alpha(float a) override;
  void set_stroke_color(const Color& color) override;
  void set_fill_color(const Color& color) override;
  void set_clear_color(const Color& color) override;
  void set_blend_mode_normal() override;
  void set_blend_mode_multiply() override;
  void set_blend_mode_screen() override;
  void set_blend_mode_copy() override;
  void set_blend_mode_add() override;
  void set_blend_mode_max() override;
  void set_blend_mode_min() override;
  void set_fragment_program(int id) override;
  void set_fragment_param(float p0, float p1, float p2, float p3) override;

  void clip(const wexa::Rect& r) override;
  wexa::Rect get_clip() override;
  void translate(float dx, float dy) override;
  void save() override;
  void restore() override;

  void fill_quad(const wexa::Quad& quad) override;
  void fill_rect(const wexa::Rect& rect) override;
  void fill_path(const wexa::Path& path) override;
  void stroke_path(const wexa::Path& path) override;
  void clear() override;

  void draw_sprung_image_color(const SprungImage& image, const wexa::Rect& rect, const Color& color) override;
  void draw_image_quad_color(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                             const Color& color) override;
  void draw_image_rect_color(const Image& image, const wexa::Rect& rect, const Color& color) override;
  void draw_image_point_color(const Image& image, const wexa::Point& point, const Color& color) override;
  void draw_sprung_image(const SprungImage& image, const wexa::Rect& rect) override;
  void draw_image_quad(const Image& image, const wexa::Quad& dest, const wexa::Quad& src) override;
  void draw_image_rect(const Image& image, const wexa::Rect& rect) override;
  void draw_image_point(const Image& image, const wexa::Point& point) override;

  // Origin (0, 0) and both clips r: before each dirty rectangle of a frame,
  // and after a cache resize.
  void init_clip(const wexa::Rect& r);

  const GraphicStateStack& use_state_stack() const { return _stack; }

 protected:
  virtual DirectXEngine& do_use_engine() = 0;
  virtual void do_apply_state(const GraphicState& state) = 0;
  virtual const wexa::Size& do_get_size() = 0;
  virtual void do_fill_quad(const wexa::Quad& quad, const Color& color) = 0;
  virtual void do_fill_rect(const wexa::Rect& rect, const Color& color) = 0;
  virtual void do_fill_path(const wexa::Path& path, const Color& color) = 0;
  virtual void do_stroke_path(const wexa::Path& path, const Color& color) = 0;
  virtual void do_draw_image_quad_color(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                        const Color& color) = 0;
  virtual void do_draw_image_quad_alpha(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                        float alpha) = 0;

 private:
  // The colour form draws with `color`, the alpha form (color null) with
  // `alpha` in all four vertex channels.
  struct Tint {
    const Color* color;
    float alpha;
  };
  bool is_visible(const wexa::Rect& cover) const;
  bool is_opaque_enough() const;
  Color fill_tint(const Color& color) const;
  void draw_quad(const Image& image, const wexa::Quad& dest, const wexa::Quad& src, const Tint& tint);
  void draw_image_in_rect(const Image& image, const wexa::Rect& rect, const Tint& tint);
  void draw_tiles(const Image& image, const wexa::Rect& rect, const Tint& tint);
  void draw_sprung(const SprungImage& image, const wexa::Rect& rect, const Tint& tint);

  GraphicStateStack _stack;
};

}  // namespace nuv::ulix
