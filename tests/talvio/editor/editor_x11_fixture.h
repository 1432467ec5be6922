// The built plug-in's editor embedded in a host's X11 window, as the X11
// editor tests show it: one editor (more on demand) open in a host window
// of the display that DISPLAY names, idled as a host's GUI thread idles it,
// and what the host heard of the edits.
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VstHost.h"
#include "X11HostWindow.h"
#include "hang_limit.h"
#include "plugin_suite.h"

namespace editor_x11 {

inline constexpr int kEditorWidth = 300, kEditorHeight = 335;

// The pixels of the picture's top left part of that size.
inline vsthost::Picture cropped(const vsthost::Picture& p, int width, int height) {
  vsthost::Picture out;
  if (p.width < width || p.height < height) return out;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.pixels.push_back(p.pixels[size_t(y) * p.width + x]);
  return out;
}

inline int count_differences(const vsthost::Picture& a, const vsthost::Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
  return n;
}

// The edits' letters with runs of automations folded: "B0 A0 A0 E0" -> "BAE".
inline std::string folded_edits(const vsthost::HostLog& log) {
  std::string folded;
  for (char c : log.edits()) {
    if ((c == 'B' || c == 'A' || c == 'E') && !(c == 'A' && !folded.empty() && folded.back() == 'A')) folded += c;
  }
  return folded;
}

// The host heard the edit of one parameter, begun once and ended once.
inline ::testing::AssertionResult heard_one_edit(const vsthost::HostLog& log, int index) {
  const std::string edits = log.edits();
  if (folded_edits(log) != "BAE" || log.begin_edit_arr != std::vector<int>{index} ||
      log.end_edit_arr != std::vector<int>{index})
    return ::testing::AssertionFailure() << "the host heard \"" << edits << "\"";
  for (const auto& a : log.automate_arr)
    if (a.first != index) return ::testing::AssertionFailure() << "the host heard \"" << edits << "\"";
  return ::testing::AssertionSuccess();
}

// One editor as a host shows it: the host's X window, larger than the
// editor (its own part lies right of and below it), an effect made through
// the plug-in's `main` with the resonance at 0.3, the host holding the
// keyboard, as a window manager gives it, and the editor open in the window.
struct HostedEditor {
  std::unique_ptr<vsthost::X11HostWindow> window;
  std::unique_ptr<vsthost::HostedEffect> fx;
  int keys_before = 0;  // the keys the host's window had received as the typing began

  // The resonance's text.
  std::string resonance() { return fx->param_display(1); }
  // The user begins to type a value: what the host heard before is
  // forgotten, and a key that reaches the host's window from now on is one
  // the field did not take.
  void start_typing() {
    fx->clear_log();
    keys_before = window->keys_received();
  }
};

// The built plug-in loaded once, as a host loads it; each test gets one
// editor open in a host window (more on demand) and idles every editor
// open, as a host's GUI thread calls effEditIdle and reads its display.
class EditorX11 : public PluginSuite {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }

  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests through ./velbrin test, which starts Xvfb";
    _looker = XOpenDisplay(nullptr);
    ASSERT_NE(_looker, nullptr);
    ASSERT_TRUE(open_editor(editor, 0));
    window = editor.window.get();
    fx = editor.fx.get();
  }
  void TearDown() override {
    for (HostedEditor* e : {&second, &editor}) {
      e->fx.reset();
      e->window.reset();
    }
    if (_looker) XCloseDisplay(_looker);
    _looker = nullptr;
  }

  // The editor in a host window at (x, y) of the screen; false with a
  // failure reported when it cannot be opened.
  bool open_editor(HostedEditor& e, int x, int y = 0) {
    std::string error;
    e.window = vsthost::X11HostWindow::create(400, 420, &error, x, y, testsupport::hang_time_left());
    EXPECT_TRUE(e.window) << error;
    if (!e.window) return false;
    e.fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    EXPECT_TRUE(e.fx);
    if (!e.fx) return false;
    e.fx->effect()->setParameter(e.fx->effect(), 1, 0.3f);
    EXPECT_EQ(e.resonance(), "3.981");
    e.window->take_focus();
    EXPECT_TRUE(e.fx->open_editor(e.window->id(), kEditorWidth, kEditorHeight));
    idle_for(6);
    return e.fx->editor_open();
  }

  // Idles every editor open and reads the host's display until done() or
  // a hang.
  bool idle_until(const std::function<bool()>& done) {
    const auto limit = testsupport::hang_deadline();
    while (std::chrono::steady_clock::now() < limit) {
      idle();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // The same, failing at once with what `wrong` tells when it tells
  // something first: the other way out is certain then, and the wait says
  // so instead of waiting for a hang.
  ::testing::AssertionResult idle_until(const std::function<bool()>& done,
                                        const std::function<std::string()>& wrong) {
    const auto limit = testsupport::hang_deadline();
    while (std::chrono::steady_clock::now() < limit) {
      idle();
      if (done()) return ::testing::AssertionSuccess();
      const std::string went_wrong = wrong();
      if (!went_wrong.empty()) return ::testing::AssertionFailure() << went_wrong;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ::testing::AssertionFailure() << "it never came";
  }
  // A wrong state that has held for so many idles in a row is certain: the
  // editor reads all its display has sent it in each idle, and the server
  // has sent the events of a state the test has seen (the window manager,
  // where there is one, has handled the input given before: see
  // manager_caught_up). Its words say where the keyboard is.
  static constexpr int kSettledIdles = 20;
  std::function<std::string()> settled(std::function<bool()> state, std::string what) {
    auto held = std::make_shared<int>(0);
    return [this, state = std::move(state), what = std::move(what), held]() -> std::string {
      *held = state() ? *held + 1 : 0;
      return *held >= kSettledIdles ? what + ": " + keyboard_state() : std::string();
    };
  }
  // Once this has succeeded, the window manager has handled every event the
  // server sent it before (a click it focuses a window for and lets
  // through) and made the requests that follow from it; editors and windows
  // are idled meanwhile. Without one, at once.
  virtual ::testing::AssertionResult manager_caught_up() { return ::testing::AssertionSuccess(); }

  // Which window has the X focus, in words: a host's window, one of an
  // editor's own (inside a host's window) or another.
  std::string focus_owner() {
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(_looker, &focus, &revert);
    return window_name(focus);
  }
  std::string window_name(::Window w) {
    if (w == None) return "no window";
    if (w == PointerRoot) return "the pointer's root";
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", w);
    for (::Window at = w, root = 0, parent = 0;; at = parent) {
      for (HostedEditor* e : {&editor, &second}) {
        if (!e->window || at != e->window->id()) continue;
        const std::string whose = e == &editor ? "the host's window" : "the second host window";
        return at == w ? whose + " " + id : std::string("the editor's own window ") + id + " in " + whose;
      }
      ::Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(_looker, at, &root, &parent, &children, &count)) break;
      if (children) XFree(children);
      if (parent == None || parent == root) break;
    }
    return std::string(id) + ", in no host window";
  }
  // Where the keyboard is and what the host heard, for a failure's words.
  virtual std::string keyboard_state() {
    std::string words = "the X focus is on " + focus_owner();
    for (HostedEditor* e : {&editor, &second}) {
      if (!e->fx) continue;
      words += std::string("; the host heard ") + (e == &editor ? "" : "from the second editor ") + "\"" +
               e->fx->log().edits() + "\"";
    }
    return words;
  }
  // Whether the X focus is on one of the editor's own windows (inside the
  // host's window).
  bool editor_has_keyboard(HostedEditor& e) {
    ::Window focus = None, root = 0, parent = 0, *children = nullptr;
    int revert = 0;
    unsigned count = 0;
    XGetInputFocus(_looker, &focus, &revert);
    if (focus == None || focus == PointerRoot) return false;
    for (::Window at = focus; XQueryTree(_looker, at, &root, &parent, &children, &count); at = parent) {
      if (children) XFree(children);
      if (parent == e.window->id()) return true;
      if (parent == None || parent == root) break;
    }
    return false;
  }

  // The field's edit ends; fails once the keyboard has been out of the
  // editor's windows for a while and the field has applied nothing (the end
  // of an applied value's gesture comes a while after it, on the editor's
  // timer).
  ::testing::AssertionResult edit_ended(HostedEditor& e) {
    return idle_until([&] { return !e.fx->log().end_edit_arr.empty(); },
                      settled([&] { return !editor_has_keyboard(e) && e.fx->log().begin_edit_arr.empty(); },
                              "the keyboard has left the editor, and the field applied no value"));
  }
  ::testing::AssertionResult edit_ended() { return edit_ended(editor); }
  // The field ends its edit with a value whose text begins with `shown`,
  // heard by the host as one edit; fails at once when a key typed since
  // start_typing() reached the host's window: the field had lost the
  // keyboard.
  ::testing::AssertionResult applied_once(HostedEditor& e, const std::string& shown) {
    const auto ended = idle_until(
        [&] { return !e.fx->log().end_edit_arr.empty(); },
        [&, closed = settled([&] { return !editor_has_keyboard(e) && e.fx->log().begin_edit_arr.empty(); },
                             "the keyboard has left the editor, and the field applied no value")]() -> std::string {
          if (e.window->keys_received() == e.keys_before) return closed();
          return "a key typed for the field went to the host's window: " + keyboard_state();
        });
    if (!ended) return ended;
    std::string wrong;
    if (e.resonance().substr(0, shown.size()) != shown)
      wrong = "the field ended with " + e.resonance() + ", not " + shown + "...; ";
    // A second edit heard after the first one's end shows a while later.
    idle_for(6);
    if (const auto one = heard_one_edit(e.fx->log(), 1); !one) wrong += std::string(one.message()) + "; ";
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << keyboard_state();
  }
  ::testing::AssertionResult applied_once(const std::string& shown) { return applied_once(editor, shown); }
  // 5 and Return typed after an edit that ended with `shown` reach the host
  // and leave the value and its one edit as they were.
  void next_keys_are_the_hosts(const std::string& shown) {
    const int keys_before = window->keys_received();
    tap(XK_5);
    tap(XK_Return);
    EXPECT_TRUE(idle_until([&] { return window->keys_received() >= keys_before + 2; })) << keyboard_state();
    idle_for(6);
    EXPECT_EQ(editor.resonance().substr(0, shown.size()), shown);
    EXPECT_TRUE(heard_one_edit(fx->log(), 1));
  }
  // The host's window gets the keyboard back once `over` holds (the field's
  // edit is over); fails once it has been over for a while without that.
  ::testing::AssertionResult keyboard_back(const std::function<bool()>& over) {
    if (auto caught_up = manager_caught_up(); !caught_up) return caught_up;
    return idle_until([&] { return window->has_focus(); },
                      settled([&] { return over() && !window->has_focus(); },
                              "the field's edit is over, and the keyboard never came back to the host"));
  }
  void idle_for(int times) {
    for (int i = 0; i < times; ++i) {
      idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void idle() {
    const auto began = std::chrono::steady_clock::now();
    for (HostedEditor* e : {&editor, &second}) {
      if (e->fx && e->fx->editor_open()) e->fx->idle_editor();
      if (e->window) e->window->process_events();
    }
    const auto ended = std::chrono::steady_clock::now();
    if (_last_idle_began) longest_without_idle = std::max(longest_without_idle, ended - *_last_idle_began);
    _last_idle_began = began;
  }
  // The longest time the editors may have gone without an idle, from the
  // start of one idle to the end of the next, since the test last set it to
  // zero: the host's thread (this one) stalled that long.
  std::chrono::steady_clock::duration longest_without_idle{};

  // Keys go wherever the keyboard is; clicks at a point of a host window.
  void tap(unsigned long sym) {
    window->key(sym, true);
    window->key(sym, false);
  }
  void click(vsthost::X11HostWindow& in, int x, int y) {
    in.move(x, y);
    idle_for(2);
    in.button(1, true);
    in.button(1, false);
    // A window manager that focuses on click holds the click (and the
    // pointer) until it has focused the window, but not the keys: the
    // user's next keys come after the click only once it has let it
    // through.
    EXPECT_TRUE(manager_caught_up()) << "the window manager lets the click through";
  }
  void click(int x, int y) { click(*window, x, y); }
  // Ctrl+A: the field's whole text selected, for the typing to replace.
  void select_all() {
    window->key(XK_Control_L, true);
    tap(XK_a);
    window->key(XK_Control_L, false);
  }
  // The resonance's number field opens with a click and takes the keyboard.
  ::testing::AssertionResult open_field(HostedEditor& e) {
    click(*e.window, 40, 317);
    return field_took_keyboard(e);
  }
  ::testing::AssertionResult open_field() { return open_field(editor); }
  // A field of the editor has taken the keyboard from the host's window
  // after a click; fails once the window manager has let the click through
  // and the host's window has kept the keyboard a while after it.
  ::testing::AssertionResult field_took_keyboard(HostedEditor& e) {
    if (auto caught_up = manager_caught_up(); !caught_up) return caught_up;
    return idle_until([&] { return !e.window->has_focus(); },
                      settled([&] { return e.window->has_focus(); },
                              "the click went through, and the host's window kept the keyboard"));
  }

  HostedEditor editor;
  HostedEditor second;  // opened by the tests of two editors
  Display* _looker = nullptr;  // the test's own look at where the keyboard is
  std::optional<std::chrono::steady_clock::time_point> _last_idle_began;
  vsthost::X11HostWindow* window = nullptr;
  vsthost::HostedEffect* fx = nullptr;
};

}  // namespace editor_x11
