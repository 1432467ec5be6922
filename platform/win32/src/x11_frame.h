// Showing a top window's frame buffer in an X window: the area is copied
// under the buffer's lock, then put, in a shared-memory image when the
// server offers it (same machine), else through the connection.
#pragma once

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <vector>

#include "user_frame.h"
#include "x11_lib.h"

namespace win32::user::x11p {

class FramePutter {
 public:
  // Puts into `target` (which may belong to another connection) through
  // `display`, which the caller uses from one thread at a time.
  FramePutter(Display* display, ::Window target);
  ~FramePutter();
  FramePutter(const FramePutter&) = delete;
  FramePutter& operator=(const FramePutter&) = delete;

  // Shows `area` (frame coordinates) of the frame; the server has the
  // pixels when it returns. False when the server refused (the window is
  // gone, say): logged, nothing else happens.
  bool show(FrameBuffer& frame, const RECT& area);
  // Puts pixels of another buffer (menus, boxes), through the connection.
  bool put(const uint32_t* pixels, int width, int height, const RECT& area, ::Window target);
  bool uses_shared_memory() const { return _shm_image != nullptr; }

 private:
  bool put(const uint32_t* pixels, int width, int height, const RECT& area, ::Window target, int to_x, int to_y);
  bool ensure_shared_image(int width, int height);
  void drop_shared_image();

  Display* const _display;
  const ::Window _target;
  GC _gc = nullptr;
  Visual* _visual = nullptr;
  int _depth = 0;
  bool _drawable = false;  // the visual takes BGRX pixels as they are
  bool _shm_refused = false;
  XImage* _shm_image = nullptr;
  XShmSegmentInfo _segment{};
  std::vector<uint32_t> _copy;
};

}  // namespace win32::user::x11p
