// One line of text drawn with a bitmap font between optional back and front
// pictures. A click tells the listeners (event 1), or, when the box is
// editable, opens the window's one-line editor over the text area; the text
// accepted there comes back in TextInputFinished and is announced as event 2
// when it differs from the text the edit opened with.
// The font is not owned; a box without one draws its pictures and no text.
// GUI thread.
//
// The text area is the text block's size with its top-left corner at minus the
// text position from the box origin: text position (36, 0) and area (72, 12)
// centre a line on the origin.
//
// Layer bits: 1 back, 2 front.
//
//   pengui::TextBox box(pengui::Point(100, 20), &listener, 0.0, pengui::Point(0, 0));
//   box.set_bounding_box(pengui::Rect(-36, 0, 36, 12));
//   box.set_font(font_ptr);
//   box.set_text_position(pengui::Point(36, 0));
//   box.set_text_area(pengui::Point(72, 12));
//   box.set_alignment(1);
//   box.set_editable(true);
//   box.set_text("440 Hz");
#pragma once

#include <string>

#include "pengui/ControlInterface.h"
#include "pengui/TextBlock.h"

namespace pengui {

class FontInterface;

class TextBox : public ControlInterface {
 public:
  using ControlInterface::ControlInterface;
  ~TextBox() override;

  void stop_interaction() override;
  int32_t handle_redraw(Redraw& msg) override;
  int32_t handle_mouse_click(MouseClick& msg) override;
  int32_t handle_text_input_finished(TextInputFinished& msg) override;

  void set_font(FontInterface* font_ptr) { _font_ptr = font_ptr; }
  void set_text_position(const Point& pos) { _text_position = pos; }
  const Point& get_text_position() const { return _text_position; }
  void set_editable(bool flag) { _editable = flag; }
  bool is_editable() const { return _editable; }
  bool is_editing() const { return _editing; }
  void set_back_pic(const Picture& pic);
  void set_front_pic(const Picture& pic);
  // The second text of each edit request; the window's editor does not read it.
  std::string& use_extra_text() { return _extra_text; }

  // Each of these redraws.
  void set_text_area(const Point& size);
  // 0 left, 1 centred, 2 right.
  void set_alignment(int alignment);
  void set_color(int rgb);
  void set_color(int r, int g, int b);
  void set_text(const char* text_ptr);
  const char* get_text() const { return _block.get_text(); }

  // Asks the window for the line editor over the text area; its result.
  int32_t start_edit();

 private:
  enum Layer { kBack = 1, kFront = 2 };

  Picture _back_pic;
  Picture _front_pic;
  Point _text_position;
  TextBlock _block;
  std::string _extra_text;
  FontInterface* _font_ptr = nullptr;
  int _layer_mask = 0;
  bool _editable = false;
  bool _editing = false;
  std::string _edit_text;  // the text the open edit started with
};

}  // namespace pengui
