// The glyph images of a Font, per engine.
#include <new>

#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/directx/DirectXEngine.h"
#include "nuv/ulix/freetype/Font.h"

namespace nuv::ulix {

const Image* Font::Glyphs::use_glyph(unsigned glyph, wexa::Point& offset) {
  const auto found = _images.find(glyph);
  if (found != _images.end()) {
    offset = wexa::Point(found->second.offset_x, found->second.offset_y);
    return &found->second.image;
  }
  GlyphImage& entry = _images[glyph];
  const wexa::Rect box = _font->get_glyph_box(glyph);
  const unsigned width = static_cast<unsigned>(box.w);
  const unsigned height = static_cast<unsigned>(box.h);
  entry.offset_x = box.x;
  entry.offset_y = box.y;
  offset = wexa::Point(box.x, box.y);
  _engine->set_texture_size(entry.image, width, height);
  uint8_t* pixels = nullptr;
  try {
    pixels = DirectXEngine::allocate_pixels(uint64_t(entry.image.get_pitch()) * entry.image.get_tex_height());
  } catch (const std::bad_alloc&) {
    // A box too large to hold stays without picture, like a glyph that
    // does not load.
    return &entry.image;
  }
  _font->draw_glyph(pixels, int(width), int(entry.image.get_pitch()), int(entry.image.get_tex_height()), glyph,
                    -box.x, -box.y);
  _engine->create_texture(entry.image, pixels, TextureOptions{0, 0, 0}, 1);
  return &entry.image;
}

Font::Glyphs& Font::use_glyphs(GraphicContextInterface& gc) {
  DirectXEngine* engine = &gc.use_engine();
  Glyphs*& glyphs = _glyph_caches[engine];
  if (glyphs == nullptr) glyphs = new Glyphs(this, engine);
  return *glyphs;
}

void Font::release_glyphs(DirectXEngine* engine) {
  const auto found = _glyph_caches.find(engine);
  if (found == _glyph_caches.end()) return;
  delete found->second;
  _glyph_caches.erase(found);
}

}  // namespace nuv::ulix
