// An open menu drawn on the software device: the aspect's background
// around it, its page of columns, and both page arrows. The golden picture
// lies in golden/ (VELBRIN_UPDATE_GOLDEN=1 rewrites it; look at it before
// committing). The picture drawn is always written to the build folder as
// menu_open.png, and a mismatch beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../dravo/retained_draw_fixture.h"
#include "PngFile.h"
#include "menu_item.h"
#include "nuv/ulix/View.h"
#include "nuv/wexa/AspectWidget.h"
#include "nuv/wexa/BundleView.h"
#include "nuv/wexa/WidgetLayoutManager.h"
#include "nuv/wexa/WidgetMenuRoot.h"

namespace {

namespace wexa = nuv::wexa;
using directx_test::solid;
using nuv::ulix::Color;
using wexa::Point;
using wexa::Rect;
using wexa::Size;

// A 6 x 9 triangle pointing left or right.
nuv::ulix::Bitmap arrow_picture(bool right) {
  nuv::ulix::Bitmap bitmap;
  bitmap.resize(6, 9);
  for (int y = 0; y < 9; ++y) {
    const int reach = 5 - std::abs(y - 4);
    for (int x = 0; x < reach; ++x) *bitmap.get_pixel_ptr(right ? x : 5 - x, y) = nuv::ulix::PixArgb{40, 40, 40, 255};
  }
  return bitmap;
}

// An 11 x 11 nine-part frame: a dark 5 px border round a light centre.
nuv::ulix::Bitmap background_picture() {
  nuv::ulix::Bitmap bitmap = solid(11, 11, 255, 90, 90, 110);
  *bitmap.get_pixel_ptr(5, 5) = nuv::ulix::PixArgb{235, 235, 235, 255};
  return bitmap;
}

// The widget layer's default aspect with menu pictures for one test; its
// pictures live on the test's device and are emptied before it goes.
class MenuAspect {
 public:
  explicit MenuAspect(nuv::ulix::GraphicContextInterface& gc) {
    wexa::AspectWidget& aspect = wexa::AspectWidget::use_default();
    aspect.menu_background = nuv::ulix::SprungImage(gc, background_picture(), Rect(5, 5, 1, 1), 0, 0, 1);
    aspect.menu_arrow_prev = nuv::ulix::Image(gc, arrow_picture(false), 0, 0, 1);
    aspect.menu_arrow_next = nuv::ulix::Image(gc, arrow_picture(true), 0, 0, 1);
  }
  ~MenuAspect() {
    wexa::AspectWidget& aspect = wexa::AspectWidget::use_default();
    aspect.menu_background = nuv::ulix::SprungImage();
    aspect.menu_arrow_prev = nuv::ulix::Image();
    aspect.menu_arrow_next = nuv::ulix::Image();
  }
};

class MenuDraw : public dravo_test::RetainedDrawTest {};

// 20 items 30 x 10 in a view of 130 x 60: 4 columns of 5, of which 2 fit
// between the arrows; scrolled to column 1, so neither arrow is dimmed.
TEST_F(MenuDraw, AnOpenMenuShowsAPageOfColumnsBetweenBothArrows) {
  open_traced(150, 100);
  MenuAspect aspect(*gc);
  nuv::ulix::View view;
  view.set_size(Size(130, 60));
  {
    wexa::BundleView bundle(view);
    wexa::WidgetMenuRoot::SafeLink link;
    view.mouse_moved(Point(20, 0), Point(0, 0));
    bundle.open_menu(link);
    wexa::WidgetMenuRoot& root = *bundle.get_menu_root();
    for (int i = 0; i < 20; ++i) {
      // A hue per column, lighter and darker rows.
      const float shade = (i % 2) ? 0.55f : 0.8f;
      const Color colors[4] = {{shade, 0.3f, 0.3f}, {0.3f, shade, 0.3f}, {0.3f, 0.3f, shade}, {shade, shade, 0.3f}};
      root.push_back(nuv::mem::SharedPtr<wexa::WidgetBase>(new wexa_test::MenuItem(30, 10, colors[i / 5])));
    }
    wexa::WidgetLayoutManager::use_instance().process();
    ASSERT_EQ(root.get_nbr_columns(), 4);
    ASSERT_EQ(root.get_nbr_visible_columns(), 2);
    root.scroll_to(1);
    for (int i = 0; i < 4; ++i) step();
    ASSERT_EQ(root.use_primitive().arrow_prev_opacity.get_current(), 1.0f);
    ASSERT_EQ(root.use_primitive().arrow_next_opacity.get_current(), 1.0f);

    // 20 px down, so that the background above the menu shows.
    draw([&](nuv::dravo::GraphicContext& context) {
      context.translate(0, 20);
      bundle.get_primitive()->display(context);
    });
    // The background reaches the device as cells of its own.
    EXPECT_EQ(trace->images.size(), 2u) << "both arrows";
    const directx_test::Pixels pixels = read_back_buffer();
    vsthost::write_png(std::string(OUT_DIR) + "/menu_open.png", d3d9_test::picture_of(pixels));
    EXPECT_TRUE(d3d9_test::matches_golden(pixels, "menu_open"));
  }
  step();
}

}  // namespace
