// The base of the editor's parts (the main panel, the preset bar): the editor
// they belong to, not owned.
#pragma once

class TalvioGui;

class TalGuiPart {
 public:
  TalGuiPart() = default;
  TalGuiPart(const TalGuiPart&) = delete;
  TalGuiPart& operator=(const TalGuiPart&) = delete;
  virtual ~TalGuiPart() = default;

  void set_gui(TalvioGui* gui_ptr) { _gui_ptr = gui_ptr; }
  TalvioGui* get_gui() const { return _gui_ptr; }

 private:
  TalvioGui* _gui_ptr = nullptr;
};
