/*
 * Builds a hidden clip holding a text field in the current window's workspace layer. The label
 * keeps its text and font in its own scripture and copies it whole into the field after each edit.
 * build must come first: before it, show does nothing and set_font and set_text change only the
 * scripture.
 */
#include "WidgetLabel.h"

#include "WorkspaceLayer.h"
#include "nuv/dravo/LayerClip.h"
#include "nuv/dravo/TextField.h"
#include "nuv/ulix/freetype/FontManager.h"

namespace nuv::pinst {

WidgetLabel::WidgetLabel() = default;

WidgetLabel::~WidgetLabel() = default;

void WidgetLabel::build() {
  _clip_aptr.reset(new dravo::LayerClip);
  _clip_aptr->_visible = false;
  // Without a current window the clip is still made but joins no layer, so nothing of the label is
  // drawn.
  if (dravo::PrimitiveContainer* layer = find_workspace_layer(use_engine())) layer->push_back(*_clip_aptr);
  _text_aptr.reset(new dravo::TextField);
  _clip_aptr->push_back(*_text_aptr);
}

void WidgetLabel::show() {
  if (_clip_aptr) _clip_aptr->_visible = true;
}

void WidgetLabel::set_font(const std::string& font_name, int font_size) {
  _scripture.begin_edit();
  _scripture.clear_fonts();
  _scripture.push_font(ulix::FontManager::use_instance().use_font(font_name, float(font_size)));
  _scripture.end_edit();
  if (_text_aptr) _text_aptr->_text = _scripture;
}

void WidgetLabel::set_bounds(int x, int y, int width, int height) {
  if (!_clip_aptr) return;
  const wexa::Size size{float(width), float(height)};
  _clip_aptr->_position = wexa::Point(float(x), float(y));
  _clip_aptr->_clip_size = size;
  _text_aptr->_size = size;
}

void WidgetLabel::set_text(const std::string& text) {
  _scripture.begin_edit();
  _scripture.clear();
  _scripture.insert_utf8(0, text);
  _scripture.end_edit();
  if (_text_aptr) _text_aptr->_text = _scripture;
}

}  // namespace nuv::pinst
