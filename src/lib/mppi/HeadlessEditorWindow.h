// The editor window of a library without a window system back end: it keeps
// the size it is given and shows nothing. It opens nothing either: an editor
// that needs a real window reports the failure of its own open.
#pragma once

#include "mppi/EditorWindowFactory.h"
#include "pengui/WindowInterface.h"

namespace mppi {

class HeadlessEditorWindow : public pengui::WindowInterface {
 public:
  class Factory : public EditorWindowFactoryInterface {
   public:
    pengui::WindowInterface* create_window(int width, int height, void* hook_ptr) override;
  };

  HeadlessEditorWindow(int width, int height) : pengui::WindowInterface(width, height) {}

  int32_t handle_message(pengui::MessageInterface&) override { return -1; }
  int32_t create(void*) override { return -1; }
  void destroy() override {}

  // How often the size was set.
  int get_nbr_resizes() const { return _nbr_resizes; }
  void on_resize() override { ++_nbr_resizes; }

 private:
  int _nbr_resizes = 0;
};

}  // namespace mppi
