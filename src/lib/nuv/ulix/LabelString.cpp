/*
 * Keeps a Scripture and a Typesetter made over it. Every constructor fills the scripture and
 * rebuilds the typesetter. Layout then runs lazily on the first box query or draw after a rebuild,
 * placing one line found with a near-unlimited width.
 */
#include "nuv/ulix/LabelString.h"

#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/freetype/FontManager.h"

namespace nuv::ulix {

namespace {

constexpr float UNLIMITED_WIDTH = 1000000.0f;

}  // namespace

LabelString::LabelString() { rebuild(); }

LabelString::LabelString(Font* font, const std::u32string& text, const Color& color) { build(font, text, color); }

LabelString::LabelString(const std::string& font_name, float size, const std::u32string& text, const Color& color) {
  build(FontManager::use_instance().use_font(font_name, size), text, color);
}

LabelString::LabelString(const std::string& font_name, float size, const std::string& utf8, const Color& color) {
  // build sets the font and colour with empty text; the UTF-8 text goes in afterwards, so the
  // typesetter is rebuilt once more to see it.
  build(FontManager::use_instance().use_font(font_name, size), std::u32string(), color);
  _scripture.insert_utf8(0, utf8);
  _scripture.end_edit();
  rebuild();
}

LabelString::LabelString(Font* font, const std::string& utf8, const Color& color) {
  build(font, std::u32string(), color);
  _scripture.insert_utf8(0, utf8);
  _scripture.end_edit();
  rebuild();
}

LabelString::LabelString(const Scripture& scripture) : _scripture(scripture), _scripture_changed(1) { rebuild(); }

void LabelString::build(Font* font, const std::u32string& text, const Color& color) {
  _scripture.begin_edit();
  _scripture.push_font(font);
  _scripture.set_color(color);
  _scripture.insert(0, text);
  _scripture.end_edit();
  rebuild();
}

void LabelString::rebuild() {
  // Replaces the old typesetter, and the lines it held, with one made over the address of this
  // object's scripture.
  _typesetter = std::make_unique<Typesetter>(&_scripture);
  _layout_dirty = true;
}

void LabelString::update_scripture() {
  _scripture.end_edit();
  rebuild();
  _scripture_changed = 0;
}

void LabelString::layout() {
  // An empty scripture leaves the layout dirty and the boxes as they were.
  if (!_layout_dirty || _scripture.get_length() == 0) return;
  int end = 0;
  float height = 0;
  _typesetter->find_line_break(0, UNLIMITED_WIDTH, end, height);
  const Typesetter::Line& line = _typesetter->add_line(0, end);
  // The baseline sits at y = 0: ascent 11, descent 3 and width 40 give the box (0, -11, 40, 14).
  _bounds = wexa::Rect(0, -line.ascent, line.width, line.ascent + line.descent);
  // Ink width runs from ink_left to the line's end plus its overhang: ink_left 1, width 40 and
  // overhang 2 give 41.
  _ink_bounds = wexa::Rect(line.ink_left, line.ink_top, line.ink_right_overhang + line.width - line.ink_left,
                           line.ink_bottom - line.ink_top);
  _layout_dirty = false;
}

const wexa::Rect& LabelString::get_bounding_box() {
  layout();
  return _bounds;
}

const wexa::Rect& LabelString::get_ink_box() {
  layout();
  return _ink_bounds;
}

void LabelString::draw(GraphicContextInterface& gc) {
  layout();
  const std::vector<Typesetter::Line>& lines = _typesetter->get_lines();
  if (lines.empty()) return;
  float y = lines[0].top_space;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) {
      const Typesetter::Line& before = lines[k - 1];
      // Each later line sits below the one before by that line's descent, gap and bottom space,
      // plus this line's top space and ascent.
      y += before.descent + before.line_gap + before.bottom_space + lines[k].top_space + lines[k].ascent;
    }
    _typesetter->draw_line(gc, wexa::Point(0, y), lines[k]);
  }
}

}  // namespace nuv::ulix
