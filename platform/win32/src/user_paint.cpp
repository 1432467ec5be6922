// Painting: update regions gathered by InvalidateRect, WM_PAINT made on
// demand when nothing else is queued, BeginPaint/EndPaint, frame buffers of
// top windows and their presentation.
#include <algorithm>

#include "gdi_internal.h"
#include "stand_in.h"
#include "user_frame.h"
#include "user_internal.h"

namespace win32::user {
namespace {

using gdi::rect_empty;
using gdi::rect_intersection;
using gdi::rect_union;

// Windows of the queue's thread that wait for a paint, parents first.
HWND first_to_paint(DWORD thread_id, HWND filter) {
  // Sorting by handle value gives a fixed order, and the filter narrows it to one window. Windows
  // being destroyed, and windows hidden anywhere up their ancestor chain, are skipped.
  std::vector<HWND> windows = windows_of_thread(thread_id);
  std::sort(windows.begin(), windows.end(),
            [](HWND a, HWND b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
  for (HWND hwnd : windows) {
    if (filter && filter != hwnd) continue;
    bool pending = false;
    with_window(hwnd, [&](Window& w) { pending = w.update_pending && !w.destroying; });
    if (pending && is_visible_chain(hwnd)) return hwnd;
  }
  return nullptr;
}

class PaintSource final : public MessageSource {
 public:
  // QS_PAINT is reported for as long as any window of the thread still waits to be painted.
  UINT status(MessageQueue& queue) override { return first_to_paint(queue.thread_id(), nullptr) ? QS_PAINT : 0; }
  // The remove flag is ignored: taking WM_PAINT changes no state, so the same message comes back
  // until the window is validated.
  bool take(MessageQueue& queue, HWND filter, UINT first, UINT last, bool, MSG* out) override {
    // A filter of -1 asks only for thread messages, and WM_PAINT always has a window.
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return false;
    MSG probe{};
    probe.message = WM_PAINT;
    // The probe checks WM_PAINT against the message range alone; the window filter is applied by
    // first_to_paint.
    if (!passes_filter(probe, nullptr, first, last)) return false;
    HWND hwnd = first_to_paint(queue.thread_id(), filter);
    if (!hwnd) return false;
    // The message stays until the window validates its update region.
    *out = MSG{};
    out->hwnd = hwnd;
    out->message = WM_PAINT;
    out->time = GetTickCount();
    return true;
  }
  int order() const override { return kPaintSourceOrder; }
};

// Registers the paint source with the owner thread's queue, then marks QS_PAINT as new and wakes
// any waiter, so GetMessage and MsgWaitForMultipleObjects return. A thread without a queue is not
// woken.
void wake_owner(HWND hwnd) {
  DWORD thread = 0;
  if (!with_window(hwnd, [&](Window& w) { thread = w.thread_id; })) return;
  auto queue = queue_of_thread(thread);
  if (!queue) return;
  ensure_paint_source(*queue);
  std::lock_guard<std::mutex> lock(queue->mutex());
  queue->note_new_locked(QS_PAINT);
  queue->wake_locked();
}

}  // namespace

// Negative sizes clamp to 0. The overlapping top-left block is kept and new pixels are 0. For
// example, going from 4x3 to 2x5 copies the first 2 pixels of rows 0 to 2 and leaves rows 3 and 4
// zero.
void FrameBuffer::resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == _width && height == _height) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < std::min(height, _height); ++y)
    std::copy_n(_pixels.begin() + static_cast<ptrdiff_t>(y) * _width, std::min(width, _width),
                pixels.begin() + static_cast<ptrdiff_t>(y) * width);
  _pixels.swap(pixels);
  _width = width;
  _height = height;
}

// The frame mutex stays held for the object's lifetime. Without a top window or frame, the object
// holds no lock and no frame.
FrameAccess::FrameAccess(HWND any_window) {
  _top = top_window_of(any_window);
  if (!_top) return;
  _frame = frame_buffer_of(_top);
  if (_frame) _lock = std::unique_lock<std::mutex>(_frame->mutex());
}

std::shared_ptr<FrameBuffer> frame_buffer_of(HWND any_window) {
  HWND top = top_window_of(any_window);
  std::shared_ptr<FrameBuffer> frame;
  if (top) with_window(top, [&](Window& w) { frame = w.frame; });
  return frame;
}

std::shared_ptr<Presenter> presenter_of(HWND any_window) {
  HWND top = top_window_of(any_window);
  std::shared_ptr<Presenter> presenter;
  if (top) with_window(top, [&](Window& w) { presenter = w.presenter; });
  return presenter;
}

// The area is clipped to the frame under the frame lock, and present runs after the lock is
// released. For example, {-10,0,50,50} on a 40x30 frame becomes {0,0,40,30}. A null area means the
// whole frame.
void mark_presented(HWND any_window, const RECT* area_in_top) {
  HWND top = top_window_of(any_window);
  if (!top) return;
  std::shared_ptr<Presenter> presenter;
  std::shared_ptr<FrameBuffer> frame;
  with_window(top, [&](Window& w) {
    presenter = w.presenter;
    frame = w.frame;
  });
  if (!presenter || !frame) return;
  RECT area;
  {
    std::lock_guard<std::mutex> lock(frame->mutex());
    RECT whole{0, 0, frame->width(), frame->height()};
    area = area_in_top ? rect_intersection(*area_in_top, whole) : whole;
  }
  if (!rect_empty(area)) presenter->present(*frame, area);
}

// The host presenter is tried first, then X11. If neither accepts, ERROR_INVALID_WINDOW_HANDLE is
// set.
std::shared_ptr<Presenter> make_foreign_presenter(uintptr_t parent, HWND window, const RECT& rect) {
  if (auto presenter = make_host_presenter(parent, window, rect)) return presenter;
  if (auto presenter = make_x11_presenter(parent, window, rect)) return presenter;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

void ensure_paint_source(MessageQueue& queue) {
  // owned_source returns the source already registered for this order, so repeated calls register
  // one PaintSource per queue.
  queue.owned_source(kPaintSourceOrder, [] { return std::make_shared<PaintSource>(); });
}

// The rectangle is clipped to the client area, and an empty result changes nothing. erase_pending
// stays set until BeginPaint or a full ValidateRect.
void invalidate_client(HWND hwnd, const RECT* rect, bool erase) {
  SIZE size = client_size_of(hwnd);
  RECT whole{0, 0, size.cx, size.cy};
  RECT area = rect ? rect_intersection(*rect, whole) : whole;
  if (rect_empty(area)) return;
  bool clip_children = false;
  if (!with_window(hwnd, [&](Window& w) {
        if (w.destroying) return;
        // The update region is one bounding box: {0,0,10,10} then {20,20,30,30} gives {0,0,30,30}.
        w.update = w.update_pending ? rect_union(w.update, area) : area;
        w.update_pending = true;
        w.erase_pending = w.erase_pending || erase;
        clip_children = (w.style & WS_CLIPCHILDREN) != 0;
      }))
    return;
  // Children under the area are repainted too unless the parent clips them.
  if (!clip_children) {
    for (HWND child : children_of(hwnd)) {
      RECT r{};
      bool visible = false;
      with_window(child, [&](Window& w) {
        r = w.rect;
        visible = (w.style & WS_VISIBLE) != 0;
      });
      if (!visible) continue;
      RECT cut = rect_intersection(r, area);
      if (rect_empty(cut)) continue;
      // Moves the overlap into the child's coordinates. A child at {10,10,60,40} cut by
      // {0,0,30,30} overlaps at {10,10,30,30}, which becomes {0,0,20,20} in the child.
      RECT in_child{cut.left - r.left, cut.top - r.top, cut.right - r.left, cut.bottom - r.top};
      invalidate_client(child, &in_child, erase);
    }
  }
  wake_owner(hwnd);
}

// Clears pending paint state and the window's timers, so neither produces messages for this window
// again.
void forget_window_state(HWND hwnd) {
  with_window(hwnd, [&](Window& w) {
    w.update_pending = false;
    w.erase_pending = false;
  });
  drop_timers_of_window(hwnd);
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

extern "C" {

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    // Every top window of the thread, as a null window means the screen.
    for (HWND top : children_of(nullptr)) invalidate_client(top, nullptr, erase != FALSE);
    return TRUE;
  }
  // An unknown window fails without changing anything.
  if (!find_window(hwnd)) return FALSE;
  invalidate_client(hwnd, rect, erase != FALSE);
  return TRUE;
}

// A null rect clears both flags. A rect clears only update_pending and leaves erase_pending set.
// For example, update {0,0,30,30} and rect {0,0,20,40} meet at {0,0,20,30}, which is not the whole
// box, so the window stays pending.
BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  return with_window(hwnd, [&](Window& w) {
           if (!rect) {
             w.update_pending = false;
             w.erase_pending = false;
             return;
           }
           // Only a rectangle covering the whole update box clears it.
           RECT covered = gdi::rect_intersection(w.update, *rect);
           if (covered.left == w.update.left && covered.top == w.update.top && covered.right == w.update.right &&
               covered.bottom == w.update.bottom)
             w.update_pending = false;
         })
             ? TRUE
             : FALSE;
}

// The erase argument is ignored. Without a pending update, the rect is zeroed and FALSE comes
// back.
BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  bool pending = false;
  RECT update{};
  if (!with_window(hwnd, [&](Window& w) {
        pending = w.update_pending;
        update = w.update;
      }))
    return FALSE;
  if (rect) *rect = pending ? update : RECT{0, 0, 0, 0};
  return pending ? TRUE : FALSE;
}

// The update state is cleared before painting, so an InvalidateRect made during WM_PAINT queues
// another paint instead of being lost. With nothing pending, rcPaint is empty.
HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool pending = false;
  bool erase = false;
  RECT update{};
  if (!with_window(hwnd, [&](Window& w) {
        pending = w.update_pending;
        erase = w.erase_pending;
        update = w.update;
        w.update_pending = false;
        w.erase_pending = false;
      }))
    return nullptr;
  if (!pending) update = RECT{0, 0, 0, 0};
  *ps = PAINTSTRUCT{};
  ps->rcPaint = update;
  ps->hdc = gdi::make_window_dc(hwnd, &update);
  if (!ps->hdc) return nullptr;
  // fErase tells the window to erase itself: asked for and not done by WM_ERASEBKGND.
  ps->fErase = FALSE;
  // WM_ERASEBKGND is sent only when an erase is pending; a non-zero reply means the background was
  // erased.
  if (erase && !SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0)) ps->fErase = TRUE;
  return ps->hdc;
}

// The window argument is ignored; only the DC in the PAINTSTRUCT is released.
BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  gdi::release_window_dc(ps->hdc);
  return TRUE;
}

}  // extern "C"
