// A render cache: an off-screen graphic context drawn into once and then
// drawn elsewhere as an image until its content changes. Its pixels survive
// a lost device (saved to system memory and put back after the reset).
//
//   Cache cache(view_gc, 0, 0, 1);
//   cache.resize(content_size);
//   if (cache.is_dirty()) {
//     cache.save();
//     cache.clip(cache.get_dirty_rect());
//     cache.clear();
//     ... draw the content at (0, 0) ...
//     cache.validate();
//     cache.restore();
//   }
//   view_gc.draw_image_point(cache.get_image(), where);
//
// Render thread only; destroyed before its engine.
#pragma once

#include "nuv/ulix/GraphicContextBase.h"
#include "nuv/ulix/directx/CacheImpl.h"

namespace nuv::ulix {

class Cache : public GraphicContextBase {
 public:
  Cache(GraphicContextInterface& gc, int repeat_x, int repeat_y, int smooth);
  ~Cache() override = default;

  void resize(const wexa::Size& size);
  bool is_dirty() const { return _impl.is_dirty(); }
  Image get_image() const { return _impl.get_image(); }
  void invalidate() { _impl.invalidate(); }
  void invalidate_rect(const wexa::Rect& r) { _impl.invalidate_rect(r); }
  void validate() { _impl.validate(); }
  const wexa::Rect& get_dirty_rect() const { return _impl.get_dirty_rect(); }
  void clear_dirty();

  const CacheImpl& use_impl() const { return _impl; }

 protected:
  DirectXEngine& do_use_engine() override { return *_engine; }
  void do_apply_state(const GraphicState& state) override;
  const wexa::Size& do_get_size() override { return _impl.get_size(); }
  void do_fill_quad(const wexa::Quad& quad, const Color& color) override;
  void do_fill_rect(const wexa::Rect& rect, const Color& color) override;
  void do_fill_path(const wexa::Path& path, const Color& color) override;
  void do_stroke_path(const wexa::Path&, const Color&) override {}
  void do_draw_image_quad_color(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                const Color& color) override;
  void do_draw_image_quad_alpha(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                float alpha) override;

 private:
  // Without a target surface the engine would draw into the back buffer.
  bool has_target() const { return _impl.get_target_surface() != nullptr; }

  DirectXEngine* _engine;
  CacheImpl _impl;
};

}  // namespace nuv::ulix
