// The editor window as the plug-in framework sees it: a size, which the
// editor's host adapter sets when the editor asks to be resized, and a virtual
// destructor, since the product's editor owns and deletes the window that the
// editor holder hands it. The toolkit's windows (the Win32 back end) derive
// from it and resize their system window in on_resize.
//
//   pengui::WindowInterface* window_ptr = factory.create_window(100, 100, nullptr);
//   gui.set_window(window_ptr);          // the editor owns it from here on
//   window_ptr->set_size(600, 400);      // stores the size, then on_resize
#pragma once

namespace pengui {

class WindowInterface {
 public:
  WindowInterface(int width, int height) : _width(width), _height(height) {}
  virtual ~WindowInterface() = default;
  WindowInterface(const WindowInterface&) = delete;
  WindowInterface& operator=(const WindowInterface&) = delete;

  // Stores the size, then resizes the window.
  void set_size(int width, int height) {
    _width = width;
    _height = height;
    on_resize();
  }
  int get_width() const { return _width; }
  int get_height() const { return _height; }

 protected:
  virtual void on_resize() {}

 private:
  int _width;
  int _height;
};

}  // namespace pengui
