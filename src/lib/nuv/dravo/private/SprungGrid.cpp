/*
 * Draws a stretchable picture as nine cells: it builds a 4x4 grid of device points, then draws
 * each cell as a quad between neighbouring points. With `scale_border`, the grid lines are laid
 * out in user units and mapped through the context's transform, so the borders scale with it.
 * Otherwise the rectangle's corners and sides are mapped first, and the border widths are stepped
 * off along unit side vectors in device pixels.
 */
#include "nuv/dravo/private/SprungGrid.h"

#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/PrimitiveHelper.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/directx/SprungImage.h"
#include "nuv/wexa/Quad.h"

namespace nuv::dravo {

namespace {

using Grid = wexa::Point[4][4];  // [row line][column line], device units

// Borders that follow the transform: the grid lines laid out in user units.
void map_lines(GraphicContext& gc, const wexa::Rect& rect, const float (&xs)[4], const float (&ys)[4], bool hint,
               Grid& grid) {
  // The save and restore pair keeps this translation out of the caller's transform.
  gc.save();
  gc.translate(rect.x, rect.y);
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      grid[j][i] = wexa::Point(xs[i], ys[j]);
      gc.apply(grid[j][i], hint);
    }
  }
  gc.restore();
}

wexa::Point mapped(GraphicContext& gc, float x, float y, bool round) {
  wexa::Point p(x, y);
  gc.apply(p, round);
  return p;
}

wexa::Size rounded(wexa::Size v) {
  v.round();
  return v;
}

}  // namespace

void SprungGrid::draw(GraphicContext& gc, const ulix::SprungImage& image, const ulix::Color* color,
                      const wexa::Rect& rect, bool scale_border, bool hint, Corners corners) {
  // An empty or inverted rectangle returns before any grid is built.
  if (rect.w <= 0 || rect.h <= 0) return;
  const float c0 = static_cast<float>(image.get_col_width(0));
  const float c2 = static_cast<float>(image.get_col_width(2));
  const float r0 = static_cast<float>(image.get_row_height(0));
  const float r2 = static_cast<float>(image.get_row_height(2));
  const float w = rect.w;
  const float h = rect.h;

  Grid grid;
  if (scale_border) {
    // Example: with w = 100 and c0 = c2 = 10, the column lines fall at 0, 10, 90 and 100, so the
    // middle column stretches over 80 units.
    map_lines(gc, rect, {0, c0, w - c2, w}, {0, r0, h - r2, h}, hint, grid);
  } else {
    // Borders keep their device size: the cells are laid along the mapped
    // sides with unit steps of one device pixel.
    wexa::Size n(w, 0);
    wexa::Size q(0, h);
    // Without translation, n and q become the rectangle's top and left sides as device vectors; s
    // and v are their directions.
    gc.apply_vector(n, false);
    gc.apply_vector(q, false);
    wexa::Size s = n * PrimitiveHelper::inverse_length(n);
    wexa::Size v = q * PrimitiveHelper::inverse_length(q);
    wexa::Point g, hr, j, l;
    if (!hint || corners == Corners_SIDES) {
      g = mapped(gc, rect.x, rect.y, false);
      // hr, j and l are the top-right, bottom-left and bottom-right corners.
      hr = g + n;
      j = g + q;
      l = g + n + q;
      if (hint) {
        g.round();
        hr.round();
        j.round();
        l.round();
      }
    } else if (corners == Corners_MAPPED) {
      g = mapped(gc, rect.x, rect.y, true);
      hr = mapped(gc, rect.x + w, rect.y, true);
      j = mapped(gc, rect.x, rect.y + h, true);
      l = mapped(gc, rect.x + w, rect.y + h, true);
      s = rounded(s);
      v = rounded(v);
    } else {
      g = mapped(gc, rect.x, rect.y, true);
      n = rounded(n);
      q = rounded(q);
      hr = g + n;
      j = g + q;
      l = g + n + q;
      s = rounded(s);
      v = rounded(v);
    }
    grid[0][0] = g;
    grid[0][1] = g + c0 * s;
    // The right border is measured back from the right corners, so the outer column line lands
    // exactly on them.
    grid[0][2] = hr - c2 * s;
    grid[0][3] = hr;
    for (int i = 0; i < 4; ++i) grid[1][i] = grid[0][i] + r0 * v;
    // The bottom border is measured up from the bottom corners, so the bottom row follows those
    // corners even when each one is rounded separately.
    grid[2][0] = j - r2 * v;
    grid[2][1] = j + c0 * s - r2 * v;
    grid[2][2] = l - c2 * s - r2 * v;
    grid[2][3] = l - r2 * v;
    grid[3][0] = j;
    grid[3][1] = j + c0 * s;
    grid[3][2] = l - c2 * s;
    grid[3][3] = l;
  }

  ulix::GraphicContextInterface& device = gc.get();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const ulix::Image& cell = image.use_image(col, row);
      // The destination quad lists the cell's corners clockwise from its top-left, and the source
      // quad covers the whole cell image.
      const wexa::Quad dest(grid[row][col], grid[row][col + 1], grid[row + 1][col + 1], grid[row + 1][col]);
      if (color)
        device.draw_image_quad_color(cell, dest, wexa::Quad(cell), *color);
      else
        device.draw_image_quad(cell, dest, wexa::Quad(cell));
    }
  }
}

}  // namespace nuv::dravo
