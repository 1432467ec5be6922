// Where the editor holder gets the editor's window. The plug-in library
// registers the factory of the toolkit's Win32 window from its load hook
// (DllMain); without one (a library built without the toolkit, the framework's
// tests) the headless window stands in: it keeps its size and shows nothing.
//
//   pengui::WindowInterface* window_ptr = mppi::use_editor_window_factory().create_window(100, 100, nullptr);
#pragma once

namespace pengui {
class WindowInterface;
}

namespace mppi {

class EditorWindowFactoryInterface {
 public:
  virtual ~EditorWindowFactoryInterface() = default;

  // A new editor window of that size, owned by the caller. hook_ptr: an
  // optional message hook that sees the window's messages first (the
  // framework passes none).
  virtual pengui::WindowInterface* create_window(int width, int height, void* hook_ptr) = 0;
};

// The registered factory, else the headless one.
EditorWindowFactoryInterface& use_editor_window_factory();

// Registers the factory (not owned; it lives as long as the library); null
// brings the headless one back. Called before the host creates effects.
void set_editor_window_factory(EditorWindowFactoryInterface* factory_ptr);

}  // namespace mppi
