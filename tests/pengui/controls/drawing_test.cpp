// The controls' pictures against small golden PNGs (VELBRIN_UPDATE_GOLDEN=1
// rewrites them; see CMakeLists.txt): knobs at 0, 0.5 and 1 and while
// dragged, a fader's cross-faded texture, a spin with its up button pressed,
// a text box centred on its origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "control_window.h"
#include "golden.h"
#include "pengui/Fader.h"
#include "pengui/FontFactory.h"
#include "pengui/FontInterface.h"
#include "pengui/Knob.h"
#include "pengui/RenderingBufferMemory.h"
#include "pengui/Spin.h"
#include "pengui/TextBox.h"

namespace pengui {
namespace {

using test::ControlWindow;
using test::PictureSet;

constexpr double kTwoPi = 6.283185307179586;

uint32_t disc(int x, int y, double cx, double cy, double r, uint32_t color) {
  return std::hypot(x - cx, y - cy) <= r ? color : 0u;
}

// Distance from (x, y) to the segment from (cx, cy) of the given length at
// the angle (turns, counter-clockwise from the positive x axis).
double from_ray(int x, int y, double cx, double cy, double turns, double length) {
  const double ux = std::cos(turns * kTwoPi), uy = -std::sin(turns * kTwoPi);
  double t = (x - cx) * ux + (y - cy) * uy;
  t = std::fmax(0.0, std::fmin(length, t));
  return std::hypot(x - cx - t * ux, y - cy - t * uy);
}

void expect_golden(const std::string& name, RenderingBufferMemory& buffer) {
  const std::string problem = test::compare_golden(name, buffer);
  EXPECT_TRUE(problem.empty()) << problem;
}

TEST(ControlPictures, KnobFacesPointersAndArrow) {
  PictureSet pics;
  ControlWindow window;
  // Eight face frames, each a notch at 1/64 turn + i/8 turn: the knob turns
  // the chosen one by the rest of its angle, so the notch meets the pointer.
  const double offset = 1.0 / 64;
  Knob knobs[4] = {{Point(16, 16), nullptr, 0.0, Rect(-15, -15, 16, 16)},
                   {Point(49, 16), nullptr, 0.5, Rect(-15, -15, 16, 16)},
                   {Point(82, 16), nullptr, 1.0, Rect(-15, -15, 16, 16)},
                   {Point(115, 16), nullptr, 0.3, Rect(-15, -15, 16, 16)}};
  const Picture back = pics.make(31, 31, Point(15, 15), [](int x, int y) { return disc(x, y, 15, 15, 15.2, 0xff303848u); });
  const Picture pointer = pics.make(5, 5, Point(2, 2), [](int x, int y) { return disc(x, y, 2, 2, 2.3, 0xffff9020u); });
  const Picture arrow = pics.make(7, 4, Point(3, 16), [](int x, int y) {
    return std::abs(x - 3) <= y ? 0xff40e060u : 0u;
  });
  Picture faces[8];
  for (int i = 0; i < 8; ++i) {
    const double turns = offset + i / 8.0;
    faces[i] = pics.make(25, 25, Point(12, 12), [turns](int x, int y) {
      if (std::hypot(x - 12, y - 12) > 11.2) return 0u;
      return from_ray(x, y, 12, 12, turns, 10) < 1.1 ? 0xff181818u : 0xff98a0b0u;
    });
  }
  for (Knob& k : knobs) {
    k.set_back_pic(back);
    k.set_nbr_face_pics(8);
    for (int i = 0; i < 8; ++i) k.set_face_pic(i, faces[i]);
    k.set_face_angle_offset(float(offset));
    k.set_face_rotation(true);
    k.set_pointer_pic(pointer);
    k.set_pointer_radius(13);
    k.set_arrow_pic(arrow);
    window.add(k);
  }
  window.press(Point(115, 16));  // a drag: its arrow shows
  ASSERT_EQ(knobs[3].use_behaviour().get_mode(), PotBehaviour::kDrag);

  RenderingBufferMemory buffer(Point(132, 33));
  buffer.fill(0x00101418);
  window.paint(buffer, Rect(0, 0, 132, 33));
  expect_golden("knobs", buffer);

  // The pointer's tip sits on its circle at the value's angle: 225 degrees at 0.
  const uint32_t tip = buffer.get_pixel(16 - 9, 16 + 9);
  EXPECT_NEAR(int(tip >> 16 & 255), 0xff, 4);
  EXPECT_NEAR(int(tip >> 8 & 255), 0x90, 4);
  EXPECT_NEAR(int(tip & 255), 0x20, 4);

  // Drawn in tiles, as the window paints, the picture is the same.
  for (int y = 0; y < 33; y += 8)
    for (int x = 0; x < 132; x += 16) {
      RenderingBufferMemory tile(Point(16, 8));
      tile.fill(0x00101418);
      window.paint(tile, Rect(x, y, x + 16, y + 8));
      for (int ty = 0; ty < 8 && y + ty < 33; ++ty)
        for (int tx = 0; tx < 16 && x + tx < 132; ++tx)
          ASSERT_EQ(tile.get_pixel(tx, ty), buffer.get_pixel(x + tx, y + ty)) << x + tx << "," << y + ty;
    }
}

// Four face frames covering 1/128 turn each, repeating every 1/32 turn from
// an offset of 1/128: frame i is centred on 1/128 + i/128 (+ k/32), and the
// rest of the angle (under half a frame, either way) is the face's rotation.
TEST(ControlPictures, FaceFrameFollowsTheAngle) {
  PictureSet pics;
  ControlWindow window;
  Knob knob(Point(8, 8), nullptr, 0.0, Rect(-8, -8, 8, 8));
  const uint32_t colors[4] = {0xff800000u, 0xff008000u, 0xff000080u, 0xff808000u};
  knob.set_nbr_face_pics(4);
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = colors[i];
    knob.set_face_pic(i, pics.make(9, 9, Point(4, 4), [c](int, int) { return c; }));
  }
  knob.set_face_angle_offset(1.0f / 128);
  knob.set_face_angle_step(1.0f / 32);
  knob.set_face_rotation(true);
  window.add(knob);
  const double f = 1.0 / 128;
  struct Case {
    double turns;
    int frame;
  } cases[] = {
      {f, 0},           {f + 0.45 * f, 0},  {f - 0.45 * f, 0}, {f + 0.55 * f, 1},  {2 * f, 1},
      {3.4 * f, 2},     {4 * f, 3},         {4.45 * f, 3},     {4.55 * f, 0},      {f + 1.0 / 32, 0},
      {0.0, 3},         {0.25 + f, 0},      {-0.5 + 2 * f, 1}, {0.625, 3},
  };
  for (const auto& c : cases) {
    knob.set_angle_range(float(c.turns), 0.0f);
    RenderingBufferMemory pixel(Point(1, 1));
    pixel.fill(0);
    window.paint(pixel, Rect(8, 8, 9, 9));
    // Turned frames are resampled: a channel may lose a step.
    const uint32_t got = pixel.get_pixel(0, 0);
    int shown = -1;
    for (int i = 0; i < 4; ++i) {
      int worst = 0;
      for (int n = 0; n < 3; ++n) worst = std::max(worst, std::abs(int(got >> (8 * n) & 255) - int(colors[i] >> (8 * n) & 255)));
      if (worst <= 2) shown = i;
    }
    EXPECT_EQ(shown, c.frame) << c.turns * 128 << "/128 turn";
  }
}

TEST(ControlPictures, FaderTextureCrossFade) {
  PictureSet pics;
  ControlWindow window;
  Fader fader(Point(4, 8), nullptr, 0.125, Rect(-4, -8, 44, 8));
  fader.set_orientation(0);
  fader.set_pixel_range(32);
  fader.set_back_pic(pics.make(40, 4, Point(0, 2), [](int, int) { return 0xff505050u; }));
  const uint32_t colors[4] = {0xffe04040u, 0xff40c040u, 0xff4060e0u, 0xffe0d040u};
  fader.set_nbr_textures(4);
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = colors[i];
    fader.set_texture_pic(i, pics.make(36, 10, Point(-2, 5), [c](int x, int y) {
      return (x % 8 < 3 && y % 9 != 0) ? c : 0xff202020u;
    }));
  }
  fader.set_texture_travel(8);
  fader.set_handle_pic(pics.make(5, 14, Point(2, 7), [](int x, int y) {
    return (x == 0 || x == 4 || y == 0 || y == 13) ? 0xff000000u : 0xfff0f0f0u;
  }));
  window.add(fader);

  RenderingBufferMemory buffer(Point(48, 16));
  buffer.fill(0x00101418);
  window.paint(buffer, Rect(0, 0, 48, 16));
  expect_golden("fader", buffer);

  // Below the texture origin the cycle runs on backwards: 0.125 under it
  // draws what 0.875 over it draws.
  RenderingBufferMemory below(Point(48, 16)), above(Point(48, 16));
  fader.set_handle_pic(Picture());
  fader.set_texture_origin(0.25f);
  fader.set_value(0.125, 1);
  below.fill(0);
  window.paint(below, Rect(0, 0, 48, 16));
  fader.set_texture_origin(0.0f);
  fader.set_value(0.875, 1);
  above.fill(0);
  window.paint(above, Rect(0, 0, 48, 16));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(below.get_pixel(x, y), above.get_pixel(x, y)) << x << "," << y;
}

TEST(ControlPictures, SpinWithItsUpButtonPressed) {
  PictureSet pics;
  ControlWindow window;
  Spin spin(Point(0, 0), nullptr, 0.5, Point(16, 24));
  spin.set_back_pic(pics.make(16, 24, Point(0, 0), [](int x, int y) {
    return (x == 0 || x == 15 || y == 0 || y == 23) ? 0xff606870u : 0xff283038u;
  }));
  auto button = [&](bool up, uint32_t face, uint32_t mark) {
    return pics.make(12, 10, Point(-2, up ? -1 : -13), [=](int x, int y) {
      const int row = up ? y - 2 : 7 - y;  // the triangle's rows from its tip
      const bool in_mark = row >= 0 && row < 5 && std::abs(2 * x - 11) <= 2 * row + 1;
      return in_mark ? mark : face;
    });
  };
  spin.set_up_pic(button(true, 0xff405060u, 0xffc0c8d0u));
  spin.set_up_pressed_pic(button(true, 0xff80b0e0u, 0xffffffffu));
  spin.set_down_pic(button(false, 0xff405060u, 0xffc0c8d0u));
  spin.set_down_pressed_pic(button(false, 0xff80b0e0u, 0xffffffffu));
  window.add(spin);
  window.press(Point(8, 5));
  ASSERT_EQ(spin.get_state(), 1);

  RenderingBufferMemory buffer(Point(16, 24));
  buffer.fill(0);
  window.paint(buffer, Rect(0, 0, 16, 24));
  expect_golden("spin", buffer);
}

TEST(ControlPictures, TextBoxCentredOnItsOrigin) {
  std::unique_ptr<FontInterface> font(FontFactory::use_instance().create("font_uni"));
  ASSERT_TRUE(font);
  PictureSet pics;
  ControlWindow window;
  TextBox box(Point(40, 2), nullptr, 0.0, Point());
  box.set_bounding_box(Rect(-36, 0, 36, 12));
  box.set_back_pic(pics.make(72, 12, Point(36, 0), [](int, int) { return 0xff203050u; }));
  // The origin, marked over the text.
  box.set_front_pic(pics.make(1, 14, Point(0, 1), [](int, int) { return 0xffff3030u; }));
  box.set_font(font.get());
  box.set_text_position(Point(36, 0));
  box.set_text_area(Point(72, 12));
  box.set_alignment(1);
  box.set_color(0xf0f0f0);
  box.set_text("-3.5 dB");
  window.add(box);

  RenderingBufferMemory buffer(Point(80, 16));
  buffer.fill(0x00101418);
  window.paint(buffer, Rect(0, 0, 80, 16));
  expect_golden("text_box", buffer);

  // Without a font: the pictures and no text.
  box.set_font(nullptr);
  RenderingBufferMemory bare(Point(80, 16));
  bare.fill(0x00101418);
  window.paint(bare, Rect(0, 0, 80, 16));
  for (int y = 2; y < 14; ++y)
    for (int x = 4; x < 76; ++x)
      if (x != 40) {
        ASSERT_EQ(bare.get_pixel(x, y) & 0xffffffu, 0x203050u) << x << "," << y;
      }
}

}  // namespace
}  // namespace pengui
