#include "scene.h"

#include <cmath>

#include "nuv/ulix/Color.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"
#include "nuv/wexa/Path.h"
#include "nuv/wexa/Quad.h"
#include "nuv/wexa/Rect.h"

namespace directx_test {

using nuv::ulix::Bitmap;
using nuv::ulix::Color;
using nuv::ulix::GraphicContextInterface;
using nuv::ulix::Image;
using nuv::ulix::SprungImage;
using nuv::wexa::Point;
using nuv::wexa::Quad;
using nuv::wexa::Rect;

void draw_scene(GraphicContextInterface& gc, const Bitmap& tile, const Bitmap& odd) {
  gc.set_clear_color(Color(1.f, 1.f, 1.f, 1.f));
  gc.clear();

  // Clipped and translated fills: only (4, 4, 20, 12) shows red.
  gc.save();
  gc.translate(4, 4);
  gc.clip(Rect(0, 0, 20, 12));
  gc.set_fill_color(Color(1.f, 0.9f, 0.1f, 0.1f));
  gc.fill_rect(Rect(-5, -5, 40, 40));
  gc.translate(10, 6);
  gc.set_fill_color(Color(1.f, 0.1f, 0.1f, 0.6f));
  gc.fill_rect(Rect(0, 0, 20, 20));  // clipped at the old clip's far corner
  gc.restore();

  // Alpha steps, one blue box each: 1/255 draws nothing, the next float
  // draws, 0.997 keeps the colour, 0.5 halves its alpha.
  const float steps[] = {0.003921569f, std::nextafter(0.003921569f, 1.0f), 0.997f, 0.5f};
  for (int i = 0; i < 4; ++i) {
    gc.save();
    gc.set_alpha(steps[i]);
    gc.set_fill_color(Color(1.f, 0.f, 0.2f, 1.f));
    gc.fill_rect(Rect(28.f + 7 * i, 4, 6, 12));
    gc.restore();
  }

  // Coloured images multiply the colour's alpha by the state's.
  const Image tile_image(gc, tile, 0, 0, 0);
  gc.draw_image_rect_color(tile_image, Rect(58, 2, 16, 16), Color(0.5f, 1.f, 1.f, 1.f));
  gc.save();
  gc.set_alpha(0.5f);
  gc.draw_image_rect_color(tile_image, Rect(76, 2, 16, 16), Color(0.5f, 1.f, 1.f, 1.f));
  gc.draw_image_point(tile_image, Point(94, 2));
  gc.restore();
  gc.draw_image_quad(tile_image, Quad(Point(112, 2), Point(126, 6), Point(122, 18), Point(110, 14)),
                     Quad(tile_image));

  // The seven blend modes over one base colour.
  for (int mode = 0; mode < 7; ++mode) {
    const float x = 4.f + 17 * mode;
    gc.set_fill_color(Color(1.f, 0.6f, 0.3f, 0.8f));
    gc.fill_rect(Rect(x, 22, 14, 14));
    gc.save();
    switch (mode) {
      case 0: gc.set_blend_mode_normal(); break;
      case 1: gc.set_blend_mode_multiply(); break;
      case 2: gc.set_blend_mode_screen(); break;
      case 3: gc.set_blend_mode_copy(); break;
      case 4: gc.set_blend_mode_add(); break;
      case 5: gc.set_blend_mode_max(); break;
      case 6: gc.set_blend_mode_min(); break;
    }
    gc.set_fill_color(Color(0.6f, 1.f, 0.5f, 0.1f));
    gc.fill_rect(Rect(x + 4, 26, 10, 10));
    gc.restore();
  }

  // A path filled as one fan.
  nuv::wexa::Path path;
  path.move_to(Point(16, 40));
  path.line_to(Point(28, 50));
  path.line_to(Point(24, 62));
  path.line_to(Point(8, 62));
  path.line_to(Point(4, 50));
  path.close();
  gc.set_fill_color(Color(1.f, 0.2f, 0.6f, 0.2f));
  gc.fill_path(path);

  // clear in a translated, clipped context at alpha 0.5.
  gc.save();
  gc.translate(32, 40);
  gc.clip(Rect(0, 0, 16, 22));
  gc.set_alpha(0.5f);
  gc.set_clear_color(Color(0.8f, 0.f, 0.f, 1.f));
  gc.clear();
  gc.restore();

  // A picture stretched, repeated on one axis and on both.
  const Image odd_stretched(gc, odd, 0, 0, 0);
  gc.draw_image_rect(odd_stretched, Rect(52, 40, 25, 9));
  const Image tile_across(gc, tile, 1, 0, 0);
  gc.draw_image_rect(tile_across, Rect(80, 40, 44, 10));
  const Image odd_both(gc, odd, 1, 1, 0);
  gc.draw_image_rect(odd_both, Rect(52, 52, 72, 15));

  // Nine cells, the edges and centre repeated.
  const SprungImage sprung(gc, tile, Rect(4, 4, 8, 8), 1, 1, 0);
  gc.draw_sprung_image(sprung, Rect(4, 68, 62, 26));
  gc.draw_sprung_image_color(sprung, Rect(70, 70, 30, 22), Color(0.6f, 0.4f, 1.f, 0.4f));
  const SprungImage stretched(gc, tile, Rect(4, 4, 8, 8), 0, 0, 0);
  gc.draw_sprung_image(stretched, Rect(104, 70, 20, 24));
}

}  // namespace directx_test
