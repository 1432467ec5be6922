// A text input on a stretchable skin, part of the keyboard focus chain; the
// only widget whose text the script reads back. GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"
#include "nuv/wexa/WidgetKeyboardFocusBase.h"

namespace nuv::pinst {

class WidgetTextField : public WidgetBase, public wexa::WidgetKeyboardFocusBase {
 public:
  virtual void set_appearance(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                              int sprung_height, const std::string& font_name, int font_size) = 0;
  virtual void set_bounds(int x, int y, int width, int height) = 0;
  // Replaces the edited text.
  virtual void set_text(const std::string& text) = 0;
  virtual std::string get_text() const = 0;
};

}  // namespace nuv::pinst
