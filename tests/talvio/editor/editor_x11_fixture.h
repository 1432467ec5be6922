// The built plug-in's editor embedded in a host's X11 window, as the X11
// editor tests show it: one editor (more on demand) open in a host window
// of the display that DISPLAY names, idled as a host's GUI thread idles it,
// and what the host heard of the edits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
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

  // The resonance's text.
  std::string resonance() { return fx->param_display(1); }
};

// The built plug-in loaded once, as a host loads it; each test gets one
// editor open in a host window (more on demand) and idles every editor
// open, as a host's GUI thread calls effEditIdle and reads its display.
class EditorX11 : public PluginSuite {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }

  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests through ./velbrin test, which starts Xvfb";
    ASSERT_TRUE(open_editor(editor, 0));
    window = editor.window.get();
    fx = editor.fx.get();
  }
  void TearDown() override {
    for (HostedEditor* e : {&second, &editor}) {
      e->fx.reset();
      e->window.reset();
    }
  }

  // The editor in a host window at (x, y) of the screen; false with a
  // failure reported when it cannot be opened.
  bool open_editor(HostedEditor& e, int x, int y = 0) {
    std::string error;
    e.window = vsthost::X11HostWindow::create(400, 420, &error, x, y);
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
  // has sent the events of a state the test has seen.
  static constexpr int kSettledIdles = 20;
  static std::function<std::string()> settled(std::function<bool()> state, std::string what) {
    auto held = std::make_shared<int>(0);
    return [state = std::move(state), what = std::move(what), held]() -> std::string {
      *held = state() ? *held + 1 : 0;
      return *held >= kSettledIdles ? what : std::string();
    };
  }
  // The field's edit ends; fails once the host's window `keeper` has held
  // the keyboard for a while and the field has applied nothing (the end of
  // an applied value's gesture comes a while after it, on the editor's
  // timer).
  ::testing::AssertionResult edit_ended(HostedEditor& e, vsthost::X11HostWindow& keeper) {
    return idle_until([&] { return !e.fx->log().end_edit_arr.empty(); },
                      settled([&] { return keeper.has_focus() && e.fx->log().begin_edit_arr.empty(); },
                              "the host's window has the keyboard, and the field never ended its edit"));
  }
  ::testing::AssertionResult edit_ended() { return edit_ended(editor, *window); }
  // The host's window gets the keyboard back once `over` holds (the field's
  // edit is over); fails once it has been over for a while without that.
  ::testing::AssertionResult keyboard_back(const std::function<bool()>& over) {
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
    for (HostedEditor* e : {&editor, &second}) {
      if (e->fx && e->fx->editor_open()) e->fx->idle_editor();
      if (e->window) e->window->process_events();
    }
  }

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
  }
  void click(int x, int y) { click(*window, x, y); }
  // The resonance's number field opens with a click and takes the keyboard.
  bool open_field(HostedEditor& e) {
    click(*e.window, 40, 317);
    return idle_until([&] { return !e.window->has_focus(); });
  }
  bool open_field() { return open_field(editor); }

  HostedEditor editor;
  HostedEditor second;  // opened by the tests of two editors
  vsthost::X11HostWindow* window = nullptr;
  vsthost::HostedEffect* fx = nullptr;
};

}  // namespace editor_x11
