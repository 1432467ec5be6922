// Menus in a window's bundle view, headless: the layout that the end of a
// GUI pass runs, paging, placement, and the frame that closes the menu from
// outside, driven by input through the view. The drawing clock is moved by
// frames (render side played on the test's thread, see keyframe_fixture.h)
// and the process clock by the platform stand-in, held still by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../dravo/keyframe_fixture.h"
#include "menu_item.h"
#include "nuv/dravo/Layer.h"
#include "nuv/ulix/FrameSignal.h"
#include "nuv/ulix/View.h"
#include "nuv/wexa/BundleView.h"
#include "nuv/wexa/WidgetLayoutManager.h"
#include "nuv/wexa/WidgetMenuRoot.h"
#include "win32_testing.h"

namespace {

namespace wexa = nuv::wexa;
using nuv::mem::SharedPtr;
using wexa::Point;
using wexa::Rect;
using wexa::Size;
using wexa::WidgetMenuRoot;
using wexa_test::MenuItem;

// One item of a case: its size, hidden or not, and the margin set on it.
struct ItemSpec {
  ItemSpec(float w_, float h_, bool hidden_ = false, const Rect& margin_ = Rect())
      : w(w_), h(h_), hidden(hidden_), margin(margin_) {}
  float w, h;
  bool hidden;
  Rect margin;
};

class Menu : public dravo_test::ClockFixture {
 protected:
  void SetUp() override {
    ClockFixture::SetUp();
    win32test::hold_clock(true);
    set_view(Size(200, 100));
  }
  void TearDown() override {
    link.reset();
    bundle.reset();
    frame(_time += 10);
    win32test::hold_clock(false);
    ClockFixture::TearDown();
  }

  void set_view(const Size& size) {
    bundle.reset();
    view.set_size(size);
    bundle = std::make_unique<wexa::BundleView>(view);
    frame(_time);
  }

  // Opened at the pointer for `link`, with the items, and laid out as at
  // the end of the GUI pass.
  WidgetMenuRoot& open(const Point& pointer, const std::vector<ItemSpec>& specs) {
    view.mouse_moved(pointer, Point(0, 0));
    bundle->open_menu(*link);
    WidgetMenuRoot& root = *bundle->get_menu_root();
    items.clear();
    for (const ItemSpec& spec : specs) {
      auto* item = new MenuItem(spec.w, spec.h);
      if (spec.hidden) item->hide();
      item->set_margin(spec.margin);
      items.push_back(item);
      root.push_back(SharedPtr<wexa::WidgetBase>(item));
    }
    end_of_pass();
    return root;
  }
  static void end_of_pass() { wexa::WidgetLayoutManager::use_instance().process(); }
  // A frame `dt` seconds after the last.
  void next_frame(double dt) { frame(_time += dt); }
  // The release of a click at the point, `ms` milliseconds after its press.
  void click(const Point& at, int button, int64_t ms = 0) {
    view.mouse_moved(at, Point(0, 0));
    view.mouse_pressed(button, 1);
    win32test::advance_clock_ms(ms);
    view.mouse_released(button);
  }
  nuv::dravo::Layer& popup_layer() {
    return *static_cast<nuv::dravo::Layer*>(bundle->get_slot_layer(wexa::BundleView::Plane_POPUP));
  }
  static int count_children(nuv::ulix::Frame& frame) {
    int n = 0;
    for (auto it = frame.begin(); it != frame.end(); ++it) ++n;
    return n;
  }

  nuv::ulix::View view;
  std::unique_ptr<wexa::BundleView> bundle;
  std::unique_ptr<WidgetMenuRoot::SafeLink> link = std::make_unique<WidgetMenuRoot::SafeLink>();
  std::vector<MenuItem*> items;
  double _time = 0;
};

std::vector<ItemSpec> same_items(int n, float w, float h) { return std::vector<ItemSpec>(size_t(n), ItemSpec(w, h)); }

TEST_F(Menu, ItemsFlowIntoAsManyColumnsAsTheViewHeightAsksFor) {
  struct Case {
    const char* name;
    Size view;
    std::vector<ItemSpec> items;
    int columns;
    Size size;                   // of the menu
    std::vector<Point> origins;  // of the items; (-1, -1) never placed
  };
  const Case cases[] = {
      {"one column", {200, 100}, same_items(3, 30, 20), 1, {30, 60}, {{0, 0}, {0, 20}, {0, 40}}},
      {"20 px to spare still fit", {200, 100}, same_items(4, 30, 20), 1, {30, 80},
       {{0, 0}, {0, 20}, {0, 40}, {0, 60}}},
      // ceil((160 + 20) / 100) = 2 columns, 80 high.
      {"two columns of four", {200, 100}, same_items(8, 30, 20), 2, {60, 80},
       {{0, 0}, {0, 20}, {0, 40}, {0, 60}, {30, 0}, {30, 20}, {30, 40}, {30, 60}}},
      // 75 / 2 = 37.5, ceiled.
      {"the column height ceiled", {200, 50}, same_items(3, 30, 25), 2, {60, 38}, {{0, 0}, {30, 0}, {60, 0}}},
      // Hidden: no place in the column, but the widest item sets the
      // column width and all three the height asked for.
      {"a hidden item", {200, 100}, {{30, 20}, {50, 20, true}, {30, 20}}, 1, {50, 60}, {{0, 0}, {-1, -1}, {0, 20}}},
      // 40 does not fit a column 25 high, and still starts the first one.
      {"an item taller than the column", {200, 50}, {{30, 40}, {30, 10}}, 2, {60, 25}, {{0, 0}, {30, 0}}},
      // Nothing to measure columns against: one column, and no division by 0.
      {"a view with no height", {200, 0}, same_items(3, 30, 20), 1, {30, 60}, {{0, 0}, {0, 20}, {0, 40}}},
      // Below an item: the larger of its top margin and the bottom margin
      // of the one before. Margins are not in the height asked for, so the
      // last item spills into a column of its own.
      {"margins", {200, 100}, {{30, 20, false, {0, 0, 0, 4}}, {30, 20, false, {0, 6, 0, 0}}, {30, 20}}, 1, {30, 60},
       {{0, 0}, {0, 20}, {30, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_view(c.view);
    WidgetMenuRoot& root = open({0, 0}, c.items);
    EXPECT_EQ(root.get_nbr_columns(), c.columns);
    EXPECT_EQ(root.get_nbr_visible_columns(), c.columns);
    EXPECT_EQ(root.get_bounds_size(), c.size);
    ASSERT_EQ(items.size(), c.origins.size());
    float column = 0;
    for (const ItemSpec& spec : c.items) column = std::max(column, spec.w);
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i]->placed_at, c.origins[i]) << "item " << i;
      if (!c.items[i].hidden) {
        EXPECT_EQ(items[i]->sized_to, Size(column, c.items[i].h)) << "item " << i;
      }
    }
    EXPECT_FALSE(root.use_arrow_prev().is_enabled());
    next_frame(1);
    EXPECT_EQ(root.use_clip()._clip_size.get_current(), c.size);
    EXPECT_EQ(root.use_primitive()._size.get_current(), c.size);
    bundle->close_menu_now();
  }
}

// 20 items 40 x 20 in a view 100 high: 5 columns of 80. The view is 200
// wide: 3 columns (120) fit beside the 20 px margin and two 20 px arrows.
TEST_F(Menu, TooManyColumnsArePagedBetweenArrowsDimmedAtTheEnds) {
  WidgetMenuRoot& root = open({0, 0}, same_items(20, 40, 20));
  EXPECT_EQ(root.get_nbr_columns(), 5);
  EXPECT_EQ(root.get_nbr_visible_columns(), 3);
  EXPECT_EQ(root.get_bounds(), Rect(0, 0, 160, 80));
  EXPECT_EQ(root.use_arrow_prev().get_origin(), Point(0, 0));
  EXPECT_EQ(root.use_arrow_prev().get_size(), Size(20, 80));
  EXPECT_EQ(root.use_arrow_next().get_origin(), Point(140, 0));
  EXPECT_EQ(root.use_arrow_next().get_size(), Size(20, 80));
  EXPECT_TRUE(root.use_arrow_prev().is_enabled() && root.use_arrow_next().is_enabled());
  next_frame(1);
  EXPECT_EQ(root.use_clip()._clip_size.get_current(), Size(120, 80));
  EXPECT_EQ(root.use_clip()._position.get_current(), Point(20, 0));

  struct Step {
    const char* name;
    std::function<void()> act;
    int first;
    float prev, next;  // arrow opacities once the 0.25 s have passed
  };
  const Step steps[] = {
      {"opened", [] {}, 0, 0.25f, 1},
      {"next arrow clicked", [&] { click({150, 40}, 1); }, 3, 1, 0.25f},
      {"next page past the end", [&] { root.page_forward(); }, 3, 1, 0.25f},
      {"previous arrow clicked", [&] { click({10, 40}, 1); }, 0, 0.25f, 1},
      {"column 1", [&] { root.scroll_to(1); }, 1, 1, 1},
      {"below 0", [&] { root.scroll_to(-5); }, 0, 0.25f, 1},
      // One past the last full page: room for a column that spills over.
      {"above the last", [&] { root.scroll_to(9); }, 3, 1, 0.25f},
  };
  float x = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(bundle->get_menu_root(), &root) << "the arrows' clicks leave the menu open";
    EXPECT_EQ(root.get_first_column(), s.first);
    const float target = -40.0f * float(s.first);
    EXPECT_EQ(root.use_frame_content().get_origin(), Point(target, 0)) << "input follows at once";
    next_frame(0);
    next_frame(0.125);
    EXPECT_NEAR(root.use_content()._position.get_current().x, (x + target) / 2, 1e-3) << "half way";
    next_frame(0.125);
    EXPECT_EQ(root.use_content()._position.get_current(), Point(target, 0));
    EXPECT_NEAR(root.use_primitive().arrow_prev_opacity.get_current(), s.prev, 1e-6);
    EXPECT_NEAR(root.use_primitive().arrow_next_opacity.get_current(), s.next, 1e-6);
    x = target;
  }
}

// Items taken away from a paged menu: laid out again it fits, and shows its
// first column without arrows.
TEST_F(Menu, AMenuThatFitsAgainDropsItsArrows) {
  WidgetMenuRoot& root = open({0, 0}, same_items(20, 40, 20));
  root.scroll_to(3);
  next_frame(1);
  auto it = root.begin();
  for (int i = 0; i < 4; ++i) ++it;
  root.erase(it, root.end());
  end_of_pass();
  EXPECT_EQ(root.get_nbr_columns(), 1);
  EXPECT_EQ(root.get_first_column(), 0);
  EXPECT_EQ(root.get_bounds_size(), Size(40, 80));
  EXPECT_FALSE(root.use_arrow_prev().is_enabled() || root.use_arrow_next().is_enabled());
  EXPECT_EQ(root.use_frame_content().get_origin(), Point(0, 0));
  next_frame(1);
  EXPECT_EQ(root.use_content()._position.get_current(), Point(0, 0));
  EXPECT_EQ(root.use_clip()._position.get_current(), Point(0, 0));
  EXPECT_EQ(root.use_primitive().arrow_prev_opacity.get_current(), 0.0f);
  EXPECT_EQ(root.use_primitive().arrow_next_opacity.get_current(), 0.0f);
}

TEST_F(Menu, AMenuIsPushedInsideTheViewWithTenPixelsBelowIt) {
  struct Case {
    const char* name;
    Point pointer;
    Point origin;
  };
  // A menu of 50 x 30, so 50 x 40 must fit the 200 x 100 view.
  const Case cases[] = {
      {"room enough", {10, 10}, {10, 10}},
      {"at the right edge", {180, 10}, {150, 10}},
      {"the bottom edge just reached", {10, 60}, {10, 60}},
      {"one pixel too low", {10, 61}, {10, 60}},
      {"in the corner", {199.5f, 99.5f}, {150, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetMenuRoot& root = open(c.pointer, {{50, 30}});
    EXPECT_EQ(root.get_bounds().get_origin(), c.origin);
    next_frame(1);
    EXPECT_EQ(root.use_primitive()._position.get_current(), c.origin);
    bundle->close_menu_now();
  }
}

// A frame filling the workspace plane that counts the presses reaching it.
class Workspace {
 public:
  explicit Workspace(wexa::BundleView& bundle) {
    _frame->set_size(bundle.get_size());
    _frame->_press = nuv::util::Delegate::bind<&Workspace::on_press>(this);
    bundle.get_slot_frame(wexa::BundleView::Plane_WORKSPACE)->push_back(*_frame);
  }
  int presses = 0;

 private:
  int on_press(nuv::ulix::FrameSignal::Event&) { return ++presses; }
  nuv::ulix::AutoFramePtr<nuv::ulix::FrameSignal> _frame{new nuv::ulix::FrameSignal};
};

TEST_F(Menu, AReleaseOutsideClosesTheMenuOnlyHalfASecondAfterItOpened) {
  Workspace below(*bundle);
  struct Case {
    const char* name;
    int button;
    int64_t ms;  // from opening to the release
    bool closes;
  };
  const Case cases[] = {
      {"at once", 1, 0, false},
      {"at half a second", 1, 500, false},
      {"just after", 1, 501, true},
      {"the right button", 2, 600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetMenuRoot& root = open({10, 10}, {{50, 30}});
    click({190, 90}, c.button, c.ms);
    EXPECT_EQ(bundle->get_menu_root() != nullptr, !c.closes);
    EXPECT_EQ(link->get_root(), c.closes ? nullptr : &root);
    EXPECT_EQ(below.presses, 0) << "nothing reaches the planes below";
    bundle->close_menu_now();
  }
  click({190, 90}, 1);
  EXPECT_EQ(below.presses, 1) << "with the menu closed the workspace has its clicks again";
}

TEST_F(Menu, WhileAMenuIsOpenTheLowerPlanesGetNoInputAndLosingInputClosesIt) {
  Workspace below(*bundle);
  open({10, 10}, {{50, 30}});
  view.mouse_moved({150, 50}, {1, 0});
  view.mouse_pressed(1, 1);
  view.mouse_wheel({0, 1});
  EXPECT_EQ(below.presses, 0);
  view.user_input_lost();
  EXPECT_EQ(bundle->get_menu_root(), nullptr) << "closed at once";
  EXPECT_EQ(count_children(*bundle->get_slot_frame(wexa::BundleView::Plane_POPUP)), 0);
  click({150, 50}, 1);
  EXPECT_EQ(below.presses, 1);
}

TEST_F(Menu, ASecondOpenReplacesTheHeldMenu) {
  struct Case {
    const char* name;
    bool same_link;
  };
  for (const Case& c : {Case{"the same link", true}, Case{"another link", false}}) {
    SCOPED_TRACE(c.name);
    WidgetMenuRoot::SafeLink other;
    WidgetMenuRoot& first = open({10, 10}, {{50, 30}});
    first.set_value_a(7);  // tells the first apart from a second one at its address
    if (c.same_link) {
      open({20, 20}, {{50, 30}});
    } else {
      view.mouse_moved({20, 20}, {0, 0});
      bundle->open_menu(other);
    }
    WidgetMenuRoot* second = bundle->get_menu_root();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->get_value_a(), 0);
    EXPECT_EQ(second->get_bounds().get_origin(), Point(20, 20));
    EXPECT_EQ(count_children(*bundle->get_slot_frame(wexa::BundleView::Plane_POPUP)), 2)
        << "one close frame and one menu";
    EXPECT_EQ(link->get_root(), c.same_link ? second : nullptr);
    EXPECT_EQ(other.get_root(), c.same_link ? nullptr : second);
    // The first opener going leaves the second menu alone.
    if (!c.same_link) {
      link = std::make_unique<WidgetMenuRoot::SafeLink>();
      EXPECT_EQ(bundle->get_menu_root(), second);
    }
    bundle->close_menu_now();
  }
}

TEST_F(Menu, TheOpenersLinkClosesItsMenu) {
  struct Case {
    const char* name;
    bool destroy;
  };
  for (const Case& c : {Case{"closed by the link", false}, Case{"the link destroyed", true}}) {
    SCOPED_TRACE(c.name);
    open({10, 10}, {{50, 30}});
    if (c.destroy)
      link = std::make_unique<WidgetMenuRoot::SafeLink>();
    else
      link->close();
    EXPECT_EQ(bundle->get_menu_root(), nullptr);
    EXPECT_EQ(link->get_root(), nullptr);
  }
}

TEST_F(Menu, ClosingFadesTheMenuOutOverAQuarterSecond) {
  next_frame(1);
  WidgetMenuRoot& root = open({10, 10}, {{50, 30}});
  const wexa::PrimMenuRoot* prim = &root.use_primitive();
  next_frame(1);
  ASSERT_EQ(popup_layer().get_children().size(), 1u);
  bundle->close_menu();
  EXPECT_EQ(bundle->get_menu_root(), nullptr);
  EXPECT_EQ(link->get_root(), nullptr);
  next_frame(0);
  next_frame(0.125);
  ASSERT_EQ(popup_layer().get_children().size(), 1u) << "still drawn while it fades";
  EXPECT_NEAR(prim->_opacity.get_current(), 0.25f, 1e-3) << "eased out";
  next_frame(0.125);
  next_frame(0.1);
  EXPECT_TRUE(popup_layer().get_children().empty());
}

TEST_F(Menu, ItemActionsReachTheMenusReceiver) {
  struct Receiver {
    int on_action(wexa::WidgetMenuBase::Event& e) {
      root = e.root;
      value = e.value;
      return 0;
    }
    WidgetMenuRoot* root = nullptr;
    int value = -1;
  } receiver;
  WidgetMenuRoot& root = open({10, 10}, {{50, 30}});
  // By default a value of 0 hides the menu, and no other does.
  root.notify(1);
  EXPECT_TRUE(root.is_visible());
  root.notify(0);
  EXPECT_FALSE(root.is_visible());
  root.set_delegate(nuv::util::Delegate::bind<&Receiver::on_action>(&receiver));
  root.notify(4);
  EXPECT_EQ(receiver.root, &root);
  EXPECT_EQ(receiver.value, 4);
}

}  // namespace
