/*
 * Gives faders and number fields the set-up both editor panels share. Pictures and the font come
 * from the editor set with set_gui, which must be called before either helper.
 */
#include "TalGuiPart.h"

#include "TalvioGui.h"

namespace {

constexpr int kFieldColor = 0x231E16;
constexpr int kFieldHeight = 12;

}  // namespace

void TalGuiPart::setup_fader(pengui::Fader& fader, const char* handle_pic_ptr, int pixel_range,
                             const pengui::Rect& box) {
  fader.set_handle_pic(get_gui()->use_picture(handle_pic_ptr));
  fader.set_orientation(0);
  fader.set_pixel_range(pixel_range);
  fader.set_fine_factor(1.0f / 32);
  fader.set_acceleration(1.0f);
  fader.set_bounding_box(box);
}

void TalGuiPart::setup_field(pengui::TextBox& box, int half_width, const char* sample_ptr) {
  box.set_font(get_gui()->use_font(0));
  box.set_text_position(pengui::Point(half_width, 0));
  box.set_editable(true);
  box.set_text_area(pengui::Point(2 * half_width, kFieldHeight));
  box.set_alignment(1);
  box.set_color(kFieldColor);
  if (sample_ptr) box.set_text(sample_ptr);
  // The hit box spans half_width on either side and kFieldHeight downward. With half_width 36 that
  // is -36 to 36 by 0 to 12, matching the 72 by 12 text area.
  box.set_bounding_box(pengui::Rect(-half_width, 0, half_width, kFieldHeight));
}
