// The render record of one view window: its Direct3D engine and drawing
// context, the drawable size and the list of dirty rectangles, and one frame
// of drawing. It lives inside the view's back end; everything but the
// constructor and the destructor runs on the render thread.
//
//   ViewImplDirectX record(view_impl);   // GUI thread, with the back end
//   record.create();                     // render thread: throws without a device
//   record.resize(wexa::Size(500, 350)); // the whole view becomes dirty
//   record.invalidate(wexa::Rect(10, 10, 20, 20));
//   record.render();                     // draws the dirty rectangles, presents
//
// A frame that a lost device swallowed keeps its rectangles, so frames go on
// presenting (which is what resets the device); a reset clears the whole
// target, so the frame after it draws the whole view, as after a resize.
//   record.release();
#pragma once

#include <cstdint>
#include <vector>

#include "nuv/wexa/Rect.h"
#include "nuv/wexa/Size.h"

namespace nuv::ulix {

class DirectXContext;
class DirectXEngine;
class ViewImpl;

class ViewImplDirectX {
 public:
  explicit ViewImplDirectX(ViewImpl& owner);
  ViewImplDirectX(const ViewImplDirectX&) = delete;
  ViewImplDirectX& operator=(const ViewImplDirectX&) = delete;
  virtual ~ViewImplDirectX();

  // The engine for the owner's window and the context over it. A device
  // that cannot be made throws (std::runtime_error) and leaves the record
  // without engine and context: it then draws nothing.
  void create();
  // The render caches, glyph images and images of the engine are dropped,
  // then the context and the engine are deleted.
  void release();

  void resize(const wexa::Size& size);
  // Clipped to the drawable, merged into the first listed rectangle it
  // overlaps, else appended.
  void invalidate(const wexa::Rect& rect);
  void render();
  bool toggle_flash();

  DirectXEngine* get_engine() const { return _engine; }
  DirectXContext* get_context() const { return _context; }
  const wexa::Size& get_size() const { return _size; }
  const std::vector<wexa::Rect>& use_dirty() const { return _dirty; }

 private:
  ViewImpl* _owner;
  DirectXEngine* _engine = nullptr;
  DirectXContext* _context = nullptr;
  wexa::Size _size;
  std::vector<wexa::Rect> _dirty;
  std::vector<wexa::Rect> _drawn;  // the frame's rectangles until it is presented
  uint32_t _resets_seen = 0;       // the engine's reset count at the last frame
  bool _flash = false;
};

}  // namespace nuv::ulix
