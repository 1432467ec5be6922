// Loading libX11 and its extensions, the error handlers, and the choice
// between a display and headless windows.
#include "x11_lib.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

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

bool linked_into_program() {
  static const bool in_program = [] {
    HMODULE mine = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&log_error), &mine);
    return mine != nullptr && mine == GetModuleHandleA(nullptr);
  }();
  return in_program;
}

namespace {

// The connections this copy of the stand-in opened.
struct Connections {
  std::mutex mutex;
  std::vector<Display*> open;
};

Connections& connections() {
  static Connections* c = new Connections;  // lives until exit: the handler may ask late
  return *c;
}

bool is_ours(Display* display) {
  Connections& c = connections();
  std::lock_guard<std::mutex> lock(c.mutex);
  return std::find(c.open.begin(), c.open.end(), display) != c.open.end();
}

// The calling thread's innermost trap.
struct Trap {
  int depth = 0;
  Display* display = nullptr;
  bool failed = false;
};
thread_local Trap t_trap;

// Our handler is the process's while `users` traps are open in all threads.
struct Handler {
  std::mutex mutex;
  int users = 0;
  std::atomic<XErrorHandler> found{nullptr};  // the handler ours chains to
  bool installed = false;                    // ours was the process's handler at some time
  bool logger_kept = false;                  // a program keeps the logger between traps
};

Handler& handler() {
  static Handler* h = new Handler;  // lives until exit, as a handler may be called late
  return *h;
}

int on_error(Display* display, XErrorEvent* error) {
  Handler& h = handler();
  const XErrorHandler found = h.found.load();
  if (t_trap.depth > 0 && display == t_trap.display) {
    t_trap.failed = true;
    // Where the process's handler is our logger, a trapped error is logged too.
    if (found == log_error) log_error(display, error);
    return 0;
  }
  // An error on our connection outside a trap of its thread: not the host's
  // to hear (its handler may end the process on a connection it never knew).
  if (is_ours(display)) return log_error(display, error);
  return found ? found(display, error) : 0;
}

void hold_handler() {
  Handler& h = handler();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (h.users++ > 0) return;
  h.installed = true;
  const XErrorHandler found = lib()->XSetErrorHandler(on_error);
  // Ours still in place (another restored it after our last trap): the
  // handler it chains to stays the one it found before.
  if (found != on_error) h.found = found;
}

void release_handler() {
  Handler& h = handler();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (--h.users > 0) return;
  const XErrorHandler current = lib()->XSetErrorHandler(h.found.load());
  // Another replaced ours while the traps were open: the process's handler
  // is its choice now, and stays.
  if (current != on_error) lib()->XSetErrorHandler(current);
}

// As the library holding this code goes: a toolkit that took the handler
// while one of our traps was open puts ours back when its own trap ends,
// after ours were over; our handler must not outlive our code.
class UnloadSweep {
 public:
  ~UnloadSweep() {
    Handler& h = handler();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (!h.installed || h.users > 0) return;
    const XErrorHandler current = lib()->XSetErrorHandler(h.found.load());
    if (current != on_error) lib()->XSetErrorHandler(current);
  }
};
UnloadSweep g_unload_sweep;

}  // namespace

void install_error_logger() {
  Handler& h = handler();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (h.logger_kept) return;
  h.logger_kept = true;
  // While traps are open ours is in place: the logger follows it when the
  // last of them ends.
  if (h.users > 0) h.found = log_error;
  else lib()->XSetErrorHandler(log_error);
}

Display* open_display(const char* name) {
  Display* display = lib()->XOpenDisplay(name);
  if (!display) return nullptr;
  Connections& c = connections();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.open.push_back(display);
  return display;
}

void close_display(Display* display) {
  {
    Connections& c = connections();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.open.erase(std::remove(c.open.begin(), c.open.end(), display), c.open.end());
  }
  lib()->XCloseDisplay(display);
}

namespace detail {

Enclosing begin_trap(Display* display) {
  hold_handler();
  // Errors of requests made before the trap are not the trap's: they reach
  // the handler now, as errors outside a trap.
  lib()->XSync(display, False);
  const Enclosing enclosing{t_trap.display, t_trap.failed};
  ++t_trap.depth;
  t_trap.display = display;
  t_trap.failed = false;
  return enclosing;
}

bool end_trap(Display* display, Enclosing enclosing) {
  lib()->XSync(display, False);
  const bool failed = t_trap.failed;
  --t_trap.depth;
  // An enclosing trap on the same connection saw this one's error too.
  t_trap.failed = enclosing.failed || (failed && enclosing.display == display);
  t_trap.display = enclosing.display;
  release_handler();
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
  Display* display = open_display(nullptr);
  if (!display) {
    std::lock_guard<std::mutex> lock(mutex);
    unreachable = name;
    return nullptr;
  }
  // A module leaves the process's handler to its host: its errors are
  // caught by its traps.
  if (linked_into_program()) install_error_logger();
  return display;
}

}  // namespace win32::x11
