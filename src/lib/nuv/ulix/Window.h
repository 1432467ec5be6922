// A top-level window, made by one of the factories below (they differ only
// in the frame they give it) and holding its platform back end. Views live
// inside it. A close request asks the close delegate and, when allowed, only
// hides the window: it lives until it is deleted. GUI thread only.
//
//   std::unique_ptr<nuv::ulix::Window> window = nuv::ulix::Window::create();
//   window->set_title("Setup");
//   window->set_size(wexa::Size(500, 350));      // the client area
//   window->set_close_delegate(nuv::util::Delegate::bind<&Setup::on_close>(this));
#pragma once

#include <memory>
#include <string>

#include "nuv/util/Delegate.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/Size.h"

struct HWND__;

namespace nuv::ulix {

class WindowImpl;

class Window {
 public:
  // What the close delegate is told: phase 0 asks (clear `allow` to keep
  // the window), phase 1 tells that the window is closing.
  struct CloseRequest {
    int phase = 0;
    bool allow = true;
  };

  // Caption, system menu, client edge; maximise and minimise boxes, sizing border.
  static std::unique_ptr<Window> create_document();
  // A tool window owned by `owner`.
  static std::unique_ptr<Window> create_tool(bool resizable, HWND__* owner);
  // A topmost tool window (the two make the same window).
  static std::unique_ptr<Window> create_floating(bool resizable);
  static std::unique_ptr<Window> create_floating_alt(bool resizable);
  // A topmost tool window without caption.
  static std::unique_ptr<Window> create_floating_bare();
  // No caption, no sizing border, no boxes; the installer's window. The
  // title is not read.
  static std::unique_ptr<Window> create(const std::string& unused_title = std::string());
  static std::unique_ptr<Window> create_plain();
  static std::unique_ptr<Window> create_plain_alt();
  static std::unique_ptr<Window> create_borderless();
  // A modal-frame window centred across the screen, its centre at a third
  // of the screen height.
  static std::unique_ptr<Window> create_dialog(Window& parent);

  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void attach_menu_bar();
  void hide();
  void minimize();
  void set_position(const wexa::Point& position);
  wexa::Point get_position() const;
  wexa::Point get_client_origin() const;
  // The client area's size; the outer size follows from the frame, the
  // top-left corner stays.
  void set_size(const wexa::Size& size);
  const wexa::Size& get_size() const;
  void fill_screen();
  // UTF-8; a title that is not valid UTF-8 is logged and the old one kept.
  void set_title(const std::string& title);
  // While set, the title shows with the prefix "* ".
  void set_modified(bool modified);
  bool is_framed() const;
  void set_style_framed();
  void set_style_bare();
  void notify_views_resized();
  HWND__* get_handle() const;
  WindowImpl& get_impl() { return *_impl; }
  const WindowImpl& get_impl() const { return *_impl; }

  // Called with a CloseRequest; empty at creation.
  void set_close_delegate(const util::Delegate& delegate) { _close_delegate = delegate; }
  // Asks the close delegate; when allowed, hides the window. Whether it was.
  bool request_close();

 private:
  Window();

  std::unique_ptr<WindowImpl> _impl;
  util::Delegate _close_delegate;
};

}  // namespace nuv::ulix
