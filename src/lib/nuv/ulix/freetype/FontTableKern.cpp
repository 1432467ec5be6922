#include "nuv/ulix/freetype/FontTableKern.h"

#include <algorithm>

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

namespace {

// Coverage bits of the Microsoft layout (the format is the high byte).
constexpr unsigned MS_HORIZONTAL = 0x0001;
constexpr unsigned MS_MINIMUM = 0x0002;
constexpr unsigned MS_CROSS_STREAM = 0x0004;
constexpr unsigned MS_OVERRIDE = 0x0008;
// Coverage bits of the Apple layout (the format is the low byte).
constexpr unsigned APPLE_VERTICAL = 0x8000;
constexpr unsigned APPLE_CROSS_STREAM = 0x4000;
constexpr unsigned APPLE_VARIATION = 0x2000;

}  // namespace

// Only subtables that kern along the line are read: vertical, cross-stream
// and minimum-value subtables say something else, and format 2 (classes, in
// the Apple layout) and the other formats are passed over. A pair held by
// several subtables adds their values, unless a later subtable says it
// overrides them.
void FontTableKern::read() {
  // Without units per em (bitmap-only faces) no value can be scaled.
  if (_units_per_em == 0) return;
  FontTable& t = _table;
  std::vector<PairEntry> entries;
  unsigned subtable = 0;
  t.set_position(0);
  if (t.read_u16() == 0) {
    const unsigned n = t.cap_count(t.read_u16(), 6);
    for (unsigned i = 0; i < n && t.get_remaining() > 0; ++i) {
      const unsigned start = t.get_position();
      t.read_u16();  // version
      const unsigned length = t.read_u16();
      const unsigned coverage = t.read_u16();
      // The 16-bit length of a subtable of more than 10,920 pairs wraps:
      // such a subtable ends after its pairs.
      uint64_t next = uint64_t(start) + (length > 6 ? length : 6);
      const unsigned flags = coverage & (MS_HORIZONTAL | MS_MINIMUM | MS_CROSS_STREAM);
      if ((coverage >> 8) == 0 && flags == MS_HORIZONTAL) {
        read_pairs(entries, subtable++, (coverage & MS_OVERRIDE) != 0);
        if (t.get_position() > next) next = t.get_position();
      }
      t.set_position(start);
      t.skip(unsigned(next - start < 0xFFFFFFFFu ? next - start : 0xFFFFFFFFu));
    }
  } else {
    t.read_u16();
    const unsigned n = t.cap_count(t.read_u32(), 8);
    for (unsigned i = 0; i < n && t.get_remaining() > 0; ++i) {
      const unsigned start = t.get_position();
      const unsigned length = t.read_u32();
      const unsigned coverage = t.read_u16();
      t.read_u16();  // tuple index
      if ((coverage & 0xFF) == 0 && (coverage & (APPLE_VERTICAL | APPLE_CROSS_STREAM | APPLE_VARIATION)) == 0)
        read_pairs(entries, subtable++, false);
      t.set_position(start);
      t.skip(length > 8 ? length : 8);
    }
  }
  // By pair, then in reading order; a pair listed twice in one subtable
  // counts once (the first).
  std::stable_sort(entries.begin(), entries.end(),
                   [](const PairEntry& a, const PairEntry& b) { return a.key < b.key; });
  for (size_t i = 0; i < entries.size();) {
    const uint32_t key = entries[i].key;
    int value = 0;
    unsigned last = ~0u;
    for (; i < entries.size() && entries[i].key == key; ++i) {
      const PairEntry& e = entries[i];
      if (e.subtable == last) continue;
      last = e.subtable;
      value = e.overrides ? e.value : value + e.value;
    }
    if (value != 0) _pairs.emplace_hint(_pairs.end(), key, float(value) / float(_units_per_em) * _size);
  }
}

void FontTableKern::read_pairs(std::vector<PairEntry>& entries, unsigned subtable, bool overrides) {
  FontTable& t = _table;
  const unsigned count = t.read_u16();
  t.skip(6);  // searchRange, entrySelector, rangeShift
  const unsigned n = t.cap_count(count, 6);
  entries.reserve(entries.size() + n);
  for (unsigned i = 0; i < n; ++i) {
    const uint32_t left = t.read_u16();
    const uint32_t right = t.read_u16();
    const int value = t.read_s16();
    entries.push_back(PairEntry{left << 16 | right, subtable, value, overrides});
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
      // The space between the two belongs to the left record, so that each
      // record ends where the next begins.
      glyphs[i - 1].advance += d;
      measure.advance += d;
      measure.ink_right += d;
    }
    glyphs[i].x += sum;
  }
}

}  // namespace nuv::ulix
