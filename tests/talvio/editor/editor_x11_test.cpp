// The built plug-in's editor embedded in an X11 window of the host, as Linux
// hosts embed it, under the test run's Xvfb: the window shows what the
// headless editor shows, a drag made with XTest on the cutoff knob
// changes the cutoff and reaches the host as begin, automate and end edit
// (one begin and one end for each press, release and glide, however the
// background thread's passes fall), and keys typed with XTest select in a
// number field as they do in a text field, and the setup menu and its
// submenu lie wholly on the screen wherever the editor is. And the plug-in as
// a guest in the host's process: the host's X error handler stays the host's,
// the keyboard goes back to the host's window when a number field ends its
// edit, and a value typed into a field is applied when the keyboard leaves
// that editor, for the host or for another editor.
//
// Golden pictures: VELBRIN_UPDATE_GOLDEN=1 ./build/tests/talvio/editor/test_talvio_editor_x11
// (under the test run's Xvfb, 1280x1024) rewrites tests/talvio/editor/golden/setup_menu_*.png (look at
// them before committing); the whole screen of each case is written to the build folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "../../platform/golden.h"
#include "PngFile.h"
#include "VstHost.h"
#include "X11HostWindow.h"
#include "editor_x11_fixture.h"
#include "hang_limit.h"
#include "plugin_suite.h"
#include "win32_testing_midi.h"
#include "x11_waits.h"

namespace {

using namespace editor_x11;

TEST_F(EditorX11, EmbeddedItShowsTheHeadlessPictureAndADragReachesTheHost) {
  vsthost::Picture headless;
  {
    auto plain = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    ASSERT_TRUE(plain && plain->open_editor());
    plain->effect()->setParameter(plain->effect(), 1, 0.3f);
    plain->idle_editor(3);
    headless = plain->editor_host()->picture();
    plain->close_editor();
  }
  const auto shown = [&] { return cropped(window->picture(), kEditorWidth, kEditorHeight); };
  EXPECT_TRUE(idle_until([&] { return count_differences(shown(), headless) == 0; }))
      << count_differences(shown(), headless) << " pixels differ";

  const std::string cutoff = fx->param_display(0);
  fx->clear_log();
  window->move(150, 213);
  idle_for(4);
  window->button(1, true);
  idle_for(6);
  for (int step = 1; step <= 10; ++step) {
    window->move(150, 213 - 4 * step);
    idle_for(3);
  }
  window->button(1, false);
  EXPECT_TRUE(idle_until([&] { return fx->param_display(0) != cutoff; })) << cutoff;
  EXPECT_TRUE(idle_until([&] {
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
}

// Drags on the cutoff knob, each released while the knob still glides after
// it: the host hears each press, release and glide as one gesture, begun
// once and ended once, wherever the background thread's pass falls between
// the release and the glide. Each drag waits for its glide and gesture to
// end first, so that the next press cannot join it.
//
// The editor holds the parameter from one idle to the next, and the hold runs
// out after half a second without one: a host whose thread stalls that long
// in a drag hears it end there, and the drag's next step begin another. A
// drag during which this thread (the host's) stalled that long is made again
// and not judged.
TEST_F(EditorX11, EachDragReleaseAndGlideIsOneGesture) {
  constexpr int kDrags = 50, kMostDrags = 4 * kDrags;
  constexpr auto kStalled = std::chrono::milliseconds(400);
  int judged = 0;
  for (int drag = 1; judged < kDrags; ++drag) {
    ASSERT_LE(drag, kMostDrags) << "this thread stalled in " << drag - 1 - judged << " drags of " << drag - 1;
    const int direction = drag % 2 ? -1 : 1;  // up, then back down
    window->move(150, 213);
    // The wait for the last gesture's end ties the drags to the background
    // thread's passes: a pause that grows from drag to drag moves each
    // release to another point of the pass's period.
    idle_for(2 + drag % 11);
    fx->clear_log();
    longest_without_idle = {};
    window->button(1, true);
    idle_for(2);
    for (int step = 1; step <= 4; ++step) {
      window->move(150, 213 + direction * 5 * step);
      idle_for(2);
    }
    window->button(1, false);
    // Over once the knob has stood still for a while and every gesture
    // begun has ended.
    float value = fx->effect()->getParameter(fx->effect(), 0);
    int still = 0;
    ASSERT_TRUE(idle_until([&] {
      const float now = fx->effect()->getParameter(fx->effect(), 0);
      still = now == value ? still + 1 : 0;
      value = now;
      const vsthost::HostLog log = fx->log();
      return still >= kSettledIdles && !log.end_edit_arr.empty() && log.end_edit_arr.size() == log.begin_edit_arr.size();
    })) << "drag " << drag << ": " << fx->log().edits();
    if (longest_without_idle >= kStalled) continue;
    ++judged;
    const vsthost::HostLog log = fx->log();
    ASSERT_EQ(folded_edits(log), "BAE") << "drag " << drag << ": " << log.edits();
    ASSERT_EQ(log.begin_edit_arr.size(), 1u) << "drag " << drag << ": " << log.edits();
  }
}

TEST_F(EditorX11, ShiftHomeInANumberFieldSelectsWhatTheTypingReplaces) {
  ASSERT_TRUE(open_field());
  editor.start_typing();
  tap(XK_End);
  window->key(XK_Shift_L, true);
  tap(XK_Home);
  window->key(XK_Shift_L, false);
  tap(XK_7);
  tap(XK_Return);
  EXPECT_TRUE(applied_once("7.00")) << "not 73.98";
}

// The connection of a window manager the test plays, for as long as it
// lives.
struct ManagerConnection {
  Display* d = XOpenDisplay(nullptr);
  ManagerConnection() = default;
  ~ManagerConnection() {
    if (d) XCloseDisplay(d);
  }
  ManagerConnection(const ManagerConnection&) = delete;
  ManagerConnection& operator=(const ManagerConnection&) = delete;
};

// A window manager the test plays, one that focuses on click and is slow on
// a busy machine: it holds a click into the open field (a 2 typed into it),
// gives the keyboard to the host's window, and the editor hears the keyboard
// leave while the click is held; then the manager lets go. `released`: the
// button went up at once; else it is still down.
class EditorX11UnderSlowManager : public EditorX11 {
 protected:
  ::testing::AssertionResult click_held_while_the_host_is_focused(bool released = true) {
    if (!_manager.d) return ::testing::AssertionFailure() << "no connection for the manager";
    if (!open_field()) return ::testing::AssertionFailure() << "the field never took the keyboard";
    editor.start_typing();
    select_all();
    tap(XK_2);
    idle_for(2);
    // The manager's click binding on the host's window: a press stops the
    // pointer's events until the manager lets it through.
    XGrabButton(_manager.d, Button1, AnyModifier, window->id(), False, ButtonPressMask, GrabModeSync, GrabModeAsync,
                None, None);
    XSync(_manager.d, False);
    if (released) {
      click(70, 317);
    } else {
      window->move(70, 317);
      idle_for(2);
      window->button(1, true);
    }
    if (!idle_until([&] { return XCheckTypedEvent(_manager.d, ButtonPress, &_press); }))
      return ::testing::AssertionFailure() << "the manager never held the click";
    XSetInputFocus(_manager.d, window->id(), RevertToParent, _press.xbutton.time);
    XSync(_manager.d, False);
    // The editor reads the focus-out at its next idle, and decides on it
    // while the click is held.
    idle_for(kSettledIdles);
    return ::testing::AssertionSuccess();
  }
  // `ReplayPointer`: the click goes through to the editor; `AsyncPointer`:
  // the manager keeps it, the held release going to the manager too.
  void let_go(int how) {
    XAllowEvents(_manager.d, how, _press.xbutton.time);
    XUngrabButton(_manager.d, Button1, AnyModifier, window->id());
    XSync(_manager.d, False);
  }

  const ManagerConnection _manager;
  XEvent _press{};
};

// The click let through: the field stays open, the click places the caret,
// and the next digit joins what was typed.
TEST_F(EditorX11UnderSlowManager, AClickLetThroughKeepsTheFieldOpen) {
  ASSERT_TRUE(click_held_while_the_host_is_focused());
  let_go(ReplayPointer);
  tap(XK_0);
  tap(XK_Return);
  EXPECT_TRUE(applied_once("20")) << "the click placed the caret after the 2";
}

// The click kept by the manager (a binding of its own): the field ends its
// edit with what was typed as the manager lets go, with the pointer still
// where it was, and the host has the keyboard.
TEST_F(EditorX11UnderSlowManager, AClickKeptEndsTheEditAsTheManagerLetsGo) {
  ASSERT_TRUE(click_held_while_the_host_is_focused());
  let_go(AsyncPointer);
  EXPECT_TRUE(applied_once("2.00"));
  EXPECT_TRUE(window->has_focus()) << keyboard_state();
}

// The click kept by the manager for a drag of its own (a resize), the
// pointer taken out of the editor and the button let go there: the grab ends
// with no crossing into the editor, and the field ends its edit with what was
// typed all the same. The next keys are the host's, and change nothing.
TEST_F(EditorX11UnderSlowManager, AClickKeptAndLetGoOutsideTheEditorEndsTheEdit) {
  ASSERT_TRUE(click_held_while_the_host_is_focused(false));
  let_go(AsyncPointer);
  window->move(360, 390);  // the host's own part, beside the editor
  window->button(1, false);
  EXPECT_TRUE(applied_once("2.00"));
  next_keys_are_the_hosts("2.00");
}

// The setup menu: its lines one under another (section titles are lines
// too), the "Output device" submenu on the sixteenth; the cog that opens it,
// a point of the editor's window; the face colour its popups draw.
constexpr int kMenuPadding = 3, kMenuLine = 18, kOutputDeviceLine = 15, kSubmenuOverlap = 2;
constexpr int kCogX = 276, kCogY = 20;
constexpr uint32_t kFaceColour = 0xF0F0F0;

// A popup of the plug-in as another client sees it: where it lies, and its
// pixels once it lies wholly on the screen (the server has none of a part
// off it).
struct Popup : x11_waits::Popup {
  vsthost::Picture picture;
};

// The test's own connections, which look at windows that another client
// may destroy at any time: their errors are expected and ignored; others go
// to the handler that was the process's before.
std::atomic<Display*> g_looker{nullptr}, g_user{nullptr};
XErrorHandler g_handler_before = nullptr;
int lookers_errors(Display* d, XErrorEvent* error) {
  if (d == g_looker.load() || d == g_user.load()) return 0;
  return g_handler_before ? g_handler_before(d, error) : 0;
}

// The test's own look at the plug-in's windows while it lives, its errors
// ignored.
struct Looker {
  Display* d = XOpenDisplay(nullptr);
  Looker() {
    g_looker = d;
    g_handler_before = XSetErrorHandler(lookers_errors);
  }
  ~Looker() {
    XSetErrorHandler(g_handler_before);
    if (d) XCloseDisplay(d);
    g_looker = nullptr;
  }
  Looker(const Looker&) = delete;
  Looker& operator=(const Looker&) = delete;
};

// Whether the window is still one of the root's, mapped.
bool is_shown(Display* d, ::Window w) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  bool shown = false;
  for (unsigned c = 0; c < count; ++c) {
    XWindowAttributes a;
    if (children[c] == w && XGetWindowAttributes(d, w, &a)) shown = a.map_state == IsViewable;
  }
  if (children) XFree(children);
  return shown;
}

bool wholly_on_screen(Display* d, const XWindowAttributes& a) {
  return a.x >= 0 && a.y >= 0 && a.x + a.width <= DisplayWidth(d, DefaultScreen(d)) &&
         a.y + a.height <= DisplayHeight(d, DefaultScreen(d));
}

// The next popup to show, not one of those given, once it has drawn itself,
// with its picture once read alike twice (a popup not wholly on the screen
// has none). No window: none showed.
Popup wait_popup(Display* d, const std::vector<::Window>& not_these) {
  Popup p;
  static_cast<x11_waits::Popup&>(p) = x11_waits::next_popup(d, kFaceColour, not_these);
  if (!p.window || !wholly_on_screen(d, p.at)) return p;
  std::vector<uint32_t> before;
  x11_waits::until([&] {
    before = std::exchange(p.picture.pixels, x11_waits::pixels(d, p.window, p.at.width, p.at.height));
    return !p.picture.pixels.empty() && p.picture.pixels == before;
  });
  p.picture.width = p.at.width;
  p.picture.height = p.at.height;
  return p;
}

// The menu and its submenu as they lie to each other on the screen, on a
// plain ground where neither is.
vsthost::Picture side_by_side(const Popup& menu, const Popup& sub) {
  const int left = std::min(menu.at.x, sub.at.x), top = std::min(menu.at.y, sub.at.y);
  vsthost::Picture out;
  out.width = std::max(menu.at.x + menu.at.width, sub.at.x + sub.at.width) - left;
  out.height = std::max(menu.at.y + menu.at.height, sub.at.y + sub.at.height) - top;
  out.pixels.assign(size_t(out.width) * size_t(out.height), 0x404040);
  for (const Popup* p : {&menu, &sub})
    for (int y = 0; y < p->picture.height; ++y)
      for (int x = 0; x < p->picture.width; ++x)
        out.pixels[size_t(p->at.y - top + y) * size_t(out.width) + size_t(p->at.x - left + x)] =
            p->picture.pixels[size_t(y) * size_t(p->picture.width) + size_t(x)];
  return out;
}

// The setup menu opened with a click on the cog, with the editor's window at
// the screen's edges: the menu and its "Output device" submenu lie wholly on
// the screen. The menu lies before the cog where the screen has no room
// after it; the submenu opens right of the menu, or left of it where the
// right has no room, level with its line.
TEST_F(EditorX11, TheSetupMenuAndItsSubmenuLieWhollyOnTheScreen) {
  ASSERT_TRUE(win32test::set_midi_ports({"Keys In"}, {"Synth Out"}));
  struct NoPorts {
    ~NoPorts() { win32test::set_midi_ports({}, {}); }
  } no_ports_after;
  const Looker looker;
  Display* const d = looker.d;
  ASSERT_NE(d, nullptr);
  const int screen_width = DisplayWidth(d, DefaultScreen(d)), screen_height = DisplayHeight(d, DefaultScreen(d));
  const struct {
    const char* name;
    int x, y;  // the editor window's top left on the screen
    bool before_x, before_y;  // the menu lies left of, above the cog
    bool sub_left;
  } cases[] = {
      {"right_edge", screen_width - kEditorWidth, 200, true, false, true},
      // The host's window hanging below the screen's bottom.
      {"bottom_edge", 300, screen_height - 60, false, true, false},
      {"corner", screen_width - kEditorWidth, screen_height - 60, true, true, true},
  };
  std::vector<::Window> shown;  // the case's popups
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(open_editor(second, c.x, c.y));
    Popup menu, sub;
    vsthost::Picture screen;
    std::atomic<bool> over{false};
    std::thread user([&] {
      Display* u = XOpenDisplay(nullptr);
      g_user = u;
      menu = wait_popup(u, shown);
      if (menu.window) {
        shown.push_back(menu.window);
        if (wholly_on_screen(u, menu.at)) {
          XTestFakeMotionEvent(u, -1, menu.at.x + 30,
                               menu.at.y + kMenuPadding + kOutputDeviceLine * kMenuLine + kMenuLine / 2, CurrentTime);
          XSync(u, False);
          sub = wait_popup(u, shown);
          if (sub.window) shown.push_back(sub.window);
          screen.pixels = x11_waits::pixels(u, DefaultRootWindow(u), screen_width, screen_height);
          screen.width = screen_width;
          screen.height = screen_height;
        }
        // Escape closes the menu and its submenu, once the menu has taken
        // the keyboard (before a submenu opens, it may not have yet).
        const KeyCode escape = XKeysymToKeycode(u, XK_Escape);
        x11_waits::until([&] {
          XTestFakeKeyEvent(u, escape, True, CurrentTime);
          XTestFakeKeyEvent(u, escape, False, CurrentTime);
          XSync(u, False);
          return x11_waits::until([&] { return !is_shown(u, menu.window); }, std::chrono::milliseconds(500));
        });
      }
      g_user = nullptr;
      XCloseDisplay(u);
      over = true;
    });
    click(*second.window, kCogX, kCogY);
    EXPECT_TRUE(idle_until([&] { return over.load(); }));
    user.join();
    second.fx.reset();
    second.window.reset();
    // Gone before the next case, whose popups may take their ids again.
    EXPECT_TRUE(x11_waits::until([&] {
      return std::none_of(shown.begin(), shown.end(), [&](::Window w) { return is_shown(d, w); });
    }));
    shown.clear();

    ASSERT_NE(menu.window, 0u) << "the menu showed";
    const XWindowAttributes& m = menu.at;
    EXPECT_TRUE(wholly_on_screen(d, m)) << m.width << "x" << m.height << "+" << m.x << "+" << m.y;
    const int cog_x = c.x + kCogX, cog_y = c.y + kCogY;
    EXPECT_EQ(m.x, c.before_x ? cog_x - m.width : cog_x);
    EXPECT_EQ(m.y, c.before_y ? cog_y - m.height : cog_y);
    ASSERT_NE(sub.window, 0u) << "the submenu showed";
    const XWindowAttributes& b = sub.at;
    EXPECT_TRUE(wholly_on_screen(d, b)) << b.width << "x" << b.height << "+" << b.x << "+" << b.y;
    EXPECT_EQ(b.x, c.sub_left ? m.x - b.width + kSubmenuOverlap : m.x + m.width - kSubmenuOverlap);
    EXPECT_EQ(b.y, m.y + kOutputDeviceLine * kMenuLine) << "level with its line";
    EXPECT_TRUE(golden::matches(side_by_side(menu, sub), GOLDEN_DIR, OUT_DIR, std::string("setup_menu_") + c.name));
    vsthost::write_png(std::string(OUT_DIR) + "/setup_menu_" + c.name + "_screen.png", screen);
  }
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

// The plug-in as a guest in a host's process, whose own windows may show.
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

  // The resonance back at 0.3 as the host sets it: the editor glides to a
  // typed value for a while, and the host's value is set until the glide
  // is over.
  bool host_sets_resonance(HostedEditor& e) {
    return idle_until([&] {
      e.fx->effect()->setParameter(e.fx->effect(), 1, 0.3f);
      idle_for(4);
      return e.resonance() == "3.981";
    });
  }
  // A key pressed with the pointer on the host's own part reaches the host.
  bool host_hears_keys(HostedEditor& e) {
    e.window->move(360, 390);
    const int before = e.window->keys_received();
    tap(XK_space);
    return idle_until([&] { return e.window->keys_received() > before; });
  }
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
  const auto limit = testsupport::hang_deadline();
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
  editor.start_typing();
  tap(XK_7);
  tap(XK_Return);
  EXPECT_TRUE(applied_once("7.00"));
  // The field's text copied, and read by the host from the selection.
  ASSERT_TRUE(open_field());
  window->key(XK_Control_L, true);
  tap(XK_c);
  window->key(XK_Control_L, false);
  tap(XK_Escape);
  // The plug-in's selection owner answers on a thread of its own, which
  // may take the selection after the keys are read.
  std::string pasted;
  EXPECT_TRUE(idle_until([&] {
    pasted = host_reads_clipboard();
    return !pasted.empty();
  }));
  EXPECT_EQ(pasted.substr(0, 4), "7.00");
  // The host's own errors reach its handler while the editor is open.
  make_host_error();
  EXPECT_EQ(g_host_errors, 1);

  fx->close_editor();
  editor.fx.reset();  // effClose
  EXPECT_EQ(current_error_handler(), &host_error_handler);
  make_host_error();
  EXPECT_EQ(g_host_errors, 2) << "the host's next error reaches its handler";
  EXPECT_EQ(g_other_errors, 0) << "the plug-in's errors never do";
}

// However a typed value ends (Return, Escape, a click in the editor beside
// the field, the host focusing its window while the user types, a click on
// the host's own part), the keyboard is the host's again: a key pressed with
// the pointer beside the editor reaches the host's window. The host hears
// the value it ended with as one edit at once, and none when cancelled;
// nothing stays open, so a Return no field hears changes nothing.
TEST_F(EditorX11Guest, EveryWayOutOfATypedValueGivesTheKeyboardBackToTheHost) {
  const struct {
    const char* way;
    std::function<void()> end;
    const char* value;  // the resonance's text after it
    bool heard;         // the host hears an edit
  } endings[] = {
      {"Return", [&] { tap(XK_Return); }, "7.00", true},
      {"Escape", [&] { tap(XK_Escape); }, "3.98", false},
      {"a click in the editor", [&] { click(200, 100); }, "7.00", true},
      {"the host focuses its window", [&] { window->take_focus(); }, "7.00", true},
      {"a click on the host's own part", [&] { click(360, 390); }, "7.00", true},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.way);
    ASSERT_TRUE(host_sets_resonance(editor));
    ASSERT_TRUE(window->has_focus());
    ASSERT_TRUE(open_field()) << "the field takes the keyboard";
    fx->clear_log();
    tap(XK_7);
    idle_for(2);
    ending.end();
    EXPECT_TRUE(keyboard_back([&] { return editor.resonance().substr(0, 4) == ending.value; }));
    EXPECT_TRUE(idle_until([&] { return editor.resonance().substr(0, 4) == ending.value; })) << editor.resonance();
    const auto heard_as_it_should = [&] {
      if (!ending.heard) return ::testing::AssertionResult(fx->log().edits() == "") << fx->log().edits();
      return heard_one_edit(fx->log(), 1);
    };
    if (ending.heard) EXPECT_TRUE(edit_ended());
    else idle_for(6);
    EXPECT_TRUE(heard_as_it_should());
    EXPECT_TRUE(host_hears_keys(editor));
    tap(XK_Return);
    idle_for(6);
    EXPECT_TRUE(heard_as_it_should()) << "after a Return no field hears";
    if (!window->has_focus()) window->take_focus();
  }
}

// Two editors open, each in a window of the host: the value typed into one
// goes to that one when the host takes the keyboard (to the window of the
// one or of the other); the other hears nothing.
TEST_F(EditorX11Guest, WithTwoEditorsATypedValueGoesToItsOwnEditor) {
  ASSERT_TRUE(open_editor(second, 420));
  const struct {
    const char* case_name;
    HostedEditor* typed;
    HostedEditor* other;
    HostedEditor* taker;  // whose host window takes the keyboard
  } cases[] = {
      {"typed into the first, the host focuses the second's window", &editor, &second, &second},
      {"typed into the second, the host focuses its window", &second, &editor, &second},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.case_name);
    ASSERT_TRUE(host_sets_resonance(*c.typed));
    ASSERT_TRUE(host_sets_resonance(*c.other));
    c.typed->window->take_focus();
    ASSERT_TRUE(open_field(*c.typed)) << "the field takes the keyboard";
    c.typed->start_typing();
    c.other->fx->clear_log();
    tap(XK_9);
    idle_for(2);
    c.taker->window->take_focus();
    EXPECT_TRUE(applied_once(*c.typed, "9.00"));
    EXPECT_EQ(c.other->resonance(), "3.981");
    EXPECT_EQ(c.other->fx->log().edits(), "");
  }
}

// Two editors open: the host gives the keyboard to the second editor's own
// window while a value is typed into the first's field. The first field ends
// its edit with what was typed before, applied once, and the keys typed
// after go where the keyboard went: the second editor's window keeps it, and
// neither editor takes them for a value.
TEST_F(EditorX11Guest, TheKeyboardGivenToAnotherEditorsWindowEndsTheEdit) {
  ASSERT_TRUE(open_editor(second, 420));
  ASSERT_TRUE(open_field());
  editor.start_typing();
  second.fx->clear_log();
  tap(XK_1);
  idle_for(2);
  // The second editor's window, the plug-in's child of the host's window.
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(g_host_display, second.window->id(), &root, &parent, &children, &count));
  ASSERT_EQ(count, 1u);
  const ::Window plugin_window = children[0];
  XFree(children);
  XSetInputFocus(g_host_display, plugin_window, RevertToParent, CurrentTime);
  XSync(g_host_display, False);
  tap(XK_2);
  tap(XK_Return);
  EXPECT_TRUE(applied_once("1.00")) << "not 12";
  EXPECT_TRUE(x11_waits::has_focus(g_host_display, plugin_window));
  EXPECT_EQ(second.resonance(), "3.981");
  EXPECT_EQ(second.fx->log().edits(), "");
  window->take_focus();
}

// Alt+Tab away from a field being typed into, as a window manager does it:
// the Alt press reaches the editor, the window manager grabs the keyboard
// (so Tab and Alt's release are its own), gives the keyboard to another
// window (the host's here) and lets it go. The value typed is applied as the
// keyboard leaves; the field opened again takes digits and Return at once,
// and that value is applied once.
TEST_F(EditorX11Guest, AfterAltTabAwayAFieldTakesTypingAtOnce) {
  const ManagerConnection connection;
  Display* const manager = connection.d;
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(open_field());
  editor.start_typing();
  tap(XK_3);
  window->key(XK_Alt_L, true);
  ASSERT_EQ(XGrabKeyboard(manager, DefaultRootWindow(manager), False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
  XSync(manager, False);
  tap(XK_Tab);
  window->take_focus();
  window->key(XK_Alt_L, false);
  XUngrabKeyboard(manager, CurrentTime);
  XSync(manager, False);
  EXPECT_TRUE(applied_once("3.00"));

  editor.start_typing();
  ASSERT_TRUE(open_field()) << "the field takes the keyboard";
  tap(XK_6);
  tap(XK_Return);
  EXPECT_TRUE(applied_once("6.00"));
  EXPECT_TRUE(keyboard_back([] { return true; })) << "Return gives the keyboard back to the host";
}

// A digit typed and the keyboard taken by the host at once, so that the
// editor reads both in one pass: the digit is in the value the field ends
// with, applied once.
TEST_F(EditorX11Guest, AKeyTypedJustBeforeTheKeyboardLeavesIsInTheValue) {
  ASSERT_TRUE(open_field());
  editor.start_typing();
  tap(XK_5);
  window->take_focus();
  EXPECT_TRUE(applied_once("5.00")) << "the 5 typed before the keyboard left";
}

}  // namespace

namespace {

// Two editors open side by side: the About box, chosen from an editor's
// setup menu, opens over that editor, whichever of the two took input last
// before it.
TEST_F(EditorX11Guest, EachEditorsAboutBoxOpensOverThatEditor) {
  ASSERT_TRUE(open_editor(second, 420));
  const Looker looker;
  Display* const d = looker.d;
  ASSERT_NE(d, nullptr);
  const struct {
    const char* case_name;
    HostedEditor* chosen;  // whose setup menu
    HostedEditor* before;  // the editor clicked just before
  } cases[] = {
      {"the second's About, the first clicked before", &second, &editor},
      {"the first's About, the second clicked before", &editor, &second},
  };
  std::vector<::Window> shown;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.case_name);
    // A click on a plain part of the other editor first.
    click(*c.before->window, 150, 100);
    idle_for(4);
    x11_waits::Popup box;
    std::atomic<bool> over{false};
    std::thread user([&] {
      Display* u = XOpenDisplay(nullptr);
      g_user = u;
      const x11_waits::Popup menu = x11_waits::next_popup(u, kFaceColour, shown);
      if (menu.window) {
        shown.push_back(menu.window);
        // The first line: About.
        XTestFakeMotionEvent(u, -1, menu.at.x + 30, menu.at.y + kMenuPadding + kMenuLine / 2, CurrentTime);
        XTestFakeButtonEvent(u, 1, True, CurrentTime);
        XTestFakeButtonEvent(u, 1, False, CurrentTime);
        XSync(u, False);
        box = x11_waits::next_popup(u, kFaceColour, shown);
        if (box.window) {
          shown.push_back(box.window);
          const KeyCode ret = XKeysymToKeycode(u, XK_Return);
          XTestFakeKeyEvent(u, ret, True, CurrentTime);
          XTestFakeKeyEvent(u, ret, False, CurrentTime);
          XSync(u, False);
          x11_waits::until([&] { return !is_shown(u, box.window); });
        }
      }
      g_user = nullptr;
      XCloseDisplay(u);
      over = true;
    });
    click(*c.chosen->window, kCogX, kCogY);
    EXPECT_TRUE(idle_until([&] { return over.load(); }));
    user.join();
    ASSERT_NE(box.window, 0u) << "the About box showed";
    // Its middle lies over the chosen editor's host window.
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(d, c.chosen->window->id(), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    const int middle = box.at.x + box.at.width / 2;
    EXPECT_TRUE(middle >= x && middle < x + 400) << "the box's middle at " << middle << ", the window from " << x;
  }
}

}  // namespace
