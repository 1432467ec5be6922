// The state stack, the context's clip, origin and opacity rules, and what
// reaches the device (the call recorder), on the software device.
#include <cmath>
#include <cstring>
#include <limits>

#include "engine_fixture.h"
#include "nuv/ulix/GraphicStateStack.h"
#include "nuv/ulix/directx/Direct3dState.h"
#include "nuv/ulix/directx/SprungImage.h"

namespace directx_test {
namespace {

using nuv::ulix::Direct3dState;
using nuv::ulix::GraphicState;
using nuv::ulix::GraphicStateStack;

TEST(GraphicStateStack, SaveAndRestoreReuseTheArray) {
  GraphicStateStack stack;
  stack.push(GraphicState());
  // Each push copies the state on top. After the change of alpha to 0.5, the third push carries
  // 0.5 and popping twice returns to the base's alpha of 1.
  stack.push(stack.top());
  stack.top().alpha = 0.5f;
  stack.push(stack.top());
  EXPECT_EQ(stack.top().alpha, 0.5f);
  EXPECT_TRUE(stack.pop());
  EXPECT_TRUE(stack.pop());
  EXPECT_EQ(stack.top().alpha, 1.0f);
  // The array length stays at 3 after the two pops: popped entries are kept for reuse, and only
  // the depth falls.
  EXPECT_EQ(stack.get_length(), 3u);
  // Pushing the top while the array grows still gives two equal states.
  stack.top().blend_mode = 4;
  stack.top().fill_color = Color(0.25f, 1.f, 0.5f, 0.f);
  // Starting from depth 1, 40 pushes reach depth 41.
  for (int i = 0; i < 40; ++i) stack.push(stack.top());
  EXPECT_EQ(stack.get_depth(), 41u);
  EXPECT_EQ(stack.top().blend_mode, 4);
  EXPECT_EQ(stack.top().fill_color, Color(0.25f, 1.f, 0.5f, 0.f));
}

TEST(GraphicStateStack, RestoreWithoutSaveKeepsTheBaseState) {
  nuv_test::LogCapture log;
  GraphicStateStack stack;
  stack.push(GraphicState());
  stack.top().alpha = 0.25f;
  // A pop at depth 1 returns false and keeps the base state with its alpha of 0.25. It logs
  // exactly one entry, at level 2.
  EXPECT_FALSE(stack.pop());
  EXPECT_EQ(stack.get_depth(), 1u);
  EXPECT_EQ(stack.top().alpha, 0.25f);
  const auto entries = log.take();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, 2);
}

TEST(GraphicStateStack, FreshStateIsTheDefault) {
  const GraphicState s;
  EXPECT_EQ(s.alpha, 1.0f);
  // Stroke and fill default to opaque black, and the clear colour to all zeros.
  EXPECT_EQ(s.stroke_color, Color(1.f, 0.f, 0.f, 0.f));
  EXPECT_EQ(s.fill_color, Color(1.f, 0.f, 0.f, 0.f));
  EXPECT_EQ(s.clear_color, Color());
  EXPECT_EQ(s.blend_mode, 0);
  EXPECT_TRUE(s.local_clip.is_zero());
  EXPECT_TRUE(s.abs_clip.is_zero());
  EXPECT_EQ(s.fragment_program, 0);
}

TEST_F(EngineTest, ClipAndTranslateKeepBothClipsConsistent) {
  open(64, 48);
  gc->init_clip(Rect(0, 0, 64, 48));
  // Translating moves the origin, so the clip, read in local coordinates, shifts the other way:
  // (0, 0, 64, 48) becomes (-10, 0, 64, 48).
  gc->translate(10, 0);
  EXPECT_EQ(gc->get_clip(), Rect(-10, 0, 64, 48));
  // The new clip is intersected with the old one. On y, 5..105 meets 0..48, giving 5..48, a height
  // of 43.
  gc->clip(Rect(0, 5, 20, 100));  // local
  EXPECT_EQ(gc->get_clip(), Rect(0, 5, 20, 43));
  gc->translate(5, 5);
  EXPECT_EQ(gc->get_clip(), Rect(-5, 0, 20, 43));
  // save, add, restore brings back the mode and the colours.
  gc->set_fill_color(Color(1.f, 0.f, 1.f, 0.f));
  gc->save();
  gc->set_blend_mode_add();
  gc->set_fill_color(Color(1.f, 1.f, 0.f, 0.f));
  gc->restore();
  EXPECT_EQ(gc->use_state_stack().top().blend_mode, 0);
  EXPECT_EQ(gc->use_state_stack().top().fill_color, Color(1.f, 0.f, 1.f, 0.f));
  // A restore without save is ignored.
  nuv_test::LogCapture log;
  gc->restore();
  EXPECT_EQ(gc->use_state_stack().get_depth(), 1u);
  EXPECT_EQ(gc->get_clip(), Rect(-5, 0, 20, 43));
}

// The vertices of the last DrawPrimitiveUP.
template <class V>
std::vector<V> last_vertices() {
  // Only the last DrawPrimitiveUP is kept. Its bytes are copied as whole vertices, and a trailing
  // partial vertex would be dropped by the integer division.
  std::vector<V> v;
  for (const auto& call : t::recorded_calls())
    if (call.method == "DrawPrimitiveUP") {
      v.resize(call.data.size() / sizeof(V));
      std::memcpy(v.data(), call.data.data(), v.size() * sizeof(V));
    }
  return v;
}

TEST_F(EngineTest, ColoursPackTruncatedAndVerticesSitHalfAPixelUp) {
  open(64, 48);
  struct Case {
    Color color;
    float alpha;
    D3DCOLOR packed;
  };
  const Case cases[] = {
      {Color(1.f, 1.f, 0.f, 0.f), 0.5f, 0x7F7F0000},     // red 1 at alpha 0.5: A 127, R 127
      {Color(1.f, 1.f, 1.f, 1.f), 1.0f, 0xFFFFFFFF},
      {Color(0.5f, 0.f, 1.f, 0.5f), 1.0f, 0x7F007F3F},   // 127.5 → 127, 63.75 → 63
      {Color(1.f, 1.f, 1.f, 1.f), 0.997f, 0xFFFFFFFF},   // 0.997 keeps the colour
      {Color(1.f, 0.2f, 0.4f, 0.6f), 0.99607843f, 0xFF336699},  // 254/255 keeps it too
  };
  for (const Case& c : cases) {
    t::start_recording();
    t::clear_recorded_calls();
    frame([&] {
      gc->translate(10, 20);
      // The context alpha and the colour's own alpha both scale every channel. In the third case
      // green 1 at alpha 0.5 packs as 0x7F.
      gc->set_alpha(c.alpha);
      gc->set_fill_color(c.color);
      gc->fill_rect(Rect(0, 0, 4, 4));
    });
    t::stop_recording();
    const auto v = last_vertices<DirectXEngine::ColorVertex>();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].color, c.packed) << std::hex << v[0].color;
    // The translation of (10, 20) and a shift of half a pixel up and left put vertex 0 at (9.5,
    // 19.5) and vertex 2, the opposite corner, at (13.5, 23.5).
    EXPECT_EQ(v[0].x, 9.5f);
    EXPECT_EQ(v[0].y, 19.5f);
    EXPECT_EQ(v[2].x, 13.5f);
    EXPECT_EQ(v[2].y, 23.5f);
  }
}

TEST_F(EngineTest, PackingIsDefinedForAnyFloat) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Color color;
    D3DCOLOR packed;
  };
  const Case cases[] = {
      {Color(nan, 1.f, 1.f, 1.f), 0x00000000},
      {Color(1.f, nan, 0.f, 0.f), 0xFF000000},
      {Color(inf, 0.f, 0.f, 0.f), 0xFF000000},   // saturated: all low bits set, times 0 stays NaN → 0
      {Color(-inf, 0.f, 0.f, 0.f), 0x00000000},
      {Color(1e30f, 1.f, 1.f, 1.f), 0xFFFFFFFF},
      {Color(1.2f, 0.f, 0.f, 0.f), 0x32000000},  // 306 keeps its low 8 bits
  };
  // pack_color is static, so no device is needed. A NaN alpha clears the whole word, and 1e30
  // saturates every byte to 0xFF.
  for (const Case& c : cases) EXPECT_EQ(DirectXEngine::pack_color(c.color), c.packed) << std::hex << c.packed;
}

TEST_F(EngineTest, BlendModesReachTheDeviceOnlyWhenTheyChange) {
  struct Case {
    bool blend_op;
    std::vector<int> modes;
    std::vector<std::string> calls;
  };
  // After the defaults (normal: ONE, INVSRCALPHA) SRCBLEND ONE is stored
  // already, so add sends only DESTBLEND ONE; after multiply it sends both.
  const Case cases[] = {
      {true, {0}, {}},
      {true, {4}, {"SetRenderState(20, 2) = 0x0"}},
      {true, {1, 4}, {"SetRenderState(19, 9) = 0x0", "SetRenderState(19, 2) = 0x0", "SetRenderState(20, 2) = 0x0"}},
      {true, {4, 5}, {"SetRenderState(20, 2) = 0x0", "SetRenderState(171, 5) = 0x0"}},
      {true, {3}, {"SetRenderState(20, 1) = 0x0"}},
      {true, {1, 2}, {"SetRenderState(19, 9) = 0x0", "SetRenderState(19, 10) = 0x0", "SetRenderState(20, 2) = 0x0"}},
      {true, {6, 0}, {"SetRenderState(171, 4) = 0x0", "SetRenderState(20, 2) = 0x0", "SetRenderState(171, 1) = 0x0",
                      "SetRenderState(20, 6) = 0x0"}},
      {false, {6}, {}},
      {false, {4, 6}, {"SetRenderState(20, 2) = 0x0"}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh recorder and window. Blend-op support comes from the second
    // argument of the caps profile.
    t::reset();
    t::set_caps_profile(t::CapsProfile::kFullNonPow2, c.blend_op);
    HWND window = d3d9_test::make_window(16, 16);
    {
      DirectXEngine e(window);
      Direct3dState state;
      state.bind(e.get_device());
      state.apply_defaults();
      // Recording starts after apply_defaults, so only the states that the blend calls themselves
      // send are seen.
      t::start_recording();
      for (int mode : c.modes) {
        switch (mode) {
          case 0: state.set_blend_normal(); break;
          case 1: state.set_blend_multiply(); break;
          case 2: state.set_blend_screen(); break;
          case 3: state.set_blend_copy(); break;
          case 4: state.set_blend_add(); break;
          case 5: state.set_blend_max(); break;
          case 6: state.set_blend_min(); break;
        }
      }
      t::stop_recording();
      // Without blend-op support, min sends nothing and leaves add's state as it was. With it, min
      // followed by normal sends the blend op and the destination blend, then restores both.
      EXPECT_EQ(call_texts(), c.calls) << "modes " << ::testing::PrintToString(c.modes);
    }
    // The window is destroyed only after the block has destroyed the engine that uses it.
    DestroyWindow(window);
  }
}

TEST_F(EngineTest, RenderTargetIsSetOnlyOnAChange) {
  open(32, 32);
  t::start_recording();
  frame([&] {
    gc->fill_rect(Rect(0, 0, 4, 4));
    gc->fill_rect(Rect(4, 0, 4, 4));
  });
  t::stop_recording();
  int targets = 0;
  for (const auto& call : t::recorded_calls()) targets += call.method == "SetRenderTarget";
  // Two fills in one frame set the target once. The second frame sets it not at all, since the
  // target has not changed since the first frame.
  EXPECT_EQ(targets, 1);
  t::clear_recorded_calls();
  t::start_recording();
  frame([&] { gc->fill_rect(Rect(0, 0, 4, 4)); });
  t::stop_recording();
  targets = 0;
  for (const auto& call : t::recorded_calls()) targets += call.method == "SetRenderTarget";
  EXPECT_EQ(targets, 0);
}

// A context whose fill_rect is overridden sees the axis-aligned quads.
class CountingContext : public DirectXContext {
 public:
  using DirectXContext::DirectXContext;
  void fill_rect(const Rect& rect) override {
    rects.push_back(rect);
    // The rectangle is recorded and then drawn as usual, so the test still exercises the real
    // path.
    DirectXContext::fill_rect(rect);
  }
  std::vector<Rect> rects;
};

TEST_F(EngineTest, AxisAlignedQuadGoesThroughFillRect) {
  open(32, 32);
  CountingContext counting(engine.get());
  counting.set_size(Size(32, 32));
  counting.init_clip(Rect(0, 0, 32, 32));
  ASSERT_TRUE(engine->begin());
  counting.fill_quad(Quad(Rect(2, 3, 10, 5)));
  counting.fill_quad(Quad(Point(0, 0), Point(10, 2), Point(12, 12), Point(1, 9)));
  counting.clear();  // through fill_rect as well
  engine->end();
  // The axis-aligned quad arrives as its rectangle, and the skewed quad does not reach fill_rect.
  // clear() fills the whole clip, (0, 0, 32, 32).
  ASSERT_EQ(counting.rects.size(), 2u);
  EXPECT_EQ(counting.rects[0], Rect(2, 3, 10, 5));
  EXPECT_EQ(counting.rects[1], Rect(0, 0, 32, 32));
}

TEST_F(EngineTest, AlphaThresholdsDecideWhatIsDrawn) {
  open(16, 16);
  const float visible = 0.003921569f;
  struct Case {
    float alpha;
    bool drawn;
  };
  // An alpha at or below the threshold draws nothing. The next float above it draws one primitive,
  // and NaN draws nothing.
  const Case cases[] = {{0.0f, false},
                        {visible, false},
                        {std::nextafter(visible, 1.0f), true},
                        {1.0f, true},
                        {std::numeric_limits<float>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    t::clear_recorded_calls();
    t::start_recording();
    frame([&] {
      gc->set_alpha(c.alpha);
      gc->fill_rect(Rect(0, 0, 4, 4));
    });
    t::stop_recording();
    int draws = 0;
    for (const auto& call : t::recorded_calls()) draws += call.method == "DrawPrimitiveUP";
    EXPECT_EQ(draws, c.drawn ? 1 : 0) << c.alpha;
  }
}

TEST_F(EngineTest, ScissorComesFromTheAbsoluteClip) {
  open(64, 64);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Rect clip;
    RECT scissor;
  };
  const Case cases[] = {
      {Rect(1.4f, 2.6f, 10.2f, 5.5f), {1, 3, 12, 8}},
      {Rect(-3.5f, 0, 8, 8), {-3, 0, 5, 8}},
      {Rect(0, 0, 1e30f, 64), {0, 0, 2147483647, 64}},
      {Rect(nan, 0, 8, 8), {0, 0, 0, 8}},
  };
  for (const Case& c : cases) {
    nuv::ulix::GraphicState state;
    state.abs_clip = c.clip;
    t::clear_recorded_calls();
    t::start_recording();
    // State is applied with no render target. Each scissor edge is rounded with halves going up:
    // left 1.4 gives 1, and right 1.4 + 10.2 = 11.6 gives 12. A left of -3.5 gives -3 and a right
    // of 4.5 gives 5. Huge edges saturate to 2147483647, and NaN edges give 0.
    engine->apply_state(nullptr, Size(64, 64), state);
    t::stop_recording();
    bool seen = false;
    for (const auto& call : t::recorded_calls())
      if (call.method == "SetScissorRect") {
        ASSERT_EQ(call.data.size(), sizeof(RECT));
        RECT r;
        std::memcpy(&r, call.data.data(), sizeof r);
        EXPECT_EQ(r.left, c.scissor.left);
        EXPECT_EQ(r.top, c.scissor.top);
        EXPECT_EQ(r.right, c.scissor.right);
        EXPECT_EQ(r.bottom, c.scissor.bottom);
        seen = true;
      }
    EXPECT_TRUE(seen);
  }
}

}  // namespace
}  // namespace directx_test

namespace directx_test {
namespace {

// Origins moved by infinities of opposite sign give NaN clips: nothing passes.
TEST_F(EngineTest, NanOriginDrawsNothing) {
  open(32, 32);
  const float inf = std::numeric_limits<float>::infinity();
  t::start_recording();
  frame([&] {
    // inf plus -inf is NaN under IEEE arithmetic, so the origin becomes NaN. Neither the rectangle
    // nor the default sprung image may then be drawn.
    gc->translate(inf, 0);
    gc->translate(-inf, 0);
    gc->fill_rect(Rect(0, 0, 8, 8));
    gc->draw_sprung_image(nuv::ulix::SprungImage(), Rect(0, 0, 8, 8));
  });
  t::stop_recording();
  for (const auto& call : t::recorded_calls()) EXPECT_NE(call.method, "DrawPrimitiveUP");
}

}  // namespace
}  // namespace directx_test
