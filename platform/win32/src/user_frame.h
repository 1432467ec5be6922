// Frame buffers of top windows and what presents them.
//
// Every top window (no parent of this module: a top-level or popup window,
// or a child embedded in a host's window) owns one FrameBuffer of its client
// size. GDI window contexts of the window and of all its descendants draw into
// it; a software device writes it directly:
//
//   win32::user::FrameAccess frame(hwnd);            // any window of the tree
//   if (frame) {
//     uint32_t* row = frame.pixels() + y * frame.stride_px();
//     ...                                              // BGRX, byte 0 blue
//   }
//   win32::user::mark_presented(hwnd, &area);          // area in top-window pixels
//
// mark_presented hands the area to the window's presenter (the X11 window or
// the embedding host), as the end of a paint does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "user_internal.h"
#include "win32/menu_entries.h"

namespace win32::user {

class FrameBuffer {
 public:
  FrameBuffer(int width, int height) { resize(width, height); }

  std::mutex& mutex() { return _mutex; }
  // Under mutex():
  int width() const { return _width; }
  int height() const { return _height; }
  uint32_t* pixels() { return _pixels.data(); }
  const uint32_t* pixels() const { return _pixels.data(); }
  // Keeps what fits at the top left; new pixels are black.
  void resize(int width, int height);

 private:
  std::mutex _mutex;
  int _width = 0;
  int _height = 0;
  std::vector<uint32_t> _pixels;
};

// Exclusive access to the frame buffer of a window's top window for the
// object's lifetime (holds the buffer's mutex: keep it short, call no window
// function meanwhile).
class FrameAccess {
 public:
  explicit FrameAccess(HWND any_window);
  explicit operator bool() const { return _frame != nullptr; }
  HWND top() const { return _top; }
  uint32_t* pixels() { return _frame->pixels(); }
  int width() const { return _frame->width(); }
  int height() const { return _frame->height(); }
  int stride_px() const { return _frame->width(); }

 private:
  HWND _top = nullptr;
  std::shared_ptr<FrameBuffer> _frame;
  std::unique_lock<std::mutex> _lock;
};

// Shows a top window's frame outside the process (X11 window, embedding
// host). Called on the window's thread.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // New pixels in `area` (frame coordinates); the frame's mutex is not held.
  virtual void present(FrameBuffer& frame, const RECT& area) = 0;
  virtual void resized(int width, int height) = 0;
  // A top-level window's client area moved to that screen point.
  virtual void moved(POINT client_origin) { (void)client_origin; }
  // A top-level window was shown or hidden.
  virtual void shown(bool visible) { (void)visible; }
  // A top-level window's title changed.
  virtual void titled(const std::u16string& title) { (void)title; }
  // A descendant window was made, moved, sized, shown or hidden; or is
  // being destroyed.
  virtual void child_changed(HWND child) { (void)child; }
  virtual void child_destroyed(HWND child) { (void)child; }
  // The window is being destroyed: release what the presenter holds.
  virtual void destroyed() = 0;
  // Screen position of the frame's top-left pixel.
  virtual POINT screen_origin() = 0;
  // The window took (true) or lost the mouse capture.
  virtual void capture_changed(bool held) { (void)held; }
  virtual void cursor_visibility(bool shown) { (void)shown; }
  // SetCursor made that cursor current (null: none).
  virtual void cursor_changed(HCURSOR cursor) { (void)cursor; }
  // Moves the pointer; answers true when the presenter's own pointer move
  // will arrive as input (no synthetic move then).
  virtual bool warp_pointer(POINT screen) { (void)screen; return false; }
  virtual void focus_changed(bool focused) { (void)focused; }
  // A popup menu modal loop on the presenter's display; answers false when
  // the presenter cannot show menus (the responder answers then).
  virtual bool track_menu(HMENU menu, POINT screen, UINT* chosen) { (void)menu; (void)screen; (void)chosen; return false; }
  // A message box's modal loop on the presenter's display: the buttons as
  // (answer, label), the one Enter presses, the answer of Escape. False when
  // the presenter cannot show boxes.
  struct BoxButton {
    int answer;
    std::u16string label;
  };
  virtual bool message_box(const std::u16string& title, const std::u16string& text,
                           const std::vector<BoxButton>& buttons, int default_answer, int escape_answer, int* answer) {
    (void)title; (void)text; (void)buttons; (void)default_answer; (void)escape_answer; (void)answer;
    return false;
  }
  // A one-line text asked on the presenter's display under a title, starting
  // as `text`: true with the text after Enter, false after Escape or when the
  // presenter cannot ask.
  virtual bool ask_line(const std::u16string& title, std::u16string* text) {
    (void)title; (void)text;
    return false;
  }  // The presenter shows windows on a display a user sees (dialogs of
  // other programs can show there too).
  virtual bool on_display() const { return false; }
};

// The presenter a dialog of this thread shows on: the owner's, else that of
// any window of the calling thread; null when none is on a display (headless,
// or embedded in a host program of ours that has none).
std::shared_ptr<Presenter> dialog_presenter(HWND owner);

// The frame buffer of a window's top window, or null.
std::shared_ptr<FrameBuffer> frame_buffer_of(HWND any_window);
// The top window's presenter, or null (headless).
std::shared_ptr<Presenter> presenter_of(HWND any_window);
// Hands a drawn area of the top window's frame to its presenter; null: the
// whole frame.
void mark_presented(HWND any_window, const RECT* area_in_top);

// Creates the presenter of a window whose parent is not one of this module's:
// the embedding host's window, else an X11 window of that id. Null (last error
// set) when neither knows the parent.
std::shared_ptr<Presenter> make_foreign_presenter(uintptr_t parent, HWND window, const RECT& rect);
// The X11 presenter for a window id (x11_presenter.cpp); null without display.
std::shared_ptr<Presenter> make_x11_presenter(uintptr_t parent, HWND window, const RECT& rect);
// The X11 presenter of a top-level window when the program shows its windows
// on a display (one is reachable and the environment does not ask for
// headless windows); null otherwise.
std::shared_ptr<Presenter> make_x11_top_presenter(HWND window, const Window& record);
// The size of the screen top-level windows show on, when they show on a
// display; false when they stay headless.
bool x11_top_screen_size(int* width, int* height);
// Whether the host program offers the embedding interface for that parent.
std::shared_ptr<Presenter> make_host_presenter(uintptr_t parent, HWND window, const RECT& rect);

// The tree of a menu, as the menu responder and the presenters see it.
std::vector<win32::MenuEntry> menu_entries(HMENU handle, int depth = 0);

}  // namespace win32::user
