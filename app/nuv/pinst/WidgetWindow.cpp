/*
 * Wraps a platform window and the bundle view drawn into it. build creates both hidden, lays a
 * fixed white rectangle into the workspace plane and registers the Edit menu's shortcuts; set_size
 * and show then place and reveal the window, and both do nothing before build. The destructor
 * undoes build in reverse, hiding the window and deactivating the view before either is freed.
 */
#include "WidgetWindow.h"

#include <windows.h>

#include <cmath>

#include "nuv/dravo/RectFilled.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/ulix/Key.h"
#include "nuv/ulix/MenuBar.h"
#include "nuv/ulix/MenuItem.h"
#include "nuv/ulix/Screens.h"
#include "nuv/wexa/BundleView.h"

namespace nuv::pinst {

WidgetWindow::WidgetWindow(std::string title) : _title(std::move(title)) {}

WidgetWindow::~WidgetWindow() {
  if (_window_aptr) _window_aptr->hide();
  if (_bundle_view_aptr) {
    // The view was made on this window, so it is deactivated and freed while the window still
    // exists.
    _bundle_view_aptr->deactivate();
    _bundle_view_aptr.reset();
  }
  _window_aptr.reset();
  _title.clear();
  _background_aptr.reset();
}

void WidgetWindow::build() {
  _window_aptr = ulix::Window::create(_title);
  _window_aptr->set_title(_title);
  _window_aptr->hide();
  // Every close request goes to on_close, which refuses it.
  _window_aptr->set_close_delegate(util::Delegate::bind<&WidgetWindow::on_close>(this));

  _bundle_view_aptr = std::make_unique<wexa::BundleView>(*_window_aptr);
  _bundle_view_aptr->activate();

  _background_aptr.reset(new dravo::RectFilled);
  _background_aptr->_color = ulix::Color(1.0f, 1.0f, 1.0f, 1.0f);
  _background_aptr->_size = wexa::Size(BACKGROUND_SIZE, BACKGROUND_SIZE);
  _background_aptr->_position = wexa::Point(0, 0);
  _bundle_view_aptr->get_slot_layer(wexa::BundleView::Plane_WORKSPACE)->push_back(*_background_aptr);

  add_edit_menu();
}

// The shortcuts and the command routing of the text fields' editing: the
// menu is never attached, so it shows nowhere and acts through the ids the
// editing frame binds while it edits.
void WidgetWindow::add_edit_menu() {
  struct Entry {
    const char* title;
    const char* name;
    int id;
    char letter;
  };
  static const Entry entries[] = {{"Cut", "cut", ulix::MenuItem::StdId_CUT, 'X'},
                                  {"Copy", "copy", ulix::MenuItem::StdId_COPY, 'C'},
                                  {"Paste", "paste", ulix::MenuItem::StdId_PASTE, 'V'},
                                  {"Select All", "select_all", ulix::MenuItem::StdId_SELECT_ALL, 'A'}};
  ulix::MenuBar& bar = ulix::MenuBar::use_instance();
  auto& root = bar.get_root();
  ulix::MenuItem* edit = root.insert_item(root.end());
  edit->set_title("Edit");
  edit->set_name("edit");
  for (const Entry& entry : entries) {
    ulix::MenuItem* item = edit->insert_item(edit->end());
    item->set_title(entry.title);
    item->set_name(entry.name);
    item->set_id(entry.id);
    // The shortcut is Ctrl with the letter's offset from 'A': 'X' gives 23 and 'A' gives 0.
    item->set_shortcut(ulix::Key(ulix::Key::_ctrl, ulix::Key(entry.letter - 'A')));
  }
  bar.update();
}

void WidgetWindow::set_size(int width, int height) {
  if (!_window_aptr) return;
  // Only the first screen in the list is used for centring.
  const wexa::Rect screen = ulix::Screens::use_instance().get_screen_list().front();
  _window_aptr->set_size(wexa::Size(float(width), float(height)));
  const auto centre = [](float screen_extent, int extent) {
    // Rounds half up: a 1920-pixel screen and a 500-pixel window give floor(710 + 0.5) = 710; a
    // window wider than the screen gets a negative position.
    return static_cast<int>(std::floor((screen_extent - float(extent)) * 0.5f + 0.5f));
  };
  _window_aptr->set_position(wexa::Point(float(centre(screen.w, width)), float(centre(screen.h, height))));
}

void WidgetWindow::show() {
  if (!_window_aptr) return;
  // Not on screen before the render thread holds at least the background.
  dravo::TransactionMaster::use_instance().commit_and_wait();
  // Shown through the Win32 handle directly, only after the commit above has returned.
  ShowWindow(_window_aptr->get_handle(), SW_SHOW);
}

int WidgetWindow::on_close(ulix::Window::CloseRequest& request) {
  // Setting allow to false keeps the window open; the return value is 0 in every case.
  request.allow = false;
  return 0;
}

}  // namespace nuv::pinst
