/*
 * Draws into a render cache. The texture, size and dirty area live in the CacheImpl member, and
 * each drawing call goes to the engine of the graphic context given at construction. Every drawing
 * call first checks for a target surface and does nothing without one, so drawing before the first
 * resize or after a save of the device pixels is dropped.
 */
#include "nuv/ulix/directx/Cache.h"

#include "nuv/ulix/directx/DirectXEngine.h"

namespace nuv::ulix {

Cache::Cache(GraphicContextInterface& gc, int repeat_x, int repeat_y, int smooth)
    : _engine(&gc.use_engine()), _impl(gc, repeat_x, repeat_y, smooth) {}

void Cache::resize(const wexa::Size& size) {
  _impl.resize(size);
  // The clip resets to the whole new area, so a clip left over from the old size cannot cut off
  // the new content.
  init_clip(wexa::Rect(wexa::Point(0, 0), size));
}

void Cache::clear_dirty() {
  // These save and restore calls bracket the graphic state, not the pixels, so the dirty clip ends
  // with the clear. The dirty flag stays set until validate is called.
  save();
  clip(get_dirty_rect());
  clear();
  restore();
}

void Cache::do_apply_state(const GraphicState& state) {
  // The target surface and size go with the state, so the engine renders into the cache's texture.
  if (has_target()) _engine->apply_state(_impl.get_target_surface(), _impl.get_size(), state);
}

void Cache::do_fill_quad(const wexa::Quad& quad, const Color& color) {
  if (has_target()) _engine->fill_quad(quad, color);
}

void Cache::do_fill_rect(const wexa::Rect& rect, const Color& color) {
  if (has_target()) _engine->fill_rect(rect, color);
}

void Cache::do_fill_path(const wexa::Path& path, const Color& color) {
  if (has_target()) _engine->fill_path(path, color);
}

void Cache::do_draw_image_quad_color(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                     const Color& color) {
  if (has_target()) _engine->draw_image_quad_color(image, dest, src, color);
}

void Cache::do_draw_image_quad_alpha(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                     float alpha) {
  if (has_target()) _engine->draw_image_quad_alpha(image, dest, src, alpha);
}

}  // namespace nuv::ulix
