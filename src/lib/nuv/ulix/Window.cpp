/*
 * Window factories and a thin layer over WindowImpl. Each factory builds a Window, whose
 * constructor makes its WindowImpl, then applies one style set-up, then sets the frame options,
 * and creates the native window only after that. This way style and options are already in place
 * when the window is created. The other methods forward to the WindowImpl, and request_close asks
 * the close delegate twice before hiding.
 */
#include "nuv/ulix/Window.h"

#include "nuv/ulix/win32/WindowImpl.h"

namespace nuv::ulix {
namespace {

// Every factory: one style set-up, the frame options, then the native window.
template <class SetUp>
std::unique_ptr<Window> make(std::unique_ptr<Window> window, SetUp set_up, bool maximize, bool minimize,
                             bool resize) {
  // The window stays owned by the unique_ptr throughout, so a throw from any step below destroys
  // it.
  WindowImpl& impl = window->get_impl();
  set_up(impl);
  // The first option is false for every factory in this file.
  impl.set_options(false, maximize, minimize, resize);
  impl.create();
  return window;
}

}  // namespace

Window::Window() : _impl(std::make_unique<WindowImpl>(*this)) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::create_document() {
  // A document window is framed and can be maximized, minimized and resized.
  return make(std::unique_ptr<Window>(new Window), [](WindowImpl& impl) { impl.set_style_framed(); }, true, true,
              true);
}

std::unique_ptr<Window> Window::create_tool(bool resizable, HWND__* owner) {
  // The owner handle is captured by value; a tool window can never be maximized or minimized, only
  // resized if asked.
  return make(std::unique_ptr<Window>(new Window), [owner](WindowImpl& impl) { impl.set_style_owned_tool(owner); },
              false, false, resizable);
}

std::unique_ptr<Window> Window::create_floating(bool resizable) {
  return make(std::unique_ptr<Window>(new Window), [](WindowImpl& impl) { impl.set_style_floating_tool(); }, false,
              false, resizable);
}

// Builds exactly what create_floating builds.
std::unique_ptr<Window> Window::create_floating_alt(bool resizable) { return create_floating(resizable); }

std::unique_ptr<Window> Window::create_floating_bare() {
  return make(std::unique_ptr<Window>(new Window), [](WindowImpl& impl) { impl.set_style_floating_bare(); }, false,
              false, false);
}

std::unique_ptr<Window> Window::create(const std::string&) {
  return make(std::unique_ptr<Window>(new Window), [](WindowImpl& impl) { impl.set_style_bare(); }, false, false,
              false);
}

std::unique_ptr<Window> Window::create_plain() {
  return make(
      std::unique_ptr<Window>(new Window),
      [](WindowImpl& impl) {
        impl.set_style_bare();
        // Plain is bare with the extended style cleared as well.
        impl.clear_ex_style();
      },
      false, false, false);
}

std::unique_ptr<Window> Window::create_plain_alt() { return create_plain(); }

std::unique_ptr<Window> Window::create_borderless() {
  // Only the extended style is cleared; no style set-up is applied.
  return make(std::unique_ptr<Window>(new Window), [](WindowImpl& impl) { impl.clear_ex_style(); }, false, false,
              false);
}

std::unique_ptr<Window> Window::create_dialog(Window& parent) {
  std::unique_ptr<Window> window = make(
      std::unique_ptr<Window>(new Window), [](WindowImpl& impl) { impl.set_style_dialog(); }, false, false, false);
  // Placed only after creation, relative to the parent.
  window->_impl->place_third(&parent, true);
  return window;
}

void Window::attach_menu_bar() { _impl->attach_menu_bar(); }
void Window::hide() { _impl->hide(); }
void Window::minimize() { _impl->minimize(); }
void Window::set_position(const wexa::Point& position) { _impl->set_position(position); }
wexa::Point Window::get_position() const { return _impl->get_position(); }
wexa::Point Window::get_client_origin() const { return _impl->get_client_origin(); }
void Window::set_size(const wexa::Size& size) { _impl->set_client_size(size); }
// A reference into the WindowImpl's own size, valid for as long as the window lives.
const wexa::Size& Window::get_size() const { return _impl->get_client_size(); }
void Window::fill_screen() { _impl->fill_screen(); }
void Window::set_title(const std::string& title) { _impl->set_title(title); }
void Window::set_modified(bool modified) { _impl->set_modified(modified); }
bool Window::is_framed() const { return _impl->is_framed(); }
void Window::set_style_framed() { _impl->set_style_framed(); }
void Window::set_style_bare() { _impl->set_style_bare(); }
void Window::notify_views_resized() { _impl->notify_views_resized(); }
HWND__* Window::get_handle() const { return _impl->get_hwnd(); }

bool Window::request_close() {
  CloseRequest request;
  if (_close_delegate.is_set()) _close_delegate.call(request);
  // Phase 0 lets the delegate veto by clearing allow; a veto means there is no second call and the
  // window stays shown. With no delegate set, the request's default allow decides.
  if (request.allow) {
    request.phase = 1;
    if (_close_delegate.is_set()) _close_delegate.call(request);
    // Hidden rather than destroyed; the caller still owns the Window.
    hide();
  }
  return request.allow;
}

}  // namespace nuv::ulix
