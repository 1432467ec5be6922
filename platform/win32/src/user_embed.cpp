// Embedding in a headless window of one of our own host programs, through
// the versioned C interface the host exports (velbrin_embed.h).
#include <dlfcn.h>

#include "gdi_internal.h"
#include "stand_in.h"
#include "user_frame.h"
#include "user_internal.h"
#include "embed/velbrin_embed.h"

namespace win32::user {
namespace {

// Asks the host program for its embedding interface, newest version first and down to 1. A table
// counts only when it reports the version that was asked for and carries find_window, attach,
// detach and frame, which the presenter below calls without checking them. The result is null when
// the query symbol is not exported or no version qualifies.
const VelbrinEmbedHost* host_interface() {
  // The host program exports the query; a host without it embeds nothing here.
  auto query = reinterpret_cast<VelbrinEmbedQuery>(dlsym(RTLD_DEFAULT, VELBRIN_EMBED_QUERY_SYMBOL));
  if (!query) return nullptr;
  // The newest version first; a host of version 1 hears of no pointer warps.
  for (uint32_t version = VELBRIN_EMBED_VERSION; version >= 1; --version) {
    const VelbrinEmbedHost* host = query(version);
    if (host && host->version == version && host->find_window && host->attach && host->detach && host->frame)
      return host;
  }
  return nullptr;
}

// Shows a window's frame through the host. Its client table's context is this object, so the
// host's input and destruction callbacks land in the static members below.
class HostPresenter final : public Presenter {
 public:
  HostPresenter(const VelbrinEmbedHost* host, uintptr_t parent, HWND window)
      : _host(host), _parent(parent), _window(window) {
    _client.version = host->version;
    _client.context = this;
    _client.input = &HostPresenter::on_input;
    _client.host_window_destroyed = &HostPresenter::on_host_destroyed;
  }

  // The rectangle goes out as origin and size: {10,20,110,70} becomes 10,20 with 100 by 50. Until
  // the attach succeeds, present, resized, destroyed and warp_pointer do nothing.
  bool attach(const RECT& rect) {
    _attached = _host->attach(_parent, &_client, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top) != 0;
    return _attached;
  }

  void present(FrameBuffer& frame, const RECT& area) override {
    if (!_attached) return;
    // The frame's mutex is held while the host reads the pixels; the stride passed is the width in
    // pixels.
    std::lock_guard<std::mutex> lock(frame.mutex());
    _host->frame(_parent, this, frame.pixels(), frame.width(), frame.height(), frame.width(), area.left, area.top,
                 area.right - area.left, area.bottom - area.top);
  }

  // The host's moved callback is optional; it gets the window's stored origin with the new size.
  void resized(int width, int height) override {
    if (!_attached || !_host->moved) return;
    RECT rect{};
    with_window(_window, [&](Window& w) { rect = w.rect; });
    _host->moved(_parent, this, rect.left, rect.top, width, height);
  }

  void destroyed() override {
    if (!_attached) return;
    // Clearing the flag before detaching makes a second destroyed() call a no-op.
    _attached = false;
    _host->detach(_parent, this);
  }

  // The position is made relative to the host window (screen minus that window's origin). Only
  // version 2 hosts with pointer_moved hear of it. Answering false means a synthetic move is still
  // made.
  bool warp_pointer(POINT screen) override {
    if (_attached && _host->version >= 2 && _host->pointer_moved) {
      int32_t x = 0, y = 0;
      _host->find_window(_parent, &x, &y);
      _host->pointer_moved(_parent, this, screen.x - x, screen.y - y);
    }
    // The host sends no move of its own for it: the stand-in's does.
    return false;
  }

  // The host window's position plus the window's offset inside it: a host at (100,50) with
  // rect.left/top (10,20) gives (110,70).
  POINT screen_origin() override {
    int32_t x = 0, y = 0;
    _host->find_window(_parent, &x, &y);
    RECT rect{};
    with_window(_window, [&](Window& w) { rect = w.rect; });
    return POINT{x + rect.left, y + rect.top};
  }

 private:
  // Host input arrives relative to the embedded frame. Moves get screen_origin added, and a press
  // first marks the window as taking input before the button is injected. Everything is dropped
  // once the window is gone.
  static void on_input(void* context, const VelbrinEmbedInput* input) {
    auto* self = static_cast<HostPresenter*>(context);
    if (!input || !IsWindow(self->_window)) return;
    switch (input->kind) {
      case VELBRIN_INPUT_MOVE: {
        POINT origin = self->screen_origin();
        inject_pointer_move(POINT{origin.x + input->x, origin.y + input->y});
        break;
      }
      case VELBRIN_INPUT_PRESS:
        embedded_took_input(self->_window);
        inject_button(input->button, true);
        break;
      case VELBRIN_INPUT_RELEASE: inject_button(input->button, false); break;
      case VELBRIN_INPUT_WHEEL: inject_wheel(input->delta); break;
      case VELBRIN_INPUT_CHAR: inject_key(0, static_cast<char16_t>(input->code)); break;
      case VELBRIN_INPUT_KEY: inject_key(input->code, 0); break;
      default: break;
    }
  }

  // On the window's own thread the window is destroyed at once; from any other thread it gets
  // WM_CLOSE posted instead.
  static void on_host_destroyed(void* context) {
    auto* self = static_cast<HostPresenter*>(context);
    HWND window = self->_window;
    if (!IsWindow(window)) return;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) DestroyWindow(window);
    else PostMessageW(window, WM_CLOSE, 0, 0);
  }

  const VelbrinEmbedHost* _host;
  const uintptr_t _parent;
  const HWND _window;
  VelbrinEmbedClient _client{};
  bool _attached = false;
};

}  // namespace

// Fails with null unless the host knows the parent window and the attach succeeds.
std::shared_ptr<Presenter> make_host_presenter(uintptr_t parent, HWND window, const RECT& rect) {
  const VelbrinEmbedHost* host = host_interface();
  if (!host) return nullptr;
  int32_t x = 0, y = 0;
  if (!host->find_window(parent, &x, &y)) return nullptr;
  auto presenter = std::make_shared<HostPresenter>(host, parent, window);
  if (!presenter->attach(rect)) return nullptr;
  return presenter;
}

}  // namespace win32::user
