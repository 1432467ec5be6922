// A text label: static styled text in one font from the resources, wrapped
// at its width and clipped to its rectangle. Its text is given once, at
// creation; colour, alignment and line spacing are the text field's and the
// scripture's defaults. Hidden until `show`. GUI thread only.
//
//   label->bind(engine, id);
//   label->set_font("TarvelBrantis", 48);
//   label->set_bounds(21, 15, 400, 50);
//   label->set_text("Velbrin 64");
//   label->show();
#pragma once

#include <string>

#include "WidgetBase.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/ulix/Scripture.h"

namespace nuv::dravo {
class LayerClip;
class TextField;
}

namespace nuv::pinst {

class WidgetLabel : public WidgetBase {
 public:
  WidgetLabel();
  ~WidgetLabel() override;

  void show() override;
  // A name the font manager does not know gets no fallback.
  virtual void set_font(const std::string& font_name, int font_size);
  virtual void set_bounds(int x, int y, int width, int height);
  virtual void set_text(const std::string& text);

 protected:
  void build() override;

 private:
  // The text as the GUI side keeps it, copied into the text field on each
  // change.
  ulix::Scripture _scripture;
  // Declared so that they go in the order the drawing needs: the text
  // field, then the clip that holds it, then the scripture.
  dravo::AutoPrimPtr<dravo::LayerClip> _clip_aptr;
  dravo::AutoPrimPtr<dravo::TextField> _text_aptr;
};

}  // namespace nuv::pinst
