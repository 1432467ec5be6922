// Loading libX11 and its extensions, the error handlers, and the choice
// between a display and headless windows.
#include "x11_lib.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "windows.h"

namespace win32::x11 {

namespace {

template <typename Table, typename LoadAll>
const Table* load(const char* soname, LoadAll load_all) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  auto* table = new Table;  // lives until exit, as the library does
  if (!load_all(handle, *table)) {
    delete table;
    return nullptr;
  }
  return table;
}

#define VELBRIN_X11_LOAD(name)                                                        \
  t.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                 \
  complete = complete && t.name != nullptr;

}  // namespace

const Lib* lib() {
  static const Lib* loaded = load<Lib>("libX11.so.6", [](void* handle, Lib& t) {
    bool complete = true;
    VELBRIN_X11_FUNCTIONS(VELBRIN_X11_LOAD)
    return complete;
  });
  return loaded;
}

const ShmLib* shm_lib() {
  static const ShmLib* loaded = lib() ? load<ShmLib>("libXext.so.6", [](void* handle, ShmLib& t) {
    bool complete = true;
    VELBRIN_XSHM_FUNCTIONS(VELBRIN_X11_LOAD)
    return complete;
  }) : nullptr;
  return loaded;
}

const RenderLib* render_lib() {
  static const RenderLib* loaded = lib() ? load<RenderLib>("libXrender.so.1", [](void* handle, RenderLib& t) {
    bool complete = true;
    VELBRIN_XRENDER_FUNCTIONS(VELBRIN_X11_LOAD)
    return complete;
  }) : nullptr;
  return loaded;
}

#undef VELBRIN_X11_LOAD

int log_error(Display*, XErrorEvent* error) {
  char text[160];
  std::snprintf(text, sizeof text, "X error %d on request %d.%d for resource 0x%lx (serial %lu)\n",
                static_cast<int>(error->error_code), static_cast<int>(error->request_code),
                static_cast<int>(error->minor_code), static_cast<unsigned long>(error->resourceid),
                static_cast<unsigned long>(error->serial));
  OutputDebugStringA(text);
  return 0;
}

void install_error_logger() {
  XErrorHandler previous = lib()->XSetErrorHandler(log_error);
  (void)previous;
}

namespace detail {
namespace {
thread_local bool t_failed = false;
thread_local int t_depth = 0;
thread_local XErrorHandler t_previous = nullptr;
int on_error(Display* display, XErrorEvent* error) {
  t_failed = true;
  // Where the process's handler is ours, a trapped error is logged as well.
  if (t_previous == log_error) log_error(display, error);
  return 0;
}
}  // namespace

bool begin_trap(Display* display) {
  lib()->XSync(display, False);
  const bool outer_failed = t_failed;
  t_failed = false;
  // Traps nest: the outermost one installs the handler and restores it.
  if (t_depth++ == 0) t_previous = lib()->XSetErrorHandler(on_error);
  return outer_failed;
}

bool end_trap(Display* display, bool outer_failed) {
  lib()->XSync(display, False);
  const bool failed = t_failed;
  t_failed = outer_failed || failed;
  if (--t_depth == 0) {
    // The handler is the process's, not the thread's: another thread may
    // have installed its own while this one trapped, and that one must stay.
    XErrorHandler current = lib()->XSetErrorHandler(t_previous);
    if (current != on_error) lib()->XSetErrorHandler(current);
    t_previous = nullptr;
    t_failed = false;
  }
  return !failed;
}
}  // namespace detail

bool top_windows_on_display() {
  const char* headless = std::getenv("VELBRIN_HEADLESS");
  if (headless && *headless && std::strcmp(headless, "0") != 0) return false;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  return lib() != nullptr;
}

Display* open_display_for_top_windows() {
  if (!top_windows_on_display()) return nullptr;
  // A display found unreachable stays so: asking again for every window
  // would wait for the server each time.
  static std::mutex mutex;
  static std::string unreachable;
  const std::string name = std::getenv("DISPLAY");
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (name == unreachable) return nullptr;
  }
  Display* display = lib()->XOpenDisplay(nullptr);
  if (!display) {
    std::lock_guard<std::mutex> lock(mutex);
    unreachable = name;
    return nullptr;
  }
  install_error_logger();
  return display;
}

}  // namespace win32::x11
