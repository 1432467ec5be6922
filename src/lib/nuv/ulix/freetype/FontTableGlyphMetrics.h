// Advance and ink box of each glyph of a face, loaded through FreeType on
// first use and kept, and the measuring and layout of glyph records along a
// pen. Belongs to one Font and to that Font's thread.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <vector>

#include "nuv/wexa/Rect.h"

namespace nuv::ulix {

class Glyph;
class TypescriptMeasure;

class FontTableGlyphMetrics {
 public:
  struct Entry {
    float advance = 0;
    wexa::Rect box;  // relative to the pen on the baseline, y downwards
  };

  explicit FontTableGlyphMetrics(FT_Face face) : _face(face) {}
  virtual ~FontTableGlyphMetrics() = default;

  const Entry& get_entry(unsigned glyph);

  // Adds the advances of [start, end) to the measure: separators to its
  // space_advance, the others to its advance.
  void measure(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end);
  // As measure, and gives each record its x (from 0 at start) and advance and
  // widens the measure's ink extent.
  void layout(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end);

 private:
  FT_Face _face;
  std::map<unsigned, Entry> _entries;
};

}  // namespace nuv::ulix
