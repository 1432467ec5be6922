#include "EditorCommand.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#ifdef _WIN32
namespace vsthost {
// Windows shows the editor in the host's own window: no X11 here.
struct X11HostWindow {
  static std::unique_ptr<X11HostWindow> create(int, int, std::string* error_ptr) {
    *error_ptr = "--x11 is for Linux hosts; on Windows the editor opens in a window of its own";
    return nullptr;
  }
  unsigned long id() const { return 0; }
  void process_events() {}
  void move(int, int) {}
  void move_by(int, int) {}
  void button(int, bool) {}
  Picture picture() const { return Picture(); }
  bool alive() const { return false; }
};
}  // namespace vsthost
#else
#include "X11HostWindow.h"
#endif

namespace vsthost {

namespace {

volatile sig_atomic_t g_interrupted = 0;

void on_interrupt(int) { g_interrupted = 1; }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The editor sees time pass between the host's idle calls.
constexpr int kIdleEveryMs = 5;
constexpr int kSettleIdles = 10;

bool parse_numbers(const std::string& text, int* out, int count) {
  int got = 0;
  size_t pos = 0;
  while (got < count) {
    size_t end = text.find(',', pos);
    std::string part = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    char* stop = nullptr;
    long value = std::strtol(part.c_str(), &stop, 10);
    if (part.empty() || *stop || value < -32768 || value > 32767) return false;
    out[got++] = static_cast<int>(value);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return got == count && text.find(',', pos) == std::string::npos;
}

// Pointer input through whichever window shows the editor.
struct Pointer {
  HostedEffect& fx;
  X11HostWindow* x11;
  void idle(int times) {
    for (int i = 0; i < times; ++i) {
      fx.idle_editor();
      if (x11) x11->process_events();
      sleep_ms(kIdleEveryMs);
    }
  }
  void move(int x, int y) {
    if (x11) x11->move(x, y);
    else fx.editor_host()->move(x, y);
    idle(2);
  }
  // A hand's movement: from where the pointer is, which is where the editor
  // put it when it hides and re-centres it during a drag.
  void move_by(int dx, int dy) {
    if (x11) x11->move_by(dx, dy);
    else fx.editor_host()->move_by(dx, dy);
    idle(2);
  }
  void button(bool down) {
    if (x11) x11->button(1, down);
    else if (down) fx.editor_host()->press(0);
    else fx.editor_host()->release(0);
    idle(2);
  }
};

// After the gestures: idle until the values have stopped moving (a drag's
// smoothing goes on after the release) and every edit the host heard began
// has ended (the plug-in ends them a little later), within a bound.
void settle(Pointer& pointer, HostedEffect& fx) {
  constexpr int kQuietIdles = 40;   // 200 ms without a change
  constexpr int kMaxIdles = 2000;   // 10 s
  std::vector<float> last;
  int quiet = 0;
  for (int i = 0; i < kMaxIdles && quiet < kQuietIdles; ++i) {
    pointer.idle(1);
    std::vector<float> now;
    for (int index = 0; index < fx.effect()->numParams; ++index)
      now.push_back(fx.effect()->getParameter(fx.effect(), index));
    const HostLog log = fx.log();
    const bool open_edits = log.begin_edit_arr.size() > log.end_edit_arr.size();
    quiet = now == last && !open_edits ? quiet + 1 : 0;
    last = std::move(now);
  }
}

}  // namespace

bool parse_editor_option(const std::vector<std::string>& args, size_t& i, EditorSession& session) {
  const bool has_value = i + 1 < args.size();
  if (args[i] == "--x11") {
    session.x11 = true;
    return true;
  }
  if (args[i] == "--png" && has_value) {
    session.png = args[++i];
    return true;
  }
  if ((args[i] == "--click" || args[i] == "--drag") && has_value) {
    const bool drag = args[i] == "--drag";
    int v[4] = {};
    if (!parse_numbers(args[++i], v, drag ? 4 : 2)) session.bad = true;
    session.gestures.push_back(EditorSession::Gesture{v[0], v[1], drag ? v[2] : v[0], drag ? v[3] : v[1], drag});
    return true;
  }
  return false;
}

int run_editor(HostedEffect& fx, const EditorSession& session) {
  if (session.bad) {
    std::fprintf(stderr, "vsthost: coordinates are X,Y (click) or X1,Y1,X2,Y2 (drag)\n");
    return 2;
  }
  if (!(fx.effect()->flags & effFlagsHasEditor)) {
    std::fprintf(stderr, "vsthost: the plug-in has no editor\n");
    return 1;
  }
  int width = 0, height = 0;
  fx.editor_size(&width, &height);
  std::unique_ptr<X11HostWindow> x11;
  std::string error;
  if (session.x11) {
    x11 = X11HostWindow::create(width, height, &error);
    if (!x11) {
      std::fprintf(stderr, "vsthost: %s\n", error.c_str());
      return 1;
    }
  }
  if (!fx.open_editor(x11 ? x11->id() : 0, width, height)) {
    std::fprintf(stderr, "vsthost: the plug-in did not open its editor\n");
    return 1;
  }
  Pointer pointer{fx, x11.get()};
  pointer.idle(kSettleIdles);
  std::vector<std::string> before;
  for (int index = 0; index < fx.effect()->numParams; ++index) before.push_back(fx.param_display(index));
  fx.clear_log();
  for (const auto& g : session.gestures) {
    pointer.move(g.x1, g.y1);
    pointer.button(true);
    if (g.drag) {
      // A drag in a few steps, as a hand moves.
      constexpr int kSteps = 8;
      int x = g.x1, y = g.y1;
      for (int s = 1; s <= kSteps; ++s) {
        const int nx = g.x1 + (g.x2 - g.x1) * s / kSteps, ny = g.y1 + (g.y2 - g.y1) * s / kSteps;
        pointer.move_by(nx - x, ny - y);
        x = nx;
        y = ny;
      }
    }
    pointer.button(false);
  }
  settle(pointer, fx);
  // What the gestures changed, and what the host heard of it.
  for (int index = 0; index < fx.effect()->numParams; ++index) {
    const std::string now = fx.param_display(index);
    if (now != before[size_t(index)])
      std::printf("vsthost: parameter %d (%s): %s -> %s\n", index, fx.param_name(index).c_str(),
                  before[size_t(index)].c_str(), now.c_str());
  }
  if (!session.gestures.empty()) std::printf("vsthost: edits: %s\n", fx.log().edits().c_str());
  int status = 0;
  if (!session.png.empty()) {
#ifdef _WIN32
    // A real window shows what its thread has painted by the time the screen
    // is read: look until two looks a few idles apart agree (bounded).
    Picture shown = fx.editor_host()->picture();
    for (int look = 0; look < 200; ++look) {
      pointer.idle(4);
      Picture again = fx.editor_host()->picture();
      if (again.pixels == shown.pixels) break;
      shown = std::move(again);
    }
#else
    Picture shown = x11 ? x11->picture() : fx.editor_host()->picture();
#endif
    if (!write_png(session.png, shown, &error)) {
      std::fprintf(stderr, "vsthost: %s\n", error.c_str());
      status = 1;
    } else {
      std::printf("vsthost: the editor (%d x %d) written to %s\n", shown.width, shown.height, session.png.c_str());
    }
  } else {
    // Open for a person until the window closes.
    signal(SIGINT, on_interrupt);
    signal(SIGTERM, on_interrupt);
    std::printf("vsthost: the editor is open; close its window or press Ctrl-C\n");
#ifdef _WIN32
    while (!g_interrupted && fx.editor_host() && fx.editor_host()->alive()) pointer.idle(1);
#else
    while (!g_interrupted && (!x11 || x11->alive())) pointer.idle(1);
#endif
  }
  fx.close_editor();
  return status;
}

}  // namespace vsthost
