// One glyph record of a Typesetter: the glyph that stands for one character
// (or, after a ligature, for several), in visual order within its run, with
// the flags that choose positional substitutions and the pen position and
// advance that layout gives it.
#pragma once

#include <cstdint>

namespace nuv::ulix {

class Glyph {
 public:
  virtual ~Glyph() = default;

  // Whether the positional feature `tag` (an OpenType feature tag) may
  // apply to this record: "init" at a word start that is not also a word end,
  // "medi" inside a word, "fina" at a word end only, "isol" for a word of one
  // record, "liga" always; any other feature never.
  bool accepts_feature(uint32_t tag) const;

  unsigned glyph = 0;
  int char_slot = 0;
  int char_index = -1;
  uint8_t rtl = 0;
  uint8_t space = 0;
  uint8_t hidden = 0;
  uint8_t word_start = 0;
  uint8_t word_end = 0;
  uint8_t no_font = 0;
  float advance = 0;
  float x = 0;
  float y = 0;
};

constexpr uint32_t make_tag(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

}  // namespace nuv::ulix
