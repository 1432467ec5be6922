// One FreeType face opened at one pixel size for one thread: the glyph of a
// character, glyph boxes and advances, substitutions and kerning through the
// face's tables, and the rendering of a glyph as premultiplied white into a
// 32-bit pixel buffer.
//
// Fonts are made and owned by the FontManager, one set per thread; a Font is
// used only on the thread that created it. A name that no font resource
// carries, or a thread without a FreeType library, gives a Font without
// face: zero metrics, glyph 0 for every character, empty boxes, empty tables,
// and nothing drawn.
//
//   Font* font = FontManager::use_instance().use_font("Cousine", 14);
//   unsigned g = font->get_glyph_index('A');
//   wexa::Rect box = font->get_glyph_box(g);   // relative to the pen, y down
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "nuv/ulix/directx/Image.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/Rect.h"

namespace nuv::ulix {

class DirectXEngine;
class FontTableGlyphMetrics;
class GraphicContextInterface;
class FontTableGlyphSubstitution;
class FontTableKern;
class Glyph;
class Typesetter;
class TypescriptMeasure;

class Font {
 public:
  // A glyph's picture and where its top-left corner lies from the pen on
  // the baseline.
  struct GlyphImage {
    Image image;
    float offset_x = 0;
    float offset_y = 0;
  };

  // The glyph images of one Font for one engine, rendered on first use and
  // kept until the engine or the Font goes. Render thread only.
  class Glyphs {
   public:
    Glyphs(Font* font, DirectXEngine* engine) : _font(font), _engine(engine) {}
    virtual ~Glyphs() = default;
    Glyphs(const Glyphs&) = delete;
    Glyphs& operator=(const Glyphs&) = delete;

    // The glyph's image (owned by the cache; empty for glyphs without
    // pixels) and its offset.
    const Image* use_glyph(unsigned glyph, wexa::Point& offset);
    DirectXEngine* get_engine() const { return _engine; }
    size_t get_count() const { return _images.size(); }

   private:
    Font* _font;
    DirectXEngine* _engine;
    std::map<unsigned, GlyphImage> _images;
  };

  Font(const std::string& name, float size);
  virtual ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  uint32_t get_thread_id() const { return _thread_id; }
  const std::string& get_name() const { return _name; }
  float get_size() const { return _size; }
  FT_Face get_face() const { return _face; }
  unsigned get_units_per_em() const { return _units_per_em; }
  float get_ascent() const { return _ascent; }
  float get_descent() const { return _descent; }
  float get_line_gap() const { return _line_gap; }
  float get_underline_position() const { return _underline_position; }
  float get_underline_thickness() const { return _underline_thickness; }
  float get_middle_line_position() const { return _middle_line_position; }
  float get_middle_line_thickness() const { return _middle_line_thickness; }

  // 0 when the face lacks the character.
  unsigned get_glyph_index(uint32_t code_point) const;
  // In pixels relative to the pen on the baseline, y downwards; empty when
  // the glyph does not load.
  wexa::Rect get_glyph_box(unsigned glyph) const;
  float get_advance(unsigned glyph);

  // Renders the glyph with its pen at (x, y) into 32-bit pixels (`pitch`
  // pixels a row, `height` rows, of which the first `width` columns belong to
  // the picture): each covered pixel becomes white with alpha = coverage,
  // premultiplied, keeping the larger of old and new. Glyph 0, a glyph that
  // does not load and a bitmap that would reach outside draw nothing.
  void draw_glyph(uint8_t* pixels, int width, int pitch, int height, unsigned glyph, float x, float y) const;

  // The glyph cache of the context's engine, made empty on first use.
  Glyphs& use_glyphs(GraphicContextInterface& gc);
  void release_glyphs(DirectXEngine* engine);

  void apply_substitutions(Typesetter& typesetter, int start, int& end);
  void measure_advances(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end);
  void layout_advances(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end);

  const FontTableKern* get_kern() const { return _kern; }
  const FontTableGlyphSubstitution* get_gsub() const { return _gsub; }

 private:
  void init();

  uint32_t _thread_id;
  std::string _name;
  float _size;
  FT_Face _face = nullptr;
  unsigned _units_per_em = 0;
  float _ascent = 0;
  float _descent = 0;
  float _line_gap = 0;
  float _underline_position = 0;
  float _underline_thickness = 0;
  float _middle_line_position = 0;
  float _middle_line_thickness = 0;
  std::map<DirectXEngine*, Glyphs*> _glyph_caches;
  FontTableGlyphMetrics* _metrics = nullptr;
  FontTableKern* _kern = nullptr;
  FontTableGlyphSubstitution* _gsub = nullptr;
};

}  // namespace nuv::ulix
