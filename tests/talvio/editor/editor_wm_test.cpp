// The built plug-in's editor in a host's X11 window on an X server of the
// test's own, with no window manager and under openbox, which focuses the
// host's window on every click into it before it lets the click through
// and has Alt+Tab of its own. A field clicked again while open keeps the
// keyboard (the click places the caret, a drag selects, a double click is
// one gesture), a click into the host's own part ends the edit once and a
// click back opens it again, and Alt+Tab away and back ends the edit with
// what was typed and leaves the field taking typing at once. Keys typed
// over the editor with no field open are the host's.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "X11HostWindow.h"
#include "editor_x11_fixture.h"
#include "private_display.h"

namespace {

using namespace editor_x11;

using testsupport::Manager;
using testsupport::manager_name;

// The display of this test program, started before the plug-in is loaded
// and kept until the program ends: the plug-in's connections (its editor's,
// its clipboard's) live as long as the program.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new testsupport::ProgramDisplay);

// The editor open in a host window, with the window manager of the case
// managing the screen first.
class EditorUnderManagerBase : public EditorX11 {
 protected:
  virtual Manager manager() const = 0;

  void SetUp() override {
    ASSERT_NE(testsupport::ProgramDisplay::get(), nullptr);
    if (manager() == Manager::openbox) {
      std::string error;
      ASSERT_TRUE(testsupport::ProgramDisplay::get()->start_window_manager_in_world(&error)) << error;
      _d = XOpenDisplay(nullptr);
      ASSERT_NE(_d, nullptr);
      _probe.emplace(_d);
      // The first key the test's keyboard gives tells openbox of a new
      // keyboard, and openbox takes its key bindings again then: it does
      // so before the test's keys, so that none of them meets it doing so.
      const KeyCode shift = XKeysymToKeycode(_d, XK_Shift_L);
      XTestFakeKeyEvent(_d, shift, True, CurrentTime);
      XTestFakeKeyEvent(_d, shift, False, CurrentTime);
      XSync(_d, False);
      ASSERT_TRUE(openbox_caught_up());
    }
    EditorX11::SetUp();
  }
  void TearDown() override {
    EditorX11::TearDown();
    if (_d) XCloseDisplay(_d);
    _d = nullptr;
    testsupport::ProgramDisplay::get()->stop_window_manager();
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

  ::testing::AssertionResult manager_caught_up() override {
    return manager() == Manager::openbox ? openbox_caught_up() : ::testing::AssertionSuccess();
  }
  // Once openbox has answered the probe, it has handled every event the
  // server sent it before (the clicks, keys and focus changes given so far)
  // and made the requests that follow from them. Editors and windows are
  // idled meanwhile; fails at once when openbox has ended.
  ::testing::AssertionResult openbox_caught_up() {
    _probe->ask();
    return idle_until([&] { return _probe->answered(); }, openbox_ended);
  }
  // Why a wait on openbox can end at once: it has ended.
  static std::string openbox_ended() {
    return testsupport::ProgramDisplay::get()->window_manager_runs() ? "" : "openbox has ended";
  }

  // The window openbox holds active (its focus order starts there).
  ::Window active_window() {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window active = 0;
    if (XGetWindowProperty(_d, DefaultRootWindow(_d), XInternAtom(_d, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
      if (count == 1) active = *reinterpret_cast<::Window*>(data);
      XFree(data);
    }
    return active;
  }
  // What openbox and the server show of the keyboard, for a failure's words.
  std::string keyboard_state() override {
    if (manager() != Manager::openbox) return EditorX11::keyboard_state();
    return "openbox holds " + window_name(active_window()) + " active, the keyboard is " +
           (keyboard_grabbed() ? "grabbed by a client" : "not grabbed") + ", " + EditorX11::keyboard_state();
  }
  // Whether a client (openbox, while it cycles through its windows) holds
  // the keyboard: the test's own grab is refused then.
  bool keyboard_grabbed() {
    const int grab = XGrabKeyboard(_d, DefaultRootWindow(_d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (grab == GrabSuccess) XUngrabKeyboard(_d, CurrentTime);
    XSync(_d, False);
    return grab == AlreadyGrabbed;
  }

  Display* _d = nullptr;  // openbox's, where it runs: the test's own connection
  std::optional<testsupport::CatchUpProbe> _probe;  // under openbox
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
  editor.start_typing();
  select_all();
  tap(XK_2);
  idle_for(2);
  click(70, 317);
  idle_for(2);
  tap(XK_0);
  tap(XK_Return);
  EXPECT_TRUE(applied_once("20"));
  EXPECT_TRUE(keyboard_back([] { return true; })) << "Return gives the keyboard back to the host";
}

// A drag from after the open field's text to before it selects the text,
// which the next digit replaces.
TEST_P(EditorUnderManager, ADragAcrossTheOpenFieldSelectsWhatTheTypingReplaces) {
  ASSERT_TRUE(open_field()) << "the field takes the keyboard";
  editor.start_typing();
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
  ASSERT_TRUE(manager_caught_up()) << "the window manager lets the drag through";
  tap(XK_7);
  tap(XK_Return);
  EXPECT_TRUE(applied_once("7.00"));
}

// A double click into the closed field opens it once: the value typed after
// it is the host's one edit, begun and ended once.
TEST_P(EditorUnderManager, ADoubleClickIntoTheFieldIsOneGesture) {
  editor.start_typing();
  double_click(40, 317);
  ASSERT_TRUE(field_took_keyboard(editor)) << "the field takes the keyboard";
  select_all();
  tap(XK_7);
  tap(XK_Return);
  EXPECT_TRUE(applied_once("7.00"));
}

// A click into the host's own part while a value is typed ends the edit with
// it, once, and the host has the keyboard; a click back into the field opens
// it again, and the next value is applied once too.
TEST_P(EditorUnderManager, AClickIntoTheHostAndBackEndsTheEditOnceAndOpensItAgain) {
  ASSERT_TRUE(open_field()) << "the field takes the keyboard";
  editor.start_typing();
  select_all();
  tap(XK_4);
  idle_for(2);
  click(360, 390);
  ASSERT_TRUE(applied_once("4.00"));
  ASSERT_TRUE(keyboard_back([] { return true; })) << "the click gives the keyboard to the host";

  editor.start_typing();
  ASSERT_TRUE(open_field()) << "the field takes the keyboard again";
  select_all();
  tap(XK_8);
  tap(XK_Return);
  EXPECT_TRUE(applied_once("8.00"));
}

// A host that holds the keyboard in its own top-level window, as Qt hosts
// do, with the pointer resting over the editor: X gives the keys to the
// window under the pointer inside the focused one, the editor's. With no
// field open the editor does not hold the keyboard, and Space is the
// host's, as on Windows the keys go to the window with the focus. An open
// field takes the typing, and once it ends the keys are the host's again.
TEST_P(EditorUnderManager, KeysTypedOverTheEditorWithNoFieldOpenAreTheHosts) {
  ASSERT_TRUE(window->has_focus()) << keyboard_state();
  const auto space_heard_over_the_editor = [&]() -> ::testing::AssertionResult {
    const size_t before = window->keys_heard().size();
    window->move(150, 100);  // a plain part of the editor
    tap(XK_space);
    // Then F9 with the pointer on the host's own part: the host hears it in
    // any case, after the Space where that reached it.
    window->move(360, 390);
    tap(XK_F9);
    if (!idle_until([&] {
          const auto& heard = window->keys_heard();
          return std::find(heard.begin() + before, heard.end(), XK_F9) != heard.end();
        }))
      return ::testing::AssertionFailure() << "the host never heard F9 typed beside the editor: " << keyboard_state();
    const std::vector<unsigned long> heard(window->keys_heard().begin() + before, window->keys_heard().end());
    if (heard == std::vector<unsigned long>{XK_space, XK_F9}) return ::testing::AssertionSuccess();
    std::string names;
    for (unsigned long sym : heard) names += std::string(" ") + XKeysymToString(sym);
    return ::testing::AssertionFailure() << "the host heard" << names << ", not space F9: " << keyboard_state();
  };
  EXPECT_TRUE(space_heard_over_the_editor()) << "before any field opened";

  ASSERT_TRUE(open_field()) << "the field takes the keyboard";
  editor.start_typing();
  select_all();
  tap(XK_6);  // the pointer still over the field
  tap(XK_Return);
  EXPECT_TRUE(applied_once("6.00"));
  ASSERT_TRUE(keyboard_back([] { return true; })) << "Return gives the keyboard back to the host";
  EXPECT_TRUE(space_heard_over_the_editor()) << "after the field's edit";
  EXPECT_TRUE(heard_one_edit(fx->log(), 1)) << "Space and F9 change nothing";
}

// Under openbox alone: its own Alt+Tab binding.
class EditorUnderOpenbox : public EditorUnderManagerBase {
 protected:
  Manager manager() const override { return Manager::openbox; }

  // Openbox holds `w` active once it has handled what came before; fails
  // once it has caught up and holds another, with the focus on none of
  // `w`'s own.
  ::testing::AssertionResult active_is(::Window w) {
    for (int round = 0;; ++round) {
      if (active_window() == w) return ::testing::AssertionSuccess();
      // Its own focus change reaches it as an event after the request that
      // made it, so a second answer covers that too.
      if (round == 2) break;
      if (auto caught_up = openbox_caught_up(); !caught_up) return caught_up;
    }
    return ::testing::AssertionFailure() << "openbox never made " << window_name(w) << " active: " << keyboard_state();
  }

  // Alt+Tab as the user presses it, from the window `from` (openbox holds
  // it active) to `to`: openbox takes the keyboard on the chord, shows its
  // list of windows while Alt is held (a moment after it took the
  // keyboard) and focuses the next window when Alt goes up, which happens
  // here once openbox has handled the chord. A chord openbox took in but
  // answered with neither is given again, a few times.
  static constexpr int kAltTabTries = 3;
  ::testing::AssertionResult alt_tab(::Window from, ::Window to) {
    std::string tries;
    for (int attempt = 1; attempt <= kAltTabTries; ++attempt) {
      if (auto active = active_is(from); !active) return active;
      window->key(XK_Alt_L, true);
      tap(XK_Tab);
      if (auto caught_up = openbox_caught_up(); !caught_up) return caught_up;
      const bool cycling = cycle_list_shows() || keyboard_grabbed();
      const std::string while_held = keyboard_state();
      window->key(XK_Alt_L, false);
      if (auto caught_up = openbox_caught_up(); !caught_up) return caught_up;
      if (cycling || active_window() == to) return active_is(to);
      tries += "\n  try " + std::to_string(attempt) + ", Alt held: " + while_held;
      std::fprintf(stderr, "openbox neither took the keyboard nor showed its list for Alt+Tab, try %d; Alt held: %s\n",
                   attempt, while_held.c_str());
    }
    return ::testing::AssertionFailure() << "openbox handled Alt+Tab and never took the keyboard for it:" << tries;
  }
  // Whether openbox's list of windows to cycle through shows.
  bool cycle_list_shows() {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool shows = false;
    XQueryTree(_d, DefaultRootWindow(_d), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !shows; ++i) {
      XClassHint hint{};
      XWindowAttributes a{};
      if (!XGetWindowAttributes(_d, children[i], &a) || a.map_state != IsViewable) continue;
      if (!XGetClassHint(_d, children[i], &hint)) continue;
      shows = hint.res_class && std::string(hint.res_class) == "OPENBOX_FOCUS_CYCLE_POPUP";
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    if (children) XFree(children);
    return shows;
  }
};

// Alt+Tab to another window while a value is typed, then back: the value
// is applied once as the keyboard leaves, the keys typed meanwhile go to
// the other window, and the field opened again takes digits and Return at
// once, applied once.
TEST_F(EditorUnderOpenbox, AltTabAwayAndBackEndsTheEditAndTheFieldTakesTypingAtOnce) {
  std::string error;
  auto other = vsthost::X11HostWindow::create(200, 200, &error, 700, 0, testsupport::hang_time_left());
  ASSERT_TRUE(other) << error;
  // The user has been in the other window, then in the host's: openbox's
  // order of windows is the host's, then the other.
  click(*other, 100, 100);
  other->process_events();
  ASSERT_TRUE(active_is(other->id()));
  click(360, 390);
  ASSERT_TRUE(active_is(window->id()));
  ASSERT_TRUE(keyboard_back([] { return true; }));
  ASSERT_TRUE(open_field()) << "the field takes the keyboard";
  editor.start_typing();
  tap(XK_3);
  idle_for(2);
  ASSERT_TRUE(alt_tab(window->id(), other->id()));
  EXPECT_TRUE(applied_once("3.00"));
  EXPECT_TRUE(other->has_focus()) << "openbox gave the keyboard to the other window: " << keyboard_state();

  ASSERT_TRUE(alt_tab(other->id(), window->id()));
  ASSERT_TRUE(window->has_focus()) << "openbox gave the keyboard back to the host's window: " << keyboard_state();
  editor.start_typing();
  ASSERT_TRUE(open_field()) << "the field takes the keyboard again";
  select_all();
  tap(XK_6);
  tap(XK_Return);
  EXPECT_TRUE(applied_once("6.00"));
}

// Openbox's resize binding, Alt with the right button dragged, pressed over
// the open field (a 2 typed into it) and let go below the editor: openbox
// focuses the host's window as the button goes down and keeps the drag for
// itself. The field ends its edit with the 2, once, and the next keys are
// the host's. The pointer leaves the editor only once openbox has taken the
// press and the editor has heard the keyboard go while the button was held
// over it: its focus check then waits for a click that never comes through.
TEST_F(EditorUnderOpenbox, AResizeDragLetGoOutsideTheEditorEndsTheEdit) {
  ASSERT_TRUE(open_field()) << "the field takes the keyboard";
  editor.start_typing();
  select_all();
  tap(XK_2);
  idle_for(2);
  window->move(70, 317);
  idle_for(2);
  window->key(XK_Alt_L, true);
  window->button(3, true);
  // The server holds the pointer for openbox from the press on; openbox's
  // press binding focuses the host's window before its drag binding sizes
  // it. The editor reads the keyboard's going at its next idle.
  ASSERT_TRUE(idle_until([&] { return window->has_focus(); },
                         openbox_ended))
      << "openbox never took the press";
  idle_for(kSettledIdles);
  // Straight down: the window's bottom edge follows the pointer, which ends
  // on the host's own part below the editor.
  for (int step = 0; step < 10; ++step) {
    window->move_by(0, 15);
    idle_for(2);
  }
  window->button(3, false);
  window->key(XK_Alt_L, false);
  ASSERT_TRUE(manager_caught_up());
  EXPECT_TRUE(applied_once("2.00"));
  EXPECT_TRUE(window->has_focus()) << keyboard_state();
  next_keys_are_the_hosts("2.00");
}

}  // namespace
