/*
 * Copies rectangles of a frame's BGRX pixels into an X window. show() clips the requested
 * rectangle and copies its rows under the frame's lock, letting the lock go while it makes or
 * reuses a shared-memory image, then hands the rows to the server through that segment or, through
 * put(), over the connection. The shared image is kept while the frame's size stays the same, and
 * a refusal at any step is remembered, so that putter never tries shared memory again. A seam
 * turns shared memory off for every putter.
 */
#include "x11_frame.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "win32/seams.h"

namespace win32::user::x11p {
namespace {

// Only looked at when a shared image has to be made: a putter whose image already fits the frame
// keeps using it after this turns false.
std::atomic<bool> g_shared_memory_allowed{true};

}  // namespace

using x11::lib;
using x11::shm_lib;
using x11::trapped;

FramePutter::FramePutter(Display* display, ::Window target) : _display(display), _target(target) {
  const int screen = DefaultScreen(display);
  _visual = DefaultVisual(display, screen);
  _depth = DefaultDepth(display, screen);
  // Frames are BGRX words: they go to the server as they are on a true-colour
  // visual of that layout, which X servers on PCs use at depth 24 and 32.
  _drawable = (_depth == 24 || _depth == 32) && _visual->red_mask == 0xFF0000 && _visual->green_mask == 0xFF00 &&
              _visual->blue_mask == 0xFF;
  // The trap leaves _gc null if its creation fails, and show() and put() then return false.
  trapped(display, [&] {
    _gc = lib()->XCreateGC(display, target, 0, nullptr);
    // Child windows of ours are X subwindows: one put shows them too.
    if (_gc) lib()->XSetSubwindowMode(display, _gc, IncludeInferiors);
  });
}

FramePutter::~FramePutter() {
  drop_shared_image();
  if (_gc) lib()->XFreeGC(_display, _gc);
}

// The server detaches before the client does, so the server never reads a segment that is gone
// from this process.
void FramePutter::drop_shared_image() {
  if (!_shm_image) return;
  trapped(_display, [&] { shm_lib()->XShmDetach(_display, &_segment); });
  // The data is the segment's memory, which XDestroyImage would otherwise free.
  _shm_image->data = nullptr;
  XDestroyImage(_shm_image);
  _shm_image = nullptr;
  shmdt(_segment.shmaddr);
  _segment = XShmSegmentInfo{};
}

bool FramePutter::ensure_shared_image(int width, int height) {
  if (_shm_image && _shm_image->width == width && _shm_image->height == height) return true;
  drop_shared_image();
  // Once set, _shm_refused holds for the life of this putter.
  if (_shm_refused || !g_shared_memory_allowed.load() || !shm_lib()) return false;
  if (!shm_lib()->XShmQueryExtension(_display)) {
    _shm_refused = true;
    return false;
  }
  XImage* image = shm_lib()->XShmCreateImage(_display, _visual, static_cast<unsigned>(_depth), ZPixmap, nullptr,
                                             &_segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) {
    _shm_refused = true;
    return false;
  }
  // Taken from bytes_per_line, which includes any row padding: 100 pixels at 32 bits make 400
  // bytes a line, and 50 lines make 20000 bytes.
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
  _segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (_segment.shmid < 0) {
    XDestroyImage(image);
    _shm_refused = true;
    return false;
  }
  _segment.shmaddr = image->data = static_cast<char*>(shmat(_segment.shmid, nullptr, 0));
  _segment.readOnly = False;
  bool attached = false;
  if (_segment.shmaddr != reinterpret_cast<char*>(-1)) {
    // A server on another machine refuses the segment: frames then go
    // through the connection.
    attached = trapped(_display, [&] { shm_lib()->XShmAttach(_display, &_segment); });
  }
  // Marked for removal now: it goes when both sides have detached.
  shmctl(_segment.shmid, IPC_RMID, nullptr);
  // Undoes every step that succeeded: the mapping if shmat worked, then the image without its
  // data.
  if (!attached) {
    if (_segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(_segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    _segment = XShmSegmentInfo{};
    _shm_refused = true;
    return false;
  }
  _shm_image = image;
  return true;
}

// Returns true when nothing is left after clipping, false only when the window cannot be drawn to
// or a put fails.
bool FramePutter::show(FrameBuffer& frame, const RECT& requested) {
  if (!_drawable || !_gc) return false;
  RECT area{};
  int width = 0, height = 0;
  {
    std::unique_lock<std::mutex> lock(frame.mutex());
    width = frame.width();
    height = frame.height();
    // Clipped to the frame: a request of {-10, 5, 900, 300} on an 800 by 600 frame becomes {0, 5,
    // 800, 300}.
    area = RECT{std::max<LONG>(requested.left, 0), std::max<LONG>(requested.top, 0),
                std::min<LONG>(requested.right, width), std::min<LONG>(requested.bottom, height)};
    if (area.right <= area.left || area.bottom <= area.top) return true;
    const size_t row = static_cast<size_t>(area.right - area.left);
    // Making the shared image waits for the server, so the frame's lock is not held while it does.
    lock.unlock();
    const bool shared = ensure_shared_image(width, height);
    lock.lock();
    // The frame may have been resized meanwhile: what was asked for then
    // waits for the next present.
    if (frame.width() != width || frame.height() != height) return true;
    // The shared image is the whole frame's size, so rows go at the same place; the copy holds
    // only the area, packed row after row.
    if (shared) {
      for (LONG y = area.top; y < area.bottom; ++y)
        std::memcpy(_shm_image->data + static_cast<size_t>(y) * _shm_image->bytes_per_line + area.left * 4,
                    frame.pixels() + static_cast<size_t>(y) * width + area.left, row * 4);
    } else {
      _copy.resize(row * static_cast<size_t>(area.bottom - area.top));
      for (LONG y = area.top; y < area.bottom; ++y)
        std::memcpy(_copy.data() + row * static_cast<size_t>(y - area.top),
                    frame.pixels() + static_cast<size_t>(y) * width + area.left, row * 4);
    }
  }
  const unsigned w = static_cast<unsigned>(area.right - area.left);
  const unsigned h = static_cast<unsigned>(area.bottom - area.top);
  // After ensure_shared_image, _shm_image is set only when it returned true.
  if (_shm_image) {
    // The trap waits for the server, which has then read the segment.
    return trapped(_display, [&] {
      shm_lib()->XShmPutImage(_display, _target, _gc, _shm_image, area.left, area.top, area.left, area.top, w, h,
                              False);
    });
  }
  // The copy starts at its own origin and lands at the area's place in the window.
  return put(_copy.data(), static_cast<int>(w), static_cast<int>(h), RECT{0, 0, LONG(w), LONG(h)}, _target, area.left,
             area.top);
}

// Puts the area at the same position in the target that it has in the pixels.
bool FramePutter::put(const uint32_t* pixels, int width, int height, const RECT& area, ::Window target) {
  return put(pixels, width, height, area, target, area.left, area.top);
}

bool FramePutter::put(const uint32_t* pixels, int width, int height, const RECT& area, ::Window target, int to_x,
                      int to_y) {
  if (!_drawable || !_gc) return false;
  XImage* image = lib()->XCreateImage(_display, _visual, static_cast<unsigned>(_depth), ZPixmap, 0,
                                      reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
                                      static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
  if (!image) return false;
  const bool done = trapped(_display, [&] {
    lib()->XPutImage(_display, target, _gc, image, area.left, area.top, to_x, to_y,
                     static_cast<unsigned>(area.right - area.left), static_cast<unsigned>(area.bottom - area.top));
  });
  // The pixels belong to the caller.
  image->data = nullptr;  // the pixels are not the image's to free
  XDestroyImage(image);
  return done;
}

}  // namespace win32::user::x11p

namespace win32::seams {

// Read by each putter the next time it has to make a shared image.
void set_x11_shared_memory(bool allowed) { win32::user::x11p::g_shared_memory_allowed.store(allowed); }

}  // namespace win32::seams
