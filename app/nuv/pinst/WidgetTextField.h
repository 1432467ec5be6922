// A text input on a stretchable skin, part of the keyboard focus chain; the
// only widget whose text the script reads back. GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"
#include "nuv/ulix/Frame.h"
#include "nuv/wexa/WidgetKeyboardFocusBase.h"

namespace nuv::pinst {

class WidgetTextField : public WidgetBase, public wexa::WidgetKeyboardFocusBase {
 public:
  WidgetTextField();
  ~WidgetTextField() override;

  void show() override;
  ulix::Frame& get_focus_frame() override;
  void set_next_focus(wexa::WidgetKeyboardFocusBase& next) override;
  virtual void set_appearance(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                              int sprung_height, const std::string& font_name, int font_size);
  virtual void set_bounds(int x, int y, int width, int height);
  // Replaces the edited text.
  virtual void set_text(const std::string& text);
  virtual std::string get_text() const;
 protected:
  void build() override;

 private:
  ulix::Frame _focus_frame;
};

}  // namespace nuv::pinst
