/*
 * Caches the advance and ink box of each glyph from FreeType's light-hinted metrics and uses them
 * to sum or lay out runs of glyph records. The metrics are 26.6 fixed point, so each value is
 * divided by 64 to get pixels.
 */
#include "nuv/ulix/freetype/FontTableGlyphMetrics.h"

#include <algorithm>

#include "nuv/ulix/Glyph.h"
#include "nuv/ulix/TypescriptMeasure.h"

namespace nuv::ulix {

const FontTableGlyphMetrics::Entry& FontTableGlyphMetrics::get_entry(unsigned glyph) {
  const auto found = _entries.find(glyph);
  if (found != _entries.end()) return found->second;
  Entry entry;
  // A glyph that fails to load is still cached, with zero advance and an empty box, so it is not
  // loaded again.
  if (_face != nullptr && FT_Load_Glyph(_face, glyph, FT_LOAD_TARGET_LIGHT) == 0) {
    const FT_Glyph_Metrics& m = _face->glyph->metrics;
    entry.advance = float(m.horiAdvance) / 64.0f;
    // The y value is negated because bearingY points up from the baseline. A bearingY of 640 puts
    // the box top at -10, which is 10 pixels above the pen.
    entry.box = wexa::Rect(float(m.horiBearingX) / 64.0f, -float(m.horiBearingY) / 64.0f, float(m.width) / 64.0f,
                           float(m.height) / 64.0f);
  }
  return _entries.emplace(glyph, entry).first->second;
}

void FontTableGlyphMetrics::measure(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end) {
  for (int i = start; i < end; ++i) {
    const Glyph& g = glyphs[i];
    const float advance = get_entry(g.glyph).advance;
    (g.space ? measure.space_advance : measure.advance) += advance;
  }
}

void FontTableGlyphMetrics::layout(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end) {
  // The pen restarts at 0 on each call, so x values are relative to start. The ink extents are
  // only widened, so they keep whatever the measure already held.
  float pen = 0;
  for (int i = start; i < end; ++i) {
    Glyph& g = glyphs[i];
    const Entry& e = get_entry(g.glyph);
    g.x = pen;
    g.advance = e.advance;
    (g.space ? measure.space_advance : measure.advance) += e.advance;
    measure.ink_left = std::min(measure.ink_left, pen + e.box.x);
    measure.ink_top = std::min(measure.ink_top, e.box.y);
    measure.ink_right = std::max(measure.ink_right, pen + e.box.x + e.box.w);
    measure.ink_bottom = std::max(measure.ink_bottom, e.box.y + e.box.h);
    pen += e.advance;
  }
}

}  // namespace nuv::ulix
