/*
 * Wraps a FreeType face at one size, together with the glyph metric, kerning and substitution
 * tables built on it, for measuring, laying out and rasterising text. The face is opened from the
 * library of the thread that constructs the font, from memory or from a file as the font resources
 * list it. Without a face, the metrics stay zero and glyph lookups give 0 or empty boxes.
 * Measurement and layout run the metrics table first, then kerning, over the same glyph range.
 * Glyphs draw into a 4-byte-per-pixel buffer as grey coverage.
 */
#include "nuv/ulix/freetype/Font.h"

#include <windows.h>

#include <algorithm>

#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/FontResources.h"
#include "nuv/ulix/freetype/FontTableGlyphMetrics.h"
#include "nuv/ulix/freetype/FontTableGlyphSubstitution.h"
#include "nuv/ulix/freetype/FontTableKern.h"

namespace nuv::ulix {

Font::Font(const std::string& name, float size) : _thread_id(GetCurrentThreadId()), _name(name), _size(size) {
  init();
}

Font::~Font() {
  for (auto& entry : _glyph_caches) delete entry.second;
  delete _metrics;
  delete _kern;
  delete _gsub;
  if (_face != nullptr) FT_Done_Face(_face);
}

void Font::init() {
  FT_Library* library = FTLibrary::use_instance().use_library();
  if (library != nullptr) {
    // A name the resources do not list leaves the face null.
    if (const FontResources::Entry* entry = FontResources::use_instance().find(_name)) {
      FT_Face face = nullptr;
      const FT_Error err = entry->in_memory
                               ? FT_New_Memory_Face(*library, entry->bytes, FT_Long(entry->size), 0, &face)
                               : FT_New_Face(*library, entry->path.c_str(), 0, &face);
      if (err == 0) _face = face;
    }
  }
  if (_face != nullptr) {
    // Sizes beyond what 26.6 fixed point holds, and NaN, are left to
    // FreeType's refusal rather than converted out of range.
    const float height = _size * 64.0f;
    // The size goes in as 26.6 fixed point, so 12 points gives 768. At 72 dpi, points equal
    // pixels.
    if (height >= 0 && height < 2147483647.0f) FT_Set_Char_Size(_face, 0, FT_F26Dot6(height), 72, 72);
    FT_Select_Charmap(_face, FT_ENCODING_UNICODE);
    _units_per_em = _face->units_per_EM;
    const FT_Size_Metrics& m = _face->size->metrics;
    _ascent = float(m.ascender) / 64.0f;
    _descent = -float(m.descender) / 64.0f;
    // The line gap is the line height less ascent and descent. FreeType's descender is negative,
    // so adding it subtracts the descent.
    _line_gap = float(m.height + m.descender - m.ascender) / 64.0f;
    if (_units_per_em != 0) {
      // Underline values are in font units and scale to pixels by the ppem. With 2048 units per
      // em, 16 ppem and a position of -150, the result is about -1.17.
      _underline_position = float(m.y_ppem) * float(_face->underline_position) / float(_units_per_em);
      _underline_thickness = float(m.y_ppem) * float(_face->underline_thickness) / float(_units_per_em);
    }
    // The strike line sits at 0.3 of the ascent and is as thick as the underline.
    _middle_line_position = 0.3f * _ascent;
    _middle_line_thickness = _underline_thickness;
  }
  // The tables are rebuilt even without a face, so the later calls through _metrics, _kern and
  // _gsub always find an object.
  delete _metrics;
  _metrics = new FontTableGlyphMetrics(_face);
  delete _kern;
  _kern = new FontTableKern(_face, _units_per_em, _size);
  delete _gsub;
  _gsub = new FontTableGlyphSubstitution(_face);
}

unsigned Font::get_glyph_index(uint32_t code_point) const {
  return _face != nullptr ? FT_Get_Char_Index(_face, code_point) : 0;
}

wexa::Rect Font::get_glyph_box(unsigned glyph) const {
  // A failed load gives an empty rectangle.
  if (_face == nullptr || FT_Load_Glyph(_face, glyph, FT_LOAD_TARGET_LIGHT) != 0) return wexa::Rect();
  const FT_Glyph_Metrics& m = _face->glyph->metrics;
  // FreeType's bearing Y points up, so negating it gives the glyph's top relative to the baseline
  // in y-down coordinates.
  return wexa::Rect(float(m.horiBearingX) / 64.0f, -float(m.horiBearingY) / 64.0f, float(m.width) / 64.0f,
                    float(m.height) / 64.0f);
}

float Font::get_advance(unsigned glyph) { return _metrics->get_entry(glyph).advance; }

void Font::draw_glyph(uint8_t* pixels, int width, int pitch, int height, unsigned glyph, float x, float y) const {
  if (glyph == 0 || _face == nullptr || pixels == nullptr) return;
  if (FT_Load_Glyph(_face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return;
  const FT_GlyphSlot slot = _face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // Pen positions far outside any picture cannot be converted; they would
  // not be drawn anyway.
  if (!(x > -1e9f && x < 1e9f && y > -1e9f && y < 1e9f)) return;
  // x, y is the pen on the baseline; bitmap_left and bitmap_top move it to the glyph bitmap's
  // top-left corner.
  const long long x0 = (long long)slot->bitmap_left + (long long)x;
  const long long y0 = (long long)y - slot->bitmap_top;
  // A glyph that would cross any edge is dropped whole rather than clipped. The right edge is the
  // smaller of width and pitch.
  if (x0 < 0 || y0 < 0 || x0 + bm.width > (long long)std::min(width, pitch) || y0 + bm.rows > (long long)height ||
      bm.rows < 1 || bm.buffer == nullptr) {
    return;
  }
  for (unsigned r = 0; r < bm.rows; ++r) {
    const uint8_t* src = bm.buffer + (long long)r * bm.pitch;
    uint8_t* dst = pixels + ((y0 + r) * pitch + x0) * 4;
    for (unsigned c = 0; c < bm.width; ++c, dst += 4) {
      uint8_t coverage = 0;
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        coverage = src[c];
      } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // In mono bitmaps each byte holds eight pixels, most significant bit first.
        coverage = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
      }
      // Taking the maximum with the existing alpha makes overlapping glyph edges keep the stronger
      // coverage instead of adding up. All four channels get that same value.
      const uint8_t v = std::max(dst[3], coverage);
      dst[0] = dst[1] = dst[2] = dst[3] = v;
    }
  }
}

void Font::apply_substitutions(Typesetter& typesetter, int start, int& end) { _gsub->apply(typesetter, start, end); }

void Font::measure_advances(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end) {
  // Kerning runs second, over the same range the metrics table just measured.
  _metrics->measure(measure, glyphs, start, end);
  _kern->measure(measure, glyphs, start, end);
}

void Font::layout_advances(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end) {
  _metrics->layout(measure, glyphs, start, end);
  _kern->layout(measure, glyphs, start, end);
}

}  // namespace nuv::ulix
