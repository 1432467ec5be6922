// A device context without a device: GraphicContextBase's own clipping,
// translation and state stack, with the device operations written down as
// texts instead of drawn. It has no engine, so nothing that needs one (images,
// caches) can be made on it.
#pragma once

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "nuv/ulix/GraphicContextBase.h"

namespace dravo_test {

// A mark of four characters, the first in the most significant byte.
constexpr int32_t four_cc(const char (&t)[5]) {
  return int32_t((uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
                 uint32_t(uint8_t(t[3])));
}

class RecordingContext : public nuv::ulix::GraphicContextBase {
 public:
  explicit RecordingContext(const nuv::wexa::Rect& clip) : _size(clip.w, clip.h) { init_clip(clip); }

  std::vector<std::string> calls;

 protected:
  nuv::ulix::DirectXEngine& do_use_engine() override { throw std::logic_error("a recording context has no engine"); }
  void do_apply_state(const nuv::ulix::GraphicState&) override {}
  const nuv::wexa::Size& do_get_size() override { return _size; }
  void do_fill_quad(const nuv::wexa::Quad& q, const nuv::ulix::Color& c) override {
    calls.push_back("fill_quad " + text(q) + " " + text(c));
  }
  void do_fill_rect(const nuv::wexa::Rect& r, const nuv::ulix::Color& c) override {
    calls.push_back("fill_rect " + text(r) + " " + text(c));
  }
  void do_fill_path(const nuv::wexa::Path&, const nuv::ulix::Color&) override { calls.push_back("fill_path"); }
  void do_stroke_path(const nuv::wexa::Path&, const nuv::ulix::Color&) override {}
  void do_draw_image_quad_color(const nuv::ulix::Image&, const nuv::wexa::Quad& dest, const nuv::wexa::Quad&,
                                const nuv::ulix::Color&) override {
    calls.push_back("image " + text(dest));
  }
  void do_draw_image_quad_alpha(const nuv::ulix::Image&, const nuv::wexa::Quad& dest, const nuv::wexa::Quad&,
                                float) override {
    calls.push_back("image " + text(dest));
  }

 public:
  // The origin is the current state's, which the device would add.
  static std::string text(const nuv::wexa::Rect& r) {
    std::ostringstream os;
    os << "(" << r.x << "," << r.y << " " << r.w << "x" << r.h << ")";
    return os.str();
  }
  static std::string text(const nuv::wexa::Quad& q) {
    std::ostringstream os;
    os << "[" << q.p0.x << "," << q.p0.y << " " << q.p1.x << "," << q.p1.y << " " << q.p2.x << "," << q.p2.y << " "
       << q.p3.x << "," << q.p3.y << "]";
    return os.str();
  }
  static std::string text(const nuv::ulix::Color& c) {
    std::ostringstream os;
    os << "argb(" << c.get_a() << "," << c.get_r() << "," << c.get_g() << "," << c.get_b() << ")";
    return os.str();
  }

 private:
  nuv::wexa::Size _size;
};

}  // namespace dravo_test
