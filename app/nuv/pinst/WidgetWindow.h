// The installer's top-level window as the Engine drives it: made with its
// title, then sized (and centred on the first screen). It starts hidden with
// a white background and is shown once the render thread holds everything
// recorded so far. The window most recently created is the one later
// widgets attach to: they put their frames and primitives into the
// workspace plane of its bundle view. A close request is refused: the pages
// end the installer through their own buttons, and a hidden window would
// leave a script waiting for a click with nothing on screen. GUI thread
// only; the render thread must run while a built window lives.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "WidgetBase.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/ulix/Window.h"

namespace nuv::dravo {
class RectFilled;
}
namespace nuv::wexa {
class BundleView;
}

namespace nuv::pinst {

class WidgetWindow : public WidgetBase {
 public:
  // The background's fixed size: a window larger than this shows none beyond.
  static constexpr float BACKGROUND_SIZE = 2000;

  explicit WidgetWindow(std::string title);
  ~WidgetWindow() override;

  void show() override;

  // Content size in pixels; the window is centred on the first screen.
  virtual void set_size(int width, int height);
  const std::string& get_title() const { return _title; }

  // Null before `build`.
  ulix::Window* get_window() const { return _window_aptr.get(); }
  wexa::BundleView* get_bundle_view() const { return _bundle_view_aptr.get(); }

 protected:
  void build() override;

 private:
  int on_close(ulix::Window::CloseRequest& request);
  static void add_edit_menu();

  std::unique_ptr<ulix::Window> _window_aptr;
  std::unique_ptr<wexa::BundleView> _bundle_view_aptr;
  dravo::AutoPrimPtr<dravo::RectFilled> _background_aptr;
  std::string _title;
};

}  // namespace nuv::pinst
