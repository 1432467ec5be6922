/*
 * Implements the shared front half of every drawing call over a state stack whose base state is
 * pushed at construction; save and restore must pair so that base is never popped. Setters change
 * only the top state, and clip and translate keep local_clip equal to abs_clip minus origin. Image
 * calls funnel through draw_image_in_rect, which stretches one quad or hands repeating images to
 * draw_tiles, while sprung images split into nine cells laid out by the image. Colour tints carry
 * the state alpha in their alpha channel; alpha tints pass it separately.
 */
#include "nuv/ulix/GraphicContextBase.h"

#include <algorithm>
#include <cmath>

#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"

namespace nuv::ulix {

using wexa::Point;
using wexa::Quad;
using wexa::Rect;
using wexa::Size;

GraphicContextBase::GraphicContextBase() { _stack.push(GraphicState()); }

DirectXEngine& GraphicContextBase::use_engine() { return do_use_engine(); }

void GraphicContextBase::set_alpha(float a) { _stack.top().alpha = a; }
void GraphicContextBase::mul_alpha(float a) { _stack.top().alpha *= a; }
void GraphicContextBase::set_stroke_color(const Color& color) { _stack.top().stroke_color = color; }
void GraphicContextBase::set_fill_color(const Color& color) { _stack.top().fill_color = color; }
void GraphicContextBase::set_clear_color(const Color& color) { _stack.top().clear_color = color; }
void GraphicContextBase::set_blend_mode_normal() { _stack.top().blend_mode = 0; }
void GraphicContextBase::set_blend_mode_multiply() { _stack.top().blend_mode = 1; }
void GraphicContextBase::set_blend_mode_screen() { _stack.top().blend_mode = 2; }
void GraphicContextBase::set_blend_mode_copy() { _stack.top().blend_mode = 3; }
void GraphicContextBase::set_blend_mode_add() { _stack.top().blend_mode = 4; }
void GraphicContextBase::set_blend_mode_max() { _stack.top().blend_mode = 5; }
void GraphicContextBase::set_blend_mode_min() { _stack.top().blend_mode = 6; }
void GraphicContextBase::set_fragment_program(int id) { _stack.top().fragment_program = id; }

void GraphicContextBase::set_fragment_param(float p0, float p1, float p2, float p3) {
  float* p = _stack.top().fragment_param;
  p[0] = p0;
  p[1] = p1;
  p[2] = p2;
  p[3] = p3;
}

void GraphicContextBase::clip(const Rect& r) {
  GraphicState& s = _stack.top();
  // Clips intersect in absolute coordinates, so a later translate moves the local view without
  // widening the area; origin (10, 20) and r (0, 0, 100, 50) narrow abs_clip to at most (10, 20,
  // 100, 50).
  s.abs_clip &= r + s.origin;
  s.local_clip = s.abs_clip - s.origin;
}

Rect GraphicContextBase::get_clip() { return _stack.top().local_clip; }

void GraphicContextBase::translate(float dx, float dy) {
  GraphicState& s = _stack.top();
  s.origin += Size(dx, dy);
  // Only local_clip moves: translating by (5, 0) shifts local_clip 5 to the left while abs_clip
  // stays put.
  s.local_clip = s.abs_clip - s.origin;
}

void GraphicContextBase::save() { _stack.push(_stack.top()); }

void GraphicContextBase::restore() { _stack.pop(); }

void GraphicContextBase::init_clip(const Rect& r) {
  GraphicState& s = _stack.top();
  s.origin = Point(0, 0);
  s.local_clip = r;
  s.abs_clip = r;
}

bool GraphicContextBase::is_visible(const Rect& cover) const {
  // An origin moved by infinities of opposite sign leaves a NaN clip, which
  // the intersection alone would let through.
  const Rect& clip = _stack.top().local_clip;
  // Written as !(w > 0) so NaN widths and heights fail as well as empty or negative ones.
  if (std::isnan(clip.x) || std::isnan(clip.y) || !(clip.w > 0) || !(clip.h > 0)) return false;
  return cover.is_intersecting(clip);
}

bool GraphicContextBase::is_opaque_enough() const { return _stack.top().alpha > VISIBLE_ALPHA; }

Color GraphicContextBase::fill_tint(const Color& color) const {
  const float alpha = _stack.top().alpha;
  // Color takes alpha first, then r, g, b; only alpha is scaled, so a state alpha of 0.5 makes a
  // fill of alpha 0.8 draw at 0.4.
  if (alpha < OPAQUE_ALPHA) return Color(color.get_a() * alpha, color.get_r(), color.get_g(), color.get_b());
  return color;
}

void GraphicContextBase::fill_quad(const Quad& quad) {
  // A quad that reports itself a rectangle is drawn through fill_rect and do_fill_rect instead of
  // do_fill_quad.
  if (quad.is_rect()) {
    fill_rect(quad.get_bounding_box_rect());
    return;
  }
  // Visibility uses the bounding box rounded outward, so a quad that covers only part of a pixel
  // at the clip edge is not dropped.
  if (!is_visible(quad.get_bounding_box().get_round_out()) || !is_opaque_enough()) return;
  const Color color = fill_tint(_stack.top().fill_color);
  do_apply_state(_stack.top());
  do_fill_quad(quad, color);
}

void GraphicContextBase::fill_rect(const Rect& rect) {
  if (!is_visible(rect.get_round_out()) || !is_opaque_enough()) return;
  const Color color = fill_tint(_stack.top().fill_color);
  do_apply_state(_stack.top());
  do_fill_rect(rect, color);
}

void GraphicContextBase::fill_path(const wexa::Path& path) {
  if (!is_visible(path.get_bounding_box()) || !is_opaque_enough()) return;
  const Color color = fill_tint(_stack.top().fill_color);
  do_apply_state(_stack.top());
  do_fill_path(path, color);
}

void GraphicContextBase::stroke_path(const wexa::Path& path) {
  if (!is_visible(path.get_bounding_box()) || !is_opaque_enough()) return;
  const Color color = fill_tint(_stack.top().stroke_color);
  do_apply_state(_stack.top());
  do_stroke_path(path, color);
}

void GraphicContextBase::clear() {
  // The copy mode and the clear colour as fill vanish at restore. The state's alpha and clip still
  // apply, so under an alpha of 1/255 or less nothing is cleared, and the rectangle is in local
  // coordinates.
  save();
  set_blend_mode_copy();
  set_fill_color(_stack.top().clear_color);
  fill_rect(Rect(Point(0, 0), do_get_size()));
  restore();
}

// ---- images ---------------------------------------------------------------------------

void GraphicContextBase::draw_image_quad_color(const Image& image, const Quad& dest, const Quad& src,
                                               const Color& color) {
  if (image.is_empty()) return;
  if (!is_visible(dest.get_bounding_box().get_round_out()) || !is_opaque_enough()) return;
  // The tint's alpha is multiplied by the state alpha at every level, unlike fill_tint, which
  // leaves near-opaque states alone.
  const Color tinted(color.get_a() * _stack.top().alpha, color.get_r(), color.get_g(), color.get_b());
  do_apply_state(_stack.top());
  do_draw_image_quad_color(image, dest, src, tinted);
}

void GraphicContextBase::draw_image_quad(const Image& image, const Quad& dest, const Quad& src) {
  if (image.is_empty()) return;
  if (!is_visible(dest.get_bounding_box().get_round_out()) || !is_opaque_enough()) return;
  do_apply_state(_stack.top());
  do_draw_image_quad_alpha(image, dest, src, _stack.top().alpha);
}

void GraphicContextBase::draw_image_rect_color(const Image& image, const Rect& rect, const Color& color) {
  if (image.is_empty()) return;
  if (!is_visible(rect.get_round_out()) || !is_opaque_enough()) return;
  const Color tinted(color.get_a() * _stack.top().alpha, color.get_r(), color.get_g(), color.get_b());
  draw_image_in_rect(image, rect, Tint{&tinted, 0});
}

void GraphicContextBase::draw_image_rect(const Image& image, const Rect& rect) {
  if (image.is_empty()) return;
  if (!is_visible(rect.get_round_out()) || !is_opaque_enough()) return;
  draw_image_in_rect(image, rect, Tint{nullptr, _stack.top().alpha});
}

void GraphicContextBase::draw_image_point_color(const Image& image, const Point& point, const Color& color) {
  // The image's own pixel size, so a 32 × 16 image at (5, 5) covers (5, 5, 32, 16).
  draw_image_rect_color(image, Rect(point, Size(float(image.get_width()), float(image.get_height()))), color);
}

void GraphicContextBase::draw_image_point(const Image& image, const Point& point) {
  draw_image_rect(image, Rect(point, Size(float(image.get_width()), float(image.get_height()))));
}

void GraphicContextBase::draw_sprung_image_color(const SprungImage& image, const Rect& rect, const Color& color) {
  // No emptiness test here; draw_sprung checks each cell instead.
  if (!is_visible(rect.get_round_out()) || !is_opaque_enough()) return;
  const Color tinted(color.get_a() * _stack.top().alpha, color.get_r(), color.get_g(), color.get_b());
  draw_sprung(image, rect, Tint{&tinted, 0});
}

void GraphicContextBase::draw_sprung_image(const SprungImage& image, const Rect& rect) {
  if (!is_visible(rect.get_round_out()) || !is_opaque_enough()) return;
  draw_sprung(image, rect, Tint{nullptr, _stack.top().alpha});
}

void GraphicContextBase::draw_quad(const Image& image, const Quad& dest, const Quad& src, const Tint& tint) {
  if (tint.color)
    do_draw_image_quad_color(image, dest, src, *tint.color);
  else
    do_draw_image_quad_alpha(image, dest, src, tint.alpha);
}

void GraphicContextBase::draw_image_in_rect(const Image& image, const Rect& rect, const Tint& tint) {
  if (image.is_empty()) return;
  // Images tiled on either axis are drawn as separate quads by draw_tiles; the rest become one
  // quad here.
  if (image.get_tile_x() || image.get_tile_y()) {
    draw_tiles(image, rect, tint);
    return;
  }
  float sx = 1;
  float sy = 1;
  // A repeat flag of 1 widens the source by rect over image size so the sampler's wrapping repeats
  // the texture: a 200-wide rect over a 50-wide image gives sx 4 and a source width of 4·u.
  if (image.get_repeat_x() == 1) sx = rect.w / float(image.get_width());
  if (image.get_repeat_y() == 1) sy = rect.h / float(image.get_height());
  do_apply_state(_stack.top());
  // Without repeat the source spans (0, 0, u, v) and the image is stretched to fill rect.
  draw_quad(image, Quad(rect), Quad(Rect(0, 0, image.get_u() * sx, image.get_v() * sy)), tint);
}

namespace {

// The tiles [first, last) of one axis that can meet the clip: tile i covers
// [start + i·step, start + (i + 1)·step), `count` tiles in all. Only these are
// drawn; the others would be cut by the scissor anyway.
struct TileRange {
  int64_t first = 0;
  int64_t last = 0;
};

TileRange visible_tiles(double start, double extent, double step, double clip_lo, double clip_hi) {
  TileRange range;
  // Counts a partial last tile as a tile: extent 130 over step 50 gives 3.
  const double count = std::ceil(extent / step);
  if (!(count > 0) || std::isnan(clip_lo) || std::isnan(clip_hi)) return range;
  // Clamped to [0, count): start 0, step 50, count 3 and clip [60, 90) give lo 1 and hi 2, so only
  // the second tile is drawn.
  const double lo = std::max(0.0, std::floor((clip_lo - start) / step));
  const double hi = std::min(count, std::ceil((clip_hi - start) / step));
  if (!(hi > lo)) return range;
  range.first = static_cast<int64_t>(lo);
  range.last = static_cast<int64_t>(hi);
  return range;
}

}  // namespace

void GraphicContextBase::draw_tiles(const Image& image, const Rect& rect, const Tint& tint) {
  do_apply_state(_stack.top());
  const Quad src(image);
  const bool rx = image.get_repeat_x() == 1;
  const bool ry = image.get_repeat_y() == 1;
  const float tile_w = rx ? float(image.get_width()) : rect.w;
  const float tile_h = ry ? float(image.get_height()) : rect.h;
  // Tiled on neither axis, the image is stretched over rect as one quad with the source built from
  // the image.
  if (!rx && !ry) {
    draw_quad(image, Quad(rect), src, tint);
    return;
  }
  const Rect& clip = _stack.top().local_clip;
  TileRange cols{0, 1};
  TileRange rows{0, 1};
  if (rx) cols = visible_tiles(rect.x, rect.w, tile_w, clip.x, double(clip.x) + clip.w);
  if (ry) rows = visible_tiles(rect.y, rect.h, tile_h, clip.y, double(clip.y) + clip.h);
  // The last tile of a row or column is cut at the rectangle's far edge
  // (with its source), so tiles give the pixels the sampler's wrapping gives
  // and nothing spills over the neighbouring cells of a nine-cell image.
  for (int64_t j = rows.first; j < rows.last; ++j) {
    // Positions in double: far from the origin a float step would drift.
    const double y0 = double(rect.y) + double(j) * tile_h;
    const float y = ry ? float(y0) : rect.y;
    // The last row may be short: rect.y 0, height 130 and tile height 50 give a third row at y 100
    // with h 30, and v shrinks to v·30/50 to match.
    const float h = ry ? float(std::min(double(tile_h), double(rect.y) + rect.h - y0)) : tile_h;
    const float v = ry ? image.get_v() * (h / tile_h) : image.get_v();
    for (int64_t i = cols.first; i < cols.last; ++i) {
      const double x0 = double(rect.x) + double(i) * tile_w;
      const float x = rx ? float(x0) : rect.x;
      const float w = rx ? float(std::min(double(tile_w), double(rect.x) + rect.w - x0)) : tile_w;
      const float u = rx ? image.get_u() * (w / tile_w) : image.get_u();
      draw_quad(image, Quad(Rect(x, y, w, h)), Quad(Rect(0, 0, u, v)), tint);
    }
  }
}

void GraphicContextBase::draw_sprung(const SprungImage& image, const Rect& rect, const Tint& tint) {
  int col[3];
  int row[3];
  // The image splits the rectangle's width into three column widths and its height into three row
  // heights; xs and ys hold the running left and top edges.
  image.get_col_layout(rect, col[0], col[1], col[2]);
  image.get_row_layout(rect, row[0], row[1], row[2]);
  const float xs[3] = {rect.x, rect.x + float(col[0]), rect.x + float(col[0]) + float(col[1])};
  const float ys[3] = {rect.y, rect.y + float(row[0]), rect.y + float(row[0]) + float(row[1])};
  do_apply_state(_stack.top());
  for (int r = 0; r < 3; ++r) {
    // A middle row or column of zero or negative size is skipped.
    if (r == 1 && row[1] <= 0) continue;
    for (int c = 0; c < 3; ++c) {
      const Image& cell = image.use_image(c, r);
      if (cell.is_empty()) continue;
      if (c == 1 && col[1] <= 0) continue;
      const Rect dest(xs[c], ys[r], float(col[c]), float(row[r]));
      // Corner cells draw their whole source into the cell; edge and centre cells go through
      // draw_image_in_rect, where their repeat and tile flags decide between stretching and
      // tiling.
      if (r != 1 && c != 1)
        draw_quad(cell, Quad(dest), Quad(cell), tint);
      else
        draw_image_in_rect(cell, dest, tint);
    }
  }
}

}  // namespace nuv::ulix
