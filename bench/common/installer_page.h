// The installer's page drawn through the drawing engine: a window of the
// page's size with its engine and context, and the pictures every page frame
// draws (a full-size background, a nine-cell button six times, a progress
// bar). What stands on the page besides (text, glyph quads) is each
// benchmark's own.
//
//   PageSurface surface(u"MyBench");
//   PagePictures pictures(*surface.gc);
//   pictures.draw_background(*surface.gc);
#pragma once

#include <cstdint>
#include <memory>

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/directx/DirectXContext.h"
#include "nuv/ulix/directx/DirectXEngine.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"
#include "page_window.h"

namespace benchsupport {

// A premultiplied picture with some structure and, when `alpha` < 255, a
// translucent inside.
inline nuv::ulix::Bitmap picture(int width, int height, uint8_t alpha) {
  nuv::ulix::Bitmap b;
  b.resize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool edge = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
      const uint8_t a = edge ? 255 : alpha;
      const auto scale = [a](int v) { return uint8_t(v * a / 255); };
      *b.get_pixel_ptr(x, y) = nuv::ulix::PixArgb{scale(x * 255 / width), scale(y * 255 / height), scale(128), a};
    }
  return b;
}

// The page's window, engine and context; the context goes first, the window
// last.
class PageSurface {
 public:
  explicit PageSurface(const char16_t* class_name) : hwnd(create_page_window(class_name)) {
    engine = std::make_unique<nuv::ulix::DirectXEngine>(hwnd);
    gc = std::make_unique<nuv::ulix::DirectXContext>(engine.get());
    gc->set_size(nuv::wexa::Size(kPageWidth, kPageHeight));
  }
  ~PageSurface() {
    gc.reset();
    engine.reset();
    DestroyWindow(hwnd);
  }
  PageSurface(const PageSurface&) = delete;
  PageSurface& operator=(const PageSurface&) = delete;

  HWND hwnd = nullptr;
  std::unique_ptr<nuv::ulix::DirectXEngine> engine;
  std::unique_ptr<nuv::ulix::DirectXContext> gc;
};

// The page's pictures, made on a context; they go before their context does.
class PagePictures {
 public:
  static constexpr int kNbrButtons = 6;

  explicit PagePictures(nuv::ulix::DirectXContext& gc)
      : _background(gc, picture(kPageWidth, kPageHeight, 255), 0, 0, 1),
        _button(gc, picture(48, 24, 200), nuv::wexa::Rect(8, 8, 32, 8), 0, 0, 1),
        _bar(gc, picture(32, 16, 255), nuv::wexa::Rect(6, 6, 20, 4), 1, 0, 0) {}

  // The frame's start: the whole page cleared to white, the background over it.
  void draw_background(nuv::ulix::DirectXContext& gc) const {
    gc.init_clip(nuv::wexa::Rect(0, 0, kPageWidth, kPageHeight));
    gc.set_clear_color(nuv::ulix::Color(1.f, 1.f, 1.f, 1.f));
    gc.clear();
    gc.draw_image_point(_background, nuv::wexa::Point(0, 0));
  }
  // Moves to button `index`'s place along the bottom and draws it there; the
  // caller saves and restores the context around it.
  void draw_button(nuv::ulix::DirectXContext& gc, int index) const {
    gc.translate(20.f + 78 * index, 300);
    gc.draw_sprung_image(_button, nuv::wexa::Rect(0, 0, 70, 30));
  }
  // Clips to the progress bar's place and draws its frame; the caller saves
  // and restores the context around it.
  void draw_bar(nuv::ulix::DirectXContext& gc) const {
    gc.clip(nuv::wexa::Rect(40, 250, 420, 20));
    gc.draw_sprung_image(_bar, nuv::wexa::Rect(40, 250, 420, 16));
  }

 private:
  nuv::ulix::Image _background;
  nuv::ulix::SprungImage _button;
  nuv::ulix::SprungImage _bar;
};

}  // namespace benchsupport
