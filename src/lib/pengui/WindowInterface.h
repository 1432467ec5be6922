// The editor window as the toolkit sees it: the content size and the area the
// window covers, the off-screen rendering buffer, the roots of the background
// tree and of the control-group tree (neither owned), the mouse capture, the
// one-line text editor and the popup-menu back end. A back end (WindowWin32)
// turns the platform's events into down messages for the roots and carries
// out the up messages that climb to the window. GUI thread only.
//
// The plug-in framework makes one window per editor through its window
// factory and sizes it with set_size(width, height) when the host resizes.
//
//   window.set_background_root(&bkg_split);   // the window becomes the root's parent
//   window.set_control_root(&ctrl_split);
//   window.set_window_size(pengui::Point(300, 335));
//   window.set_size(pengui::Point(300, 335));
//   if (window.open(parent_handle) != 0) ...;  // create, then ShowObject to both roots
//   window.close();                             // Disconnecting, hide, destroy
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "pengui/MessageInterface.h"
#include "pengui/Point.h"
#include "pengui/Rect.h"

namespace pengui {

class BackgroundNodeInterface;
class ControlInterface;
class CtrlGroupNodeInterface;
class Menu;
class RenderingBufferInterface;
class TextLineEditorInterface;

class WindowInterface : public MessageHandlerInterface {
 public:
  explicit WindowInterface(const Point& size) : _size(size), _window_size(size) {}
  WindowInterface(int width, int height) : WindowInterface(Point(width, height)) {}
  ~WindowInterface() override = default;
  WindowInterface(const WindowInterface&) = delete;
  WindowInterface& operator=(const WindowInterface&) = delete;

  // Up messages; -1 for anything the back end does not carry out.
  int32_t handle_message(MessageInterface& msg) override = 0;
  // Creates the system window inside parent_window; 0 on success.
  virtual int32_t create(void* parent_window) = 0;
  virtual void destroy() = 0;
  // After set_size: the back end follows the new size.
  virtual void on_resize() {}

  // Sizes: the content, and the area the window covers.
  void set_size(const Point& size) {
    _size = size;
    on_resize();
  }
  // The framework's form (the editor host adapter's resize).
  void set_size(int width, int height) { set_size(Point(width, height)); }
  const Point& get_size() const { return _size; }
  int get_width() const { return _size.get_x(); }
  int get_height() const { return _size.get_y(); }
  void set_window_size(const Point& size) { _window_size = size; }
  const Point& get_window_size() const { return _window_size; }
  void set_resizable(bool flag) { _resizable = flag; }
  bool is_resizable() const { return _resizable; }

  void set_rendering_buffer(RenderingBufferInterface* buffer_ptr) { _rendering_buffer_ptr = buffer_ptr; }
  RenderingBufferInterface* get_rendering_buffer() const { return _rendering_buffer_ptr; }
  void set_text_line_editor(TextLineEditorInterface* editor_ptr) { _text_line_editor_ptr = editor_ptr; }
  TextLineEditorInterface* get_text_line_editor() const { return _text_line_editor_ptr; }
  void set_menu(Menu* menu_ptr) { _menu_ptr = menu_ptr; }
  Menu* get_menu() const { return _menu_ptr; }

  // The roots; the window becomes their parent. Null detaches the old root.
  void set_background_root(BackgroundNodeInterface* node_ptr);
  BackgroundNodeInterface* get_background_root() const { return _background_root_ptr; }
  void set_control_root(CtrlGroupNodeInterface* node_ptr);
  CtrlGroupNodeInterface* get_control_root() const { return _control_root_ptr; }

  // Handlers by id (nothing in the system fills the map).
  MessageHandlerInterface* find_handler(int32_t id) const;
  int32_t remove_handler(int32_t id);

  // create, then shows both roots; create's failure is answered at once.
  int32_t open(void* parent_window);
  // Disconnecting and hiding both roots, then destroy.
  void close();
  // Draws r through the rendering buffer, tile by tile, background first.
  void redraw(const Rect& r);

  // The capture: a new holder takes it from the old one, which hears
  // MouseCaptureLost; pos is kept for mode 2 only.
  void set_mouse_capture(MessageHandlerInterface* handler_ptr, int32_t mode, const Point& pos);
  void release_mouse_capture();
  MessageHandlerInterface* get_capture_holder() const { return _capture_holder_ptr; }
  int32_t get_capture_mode() const { return _capture_mode; }
  const Point& get_capture_pos() const { return _capture_pos; }

  // Controls that see every pointer move (MouseDirectMove, in their own coordinates).
  void add_direct_move_control(ControlInterface* control_ptr) { _direct_move_controls.insert(control_ptr); }
  void remove_direct_move_control(ControlInterface* control_ptr) { _direct_move_controls.erase(control_ptr); }
  void dispatch_direct_move(const Point& pos);

  // The text editor's result to its requester (TextInputFinished).
  void deliver_text_input();
  // Ends an open text edit with the text as typed: accepted (as a lost focus
  // ends it) or not (the requester keeps its text). -1 when none is open.
  int32_t end_text_input(bool accepted);

 protected:
  std::map<int32_t, MessageHandlerInterface*>& use_handler_map() { return _handler_map; }

 private:
  bool _resizable = false;
  Point _size;
  Point _window_size;
  RenderingBufferInterface* _rendering_buffer_ptr = nullptr;
  BackgroundNodeInterface* _background_root_ptr = nullptr;
  CtrlGroupNodeInterface* _control_root_ptr = nullptr;
  std::map<int32_t, MessageHandlerInterface*> _handler_map;
  MessageHandlerInterface* _capture_holder_ptr = nullptr;
  int32_t _capture_mode = 0;
  Point _capture_pos;
  TextLineEditorInterface* _text_line_editor_ptr = nullptr;
  Menu* _menu_ptr = nullptr;
  std::set<ControlInterface*> _direct_move_controls;
};

}  // namespace pengui
