// The built plug-in's editor in a host's X11 window on an X server of the
// test's own, with no window manager and under openbox, which focuses the
// host's window on every click into it before it lets the click through
// and has Alt+Tab of its own. A field clicked again while open keeps the
// keyboard (the click places the caret, a drag selects, a double click is
// one gesture), a click into the host's own part ends the edit once and a
// click back opens it again, and Alt+Tab away and back ends the edit with
// what was typed and leaves the field taking typing at once.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "X11HostWindow.h"
#include "editor_x11_fixture.h"
#include "private_display.h"

namespace {

using namespace editor_x11;

// The display of this test program, started before the plug-in is loaded
// and kept until the program ends: the plug-in's connections (its editor's,
// its clipboard's) live as long as the program.
testsupport::PrivateDisplay* g_display = nullptr;

class PrivateDisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_display = new testsupport::PrivateDisplay;
    std::string error;
    ASSERT_TRUE(g_display->start(&error)) << error;
  }
  void TearDown() override {
    delete g_display;
    g_display = nullptr;
  }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);

enum class Manager { none, openbox };

std::string manager_name(const ::testing::TestParamInfo<Manager>& info) {
  return info.param == Manager::openbox ? "Openbox" : "NoWindowManager";
}

// The editor open in a host window, with the window manager of the case
// managing the screen first.
class EditorUnderManagerBase : public EditorX11 {
 protected:
  virtual Manager manager() const = 0;

  void SetUp() override {
    ASSERT_NE(g_display, nullptr);
    if (manager() == Manager::openbox) {
      const char* world = std::getenv("VELBRIN_WORLD");
      ASSERT_NE(world, nullptr);
      std::string error;
      ASSERT_TRUE(g_display->start_window_manager(std::string(world) + "/openbox-home", &error)) << error;
    }
    EditorX11::SetUp();
  }
  void TearDown() override {
    EditorX11::TearDown();
    g_display->stop_window_manager();
  }

  // Idles until the host heard the field's edit end; fails at once when a
  // key went to the host's window instead (the field had lost the keyboard).
  ::testing::AssertionResult edit_ends(HostedEditor& e, int keys_before) {
    return idle_until([&] { return !e.fx->log().end_edit_arr.empty(); },
                      [&]() -> std::string {
                        if (e.window->keys_received() == keys_before) return "";
                        return "a key went to the host's window; the host heard \"" + e.fx->log().edits() + "\"";
                      });
  }

  // Two presses of the left button at a point of the editor, as quickly as
  // a hand gives a double click.
  void double_click(int x, int y) {
    window->move(x, y);
    idle_for(2);
    for (int i = 0; i < 2; ++i) {
      window->button(1, true);
      window->button(1, false);
    }
  }
};

class EditorUnderManager : public EditorUnderManagerBase, public ::testing::WithParamInterface<Manager> {
 protected:
  Manager manager() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(EditorX11, EditorUnderManager, ::testing::Values(Manager::none, Manager::openbox),
                         manager_name);

// The resonance field, opened and typed into, clicked again after its text:
// the click places the caret, the next digit joins what was typed and
// Return applies it, heard by the host as one edit.
TEST_P(EditorUnderManager, AFieldClickedAgainKeepsTheKeyboardAndTakesTheTyping) {
  ASSERT_TRUE(open_field()) << "the field takes the keyboard";
  fx->clear_log();
  const int keys_before = window->keys_received();
  window->key(XK_Control_L, true);
  tap(XK_a);
  window->key(XK_Control_L, false);
  tap(XK_2);
  idle_for(2);
  click(70, 317);
  idle_for(2);
  tap(XK_0);
  tap(XK_Return);
  ASSERT_TRUE(edit_ends(editor, keys_before));
  EXPECT_EQ(editor.resonance().substr(0, 2), "20") << editor.resonance();
  idle_for(6);
  EXPECT_TRUE(heard_one_edit(fx->log(), 1));
  EXPECT_TRUE(idle_until([&] { return window->has_focus(); }))
      << "Return gives the keyboard back to the host";
}

// A drag from after the open field's text to before it selects the text,
// which the next digit replaces.
TEST_P(EditorUnderManager, ADragAcrossTheOpenFieldSelectsWhatTheTypingReplaces) {
  ASSERT_TRUE(open_field()) << "the field takes the keyboard";
  fx->clear_log();
  const int keys_before = window->keys_received();
  tap(XK_End);
  idle_for(2);
  window->move(70, 317);
  idle_for(2);
  window->button(1, true);
  for (int x = 60; x >= 4; x -= 8) {
    window->move(x, 317);
    idle_for(2);
  }
  window->button(1, false);
  idle_for(2);
  tap(XK_7);
  tap(XK_Return);
  ASSERT_TRUE(edit_ends(editor, keys_before));
  EXPECT_EQ(editor.resonance().substr(0, 4), "7.00") << editor.resonance();
  idle_for(6);
  EXPECT_TRUE(heard_one_edit(fx->log(), 1));
}

// A double click into the closed field opens it once: the value typed after
// it is the host's one edit, begun and ended once.
TEST_P(EditorUnderManager, ADoubleClickIntoTheFieldIsOneGesture) {
  fx->clear_log();
  const int keys_before = window->keys_received();
  double_click(40, 317);
  ASSERT_TRUE(idle_until([&] { return !window->has_focus(); })) << "the field takes the keyboard";
  window->key(XK_Control_L, true);
  tap(XK_a);
  window->key(XK_Control_L, false);
  tap(XK_7);
  tap(XK_Return);
  ASSERT_TRUE(edit_ends(editor, keys_before));
  EXPECT_EQ(editor.resonance().substr(0, 4), "7.00") << editor.resonance();
  idle_for(6);
  EXPECT_TRUE(heard_one_edit(fx->log(), 1));
}

// A click into the host's own part while a value is typed ends the edit with
// it, once, and the host has the keyboard; a click back into the field opens
// it again, and the next value is applied once too.
TEST_P(EditorUnderManager, AClickIntoTheHostAndBackEndsTheEditOnceAndOpensItAgain) {
  ASSERT_TRUE(open_field()) << "the field takes the keyboard";
  fx->clear_log();
  window->key(XK_Control_L, true);
  tap(XK_a);
  window->key(XK_Control_L, false);
  tap(XK_4);
  idle_for(2);
  click(360, 390);
  ASSERT_TRUE(idle_until([&] { return !fx->log().end_edit_arr.empty(); }));
  EXPECT_EQ(editor.resonance().substr(0, 4), "4.00") << editor.resonance();
  EXPECT_TRUE(heard_one_edit(fx->log(), 1));
  EXPECT_TRUE(idle_until([&] { return window->has_focus(); }));

  fx->clear_log();
  const int keys_before = window->keys_received();
  ASSERT_TRUE(open_field()) << "the field takes the keyboard again";
  window->key(XK_Control_L, true);
  tap(XK_a);
  window->key(XK_Control_L, false);
  tap(XK_8);
  tap(XK_Return);
  ASSERT_TRUE(edit_ends(editor, keys_before));
  EXPECT_EQ(editor.resonance().substr(0, 4), "8.00") << editor.resonance();
  idle_for(6);
  EXPECT_TRUE(heard_one_edit(fx->log(), 1));
}

// Under openbox alone: its own Alt+Tab binding.
class EditorUnderOpenbox : public EditorUnderManagerBase {
 protected:
  Manager manager() const override { return Manager::openbox; }

  // The window openbox holds active (its focus order starts there).
  static ::Window active_window() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window active = 0;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
      if (count == 1) active = *reinterpret_cast<::Window*>(data);
      XFree(data);
    }
    XCloseDisplay(d);
    return active;
  }

  // Alt+Tab as the user presses it; openbox takes the keyboard while Alt is
  // down and focuses the next window when Alt goes up.
  void alt_tab() {
    window->key(XK_Alt_L, true);
    tap(XK_Tab);
    // Alt goes up once the user sees the window list, as a hand lets go.
    EXPECT_TRUE(idle_until([] { return cycle_list_shows(); })) << "openbox shows its list of windows";
    window->key(XK_Alt_L, false);
  }
  // Whether openbox's list of windows to cycle through shows.
  static bool cycle_list_shows() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool shows = false;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !shows; ++i) {
      XClassHint hint{};
      XWindowAttributes a{};
      if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
      if (!XGetClassHint(d, children[i], &hint)) continue;
      shows = hint.res_class && std::string(hint.res_class) == "OPENBOX_FOCUS_CYCLE_POPUP";
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    if (children) XFree(children);
    XCloseDisplay(d);
    return shows;
  }
};

// Alt+Tab to another window while a value is typed, then back: the value
// is applied once as the keyboard leaves, the keys typed meanwhile go to
// the other window, and the field opened again takes digits and Return at
// once, applied once.
TEST_F(EditorUnderOpenbox, AltTabAwayAndBackEndsTheEditAndTheFieldTakesTypingAtOnce) {
  std::string error;
  auto other = vsthost::X11HostWindow::create(200, 200, &error, 700, 0);
  ASSERT_TRUE(other) << error;
  // The user has been in the other window, then in the host's: openbox's
  // order of windows is the host's, then the other.
  click(*other, 100, 100);
  ASSERT_TRUE(idle_until([&] {
    other->process_events();
    return active_window() == other->id();
  }));
  click(360, 390);
  ASSERT_TRUE(idle_until([&] { return active_window() == window->id() && window->has_focus(); }));
  ASSERT_TRUE(open_field()) << "the field takes the keyboard";
  fx->clear_log();
  tap(XK_3);
  idle_for(2);
  alt_tab();
  ASSERT_TRUE(idle_until([&] { return !fx->log().end_edit_arr.empty(); }));
  EXPECT_EQ(editor.resonance().substr(0, 4), "3.00") << editor.resonance();
  EXPECT_TRUE(heard_one_edit(fx->log(), 1));
  EXPECT_TRUE(idle_until([&] { return other->has_focus(); }))
      << "openbox gave the keyboard to the other window";

  alt_tab();
  ASSERT_TRUE(idle_until([&] { return window->has_focus(); }))
      << "openbox gave the keyboard back to the host's window";
  fx->clear_log();
  const int keys_before = window->keys_received();
  ASSERT_TRUE(open_field()) << "the field takes the keyboard again";
  window->key(XK_Control_L, true);
  tap(XK_a);
  window->key(XK_Control_L, false);
  tap(XK_6);
  tap(XK_Return);
  ASSERT_TRUE(edit_ends(editor, keys_before));
  EXPECT_EQ(editor.resonance().substr(0, 4), "6.00") << editor.resonance();
  idle_for(6);
  EXPECT_TRUE(heard_one_edit(fx->log(), 1));
}

}  // namespace
