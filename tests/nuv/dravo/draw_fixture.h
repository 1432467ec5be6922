// Drawing on the software device with a font from the resources: a window's
// device context that also writes down what reaches it from above
// (translations, textured quads, glyph draws, filled quads, the alpha and
// blend-mode calls), and a fixture that draws frames on a white back buffer
// through a retained drawing context.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../ulix/directx/engine_fixture.h"
#include "nuv/dravo/GraphicContext.h"
#include "nuv/ulix/directx/DirectXContext.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/FontManager.h"

namespace dravo_test {

// Records each overridden call, then passes it on to DirectXContext, so drawing still reaches the
// back buffer; the records stay until forget clears them.
class TracingContext : public nuv::ulix::DirectXContext {
 public:
  using DirectXContext::DirectXContext;
  using Color = nuv::ulix::Color;
  using Image = nuv::ulix::Image;
  using Point = nuv::wexa::Point;
  using Quad = nuv::wexa::Quad;

  // One textured quad: the picture's pixel size together with its destination and source quads.
  struct ImageDraw {
    unsigned width, height;  // of the picture
    Quad dest, source;
  };

  void translate(float dx, float dy) override {
    translations.push_back(Point(dx, dy));
    DirectXContext::translate(dx, dy);
  }
  void draw_image_quad(const Image& image, const Quad& dest, const Quad& src) override {
    images.push_back({image.get_width(), image.get_height(), dest, src});
    DirectXContext::draw_image_quad(image, dest, src);
  }
  // Recorded exactly like the uncoloured form; the colour is not kept.
  void draw_image_quad_color(const Image& image, const Quad& dest, const Quad& src, const Color& c) override {
    images.push_back({image.get_width(), image.get_height(), dest, src});
    DirectXContext::draw_image_quad_color(image, dest, src, c);
  }
  // Point-placed image draws are only counted, into glyphs.
  void draw_image_point(const Image& image, const Point& p) override {
    ++glyphs;
    DirectXContext::draw_image_point(image, p);
  }
  void draw_image_point_color(const Image& image, const Point& p, const Color& c) override {
    ++glyphs;
    DirectXContext::draw_image_point_color(image, p, c);
  }
  // Besides the quad, notes the blend mode and alpha of the device's top state at the moment of
  // the fill, in the same list as the set calls, so the order of state changes and fills can be
  // compared.
  void fill_quad(const Quad& quad) override {
    fills.push_back(quad);
    const nuv::ulix::GraphicState& state = use_state_stack().top();
    std::ostringstream os;
    os << "fill mode " << state.blend_mode << " alpha " << state.alpha;
    states.push_back(os.str());
    DirectXContext::fill_quad(quad);
  }
  // std::to_string prints six decimals, so 0.4 reads "alpha 0.400000"; the fill line prints
  // through a stream and reads "alpha 1".
  void set_alpha(float a) override {
    states.push_back("alpha " + std::to_string(a));
    DirectXContext::set_alpha(a);
  }
  void set_blend_mode_normal() override {
    states.push_back("normal");
    DirectXContext::set_blend_mode_normal();
  }
  void set_blend_mode_multiply() override {
    states.push_back("multiply");
    DirectXContext::set_blend_mode_multiply();
  }
  void set_blend_mode_screen() override {
    states.push_back("screen");
    DirectXContext::set_blend_mode_screen();
  }

  // draw calls this after clearing the back buffer, so the clear never appears in the records.
  void forget() {
    translations.clear();
    images.clear();
    fills.clear();
    states.clear();
    glyphs = 0;
  }

  std::vector<Point> translations;
  std::vector<ImageDraw> images;
  std::vector<Quad> fills;
  std::vector<std::string> states;
  int glyphs = 0;
};

class DrawTest : public directx_test::EngineTest {
 protected:
  // The FreeType library and then the font manager start after the engine; TearDown releases the
  // fonts before the engine goes down.
  void SetUp() override {
    EngineTest::SetUp();
    nuv::ulix::FTLibrary::use_instance().init_gui_thread();
    nuv::ulix::FontManager::use_instance().init_gui_thread();
  }
  void TearDown() override {
    nuv::ulix::FontManager::use_instance().release_all();
    EngineTest::TearDown();
  }

  // gc owns the tracing context; trace is a plain pointer to the same object, valid while gc holds
  // it.
  void open_traced(int w, int h) {
    open(w, h);
    auto traced = std::make_unique<TracingContext>(engine.get());
    traced->set_size(nuv::wexa::Size(float(w), float(h)));
    trace = traced.get();
    gc = std::move(traced);
  }

  // Inside a frame, on a white back buffer.
  template <class F>
  void draw(F body) {
    // Each frame starts white with empty records and a new retained context over gc, so the body
    // begins from the base state.
    frame([&] {
      gc->set_clear_color(nuv::ulix::Color(1.f, 1.f, 1.f, 1.f));
      gc->clear();
      trace->forget();
      nuv::dravo::GraphicContext context(*gc);
      body(context);
    });
  }

  // Pixels that are not white.
  int count_inked(const nuv::wexa::Rect& area) {
    // Reads the back buffer once, drops the alpha byte and counts pixels whose RGB is not pure
    // white; the area's edges are truncated to ints.
    const directx_test::Pixels p = read_back_buffer();
    int n = 0;
    for (int y = int(area.y); y < int(area.get_bottom()); ++y)
      for (int x = int(area.x); x < int(area.get_right()); ++x) n += (p.at(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
  }

  static nuv::wexa::Rect box_of(const nuv::wexa::Quad& q) { return q.get_bounding_box(); }

  TracingContext* trace = nullptr;
};

// The test font, from the resources.
constexpr const char* FONT = "DejaVuSans";

}  // namespace dravo_test
