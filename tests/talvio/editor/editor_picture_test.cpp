// The main panel's controls as they are drawn in the editor, against small
// golden pictures: the cutoff knob with its field at two values, the band
// spin, the routing switch in both states, the tone fader.
#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace editor_test {
namespace {

using EditorPictures = EditorTest;

TEST_F(EditorPictures, ControlsAgainstGoldenPictures) {
  struct Case {
    const char* name;
    int index;   // parameter
    float value;
    int x, y, w, h;  // the crop, window pixels
  };
  const Case cases[] = {
      {"knob_a_low", 0, 0.125f, 100, 163, 100, 120},  {"knob_a_high", 0, 0.8125f, 100, 163, 100, 120},
      {"spin_c", 2, 0.4f, 18, 66, 75, 70},             {"flipflop_e_0", 4, 0.0f, 244, 64, 28, 41},
      {"flipflop_e_1", 4, 1.0f, 244, 64, 28, 41},     {"fader_h", 7, 0.625f, 95, 297, 104, 31},
  };
  ASSERT_TRUE(open());
  AEffect* e = fx->effect();
  for (const Case& c : cases) {
    e->setParameter(e, c.index, c.value);
    run_ms(600);  // transitions end
    EXPECT_EQ(compare_golden(c.name, crop(shown(), c.x, c.y, c.w, c.h)), "") << c.name;
  }
}

}  // namespace
}  // namespace editor_test
