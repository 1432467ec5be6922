/*
 * Shows one line of text over an optional back picture and under an optional front one, and edits
 * it through the window. A click on an editable box sends a TextInputRequest, and the
 * TextInputFinished that answers it ends editing; if the text changed, the box stores it and
 * notifies listeners. The text setters redraw; the picture setters do not.
 */
#include "pengui/TextBox.h"

#include "pengui/FontInterface.h"
#include "pengui/Messages.h"
#include "pengui/RenderingBufferInterface.h"

namespace pengui {

TextBox::~TextBox() { stop_interaction(); }

void TextBox::set_back_pic(const Picture& pic) {
  _back_pic = pic;
  _layer_mask |= kBack;
}

void TextBox::set_front_pic(const Picture& pic) {
  _front_pic = pic;
  _layer_mask |= kFront;
}

void TextBox::set_text_area(const Point& size) {
  _block.set_size(size);
  invalidate_self();
}

void TextBox::set_alignment(int alignment) {
  _block.set_alignment(alignment);
  invalidate_self();
}

void TextBox::set_color(int rgb) {
  _block.set_color(rgb);
  invalidate_self();
}

void TextBox::set_color(int r, int g, int b) {
  _block.set_color(r, g, b);
  invalidate_self();
}

void TextBox::set_text(const char* text_ptr) {
  _block.set_text(text_ptr);
  invalidate_self();
}

void TextBox::stop_interaction() {
  if (!_editing) return;
  // Editing ends when the window's editor reports back.
  TextInputStop stop(false);
  handle_message(stop);
}

int32_t TextBox::handle_redraw(Redraw& msg) {
  if (!msg.get_buffer()) return 0;
  RenderingBufferInterface& buffer = *msg.get_buffer();
  const Rect r = Rect::offset_back(msg.get_area(), get_position());
  if (_layer_mask & kBack) _back_pic.draw(r, buffer);
  if (_font_ptr) _font_ptr->draw_text(Rect::offset(r, _text_position), buffer, _block);
  if (_layer_mask & kFront) _front_pic.draw(r, buffer);
  return 0;
}

int32_t TextBox::handle_mouse_click(MouseClick& msg) {
  // Releases, clicks during editing and clicks on a disabled box are not consumed.
  if (msg.get_buttons() == 0 || _editing || !is_enabled()) return 0;
  if (_editable) {
    start_edit();
  } else {
    // A box that cannot be edited reports the click to its listeners with code 1; a changed edit
    // reports code 2.
    notify_listeners(1, &msg);
  }
  return 1;
}

int32_t TextBox::start_edit() {
  stop_interaction();
  // The request's rect matches handle_redraw, which shifts the tile by +_text_position. Example:
  // position (300, 40) and text offset (-4, -2) put the area's top-left at (304, 42).
  const Point origin = get_position() - _text_position;
  TextInputRequest request(this, _block.get_text(), Rect(origin, origin + _block.use_size()), _extra_text);
  const int32_t result = handle_message(request);
  // Only a request answered with 0 starts editing; the text it reports is kept for comparison with
  // the finished text.
  if (result == 0) {
    _editing = true;
    _edit_text = request.get_text();
  }
  return result;
}

int32_t TextBox::handle_text_input_finished(TextInputFinished& msg) {
  // Text accepted as it was opened is no change: nobody hears of it (a
  // number field would parse its rounded display back into the value).
  if (_editing && msg.is_accepted() && msg.get_text() != _edit_text) {
    _block.set_text(msg.get_text().c_str());
    notify_listeners(2, nullptr);
    refresh();
  }
  _editing = false;
  return 0;
}

}  // namespace pengui
