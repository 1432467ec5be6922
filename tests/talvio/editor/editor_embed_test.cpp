// The editor embedded in a headless host window through the embedding
// interface, as our host programs show it: a knob dragged slowly, while the
// editor hides the pointer and puts it back now and then, counts the hand's
// movement as a fast drag does, because the host hears where the pointer was
// put and moves on from there.
#include <gtest/gtest.h>

#include "EditorHost.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

using EmbeddedEditor = EditorTest;

TEST_F(EmbeddedEditor, SlowDragCountsAsAFastOne) {
  // Only the embedded editor on the stand-in's screen.
  DestroyWindow(frame);
  frame = nullptr;
  AEffect* e = fx->effect();
  // 64 pixels up in 16 hand movements, step_ms apart on the stand-in's clock.
  const auto drag = [&](int step_ms) {
    e->setParameter(e, 0, 0.3f);
    EXPECT_TRUE(fx->open_editor(0, TalvioGui::kWidth, TalvioGui::kHeight));
    vsthost::EditorHost* host = fx->editor_host();
    if (!host) return -1.0f;
    const auto wait = [&](int ms) {
      for (int t = 0; t < ms; t += 3) {
        win32test::advance_clock_ms(3);
        fx->idle_editor(1);
      }
    };
    fx->idle_editor(3);
    host->move(knob_a().x, knob_a().y);
    fx->idle_editor(1);
    host->press(0);
    wait(9);
    for (int step = 0; step < 16; ++step) {
      host->move_by(0, -4);
      wait(step_ms);
    }
    host->release(0);
    wait(2000);  // smoothing reaches the target
    const float value = param(0);
    fx->close_editor();
    return value;
  };
  const float fast = drag(3);
  const float slow = drag(63);  // about 1 s
  EXPECT_GT(fast, 0.35f) << "the drag moved the knob";
  EXPECT_NEAR(slow, fast, 1e-4f) << "no movement counted twice after the pointer was put back";
}

}  // namespace
}  // namespace editor_test
