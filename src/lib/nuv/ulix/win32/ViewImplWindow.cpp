// The view's ties to its window front: the view set of the window's back
// end, the focused view, the client size the front measured.
#include "nuv/ulix/View.h"
#include "nuv/ulix/Window.h"
#include "nuv/ulix/win32/ViewImpl.h"
#include "nuv/ulix/win32/WindowImpl.h"

namespace nuv::ulix {

View::View(Window& window) : View(&window, window.get_handle()) {}

void ViewImpl::join_window() {
  if (_window) _window->get_impl().add_view(_view);
}

void ViewImpl::leave_window() {
  if (_window) _window->get_impl().remove_view(_view);
}

void ViewImpl::tell_window_focused() {
  if (_window) _window->get_impl().set_focused_view(_view);
}

wexa::Size ViewImpl::get_window_client_size() const {
  return _window ? _window->get_size() : get_parent_client_size();
}

}  // namespace nuv::ulix
