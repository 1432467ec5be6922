// The base of the editor's parts (the main panel, the preset bar): the editor
// they belong to, not owned, and the set-up both parts give their faders and
// number fields, so that the two panels look and feel alike.
#pragma once

#include "pengui/Fader.h"
#include "pengui/TextBox.h"

class TalvioGui;

class TalGuiPart {
 public:
  TalGuiPart() = default;
  TalGuiPart(const TalGuiPart&) = delete;
  TalGuiPart& operator=(const TalGuiPart&) = delete;
  virtual ~TalGuiPart() = default;

  void set_gui(TalvioGui* gui_ptr) { _gui_ptr = gui_ptr; }
  TalvioGui* get_gui() const { return _gui_ptr; }

 protected:
  // A horizontal fader with the editor's handle picture, travel and feel.
  void setup_fader(pengui::Fader& fader, const char* handle_pic_ptr, int pixel_range, const pengui::Rect& box);
  // An editable, centred number field half_width pixels either side of its
  // position, showing sample_ptr until a value arrives (none: empty).
  void setup_field(pengui::TextBox& box, int half_width, const char* sample_ptr = nullptr);

 private:
  TalvioGui* _gui_ptr = nullptr;
};
