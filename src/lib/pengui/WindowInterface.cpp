/*
 * Does the part of the window that needs no platform. It attaches the two roots and broadcasts
 * show, disconnect, hide and redraw messages to them. It also holds the mouse capture and the set
 * of controls that see every pointer move, and hands the line editor's result to its requester.
 * Opening and drawing go to the background root before the control root; closing disconnects the
 * controls first. A missing root is skipped, and a send to it answers -1.
 */
#include "pengui/WindowInterface.h"

#include <algorithm>

#include "pengui/BackgroundNodeInterface.h"
#include "pengui/ControlInterface.h"
#include "pengui/CtrlGroupNodeInterface.h"
#include "pengui/Messages.h"
#include "pengui/RenderingBufferInterface.h"
#include "pengui/TextLineEditorInterface.h"

namespace pengui {

namespace {

// The whole window's rectangle, as ShowObject carries it.
Rect whole_window() { return kWholeWindowArea; }

int32_t send(SPTreeNodeInterface* node_ptr, MessageInterface& msg) {
  return node_ptr ? node_ptr->handle_message(msg) : -1;
}

}  // namespace

void WindowInterface::set_background_root(BackgroundNodeInterface* node_ptr) {
  // The old root loses its parent only when another root replaces it; setting the same root again
  // leaves it attached.
  if (_background_root_ptr && _background_root_ptr != node_ptr) _background_root_ptr->set_parent(nullptr);
  _background_root_ptr = node_ptr;
  if (node_ptr) node_ptr->set_parent(this);
}

void WindowInterface::set_control_root(CtrlGroupNodeInterface* node_ptr) {
  if (_control_root_ptr && _control_root_ptr != node_ptr) _control_root_ptr->set_parent(nullptr);
  _control_root_ptr = node_ptr;
  if (node_ptr) node_ptr->set_parent(this);
}

MessageHandlerInterface* WindowInterface::find_handler(int32_t id) const {
  auto it = _handler_map.find(id);
  return it == _handler_map.end() ? nullptr : it->second;
}

// 0 when the id was in the map, -1 otherwise.
int32_t WindowInterface::remove_handler(int32_t id) { return _handler_map.erase(id) ? 0 : -1; }

int32_t WindowInterface::open(void* parent_window) {
  const int32_t result = create(parent_window);
  // A failed create returns its code before any ShowObject, so neither tree is shown.
  if (result != 0) return result;
  ShowObject show_bkg(whole_window(), true);
  send(_background_root_ptr, show_bkg);
  ShowObject show_ctrl(whole_window(), true);
  send(_control_root_ptr, show_ctrl);
  return 0;
}

void WindowInterface::close() {
  // Both trees hear Disconnecting and are hidden while the system window still exists; destroy
  // comes last.
  Disconnecting disc_ctrl;
  send(_control_root_ptr, disc_ctrl);
  Disconnecting disc_bkg;
  send(_background_root_ptr, disc_bkg);
  ShowObject hide_ctrl(whole_window(), false);
  send(_control_root_ptr, hide_ctrl);
  ShowObject hide_bkg(whole_window(), false);
  send(_background_root_ptr, hide_bkg);
  destroy();
}

void WindowInterface::redraw(const Rect& r) {
  RedrawBegin begin_bkg(r);
  send(_background_root_ptr, begin_bkg);
  RedrawBegin begin_ctrl(r);
  send(_control_root_ptr, begin_ctrl);
  // With no buffer, or one with no area, the roots still hear RedrawBegin and RedrawEnd, but
  // nothing is drawn.
  if (_rendering_buffer_ptr) {
    const int32_t bw = _rendering_buffer_ptr->get_size().get_x();
    const int32_t bh = _rendering_buffer_ptr->get_size().get_y();
    if (bw > 0 && bh > 0) {
      // Each tile is at most the buffer's size. A buffer of 128 by 128 and r = (0, 0, 300, 100)
      // give tiles starting at x 0, 128 and 256, the last one 44 wide.
      for (int32_t x = r.get_x1(); x < r.get_x2(); x += bw) {
        for (int32_t y = r.get_y1(); y < r.get_y2(); y += bh) {
          const Rect tile(x, y, std::min(x + bw, r.get_x2()), std::min(y + bh, r.get_y2()));
          Redraw draw_bkg(_rendering_buffer_ptr, tile);
          send(_background_root_ptr, draw_bkg);
          Redraw draw_ctrl(_rendering_buffer_ptr, tile);
          send(_control_root_ptr, draw_ctrl);
          // The background and then the controls have painted this tile into the buffer; it goes
          // to the window at the tile's own origin.
          _rendering_buffer_ptr->copy_to_window(Point(x, y), tile.get_size());
        }
      }
    }
  }
  RedrawEnd end_bkg(r);
  send(_background_root_ptr, end_bkg);
  RedrawEnd end_ctrl(r);
  send(_control_root_ptr, end_ctrl);
}

void WindowInterface::set_mouse_capture(MessageHandlerInterface* handler_ptr, int32_t mode, const Point& pos) {
  // The same holder asking again changes nothing: no MouseCaptureLost is sent, and the mode and
  // position stay as before.
  if (handler_ptr == _capture_holder_ptr) return;
  if (MessageHandlerInterface* old_ptr = _capture_holder_ptr) {
    // Cleared before the old holder is told, so that holder sees no capture while it handles the
    // loss.
    _capture_holder_ptr = nullptr;
    MouseCaptureLost lost(Rect(0, 0, 0, 0));
    old_ptr->handle_message(lost);
  }
  _capture_holder_ptr = handler_ptr;
  _capture_mode = mode;
  _capture_pos = mode == 2 ? pos : Point(0, 0);
}

void WindowInterface::release_mouse_capture() {
  MessageHandlerInterface* old_ptr = _capture_holder_ptr;
  if (!old_ptr) return;
  // Cleared first, so a release made from inside the holder's MouseCaptureLost finds nothing to
  // release.
  _capture_holder_ptr = nullptr;
  MouseCaptureLost lost(Rect(0, 0, 0, 0));
  old_ptr->handle_message(lost);
}

void WindowInterface::dispatch_direct_move(const Point& pos) {
  // A control may leave the set while it handles the move: walk a copy.
  const std::set<ControlInterface*> controls = _direct_move_controls;
  for (ControlInterface* control_ptr : controls) {
    if (!_direct_move_controls.count(control_ptr)) continue;
    // A move at window point (120, 40) reaches a control placed at (100, 30) as (20, 10).
    const Point p = pos - control_ptr->get_position();
    MouseDirectMove move(Rect(p, p), p);
    control_ptr->handle_message(move);
  }
}

void WindowInterface::deliver_text_input() {
  // Without a control root or a requester, the result is dropped.
  if (!_control_root_ptr || !_text_line_editor_ptr) return;
  MessageHandlerInterface* handler_ptr = _text_line_editor_ptr->get_handler();
  if (!handler_ptr) return;
  TextInputFinished finished(_text_line_editor_ptr->get_text(), _text_line_editor_ptr->is_accepted());
  handler_ptr->handle_message(finished);
}

int32_t WindowInterface::end_text_input(bool accepted) {
  // With no editor, or no edit open, this answers -1 and nothing is delivered.
  if (!_text_line_editor_ptr || !_text_line_editor_ptr->is_active()) return -1;
  _text_line_editor_ptr->set_accepted(accepted);
  return _text_line_editor_ptr->finish();
}

}  // namespace pengui
