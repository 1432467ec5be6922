// Typed values in the editor's number fields: each edit ends once, with the
// text as typed, whichever way it ends (Enter, a click elsewhere, another
// field, the editor closing); one the user leaves as it was opened sends the
// host nothing; the effect closed with an edit open; many edits leave
// nothing behind; and a field selects, copies and pastes as text fields do.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <functional>
#include <string>

#include "editor_fixture.h"
#include "hang_limit.h"
#include "win32/user_input.h"
#include "win32_testing_desktop.h"
#include "win32_testing_keyboard.h"
#include "win32_testing_user.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace editor_test {
namespace {

using TypedValues = EditorTest;

// Fields of the cutoff (0), the resonance (1) and the band spacing (5), a
// knob (1) and a spot of the panel where no control is.
POINT text_b() { return panel(40, 267); }
POINT text_f() { return panel(40, 160); }
POINT knob_b() { return panel(40, 226); }
POINT empty_panel() { return panel(100, 130); }

size_t live_heap_bytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The host's edits of one parameter, as "B0 A0 E0" without repeated automations.
std::string edits_of(const vsthost::HostLog& log, int index) {
  const std::string all = log.edits();
  const std::string mine = std::to_string(index);
  std::string out;
  std::string last;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find(' ', pos);
    if (end == std::string::npos) end = all.size();
    const std::string item = all.substr(pos, end - pos);
    pos = end + 1;
    if (item.substr(1) != mine || (item == last && item[0] == 'A')) continue;
    out += (out.empty() ? "" : " ") + item;
    last = item;
  }
  return out;
}

TEST_F(TypedValues, FieldsOpenedAndLeftWithoutTypingTellTheHostNothing) {
  ASSERT_TRUE(open());
  const float cutoff = param(0);
  const float spacing = param(5);
  fx->clear_log();
  struct Case {
    const char* what;
    POINT then;
  } cases[] = {{"another field", text_f()}, {"a spot with no control", empty_panel()}};
  for (const auto& c : cases) {
    click(text_a());
    click(c.then);
    run_ms(600);
    EXPECT_EQ(fx->log().edits(), "") << c.what;
    EXPECT_EQ(param(0), cutoff) << c.what;
    EXPECT_EQ(param(5), spacing) << c.what;
    EXPECT_FALSE(gui->use_main_part().use_text_a().is_editing()) << c.what << ": the click ended the edit";
  }
  // Enter on the text as it was opened: no change, no edit.
  click(text_a());
  win32::type_text(u"\r");
  idle();
  EXPECT_EQ(fx->log().edits(), "");
  EXPECT_EQ(param(0), cutoff);
}

TEST_F(TypedValues, TypedTextAppliedOnceWhicheverWayTheEditEnds) {
  struct Case {
    const char* what;
    POINT then;   // clicked after typing; {-1, -1}: the editor closes instead
    bool closes;
  } cases[] = {
      {"a knob clicked", knob_b(), false},
      {"another field clicked", text_f(), false},
      {"a spot with no control clicked", empty_panel(), false},
      {"the editor closed by the host", POINT{-1, -1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(open());
    fx->clear_log();
    click(text_a());
    win32::type_text(u"440");
    idle();
    if (c.closes) {
      close();
    } else {
      click(c.then);
    }
    run_ms(600);
    // The plug-in's background thread ends the host's gesture.
    EXPECT_TRUE(fx->wait_for(
        [](const vsthost::HostLog& log) {
          return !log.end_edit_arr.empty() && log.end_edit_arr.size() == log.begin_edit_arr.size();
        },
        testsupport::hang_seconds_left()));
    EXPECT_NEAR(dsp->use_param(0).get_nat_val(), 440.0, 0.05);
    EXPECT_EQ(display(0), "440.0");
    EXPECT_EQ(edits_of(fx->log(), 0), "B0 A0 E0") << "one edit of the typed value";
    if (!c.closes) {
      EXPECT_EQ(std::string(gui->use_main_part().use_text_a().get_text()), "440.0");
      close();
    }
    // Back to another value for the next case.
    fx->effect()->setParameter(fx->effect(), 0, 0.5f);
  }
}

TEST_F(TypedValues, EffectClosedWithAnEditOpen) {
  ASSERT_TRUE(open());
  const size_t windows = win32test::window_count();
  click(text_a());
  win32::type_text(u"12.5");
  idle();
  EXPECT_EQ(win32test::window_count(), windows + 1) << "the field is open";
  // effClose without effEditClose, as hosts do: the edit goes unheard, and
  // nothing reads the parameters after the DSP went.
  fx.reset();
  EXPECT_EQ(win32test::window_count(), windows - 1) << "the editor's window and its field went";
}

TEST_F(TypedValues, ManyEditsLeaveNothingBehind) {
  ASSERT_TRUE(open());
  const auto edit = [&] {
    click(text_a());
    win32::type_text(u"1234\x1b");
    idle();
  };
  for (int i = 0; i < 20; ++i) edit();
  const size_t windows = win32test::window_count();
  const size_t gdi = win32test::gdi_object_count();
  const size_t heap = live_heap_bytes();
  for (int i = 0; i < 200; ++i) edit();
  EXPECT_EQ(win32test::window_count(), windows);
  EXPECT_EQ(win32test::gdi_object_count(), gdi);
  // A field's state left behind per edit would be some 128 bytes each.
  EXPECT_LT(live_heap_bytes(), heap + 4096);
}

// A user's keys and mouse in the open field, each case ending with Enter:
// what was selected is what the typing (or the pasting) replaced.
class FieldSelection : public EditorTest {
 protected:
  void TearDown() override {
    win32test::reset_keyboard();
    win32test::clear_clipboard();
    EditorTest::TearDown();
  }

 public:  // for the steps of the table
  void type(const std::u16string& text) {
    win32::type_text(text);
    idle();
  }
  void click_at(POINT p) { click(p); }
  // A key with a modifier held, as the keyboard sends them to the field.
  void key(unsigned vk, unsigned modifier = 0) {
    HWND field = GetFocus();
    if (modifier) win32::inject_key(field, modifier, true);
    win32::inject_key(field, vk, true);
    win32::inject_key(field, vk, false);
    if (modifier) win32::inject_key(field, modifier, false);
    idle();
  }
  // Boundary k of the open field's text in frame coordinates, as the
  // stand-in's face lays it out: 4-pixel cells scaled by whole pixels to the
  // field's height, the text centred.
  POINT boundary(int k) {
    HWND field = GetFocus();
    RECT r;
    GetClientRect(field, &r);
    const int cell = 4 * std::max(1, static_cast<int>(r.bottom) / 7);
    const int left = std::max((static_cast<int>(r.right) - GetWindowTextLengthW(field) * cell) / 2, 1);
    POINT p{left + k * cell, r.bottom / 2};
    ClientToScreen(field, &p);
    ScreenToClient(frame, &p);
    return p;
  }
  // The left button pressed at p, the pointer moved there, the button released there.
  void press(POINT p) { input(p, [] { win32::press(win32::Button::kLeft); }); }
  void move(POINT p) { input(p, [] {}); }
  void release(POINT p) { input(p, [] { win32::release(win32::Button::kLeft); }); }
  void input(POINT p, const std::function<void()>& then) {
    win32::move_to(frame, p.x, p.y);
    then();
    idle();
  }
};

TEST_F(FieldSelection, WhatTheKeysAndTheMouseSelectTheTypingReplaces) {
  using Steps = std::function<void(FieldSelection&)>;
  struct Case {
    const char* what;
    Steps steps;     // on the resonance's field showing 3.981
    double value;    // the resonance then
  } cases[] = {
      {"End, Shift+Home, 7", [](FieldSelection& f) { f.key(VK_END); f.key(VK_HOME, VK_SHIFT); f.type(u"7"); }, 7.0},
      {"End, Shift+Left three times, 5",
       [](FieldSelection& f) {
         f.key(VK_END);
         for (int i = 0; i < 3; ++i) f.key(VK_LEFT, VK_SHIFT);
         f.type(u"5");
       },
       3.5},
      {"End, Ctrl+A, 7", [](FieldSelection& f) { f.key(VK_END); f.key('A', VK_CONTROL); f.type(u"7"); }, 7.0},
      {"a click, then a double click on the number, 7",
       [](FieldSelection& f) {
         const POINT p = f.boundary(1);
         f.click_at(p);
         win32test::advance_clock_ms(1000);  // that click was one of its own
         f.click_at(p);
         f.click_at(p);
         f.type(u"7");
       },
       7.0},
      {"a drag over 981, 5",
       [](FieldSelection& f) {
         f.press(f.boundary(2));
         f.move(f.boundary(4));
         f.release(f.boundary(5));
         f.type(u"5");
       },
       3.5},
      {"a drag from the end out past the field's left side, 7",
       [](FieldSelection& f) {
         const POINT outside{f.boundary(0).x - 12, f.boundary(0).y};
         f.press(f.boundary(5));
         f.move(outside);
         f.release(outside);
         f.type(u"7");
       },
       7.0},
      {"Ctrl+C in the spacing's field, Escape, Ctrl+V in this one",
       [](FieldSelection& f) {
         f.key(VK_ESCAPE);
         f.click_at(text_f());
         f.key('C', VK_CONTROL);
         f.key(VK_ESCAPE);
         f.click_at(text_b());
         f.key('V', VK_CONTROL);
       },
       3.0},
      {"the 9 cut, pasted at the end",
       [](FieldSelection& f) {
         f.key(VK_HOME);
         f.key(VK_RIGHT);
         f.key(VK_RIGHT);
         f.key(VK_RIGHT, VK_SHIFT);
         f.key('X', VK_CONTROL);
         f.key(VK_END);
         f.key('V', VK_CONTROL);
       },
       3.819},
  };
  ASSERT_TRUE(open());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fx->effect()->setParameter(fx->effect(), 1, 0.3f);
    fx->effect()->setParameter(fx->effect(), 5, 0.5f);
    idle();
    ASSERT_EQ(display(1), "3.981");
    ASSERT_EQ(display(5), "3.000");
    win32test::clear_clipboard();
    fx->clear_log();
    win32test::advance_clock_ms(1000);  // no double click across cases
    click(text_b());
    c.steps(*this);
    type(u"\r");
    run_ms(600);
    // The plug-in's background thread ends the host's gesture.
    EXPECT_TRUE(fx->wait_for(
        [](const vsthost::HostLog& log) {
          return !log.end_edit_arr.empty() && log.end_edit_arr.size() == log.begin_edit_arr.size();
        },
        testsupport::hang_seconds_left()));
    EXPECT_NEAR(dsp->use_param(1).get_nat_val(), c.value, c.value * 1e-4);
    EXPECT_EQ(edits_of(fx->log(), 1), "B1 A1 E1") << "one edit of the value";
    EXPECT_EQ(edits_of(fx->log(), 5), "") << "the other field sent nothing";
    win32test::reset_keyboard();
  }
}

}  // namespace
}  // namespace editor_test
