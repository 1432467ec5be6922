// The built plug-in's editor embedded in an X11 window of the host, as Linux
// hosts embed it, under the test run's Xvfb: the window shows what the
// headless editor shows, a drag made with XTest on the cutoff knob
// changes the cutoff and reaches the host as begin, automate and end edit,
// and keys typed with XTest select in a number field as they do in a text
// field. And the plug-in as a guest in the host's process: the host's X
// error handler stays the host's, and the keyboard goes back to the host's
// window when a number field ends its edit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "PngFile.h"
#include "VstHost.h"
#include "X11HostWindow.h"
#include "plugin_suite.h"

namespace {

int count_differences(const vsthost::Picture& a, const vsthost::Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
  return n;
}

class EditorX11 : public PluginSuite {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }

  // Idles the editor and reads the display until done() or a generous limit.
  static bool idle_until(vsthost::HostedEffect& fx, vsthost::X11HostWindow& window, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      fx.idle_editor();
      window.process_events();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  static void idle_for(vsthost::HostedEffect& fx, vsthost::X11HostWindow& window, int times) {
    for (int i = 0; i < times; ++i) {
      fx.idle_editor();
      window.process_events();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

TEST_F(EditorX11, EmbeddedItShowsTheHeadlessPictureAndADragReachesTheHost) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests through ./velbrin test, which starts Xvfb";
  // The headless picture first.
  vsthost::Picture headless;
  {
    auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    ASSERT_TRUE(fx && fx->open_editor());
    fx->idle_editor(3);
    headless = fx->editor_host()->picture();
    fx->close_editor();
  }
  std::string error;
  auto window = vsthost::X11HostWindow::create(300, 335, &error);
  ASSERT_TRUE(window) << error;
  auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
  ASSERT_TRUE(fx);
  ASSERT_TRUE(fx->open_editor(window->id(), 300, 335));
  EXPECT_TRUE(idle_until(*fx, *window, [&] { return count_differences(window->picture(), headless) == 0; }))
      << count_differences(window->picture(), headless) << " pixels differ";

  const std::string cutoff = fx->param_display(0);
  fx->clear_log();
  window->move(150, 213);
  idle_for(*fx, *window, 4);
  window->button(1, true);
  idle_for(*fx, *window, 6);
  for (int step = 1; step <= 10; ++step) {
    window->move(150, 213 - 4 * step);
    idle_for(*fx, *window, 3);
  }
  window->button(1, false);
  EXPECT_TRUE(idle_until(*fx, *window, [&] { return fx->param_display(0) != cutoff; })) << cutoff;
  EXPECT_TRUE(idle_until(*fx, *window, [&] {
    const vsthost::HostLog log = fx->log();
    return !log.end_edit_arr.empty() && log.end_edit_arr.size() == log.begin_edit_arr.size();
  }));
  const vsthost::HostLog log = fx->log();
  ASSERT_FALSE(log.begin_edit_arr.empty());
  EXPECT_EQ(log.begin_edit_arr.front(), 0);
  ASSERT_FALSE(log.automate_arr.empty());
  for (const auto& a : log.automate_arr) EXPECT_EQ(a.first, 0);
  EXPECT_EQ(log.edits().substr(0, 5), "B0 A0");
  EXPECT_EQ(log.edits().substr(log.edits().size() - 2), "E0");
  fx->close_editor();
}

TEST_F(EditorX11, ShiftHomeInANumberFieldSelectsWhatTheTypingReplaces) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests through ./velbrin test, which starts Xvfb";
  std::string error;
  auto window = vsthost::X11HostWindow::create(300, 335, &error);
  ASSERT_TRUE(window) << error;
  auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
  ASSERT_TRUE(fx);
  fx->effect()->setParameter(fx->effect(), 1, 0.3f);
  ASSERT_EQ(fx->param_display(1), "3.981");
  ASSERT_TRUE(fx->open_editor(window->id(), 300, 335));
  idle_for(*fx, *window, 6);
  // The resonance's field opens with a click.
  window->move(40, 317);
  idle_for(*fx, *window, 2);
  window->button(1, true);
  window->button(1, false);
  idle_for(*fx, *window, 6);
  const auto tap = [&](unsigned long sym) {
    window->key(sym, true);
    window->key(sym, false);
  };
  tap(XK_End);
  window->key(XK_Shift_L, true);
  tap(XK_Home);
  window->key(XK_Shift_L, false);
  tap(XK_7);
  tap(XK_Return);
  EXPECT_TRUE(idle_until(*fx, *window, [&] { return fx->param_display(1) != "3.981"; }));
  EXPECT_EQ(fx->param_display(1).substr(0, 4), "7.00") << "not 73.98";
  fx->close_editor();
}

// The host's own X connection and error handler, set before the plug-in
// is loaded.
std::atomic<int> g_host_errors{0};
std::atomic<int> g_other_errors{0};  // errors of connections not the host's
Display* g_host_display = nullptr;

int host_error_handler(Display* display, XErrorEvent*) {
  if (display == g_host_display) ++g_host_errors;
  else ++g_other_errors;
  return 0;
}

// An error of the host's own: a window no client has.
void make_host_error() {
  XWindowAttributes a{};
  XGetWindowAttributes(g_host_display, 0x7FFFFFF0, &a);
  XSync(g_host_display, False);
}

// The process's error handler, left as it was.
XErrorHandler current_error_handler() {
  const XErrorHandler current = XSetErrorHandler(host_error_handler);
  XSetErrorHandler(current);
  return current;
}

class EditorX11Guest : public EditorX11 {
 protected:
  static void SetUpTestSuite() {
    // As in a host: the plug-in's own windows may show on the display too.
    unsetenv("VELBRIN_HEADLESS");
    g_host_display = XOpenDisplay(nullptr);
    ASSERT_NE(g_host_display, nullptr) << "run the tests through ./velbrin test, which starts Xvfb";
    XSetErrorHandler(host_error_handler);
    load(VELBRIN_PLUGIN_PATH);
  }

  // The host's window, larger than the editor: its own part lies right of
  // and below it. The host has the keyboard, as a window manager gives it.
  void SetUp() override {
    ASSERT_NE(g_host_display, nullptr);
    std::string error;
    window = vsthost::X11HostWindow::create(400, 420, &error);
    ASSERT_TRUE(window) << error;
    fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    ASSERT_TRUE(fx);
    fx->effect()->setParameter(fx->effect(), 1, 0.3f);
    window->take_focus();
    ASSERT_TRUE(fx->open_editor(window->id(), 300, 335));
    idle_for(*fx, *window, 6);
  }
  void TearDown() override {
    fx.reset();
    window.reset();
  }

  void tap(unsigned long sym) {
    window->key(sym, true);
    window->key(sym, false);
  }
  void click(int x, int y) {
    window->move(x, y);
    idle_for(*fx, *window, 2);
    window->button(1, true);
    window->button(1, false);
  }
  // The resonance's number field opens with a click and takes the keyboard.
  bool open_field() {
    click(40, 317);
    return idle_until(*fx, *window, [&] { return !window->has_focus(); });
  }

  std::unique_ptr<vsthost::X11HostWindow> window;
  std::unique_ptr<vsthost::HostedEffect> fx;
};

// The CLIPBOARD selection's text as the host reads it; "" when none came.
std::string host_reads_clipboard() {
  Display* d = g_host_display;
  const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(d, "HOST_PASTE", False);
  XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False), property, w,
                    CurrentTime);
  XFlush(d);
  std::string text;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limit) {
    XEvent e;
    if (XCheckTypedWindowEvent(d, w, SelectionNotify, &e)) {
      if (e.xselection.property != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, w, property, 0, 1024, True, AnyPropertyType, &type, &format, &count, &after, &data);
        if (data) text.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  XDestroyWindow(d, w);
  return text;
}

TEST_F(EditorX11Guest, TheHostsErrorHandlerIsTheProcesssAgainAfterEffClose) {
  // A value typed into a number field and accepted.
  ASSERT_TRUE(open_field());
  tap(XK_7);
  tap(XK_Return);
  EXPECT_TRUE(idle_until(*fx, *window, [&] { return fx->param_display(1).substr(0, 4) == "7.00"; }))
      << fx->param_display(1);
  // The field's text copied, and read by the host from the selection.
  ASSERT_TRUE(open_field());
  window->key(XK_Control_L, true);
  tap(XK_c);
  window->key(XK_Control_L, false);
  tap(XK_Escape);
  idle_for(*fx, *window, 6);
  EXPECT_EQ(host_reads_clipboard().substr(0, 4), "7.00");
  // The host's own errors reach its handler while the editor is open.
  make_host_error();
  EXPECT_EQ(g_host_errors, 1);

  fx->close_editor();
  fx.reset();  // effClose
  EXPECT_EQ(current_error_handler(), &host_error_handler);
  make_host_error();
  EXPECT_EQ(g_host_errors, 2) << "the host's next error reaches its handler";
  EXPECT_EQ(g_other_errors, 0) << "the plug-in's errors never do";
}

// However a typed value ends, the keyboard is the host's again: a key
// pressed with the pointer beside the editor reaches the host's window.
TEST_F(EditorX11Guest, AfterATypedValueTheKeyboardGoesBackToTheHost) {
  const struct {
    const char* way;
    std::function<void()> end;
    const char* value;  // the resonance's text after it
  } endings[] = {
      {"Return", [&] { tap(XK_Return); }, "7.00"},
      {"Escape", [&] { tap(XK_Escape); }, "3.98"},
      {"a click elsewhere", [&] { click(200, 100); }, "7.00"},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.way);
    // The editor glides to a typed value for a while: the host's value is
    // set until the glide is over.
    ASSERT_TRUE(idle_until(*fx, *window, [&] {
      fx->effect()->setParameter(fx->effect(), 1, 0.3f);
      idle_for(*fx, *window, 4);
      return fx->param_display(1) == "3.981";
    }));
    ASSERT_TRUE(window->has_focus());
    ASSERT_TRUE(open_field()) << "the field takes the keyboard";
    tap(XK_7);
    ending.end();
    EXPECT_TRUE(idle_until(*fx, *window, [&] { return window->has_focus(); }));
    EXPECT_TRUE(idle_until(*fx, *window, [&] { return fx->param_display(1).substr(0, 4) == ending.value; }))
        << fx->param_display(1);
    window->move(360, 390);
    const int before = window->keys_received();
    tap(XK_space);
    EXPECT_TRUE(idle_until(*fx, *window, [&] { return window->keys_received() > before; }));
    if (!window->has_focus()) window->take_focus();
  }
}

}  // namespace
