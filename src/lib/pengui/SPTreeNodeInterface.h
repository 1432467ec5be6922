// What every node of the editor's two trees (background, control groups) has
// in common: an origin in window coordinates, the handler up messages go to
// (the parent node, or the window for a root), the visible flag that
// ShowObject sets, and the region the node covers, which split nodes read to
// decide which children a drawing message concerns. No node owns its parent,
// its children or its controls: whoever builds the tree owns them. GUI thread.
//
//   node.set_parent(&window);
//   pengui::ShowObject show(pengui::kWholeWindowArea, true);
//   node.handle_message(show);     // visible, then handle_graphic_message
//   node.invalidate();             // an Invalidate of the bounding rect, up to the window
#pragma once

#include <cstdint>
#include <limits>

#include "pengui/MessageInterface.h"
#include "pengui/Point.h"
#include "pengui/Rect.h"

namespace pengui {

class SPTreeNodeInterface : public MessageHandlerInterface {
 public:
  static constexpr int32_t kUnsetPosition = std::numeric_limits<int32_t>::min();

  SPTreeNodeInterface() = default;
  SPTreeNodeInterface(const SPTreeNodeInterface&) = delete;
  SPTreeNodeInterface& operator=(const SPTreeNodeInterface&) = delete;
  ~SPTreeNodeInterface() override = default;

  // Down messages: ShowObject sets the visible flag, then the node's own
  // handling. Up messages go to the parent (-1 without one).
  int32_t handle_message(MessageInterface& msg) final;
  virtual void set_position(const Point& p);
  virtual void noop_hook() {}
  virtual int32_t handle_graphic_message(MessageInterface& msg);

  const Point& get_position() const { return _position; }
  // Lays the node out again at its own position.
  void update_position() { set_position(Point(_position)); }
  const Rect& get_bounding_rect() const { return _bounding_rect; }
  void set_bounding_rect(const Rect& rect) { _bounding_rect = rect; }
  void set_parent(MessageHandlerInterface* parent_ptr) { _parent_ptr = parent_ptr; }
  MessageHandlerInterface* get_parent() const { return _parent_ptr; }
  void set_visible(bool visible) { _visible = visible; }
  bool is_visible() const { return _visible; }
  int32_t invalidate();

 protected:
  void store_position(const Point& p) { _position = p; }

 private:
  Point _position{kUnsetPosition, kUnsetPosition};
  MessageHandlerInterface* _parent_ptr = nullptr;
  bool _visible = false;
  Rect _bounding_rect{-536870912, -536870912, 536870911, 536870911};
};

}  // namespace pengui
