// The kerning pairs of a face's TrueType 'kern' table (horizontal format 0
// subtables, in the Microsoft and the Apple layout; values of a pair in
// several subtables add up), scaled to pixels at the Font's size, and their
// application to measured and laid-out glyph records.
// Belongs to one Font and to that Font's thread.
//
//   FontTableKern kern(face, units_per_em, 14.0f);
//   float d = kern.get_adjustment(left_glyph, right_glyph);   // 0 without a pair
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "nuv/ulix/freetype/FontTable.h"

namespace nuv::ulix {

class Glyph;
class TypescriptMeasure;

class FontTableKern {
 public:
  FontTableKern(FT_Face face, unsigned units_per_em, float size);
  // Reads the given table bytes (tables made by hand).
  FontTableKern(const uint8_t* bytes, size_t size, unsigned units_per_em, float pixel_size);
  virtual ~FontTableKern() = default;
  FontTableKern(const FontTableKern&) = delete;
  FontTableKern& operator=(const FontTableKern&) = delete;

  float get_adjustment(unsigned left, unsigned right) const;
  const std::map<uint32_t, float>& get_pairs() const { return _pairs; }

  // Adds the adjustments of neighbouring records to the measure's advance.
  void measure(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end) const;
  // Adds each adjustment to the left record's advance and moves the right
  // record and every later one of the range by the running sum: records
  // tile (each x + advance is the next record's x).
  void layout(TypescriptMeasure& measure, std::vector<Glyph>& glyphs, int start, int end) const;

 private:
  void read();
  // One pair as a subtable states it; `overrides` when the subtable's
  // values replace those of the subtables before it.
  struct PairEntry {
    uint32_t key;
    unsigned subtable;
    int value;
    bool overrides;
  };
  void read_pairs(std::vector<PairEntry>& entries, unsigned subtable, bool overrides);
  bool find(float& d, const Glyph& previous, const Glyph& current) const;

  FontTable _table;
  unsigned _units_per_em;
  float _size;
  std::map<uint32_t, float> _pairs;
};

}  // namespace nuv::ulix
