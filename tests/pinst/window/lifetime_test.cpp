// Every kind of script widget made and released a hundred times on real
// windows, with the pointer over them and a text field editing when it
// goes: afterwards no window, frame or primitive is left, and nothing has
// called back into a widget that was gone (the sanitizer builds run this
// too). Widgets released after their window leave no frame behind either.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine.h"
#include "FrameTextField.h"
#include "WidgetTextField.h"
#include "nuv/dravo/Primitive.h"
#include "nuv/ulix/Frame.h"
#include "widget_session.h"
#include "win32/user_input.h"
#include "win32_testing_user.h"

namespace {

using nuv::pinst::Engine;
using pinst_test::WidgetSession;

constexpr int kRounds = 100;

// One widget of every kind on the current window, in this order; the text
// input is the one at kTextInput.
constexpr size_t kTextInput = 5;
std::vector<int> create_every_kind(Engine& engine) {
  return {
      engine.api_gui_create_image("rsrc://nuv.welcome", 0, 0),
      engine.api_gui_create_click_zone(0, 0, 40, 40),
      engine.api_gui_create_scroll_image("rsrc://nuv.license", "rsrc://nuv.scroll.handle", 49, 41, 402, 100, 7, 2, 2,
                                         3, 3),
      engine.api_gui_create_button("rsrc://nuv.next", 374, 296),
      engine.api_gui_create_flip_flop("rsrc://nuv.next", 250, 296),
      engine.api_gui_create_text_input("rsrc://nuv.text", 1, 1, 1, 1, 56, 193, 300, 19, "Cousine", 14),
      engine.api_gui_create_text_label(21, 15, 400, 50, "Velbrin 64", "TarvelBrantis", 48),
      engine.api_gui_create_progress("rsrc://nuv.progress", 2, 5, 45, 5, 75, 230, 350, 11),
  };
}

TEST(WidgetLifetime, EveryKindMadeAndReleasedAHundredTimesLeavesNothing) {
  WidgetSession session;
  size_t windows_before = 0, windows_after = 0;
  int editing = 0, typed = 0;
  long frames_before = 0, frames_after = 0, primitives_before = 0, primitives_after = 0;
  ASSERT_TRUE(session.run([&](Engine& engine) {
    session.settle();
    session.on_gui([&] {
      windows_before = win32test::window_count();
      frames_before = nuv::ulix::Frame::get_nbr_alive();
      primitives_before = nuv::dravo::Primitive::get_nbr_alive();
    });
    for (int round = 0; round < kRounds; ++round) {
      const int window = engine.api_gui_create_window("Lifetime", 500, 350);
      const std::vector<int> ids = create_every_kind(engine);
      engine.api_gui_set_text(ids[kTextInput], "C:\\Program Files");
      engine.notify_progress(0.5f);
      engine.api_gui_synchronize();
      // The text field editing as everything goes: the pointer over the
      // button, or (every other round) button 1 held down in the field.
      ASSERT_TRUE(session.input("click 100 200\ntype x"));
      ASSERT_TRUE(session.input(round % 2 ? "move 120 200\npress" : "move 380 300"));
      session.on_gui([&] {
        auto* field = dynamic_cast<nuv::pinst::WidgetTextField*>(session.widget(ids[kTextInput]));
        if (field && field->get_edit_frame() && field->get_edit_frame()->is_editing()) ++editing;
      });
      if (engine.api_gui_get_text(ids[kTextInput]).find('x') != std::string::npos) ++typed;
      for (int id : ids) engine.api_gui_release(id);
      engine.api_gui_release(window);
      engine.api_gui_synchronize();
      // Button 1 is let go of with the window gone.
      session.on_gui([] {
        win32::release(win32::Button::kLeft);
        win32::move_pointer(0, 0);
      });
    }
    session.settle();
    // Deletions that the render thread makes at its next frames.
    session.advance_clock_ms(20);
    session.settle();
    session.on_gui([&] {
      windows_after = win32test::window_count();
      frames_after = nuv::ulix::Frame::get_nbr_alive();
      primitives_after = nuv::dravo::Primitive::get_nbr_alive();
    });
  })) << session.error();
  EXPECT_EQ(editing, kRounds);
  EXPECT_EQ(typed, kRounds);
  EXPECT_EQ(windows_after, windows_before);
  EXPECT_EQ(frames_after, frames_before);
  EXPECT_EQ(primitives_after, primitives_before);
}

// The end of a script: the window released first, then its widgets. Their
// frames are let go of with no view left to delete them at its next event;
// they still go, at the latest with the Engine.
TEST(WidgetLifetime, WidgetsReleasedAfterTheirWindowLeaveNoFrame) {
  const long frames_before = nuv::ulix::Frame::get_nbr_alive();
  {
    WidgetSession session;
    ASSERT_TRUE(session.run([&](Engine& engine) {
      const int window = engine.api_gui_create_window("Lifetime", 500, 350);
      const std::vector<int> ids = create_every_kind(engine);
      engine.api_gui_synchronize();
      engine.api_gui_release(window);
      for (int id : ids) engine.api_gui_release(id);
      engine.api_gui_synchronize();
    })) << session.error();
  }
  EXPECT_EQ(nuv::ulix::Frame::get_nbr_alive(), frames_before);
}

}  // namespace
