// A one-line text input on a stretchable skin, part of the keyboard focus
// chain; the only widget whose text the script reads back. Its
// FrameTextField edits the text; this widget owns it, draws it clipped to
// its bounds over the skin with an amber selection and a blinking caret,
// and scrolls it sideways to keep the caret in view. GUI thread only.
//
//   field->bind(engine, id);      // built hidden in the current window
//   field->set_appearance("rsrc://nuv.text", 1, 1, 1, 1, "Cousine", 14);
//   field->set_bounds(56, 193, 300, 19);
//   field->show();                // a click on it begins the edit
#pragma once

#include <string>

#include "FrameTextField.h"
#include "WidgetBase.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/Frame.h"
#include "nuv/ulix/Scripture.h"
#include "nuv/wexa/WidgetKeyboardFocusBase.h"

namespace nuv::dravo {
class Layer;
class LayerClip;
class SprungBitmap;
class TextField;
}  // namespace nuv::dravo

namespace nuv::pinst {

class WidgetTextField : public WidgetBase, public wexa::WidgetKeyboardFocusBase {
 public:
  // Where the text stands inside the field when it is not scrolled.
  static constexpr float TEXT_INSET_X = 3;
  static constexpr float TEXT_INSET_Y = 2;
  // The size of the drawn text and of the editing frame: far wider than any
  // field, so the text is one line.
  static constexpr float TEXT_WIDTH = 3000;
  static constexpr float TEXT_HEIGHT = 20;

  WidgetTextField();
  ~WidgetTextField() override;

  void show() override;
  // The FrameTextField, once built.
  ulix::Frame& get_focus_frame() override;
  void set_next_focus(wexa::WidgetKeyboardFocusBase& next) override;
  virtual void set_appearance(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                              int sprung_height, const std::string& font_name, int font_size);
  virtual void set_bounds(int x, int y, int width, int height);
  // Replaces the edited text; the caret goes to its end.
  virtual void set_text(const std::string& text);
  // The text as UTF-8.
  virtual std::string get_text() const;

  // The frame's reports.
  void on_edit_event(FrameTextField::Event& e);

  // Null before `build`.
  FrameTextField* get_edit_frame() const { return _edit_frame_aptr.get(); }
  dravo::TextField* get_text_primitive() const { return _text_aptr.get(); }

 protected:
  void build() override;

 private:
  void show_selection(const FrameTextField::Event& e);
  void scroll_to_caret(int caret);

  // Before the frames: it outlives the frame that edits it.
  ulix::Scripture _scripture;
  dravo::AutoPrimPtr<dravo::Layer> _layer_aptr;
  dravo::AutoPrimPtr<dravo::SprungBitmap> _background_aptr;
  dravo::AutoPrimPtr<dravo::LayerClip> _clip_aptr;
  dravo::AutoPrimPtr<dravo::TextField> _text_aptr;
  ulix::AutoFramePtr<ulix::Frame> _frame_aptr;
  ulix::AutoFramePtr<FrameTextField> _edit_frame_aptr;
};

}  // namespace nuv::pinst
