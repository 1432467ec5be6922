/*
 * Forwards each drawing call of the graphic context unchanged to its engine. Only state
 * application adds something of its own: the context's size and a null target.
 */
#include "nuv/ulix/directx/DirectXContext.h"

#include "nuv/ulix/directx/DirectXEngine.h"

namespace nuv::ulix {

DirectXContext::DirectXContext(DirectXEngine* engine) : _engine(engine) {}

// The null target makes apply_state draw into the engine's back buffer, and _size becomes the
// engine's target size.
void DirectXContext::do_apply_state(const GraphicState& state) { _engine->apply_state(nullptr, _size, state); }

void DirectXContext::do_fill_quad(const wexa::Quad& quad, const Color& color) { _engine->fill_quad(quad, color); }

void DirectXContext::do_fill_rect(const wexa::Rect& rect, const Color& color) { _engine->fill_rect(rect, color); }

void DirectXContext::do_fill_path(const wexa::Path& path, const Color& color) { _engine->fill_path(path, color); }

void DirectXContext::do_draw_image_quad_color(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                              const Color& color) {
  _engine->draw_image_quad_color(image, dest, src, color);
}

void DirectXContext::do_draw_image_quad_alpha(const Image& image, const wexa::Quad& dest, const wexa::Quad& src,
                                              float alpha) {
  _engine->draw_image_quad_alpha(image, dest, src, alpha);
}

}  // namespace nuv::ulix
