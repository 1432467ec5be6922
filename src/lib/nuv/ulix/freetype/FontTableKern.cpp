#include "nuv/ulix/freetype/FontTableKern.h"

#include "nuv/ulix/Glyph.h"
#include "nuv/ulix/TypescriptMeasure.h"

namespace nuv::ulix {

FontTableKern::FontTableKern(FT_Face face, unsigned units_per_em, float size)
    : _units_per_em(units_per_em), _size(size) {
  if (_table.load(face, FT_MAKE_TAG('k', 'e', 'r', 'n'))) read();
}

FontTableKern::FontTableKern(const uint8_t* bytes, size_t size, unsigned units_per_em, float pixel_size)
    : _units_per_em(units_per_em), _size(pixel_size) {
  _table.assign(bytes, size);
  if (!_table.is_empty()) read();
}

void FontTableKern::read() {
  // Without units per em (bitmap-only faces) no value can be scaled.
  if (_units_per_em == 0) return;
  FontTable& t = _table;
  t.set_position(0);
  if (t.read_u16() == 0) {
    const unsigned n = t.cap_count(t.read_u16(), 6);
    for (unsigned i = 0; i < n && t.get_remaining() > 0; ++i) {
      const unsigned start = t.get_position();
      t.read_u16();  // version
      const unsigned length = t.read_u16();
      const unsigned coverage = t.read_u16();
      if ((coverage >> 8) == 0) {
        read_pairs();
      } else {
        t.set_position(start);
        t.skip(length > 6 ? length : 6);
      }
    }
  } else {
    t.read_u16();
    const unsigned n = t.cap_count(t.read_u32(), 8);
    for (unsigned i = 0; i < n && t.get_remaining() > 0; ++i) {
      const unsigned start = t.get_position();
      const unsigned length = t.read_u32();
      const unsigned coverage = t.read_u16();
      t.read_u16();  // tuple index
      if ((coverage >> 8) == 0) {
        read_pairs();
      } else {
        t.set_position(start);
        t.skip(length > 8 ? length : 8);
      }
    }
  }
}

void FontTableKern::read_pairs() {
  FontTable& t = _table;
  const unsigned count = t.read_u16();
  t.skip(6);  // searchRange, entrySelector, rangeShift
  const unsigned n = t.cap_count(count, 6);
  for (unsigned i = 0; i < n; ++i) {
    const uint32_t left = t.read_u16();
    const uint32_t right = t.read_u16();
    const int value = t.read_s16();
    _pairs[left << 16 | right] = float(value) / float(_units_per_em) * _size;
  }
}

float FontTableKern::get_adjustment(unsigned left, unsigned right) const {
  if (left > 0xFFFF || right > 0xFFFF) return 0;
  const auto it = _pairs.find(uint32_t(left) << 16 | right);
  return it == _pairs.end() ? 0 : it->second;
}

bool FontTableKern::find(float& d, const Glyph& previous, const Glyph& current) const {
  if (previous.glyph == 0 || current.glyph == 0 || previous.glyph > 0xFFFF || current.glyph > 0xFFFF) return false;
  const auto it = _pairs.find(uint32_t(previous.glyph) << 16 | current.glyph);
  if (it == _pairs.end()) return false;
  d = it->second;
  return true;
}

void FontTableKern::measure(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end) const {
  if (_pairs.empty()) return;
  for (int i = start + 1; i < end; ++i) {
    float d = 0;
    if (find(d, glyphs[i - 1], glyphs[i])) measure.advance += d;
  }
}

void FontTableKern::layout(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end) const {
  if (_pairs.empty()) return;
  float sum = 0;
  for (int i = start + 1; i < end; ++i) {
    float d = 0;
    if (find(d, glyphs[i - 1], glyphs[i])) {
      sum += d;
      glyphs[i].advance += d;
      measure.advance += d;
      measure.ink_right += d;
    }
    glyphs[i].x += sum;
  }
}

}  // namespace nuv::ulix
