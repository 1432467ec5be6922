/*
 * Answers from the two word-boundary flags alone, so a record that is both a start and an end
 * accepts only isol and liga.
 */
#include "nuv/ulix/Glyph.h"

namespace nuv::ulix {

bool Glyph::accepts_feature(uint32_t tag) const {
  switch (tag) {
    case make_tag('i', 'n', 'i', 't'): return word_start && !word_end;
    case make_tag('m', 'e', 'd', 'i'): return !word_start && !word_end;
    case make_tag('f', 'i', 'n', 'a'): return word_end && !word_start;
    case make_tag('i', 's', 'o', 'l'): return word_start && word_end;
    case make_tag('l', 'i', 'g', 'a'): return true;
    default: return false;
  }
}

}  // namespace nuv::ulix
