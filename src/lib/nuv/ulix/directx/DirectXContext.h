// The graphic context that draws into an engine's back buffer: one per view,
// made and deleted with the view's engine on the render thread. The view's
// render record sets its size on every resize.
//
//   DirectXContext gc(&engine);
//   gc.set_size(wexa::Size(500, 350));
//   gc.init_clip(dirty_rect);
//   primitive.display(gc);
#pragma once

#include "nuv/ulix/GraphicContextBase.h"
#include "nuv/wexa/Size.h"

namespace nuv::ulix {

class DirectXContext : public GraphicContextBase {
 public:
  explicit DirectXContext(DirectXEngine* engine);
  ~DirectXContext() override = default;

  void set_size(const wexa::Size& size) { _size = size; }

 protected:
  DirectXEngine& do_use_engine() override { return *_engine; }
  void do_apply_state(const GraphicState& state) override;
  const wexa::Size& do_get_size() override { return _size; }
  void do_fill_quad(const wexa::Quad& quad, const Color& color) override;
  void do_fill_rect(const wexa::Rect& rect, const Color& color) override;
  void do_fill_path(const wexa::Path& path, const Color& color) override;
  void do_stroke_path(const wexa::Path&, const Color&) override {}
  void do_draw_image_quad_color(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                const Color& color) override;
  void do_draw_image_quad_alpha(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                float alpha) override;

 private:
  DirectXEngine* _engine;
  wexa::Size _size;
};

}  // namespace nuv::ulix
