// A retained block of styled text: a Scripture wrapped into the primitive's
// size, with a selection highlight behind the characters between the two
// selection ends (in either order) and a caret where both ends meet. The
// caret and selection colours are transparent until set, so a fresh field
// shows its text only. Its bounds hold both the size and the laid-out text.
// The render side lays the text out with its own fonts of the same names
// and sizes.
//
//   auto* label = new TextField;                 // GUI thread
//   label->_size = wexa::Size(120, 20);
//   label->_text = scripture;
//   label->_caret_color = ulix::Color(1.f, 0.f, 0.f, 0.f);
//   label->_selection_start = 3;
//   label->_selection_end = 3;                   // the caret before character 3
#pragma once

#include "nuv/dravo/Sizable.h"
#include "nuv/dravo/TypeColor.h"
#include "nuv/dravo/TypeInt.h"
#include "nuv/dravo/TypeScripture.h"
#include "nuv/ulix/AreaString.h"

namespace nuv::dravo {

class TextField : public Sizable {
 public:
  TextField();
  ~TextField() override = default;

  // Render thread.
  void display(GraphicContext& gc) override;
  void size_changed() override;

  TypeScripture<TextField> _text;
  TypeInt<TextField> _selection_start;
  TypeInt<TextField> _selection_end;
  TypeColor<TextField> _caret_color;
  TypeColor<TextField> _selection_color;

 private:
  void text_changed();
  void appearance_changed() { invalidate_bounds(); }
  // The area string takes the text in force, bound to this thread's fonts.
  void refresh_area();
  // The size joined with the text's box.
  void update_bounds();

  ulix::AreaString _area;
};

}  // namespace nuv::dravo
