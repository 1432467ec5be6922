/*
 * Stores a copy of the text and rebuilds the glyph string only on use after set_text has marked it
 * stale.
 */
#include "pengui/TextBlock.h"

namespace pengui {

void TextBlock::set_text(const char* text_ptr) {
  _text = text_ptr ? text_ptr : "";
  _glyphs_valid = false;
}

const std::string& TextBlock::use_glyphs() {
  if (!_glyphs_valid) {
    _glyphs.assign(_text.size(), '\0');
    for (size_t i = 0; i < _text.size(); ++i) _glyphs[i] = _text[i];
    _glyphs_valid = true;
  }
  return _glyphs;
}

}  // namespace pengui
